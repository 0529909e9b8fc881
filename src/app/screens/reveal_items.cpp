/*
 * Passes paths to the file manager and, if nothing on the desktop could show them, opens a warning
 * over the calling widget. The failure callback holds the widget through a QPointer, so no alert
 * appears if the widget was destroyed before the callback ran.
 */
#include "screens/reveal_items.h"

#include "model/display_text.h"
#include "model/local_path.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPointer>

namespace hollowmere {

namespace {

QString translated(const char* text) {
    return QCoreApplication::translate("RevealItems", text);
}

void sayNotShown(QWidget* parent, const std::vector<std::string>& paths) {
    const QString name = DisplayText::name(LocalPath::fileName(paths.front()));
    auto* box = new QMessageBox(
        QMessageBox::Warning, translated(QT_TRANSLATE_NOOP("RevealItems", "Show in File Manager")),
        paths.size() == 1 ? translated(QT_TRANSLATE_NOOP("RevealItems", "No file manager could show “%1”.")).arg(name)
                          : translated(QT_TRANSLATE_NOOP("RevealItems", "No file manager could show the %1 items."))
                                .arg(paths.size()),
        QMessageBox::Ok, parent);
    box->setObjectName(QStringLiteral("revealFailed"));
    box->setInformativeText(
        translated(
            QT_TRANSLATE_NOOP("RevealItems", "The desktop has no file manager that answers. The item is here:\n%1"))
            .arg(DisplayText::name(paths.front())));
    box->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The box deletes itself on close, and open() does not block, so the caller returns at once
    // while the alert stays up.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->open();
}

} // namespace

void revealItems(FileManager& fileManager, const std::vector<std::string>& paths, QWidget* parent) {
    // Returning on an empty list means the file manager is never asked, and it keeps paths.front()
    // in sayNotShown valid.
    if (paths.empty()) return;
    fileManager.reveal(paths, [host = QPointer<QWidget>(parent), paths] {
        if (host) sayNotShown(host, paths);
    });
}

} // namespace hollowmere

#include "desktop_file_manager.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFileInfo>

namespace hollowmere {

namespace {

// Each enclosing folder once, in the order of the items.
void openEnclosingFolders(const DesktopFileManager::OpenFolder& openFolder, const QStringList& paths) {
    QStringList folders;
    for (const QString& path : paths) {
        const QString folder = QFileInfo(path).absolutePath();
        if (!folders.contains(folder)) folders.append(folder);
    }
    for (const QString& folder : folders)
        openFolder(QUrl::fromLocalFile(folder));
}

} // namespace

DesktopFileManager::DesktopFileManager(QDBusConnection bus, OpenFolder openFolder)
    : bus_(std::move(bus))
    , openFolder_(openFolder ? std::move(openFolder) : OpenFolder(&QDesktopServices::openUrl)) {}

void DesktopFileManager::reveal(const QStringList& paths) {
    if (paths.isEmpty()) return;
    if (!bus_.isConnected()) {
        openEnclosingFolders(openFolder_, paths);
        return;
    }
    QStringList uris;
    for (const QString& path : paths)
        uris.append(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded));
    QDBusMessage showItems = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // No startup id: the file manager then raises its window by its own rules.
    showItems << uris << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(showItems));
    // The fallback runs only on an error: a file manager that took the call has shown them.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [openFolder = openFolder_, paths](QDBusPendingCallWatcher* finished) {
                         if (finished->isError()) openEnclosingFolders(openFolder, paths);
                         finished->deleteLater();
                     });
}

} // namespace hollowmere

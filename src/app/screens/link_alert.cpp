/*
 * Tries to open a link through the desktop and, only when that fails, shows a window-modal alert
 * holding the address with a button that copies it. The alert deletes itself when closed.
 */
#include "screens/link_alert.h"

#include "model/desktop_services.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

namespace hollowmere {

void LinkAlert::open(QWidget* parent, UrlOpener& opener, Clipboard* clipboard, const QUrl& url) {
    if (opener.open(url)) return;
    const bool mail = url.scheme() == QLatin1String("mailto");
    // A mail address is copied as the address alone, which every mail program takes.
    const QString address = mail ? url.path() : url.toString();
    const QString title = mail ? QCoreApplication::translate("LinkAlert", "No mail program is set up")
                               : QCoreApplication::translate("LinkAlert", "No web browser is set up");
    // The title serves as both the window title and the main text.
    auto* box = new QMessageBox(QMessageBox::Information, title, title, QMessageBox::NoButton, parent);
    box->setObjectName(QStringLiteral("linkAlert"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setInformativeText(
        (mail ? QCoreApplication::translate("LinkAlert", "Write to this address from any mail program:")
              : QCoreApplication::translate("LinkAlert", "Open this address in a web browser:")) +
        QLatin1Char('\n') + address);
    // The text is selectable, so the address can also be copied by hand.
    box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QPushButton* copy = box->addButton(mail ? QCoreApplication::translate("LinkAlert", "Copy Address")
                                            : QCoreApplication::translate("LinkAlert", "Copy Link"),
                                       QMessageBox::ActionRole);
    copy->setObjectName(QStringLiteral("copyLinkButton"));
    QPushButton* ok = box->addButton(QMessageBox::Ok);
    box->setDefaultButton(ok);
    box->setEscapeButton(ok);
    // The address is captured by value, and with no clipboard the copy button does nothing.
    QObject::connect(copy, &QPushButton::clicked, box, [clipboard, address] {
        if (clipboard) clipboard->setText(address);
    });
    box->setWindowModality(Qt::WindowModal);
    // open() returns at once; the alert stays up until dismissed.
    box->open();
}

} // namespace hollowmere

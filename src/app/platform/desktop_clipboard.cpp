#include "desktop_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace hollowmere {

void DesktopClipboard::setText(const QString& text) {
    // Without a GUI application there is no clipboard to speak to.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

} // namespace hollowmere

#include "desktop_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace hollowmere {

void DesktopClipboard::setText(const QString& text) {
    // Without a GUI application there is no clipboard to speak to.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

void DesktopClipboard::setPaths(const QString& text, const QByteArray& uriList) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    auto* data = new QMimeData;
    data->setText(text);
    // Set as bytes: QMimeData::setUrls would go through QString and lose what is not UTF-8.
    data->setData(QStringLiteral("text/uri-list"), uriList);
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
}

} // namespace hollowmere

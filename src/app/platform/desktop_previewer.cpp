/*
 * Sends each preview to the desktop previewer over the bus, and to the wrapped previewer when the
 * bus is down or the call fails. shown_ records where the last preview went, so close, and a later
 * successful show, close only that side. The fallback's own closed signal resets shown_ to
 * nothing.
 */
#include "desktop_previewer.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>

namespace hollowmere {

namespace {

QDBusMessage previewerCall(const QString& member) {
    const QString name = QString::fromLatin1(DesktopPreviewer::service);
    return QDBusMessage::createMethodCall(name, QString::fromLatin1(DesktopPreviewer::path), name, member);
}

} // namespace

DesktopPreviewer::DesktopPreviewer(std::unique_ptr<Previewer> fallback, QDBusConnection bus)
    : fallback_(std::move(fallback))
    , bus_(std::move(bus)) {
    connect(fallback_.get(), &Previewer::currentChanged, this, &Previewer::currentChanged);
    connect(fallback_.get(), &Previewer::closed, this, [this] {
        shown_ = Shown::nothing;
        Q_EMIT closed();
    });
}

DesktopPreviewer::~DesktopPreviewer() = default;

void DesktopPreviewer::show(const QList<QUrl>& items, const QUrl& current) {
    // Each show gets a fresh number, and the answer handler acts only if request_ still equals it.
    // With two quick shows, the first answer arriving after the second show is dropped.
    const quint64 request = ++request_;
    if (!bus_.isConnected()) {
        shown_ = Shown::fallback;
        fallback_->show(items, current);
        return;
    }
    QDBusMessage showFile = previewerCall(QStringLiteral("ShowFile"));
    // No parent window id (0), and keep it shown if it already is.
    showFile << current.toString(QUrl::FullyEncoded) << 0 << false;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(showFile), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, request, items, current](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                if (request != request_) return;
                if (finished->isError()) {
                    shown_ = Shown::fallback;
                    fallback_->show(items, current);
                } else {
                    // Moving from fallback to desktop closes the fallback's window, so two
                    // previews are never left open.
                    if (shown_ == Shown::fallback) fallback_->close();
                    shown_ = Shown::desktop;
                }
            });
}

void DesktopPreviewer::close() {
    ++request_;
    if (shown_ == Shown::desktop && bus_.isConnected()) bus_.asyncCall(previewerCall(QStringLiteral("Close")));
    if (shown_ == Shown::fallback) fallback_->close();
    shown_ = Shown::nothing;
}

} // namespace hollowmere

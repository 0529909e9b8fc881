#include "dbus_notifications.h"

#include "helperlink/service_names.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QVariantMap>

namespace hollowmere {

DBusNotifications::DBusNotifications(QDBusConnection bus)
    : bus_(std::move(bus)) {}

void DBusNotifications::post(const QString& title, const QString& body) {
    if (!bus_.isConnected()) return;
    const QString appId =
        QString::fromLatin1(ServiceNames::appIdentifier.data(), qsizetype(ServiceNames::appIdentifier.size()));
    QDBusMessage notify = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    // app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout (-1: the
    // server's default). The desktop entry lets the server show the app's name and icon.
    notify << QStringLiteral("Hollowmere") << uint32_t(0) << appId << title << body << QStringList()
           << QVariantMap{{QStringLiteral("desktop-entry"), appId}} << int32_t(-1);
    // Neither the notification's id nor an error is of any use: no server, no notification.
    bus_.asyncCall(notify);
}

} // namespace hollowmere

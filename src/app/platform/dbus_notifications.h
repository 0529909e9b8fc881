#pragma once

#include "model/desktop_services.h"

#include <QDBusConnection>

namespace hollowmere {

// Notifications through the desktop's notification server (org.freedesktop.Notifications).
// Without a bus or a server nothing is shown, and nothing is said about it.
class DBusNotifications final : public Notifications {
public:
    explicit DBusNotifications(QDBusConnection bus = QDBusConnection::sessionBus());

    void post(const QString& title, const QString& body) override;

private:
    QDBusConnection bus_;
};

} // namespace hollowmere

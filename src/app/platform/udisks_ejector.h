#pragma once

#include "model/desktop_services.h"

#include <QDBusConnection>

#include <string>

namespace hollowmere {

// Ejects through UDisks2 on the system bus, as the desktop does, so that polkit decides and
// asks: the block device mounted at the mount point is unmounted, then its drive ejected, or
// powered off where it cannot eject (a USB disk). A device without a drive (a loop device)
// only unmounts.
class UDisksEjector final : public Ejector {
public:
    explicit UDisksEjector(QDBusConnection bus = QDBusConnection::systemBus(),
                           std::string mountInfo = "/proc/self/mountinfo");

    QCoro::Task<std::optional<QString>> eject(QString mountPoint) override;

private:
    QDBusConnection bus_;
    std::string mountInfo_;
};

} // namespace hollowmere

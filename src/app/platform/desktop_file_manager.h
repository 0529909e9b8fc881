#pragma once

#include "model/desktop_services.h"

#include <QDBusConnection>

#include <functional>

namespace hollowmere {

// Shows items selected in the desktop's file manager (org.freedesktop.FileManager1.ShowItems);
// where no file manager answers on the bus, opens each item's enclosing folder instead.
class DesktopFileManager final : public FileManager {
public:
    // Opens a folder for the fallback; QDesktopServices::openUrl when not given.
    using OpenFolder = std::function<bool(const QUrl&)>;

    explicit DesktopFileManager(QDBusConnection bus = QDBusConnection::sessionBus(), OpenFolder openFolder = {});

    void reveal(const std::vector<std::string>& paths, Failed failed) override;

private:
    QDBusConnection bus_;
    OpenFolder openFolder_;
};

} // namespace hollowmere

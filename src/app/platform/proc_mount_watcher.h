#pragma once

#include "model/desktop_services.h"

#include "scankit/base/unique_fd.h"

#include <QSocketNotifier>
#include <QTimer>

#include <chrono>
#include <memory>

namespace hollowmere {

// Watches the process's mount table: the kernel flags /proc/self/mountinfo with an exceptional
// condition whenever a mount is added, removed or changed. A burst of changes (a desktop
// mounting several partitions of one disk) becomes one mountsChanged, `quiet` after the last.
class ProcMountWatcher final : public MountWatcher {
    Q_OBJECT

public:
    explicit ProcMountWatcher(QObject* parent = nullptr);
    ProcMountWatcher(const char* mountInfo, std::chrono::milliseconds quiet, QObject* parent = nullptr);

    // False when the mount table could not be opened: then nothing is ever reported.
    bool isWatching() const { return notifier_ != nullptr; }

private:
    UniqueFd file_;
    std::unique_ptr<QSocketNotifier> notifier_;
    QTimer quiet_;
};

} // namespace hollowmere

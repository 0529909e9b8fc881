/*
 * Opens the mount table and turns its change notes into mountsChanged through a single-shot timer.
 */
#include "proc_mount_watcher.h"

#include <fcntl.h>

namespace hollowmere {

using namespace std::chrono_literals;

ProcMountWatcher::ProcMountWatcher(QObject* parent)
    : ProcMountWatcher("/proc/self/mountinfo", 200ms, parent) {}

ProcMountWatcher::ProcMountWatcher(const char* mountInfo, std::chrono::milliseconds quiet, QObject* parent)
    : MountWatcher(parent)
    , file_(::open(mountInfo, O_RDONLY | O_CLOEXEC)) {
    quiet_.setSingleShot(true);
    quiet_.setInterval(quiet);
    connect(&quiet_, &QTimer::timeout, this, &MountWatcher::mountsChanged);
    // Without the file no notifier is made, so isWatching reports false.
    if (file_.get() < 0) return;
    // Polling the file takes the change note: nothing needs to be read.
    notifier_ = std::make_unique<QSocketNotifier>(file_.get(), QSocketNotifier::Exception);
    // Each note restarts the timer: notes 100 ms apart with a 200 ms quiet give one signal, 200 ms
    // after the last.
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { quiet_.start(); });
}

} // namespace hollowmere

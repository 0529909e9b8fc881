/*
 * Ties the helper to the app installed beside it and decides whether a connecting peer is running
 * that app. refusal reads the device and inode of the peer's running image through /proc and
 * compares them with the app file's. Before the comparison it checks that the peer still runs and
 * that the app file passes InstallLayout::unsafeFile.
 */
#include "installation.h"

#include "helperlink/install_layout.h"

#include <sys/stat.h>
#include <unistd.h>

namespace hollowmere {

Installation::Installation(std::string helperExecutable)
    : helper_(std::move(helperExecutable))
    , app_(InstallLayout::appOf(helper_)) {}

std::optional<std::string> Installation::helperProblem() const {
    if (const std::optional<std::string> problem = InstallLayout::unsafeFile(helper_)) return "the helper: " + *problem;
    return std::nullopt;
}

std::optional<std::string> Installation::refusal(const PeerProcess& peer) const {
    // The kernel resolves /proc/<pid>/exe to the image the process runs, even when its file
    // was renamed or replaced since.
    struct stat running {};
    if (::stat(("/proc/" + std::to_string(peer.credentials.pid) + "/exe").c_str(), &running) != 0) {
        return "its program cannot be examined";
    }
    // Checked after the stat, so the image examined belonged to the process that connected and not
    // to a later one reusing its pid.
    if (!peer.running()) return "it ended before it could be checked";
    if (const std::optional<std::string> problem = InstallLayout::unsafeFile(app_))
        return "the app of this installation: " + *problem;
    struct stat app {};
    if (::stat(app_.c_str(), &app) != 0) return "the app of this installation cannot be examined";
    if (running.st_dev != app.st_dev || running.st_ino != app.st_ino) return "it is not the app of this installation";
    return std::nullopt;
}

} // namespace hollowmere

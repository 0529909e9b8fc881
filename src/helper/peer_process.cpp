#include "peer_process.h"

#include <signal.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#ifndef SO_PEERPIDFD
#define SO_PEERPIDFD 77 // Linux 6.5; older headers lack it
#endif

namespace hollowmere {

namespace {

UniqueFd pidfdOf(int socket, pid_t pid) {
    int pidfd = -1;
    socklen_t size = sizeof pidfd;
    if (::getsockopt(socket, SOL_SOCKET, SO_PEERPIDFD, &pidfd, &size) == 0 && pidfd >= 0) return UniqueFd(pidfd);
#ifdef SYS_pidfd_open
    return UniqueFd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
#else
    (void)pid;
    return UniqueFd();
#endif
}

// Field 22 of /proc/<pid>/stat; the name in field 2 may hold spaces and parentheses, so the
// count starts after its last ')'.
uint64_t startTimeOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line)) return 0;
    const size_t close = line.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(line.substr(close + 1));
    std::string field;
    for (int index = 3; index <= 22; ++index) {
        if (!(fields >> field)) return 0;
    }
    try {
        return std::stoull(field);
    } catch (const std::exception&) {
        return 0;
    }
}

} // namespace

std::optional<PeerProcess> PeerProcess::of(int socket) {
    const std::optional<PeerCredentials> credentials = PeerCredentials::of(socket);
    if (!credentials) return std::nullopt;
    PeerProcess process;
    process.credentials = *credentials;
    process.pidfd = pidfdOf(socket, credentials->pid);
    process.startTime = startTimeOf(credentials->pid);
    // A start time read after the process ended may belong to a successor with its pid.
    if (!process.running()) process.startTime = 0;
    return process;
}

bool PeerProcess::running() const {
#ifdef SYS_pidfd_send_signal
    if (!pidfd) return true;
    return ::syscall(SYS_pidfd_send_signal, pidfd.get(), 0, nullptr, 0) == 0;
#else
    return true;
#endif
}

} // namespace hollowmere

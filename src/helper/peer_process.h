#pragma once

#include "helperlink/peer_credentials.h"

#include "scankit/base/unique_fd.h"

#include <cstdint>
#include <optional>

namespace hollowmere {

// The process at the other end of an accepted connection, pinned as well as the kernel allows:
// its credentials from connect time, a pidfd (the one the kernel took at connect time where it
// offers one, else one opened from the pid) and its start time, which together name that
// process and no later one with a reused pid. polkit is asked about this process.
struct PeerProcess {
    PeerCredentials credentials;
    UniqueFd pidfd;         // invalid where the kernel gives none
    uint64_t startTime = 0; // clock ticks after boot, as /proc/<pid>/stat gives it; 0 unknown

    // Absent when the socket is not a connected local socket.
    static std::optional<PeerProcess> of(int socket);

    // False once the process has ended (always true without a pidfd).
    bool running() const;
};

} // namespace hollowmere

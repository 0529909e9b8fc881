#pragma once

#include "peer_process.h"

#include <chrono>
#include <string_view>

namespace hollowmere {

// The helper's security boundary on Linux: polkit decides, for the peer process itself, whether
// it may act as an administrator. Being in the sudo group is worth no more than sudo is: with
// the action's defaults (auth_admin_keep for active local sessions, no for others) the
// desktop's agent asks for an administrator's password and keeps the answer for a few minutes.
//
// Each check blocks the calling thread until polkit answers, bounded by a timeout. All checks go
// out on one connection to the system bus (DBUS_SYSTEM_BUS_ADDRESS when set), kept by a thread
// of its own ("polkit") and opened again when it fails; several checks may be under way at once.
// Any failure on the way (no bus, no polkit, a timeout, a dismissed dialog) is a refusal.
namespace PolkitAuthority {

inline constexpr std::string_view action = "org.hollowmere.Hollowmere.helper.administrate";

enum class Answer {
    refused,    // not authorised, or the check failed
    challenge,  // not yet: the user could be after authenticating
    authorised, // yes
};

// Asks polkit about `peer` (kind unix-process: its pidfd where there is one, pid, start time
// and uid). `interactive` lets the agent ask for a password (AllowUserInteraction).
Answer check(const PeerProcess& peer, bool interactive);

// How long a check may take: a password dialog needs time, a question without one does not.
inline constexpr std::chrono::seconds interactiveTimeout{120};
inline constexpr std::chrono::seconds quietTimeout{10};

} // namespace PolkitAuthority

} // namespace hollowmere

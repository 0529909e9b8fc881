#pragma once

#include "peer_process.h"

#include <cstdint>
#include <optional>

namespace hollowmere {

// Whose allowance of connections a caller uses. An ordinary user owns thousands of subordinate
// uids and can run processes as any of them inside a user namespace of its own; charged by the
// uid the socket reports, one user would have thousands of allowances. So a caller is charged
// as the initial user namespace sees it: by its uid when it runs there, else to the owner of
// its outermost user namespace (the user who made it). Where the kernel does not tell the
// owner, every such caller shares one allowance.
struct ChargedUser {
    // The allowance of callers whose namespace owner is unknown.
    static constexpr int64_t unknownOwner = -1;

    int64_t key = unknownOwner; // a uid of the helper's user namespace, or unknownOwner

    bool isRoot() const { return key == 0; }
    bool operator==(const ChargedUser&) const = default;
    auto operator<=>(const ChargedUser&) const = default;

    // The user `peer` is charged to. Reads /proc/<pid>/ns/user while the pidfd shows the process
    // alive, so that a successor with its pid is not asked about.
    static ChargedUser of(const PeerProcess& peer);

    // The owner of the outermost user namespace between the one open as `userNamespace` and the
    // helper's own; the helper's own namespace gives nothing (the caller runs there).
    // unknownOwner when the namespace is not below the helper's or the kernel does not say.
    static std::optional<int64_t> ownerOf(int userNamespace);
};

} // namespace hollowmere

#include "charged_user.h"

#include <fcntl.h>
#include <linux/nsfs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace hollowmere {

namespace {

// User namespaces nest at most 32 deep.
constexpr int maxDepth = 33;

bool sameNamespace(int fd, const struct stat& other) {
    struct stat status {};
    return ::fstat(fd, &status) == 0 && status.st_dev == other.st_dev && status.st_ino == other.st_ino;
}

} // namespace

std::optional<int64_t> ChargedUser::ownerOf(int userNamespace) {
    struct stat own {};
    if (::stat("/proc/self/ns/user", &own) != 0) return unknownOwner;
    if (sameNamespace(userNamespace, own)) return std::nullopt;
    // Climb to the namespace whose parent is ours; each step holds its own descriptor.
    UniqueFd held;
    int current = userNamespace;
    for (int depth = 0; depth < maxDepth; ++depth) {
        UniqueFd parent(::ioctl(current, NS_GET_PARENT));
        // EPERM: the parent lies outside the helper's namespace, so the caller is not below it.
        if (!parent) return unknownOwner;
        if (sameNamespace(parent.get(), own)) {
            uid_t owner = 0;
            if (::ioctl(current, NS_GET_OWNER_UID, &owner) != 0) return unknownOwner;
            return static_cast<int64_t>(owner);
        }
        held = std::move(parent);
        current = held.get();
    }
    return unknownOwner;
}

ChargedUser ChargedUser::of(const PeerProcess& peer) {
    const std::string path = "/proc/" + std::to_string(peer.credentials.pid) + "/ns/user";
    const UniqueFd userNamespace(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    // Opened while the pidfd still shows the process: the namespace is its own.
    if (!userNamespace || !peer.pidfd || !peer.running()) return ChargedUser{unknownOwner};
    const std::optional<int64_t> owner = ownerOf(userNamespace.get());
    return ChargedUser{owner ? *owner : static_cast<int64_t>(peer.credentials.uid)};
}

} // namespace hollowmere

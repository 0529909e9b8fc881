#include "moved_mark.h"

#include <linux/limits.h>
#include <sys/xattr.h>

#include <cerrno>
#include <vector>

namespace hollowmere::MovedMark {

namespace {

// An O_PATH descriptor takes no attribute calls of its own; its /proc/self/fd entry leads to the
// very object, a symbolic link included, without following anything further.
std::string procPath(int item) {
    return "/proc/self/fd/" + std::to_string(item);
}

} // namespace

std::string of(int item) {
    const std::string path = procPath(item);
    const std::string name(attribute);
    std::vector<char> value(4096);
    for (;;) {
        const ssize_t n = ::getxattr(path.c_str(), name.c_str(), value.data(), value.size());
        if (n >= 0) return std::string(value.data(), static_cast<size_t>(n));
        if (errno != ERANGE || value.size() >= XATTR_SIZE_MAX) return {};
        value.resize(XATTR_SIZE_MAX);
    }
}

TrashMover::Mark forMover() {
    TrashMover::Mark mark;
    mark.set = [](int item, const std::string& original) {
        ::setxattr(procPath(item).c_str(), std::string(attribute).c_str(), original.data(), original.size(), 0);
    };
    mark.matches = [](int item, const std::string& original) {
        const std::string marked = of(item);
        return !marked.empty() && marked == original;
    };
    mark.clear = [](int item) { ::removexattr(procPath(item).c_str(), std::string(attribute).c_str()); };
    return mark;
}

} // namespace hollowmere::MovedMark

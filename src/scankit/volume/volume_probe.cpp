/*
 * Answers three questions about one mount entry: how large its file system is, whether its disk is
 * internal or ejectable, and what label it carries. It reads statvfs, sysfs under /sys/dev/block
 * and the /dev/disk/by-label links to do so. Both the device and label queries start from
 * blockDevice, which turns the mount's device numbers or its /dev source into a dev_t. The device
 * query then walks sysfs from that number down to the physical disk's folder. A single stateless
 * SystemVolumeProbe is shared through VolumeProbe::system().
 */
#include "scankit/volume/volume_probe.h"

#include "scankit/base/saturating.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace hollowmere {

namespace {

// Deleter that lets a UniqueDir close its directory stream on every return path.
struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};
using UniqueDir = std::unique_ptr<DIR, DirCloser>;

// realpath with a null buffer returns memory from malloc, which must be released with free.
struct FreeDeleter {
    void operator()(char* p) const { std::free(p); }
};

// Any stat failure, such as a missing path or a refused permission, counts as absent.
bool exists(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0;
}

// Follows every symlink, because the /sys/dev/block entries are links into the device tree and
// later steps cut and search the real path. Any failure gives nullopt.
std::optional<std::string> resolved(const std::string& path) {
    std::unique_ptr<char, FreeDeleter> real(::realpath(path.c_str(), nullptr));
    if (!real) return std::nullopt;
    return std::string(real.get());
}

std::string firstLine(const std::string& path) {
    // Mode "re" opens read-only with close-on-exec on glibc, and the unique_ptr closes the file on
    // every return.
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "re"), &std::fclose);
    if (!file) return {};
    // At most 63 characters are read, which covers one-value sysfs attributes such as removable.
    char buffer[64] = {};
    if (!std::fgets(buffer, sizeof buffer, file.get())) return {};
    std::string line(buffer);
    // Only trailing newlines and spaces are stripped, so "1\n" compares equal to "1".
    while (!line.empty() && (line.back() == '\n' || line.back() == ' '))
        line.pop_back();
    return line;
}

// The block device that holds a mount: its own device number when the kernel has it as a
// block device, else the device named as its source (btrfs reports an anonymous number).
std::optional<dev_t> blockDevice(const MountEntry& mount) {
    // Major 0 is the anonymous-device class, which has no sysfs block entry, so that case falls
    // through to the source name.
    if (mount.major != 0 &&
        exists("/sys/dev/block/" + std::to_string(mount.major) + ":" + std::to_string(mount.minor))) {
        return makedev(mount.major, mount.minor);
    }
    if (mount.source.starts_with("/dev/")) {
        struct stat status {};
        // st_rdev is the device the node stands for, not the device that holds /dev.
        if (::stat(mount.source.c_str(), &status) == 0 && S_ISBLK(status.st_mode)) return status.st_rdev;
    }
    return std::nullopt;
}

// The sysfs folder of the physical disk under a block device: from a partition to its disk,
// and through device-mapper or RAID layers to the first device below them.
std::optional<std::string> physicalDisk(dev_t device) {
    std::optional<std::string> path =
        resolved("/sys/dev/block/" + std::to_string(major(device)) + ":" + std::to_string(minor(device)));
    // Each step either strips a partition or descends one layer, and the cap of 8 stops a cycle of
    // links from looping forever. Example: .../sda/sda1 has a partition file, so it becomes
    // .../sda; the slaves folder of sda is then empty, so the walk stops there.
    for (int depth = 0; path && depth < 8; ++depth) {
        if (exists(*path + "/partition")) {
            path = path->substr(0, path->rfind('/'));
            continue;
        }
        UniqueDir slaves(::opendir((*path + "/slaves").c_str()));
        if (!slaves) break;
        std::optional<std::string> below;
        while (const dirent* entry = ::readdir(slaves.get())) {
            const std::string_view name = entry->d_name;
            if (name == "." || name == "..") continue;
            // Only the first entry in readdir order is followed, and that order is the directory's
            // own, not sorted.
            below = resolved(*path + "/slaves/" + std::string(name));
            break;
        }
        // An empty slaves folder means the current path is already the bottom device.
        if (!below) break;
        path = std::move(below);
    }
    return path;
}

class SystemVolumeProbe final : public VolumeProbe {
public:
    std::optional<Capacity> capacity(const MountEntry& mount) const override {
        // A file bind-mounted over a file is no volume.
        struct stat status {};
        // lstat does not follow a final symlink, so only a real directory passes.
        if (::lstat(mount.mountPoint.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return std::nullopt;
        struct statvfs fs {};
        if (::statvfs(mount.mountPoint.c_str(), &fs) != 0) return std::nullopt;
        // f_frsize is the unit in which statvfs counts f_blocks, f_bfree and f_bavail.
        return Capacity::fromBlocks(fs.f_blocks, fs.f_bfree, fs.f_bavail, fs.f_frsize);
    }

    Device device(const MountEntry& mount) const override {
        const std::optional<dev_t> block = blockDevice(mount);
        // Without a block device or a sysfs disk, the result is a default Device with both flags
        // false.
        if (!block) return {};
        const std::optional<std::string> disk = physicalDisk(*block);
        if (!disk) return {};
        // A disk that reports itself removable, or any disk attached over USB, can be ejected.
        const bool removable = firstLine(*disk + "/removable") == "1";
        // USB attachment is judged by "/usb" appearing anywhere in the disk's resolved sysfs path,
        // as in .../usb2/2-1/....
        const bool onUsb = disk->find("/usb") != std::string::npos;
        const bool ejectable = removable || onUsb;
        // Whenever a disk is found the two flags are opposite, since internal is exactly not
        // ejectable.
        return Device{!ejectable, ejectable};
    }

    std::optional<std::string> label(const MountEntry& mount) const override {
        const std::optional<dev_t> block = blockDevice(mount);
        if (!block) return std::nullopt;
        constexpr const char* folder = "/dev/disk/by-label";
        UniqueDir labels(::opendir(folder));
        if (!labels) return std::nullopt;
        while (const dirent* entry = ::readdir(labels.get())) {
            const std::string name = entry->d_name;
            if (name == "." || name == "..") continue;
            struct stat status {};
            // stat follows the link, so st_rdev is the labelled device; the first link in readdir
            // order with a matching number wins.
            if (::stat((std::string(folder) + "/" + name).c_str(), &status) == 0 && S_ISBLK(status.st_mode) &&
                status.st_rdev == *block) {
                return decodeDeviceLinkName(name);
            }
        }
        return std::nullopt;
    }
};

// -1 marks a character that is not hex, so the caller keeps the backslash as it stands.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

// Example: free 1000, available 950 and block size 4096 give 50 reserved blocks, or 204800 bytes.
// When available exceeds free, reserved is 0 instead of wrapping around.
VolumeProbe::Capacity VolumeProbe::Capacity::fromBlocks(uint64_t blocks, uint64_t freeBlocks, uint64_t availableBlocks,
                                                        uint64_t blockSize) {
    const uint64_t reservedBlocks = freeBlocks > availableBlocks ? freeBlocks - availableBlocks : 0;
    return Capacity{Saturating::multiply(blocks, blockSize), Saturating::multiply(availableBlocks, blockSize),
                    Saturating::multiply(reservedBlocks, blockSize)};
}

// A function-local static, built on the first call; C++ makes its initialisation thread-safe.
const VolumeProbe& VolumeProbe::system() {
    static const SystemVolumeProbe probe;
    return probe;
}

std::string decodeDeviceLinkName(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (size_t i = 0; i < name.size(); ++i) {
        // i + 3 < size guarantees that all four characters exist. For example "My\x20Disk" becomes
        // "My Disk", while "\xZZ" is copied one character at a time.
        if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x') {
            const int high = hexValue(name[i + 2]);
            const int low = hexValue(name[i + 3]);
            if (high >= 0 && low >= 0) {
                out.push_back(static_cast<char>(high * 16 + low));
                i += 3;
                continue;
            }
        }
        out.push_back(name[i]);
    }
    return out;
}

} // namespace hollowmere

#include "scankit/scan/directory_reader.h"

#include "scankit/base/unique_fd.h"
#include "scankit/scan/call_watch.h"
#include "scankit/scan/hard_link_set.h"

#include <fcntl.h>
#include <linux/btrfs.h>
#include <linux/magic.h>
#include <linux/openat2.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>

namespace hollowmere {

namespace {

constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// The head of a record getdents64 writes; the name follows at byte 19 and runs to a zero byte.
struct LinuxDirent64 {
    uint64_t d_ino;
    int64_t d_off;
    unsigned short d_reclen;
    unsigned char d_type;
};
constexpr size_t direntNameOffset = 19;

// Walks the path one component at a time with O_NOFOLLOW, for kernels without openat2.
int openFolderByComponents(const char* path) {
    UniqueFd current(::open("/", folderFlags));
    if (!current) return -1;
    const char* p = path;
    while (*p) {
        while (*p == '/')
            ++p;
        const char* end = std::strchr(p, '/');
        const size_t length = end ? static_cast<size_t>(end - p) : std::strlen(p);
        if (length == 0) break;
        std::string component(p, length);
        UniqueFd next(::openat(current.get(), component.c_str(), folderFlags | O_NOFOLLOW));
        if (!next) {
            if (errno == ENOTDIR) {
                // O_NOFOLLOW on a link reports ELOOP or ENOTDIR; tell a link by its status.
                struct stat st {};
                if (::fstatat(current.get(), component.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) {
                    errno = ELOOP;
                }
            }
            return -1;
        }
        current = std::move(next);
        p += length;
    }
    return current.release();
}

int openat2Folder(int at, const char* path) {
    open_how how{};
    how.flags = folderFlags;
    how.resolve = RESOLVE_NO_SYMLINKS;
    return static_cast<int>(::syscall(SYS_openat2, at, path, &how, sizeof how));
}

// The kernel resolves at most PATH_MAX bytes in one call, but a folder can lie deeper than
// that. A longer path is opened in pieces that end at a slash, each relative to the folder the
// one before reached, each refusing links.
int openFolderInChunks(const char* path) {
    const size_t length = std::strlen(path);
    if (length < PATH_MAX) return openat2Folder(AT_FDCWD, path);

    char chunk[PATH_MAX];
    UniqueFd current;
    size_t start = 0;
    while (start < length) {
        size_t end = length;
        if (length - start >= PATH_MAX) {
            // The last slash that leaves the piece short enough; names are far shorter.
            end = start + PATH_MAX - 1;
            while (end > start && path[end] != '/')
                --end;
            if (end == start) {
                errno = ENAMETOOLONG;
                return -1;
            }
        }
        std::memcpy(chunk, path + start, end - start);
        chunk[end - start] = '\0';
        UniqueFd next(openat2Folder(current ? current.get() : AT_FDCWD, chunk));
        if (!next) return -1;
        current = std::move(next);
        start = end;
        while (start < length && path[start] == '/')
            ++start;
    }
    return current.release();
}

uint32_t objectType(uint16_t mode) {
    switch (mode & S_IFMT) {
    case S_IFREG:
        return ListedEntry::regular;
    case S_IFDIR:
        return ListedEntry::directory;
    case S_IFLNK:
        return ListedEntry::symlink;
    default:
        return 0xff; // sockets, pipes, devices: `other`
    }
}

// The inode number of every btrfs subvolume's root folder.
constexpr uint64_t btrfsSubvolumeRootInode = 256;

// Whether the folder `name` in `folder` is the root of a btrfs subvolume made as a snapshot of
// another (it has a parent UUID). Any user who can open the folder may ask. A folder that
// cannot be opened is no snapshot: reading it fails later as for any closed folder.
bool isBtrfsSnapshot(int folder, const char* name) {
    UniqueFd subvolume(::openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!subvolume) return false;
    struct statfs fs {};
    if (::fstatfs(subvolume.get(), &fs) != 0 || fs.f_type != BTRFS_SUPER_MAGIC) return false;
    btrfs_ioctl_get_subvol_info_args info{};
    // Some kernels answer a success with 1 rather than 0.
    if (::ioctl(subvolume.get(), BTRFS_IOC_GET_SUBVOL_INFO, &info) < 0) return false;
    for (const __u8 byte : info.parent_uuid)
        if (byte != 0) return true;
    return false;
}

} // namespace

DirectoryReader::DirectoryReader()
    : buffer_(new std::byte[bufferSize]) {}

int DirectoryReader::openFolder(const char* path) {
    static std::atomic<bool> hasOpenat2{true};
    if (hasOpenat2.load(std::memory_order_relaxed)) {
        const int fd = openFolderInChunks(path);
        if (fd >= 0 || errno != ENOSYS) return fd;
        hasOpenat2.store(false, std::memory_order_relaxed);
    }
    return openFolderByComponents(path);
}

int DirectoryReader::read(const std::string& path, Listing& listing, HardLinkSet& hardLinks, CallWatch* watch) {
    listing.clear();
    // True while the scan still wants this listing.
    const auto answered = [&] { return !watch || watch->beat(); };
    if (!answered()) return ECANCELED;
    UniqueFd folder(openFolder(path.c_str()));
    const int openError = errno;
    if (!answered()) return ECANCELED;
    if (!folder) return openError;

    // The folder's own device, read only where the kernel does not mark mount roots.
    bool haveFolderDevice = false;
    uint32_t folderMajor = 0, folderMinor = 0;

    constexpr unsigned statxMask = STATX_TYPE | STATX_MODE | STATX_NLINK | STATX_INO | STATX_BLOCKS;
    constexpr int statxFlags = AT_SYMLINK_NOFOLLOW | AT_STATX_DONT_SYNC | AT_NO_AUTOMOUNT;

    for (;;) {
        const long n = ::syscall(SYS_getdents64, folder.get(), buffer_.get(), bufferSize);
        const int listError = errno;
        if (!answered()) {
            listing.clear();
            return ECANCELED;
        }
        if (n == 0) break;
        if (n < 0) {
            listing.clear();
            return listError;
        }
        for (long offset = 0; offset < n;) {
            const auto* d = reinterpret_cast<const LinuxDirent64*>(buffer_.get() + offset);
            offset += d->d_reclen;
            const char* name = reinterpret_cast<const char*>(d) + direntNameOffset;
            if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;

            ListedEntry entry;
            entry.name = name;
            struct statx stx {};
            const int status = ::statx(folder.get(), name, statxFlags, statxMask, &stx);
            const int statusError = errno;
            if (!answered()) {
                listing.clear();
                return ECANCELED;
            }
            errno = statusError;
            if (status != 0) {
                // A folder that may be listed but not searched hides every entry's size: the
                // system refuses the folder, not one entry.
                if (errno == EACCES) {
                    listing.clear();
                    return EACCES;
                }
                entry.error = static_cast<uint32_t>(errno ? errno : EIO);
                listing.append(entry, hardLinks);
                continue;
            }
            entry.objectType = (stx.stx_mask & STATX_TYPE) ? objectType(stx.stx_mode) : ListedEntry::none;
            if (stx.stx_mask & STATX_NLINK) entry.linkCount = stx.stx_nlink;
            if (stx.stx_mask & STATX_BLOCKS) entry.allocatedSize = stx.stx_blocks * 512;
            entry.device = (uint64_t{stx.stx_dev_major} << 32) | stx.stx_dev_minor;
            entry.fileId = stx.stx_ino;
            if (entry.objectType == ListedEntry::directory) {
                // Its own status call may be the one that never returns: then the listing ends.
                bool abandoned = false;
                const auto onOtherDevice = [&] {
                    if (!haveFolderDevice) {
                        struct statx own {};
                        const int ownStatus =
                            ::statx(folder.get(), "", AT_EMPTY_PATH | AT_STATX_DONT_SYNC, STATX_TYPE, &own);
                        if (!answered()) {
                            abandoned = true;
                            return false;
                        }
                        if (ownStatus == 0) {
                            folderMajor = own.stx_dev_major;
                            folderMinor = own.stx_dev_minor;
                            haveFolderDevice = true;
                        }
                    }
                    return haveFolderDevice && (stx.stx_dev_major != folderMajor || stx.stx_dev_minor != folderMinor);
                };
                if (stx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) {
                    entry.onMount = stx.stx_attributes & STATX_ATTR_MOUNT_ROOT;
                } else {
                    entry.onMount = onOtherDevice();
                }
                if (stx.stx_attributes_mask & STATX_ATTR_AUTOMOUNT) {
                    entry.onMount = entry.onMount || (stx.stx_attributes & STATX_ATTR_AUTOMOUNT);
                }
                // A btrfs subvolume that is not mounted: the root folder of a device of its own.
                if (!entry.onMount && stx.stx_ino == btrfsSubvolumeRootInode && onOtherDevice())
                    entry.isSnapshot = isBtrfsSnapshot(folder.get(), name);
                if (abandoned) {
                    listing.clear();
                    return ECANCELED;
                }
            }
            listing.append(entry, hardLinks);
        }
    }
    return 0;
}

} // namespace hollowmere

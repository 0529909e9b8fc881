/*
 * Works on folders through open descriptors, so each call acts on the folder that was opened,
 * whatever its path names later. open and openParent start from an absolute path, openChild
 * descends without following links, and status and holds look at names inside. path recovers the
 * folder's absolute path from its descriptor, climbing through parents when the kernel's name is
 * too long. placement and volume match the folder to a mount-table entry. Failures become
 * TrashMover::Failure kinds.
 */
#include "scankit/trash/open_folder.h"

#include "scankit/scan/directory_reader.h"
#include "scankit/volume/mount_table.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <vector>

namespace hollowmere {

namespace {

using Failure = TrashMover::Failure;

// O_DIRECTORY makes a non-folder fail with ENOTDIR and O_NOFOLLOW makes a symbolic link fail with
// ELOOP; openChild turns both into unsafeTrash.
constexpr int childFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

} // namespace

OpenFolder OpenFolder::open(const std::string& path) {
    UniqueFd fd(DirectoryReader::openFolder(path.c_str()));
    if (!fd) {
        // Copied before anything else can change errno: ENOENT or ENOTDIR means folderGone, ELOOP
        // means pathChanged, and anything else is a system failure.
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR) throw Failure(Failure::Kind::folderGone);
        if (error == ELOOP) throw Failure(Failure::Kind::pathChanged);
        throw Failure::system("open", error);
    }
    return OpenFolder(std::move(fd));
}

OpenFolder::Parent OpenFolder::openParent(const std::string& path) {
    // Only absolute paths without NUL bytes are taken; a NUL would cut short the C string the
    // kernel sees.
    if (path.empty() || path.front() != '/' || path.find('\0') != std::string::npos) {
        throw Failure(Failure::Kind::badPath);
    }
    std::string folderPath;
    std::string name;
    size_t start = 0;
    // Each pass takes the piece up to the next slash. Empty pieces from doubled or trailing
    // slashes are skipped, and each new piece moves the previous name into folderPath, so
    // "/a//b/c/" gives folderPath "/a/b" and name "c".
    while (start < path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (end > start) {
            const std::string_view piece(path.data() + start, end - start);
            if (piece == "." || piece == "..") throw Failure(Failure::Kind::badPath);
            if (!name.empty()) folderPath += "/" + name;
            name = piece;
        }
        start = end + 1;
    }
    // "/" alone has no last name; "/x" leaves folderPath empty, which becomes "/".
    if (name.empty()) throw Failure(Failure::Kind::badPath);
    if (folderPath.empty()) folderPath = "/";
    return Parent{open(folderPath), std::move(name), std::move(folderPath)};
}

std::optional<OpenFolder> OpenFolder::openChild(const std::string& name) const {
    UniqueFd fd(::openat(fd_.get(), name.c_str(), childFlags));
    if (fd) return OpenFolder(std::move(fd));
    const int error = errno;
    // A missing child is an answer, not an error: the caller gets none.
    if (error == ENOENT) return std::nullopt;
    if (error == ENOTDIR || error == ELOOP) throw Failure(Failure::Kind::unsafeTrash);
    throw Failure::system("open " + name, error);
}

struct stat OpenFolder::status(const std::string& name) const {
    struct stat st {};
    if (::fstatat(fd_.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) throw Failure::system("lstat", errno);
    return st;
}

// Any fstatat failure, not only ENOENT, counts as not held.
bool OpenFolder::holds(const std::string& name) const {
    struct stat st {};
    return ::fstatat(fd_.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

std::optional<struct stat> OpenFolder::status() const {
    struct stat st {};
    if (::fstat(fd_.get(), &st) != 0) return std::nullopt;
    return st;
}

namespace {

// The path the kernel gives for a descriptor; ENAMETOOLONG when it is longer than it writes.
int descriptorPath(int fd, std::string& path) {
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    // readlink neither terminates the text nor reports truncation, so a result that fills the
    // whole PATH_MAX + 1 buffer may be cut and is reported as ENAMETOOLONG.
    std::array<char, PATH_MAX + 1> buffer{};
    const ssize_t length = ::readlink(link.c_str(), buffer.data(), buffer.size());
    if (length < 0) return errno;
    if (static_cast<size_t>(length) >= buffer.size()) return ENAMETOOLONG;
    path.assign(buffer.data(), static_cast<size_t>(length));
    // Outside this process's root the kernel gives no absolute path.
    if (path.empty() || path.front() != '/') return ENOENT;
    return 0;
}

// The name under which `parent` holds the folder `child`, matched by device and inode. The
// listed inode is usually the child's, so a first pass reads only those entries; a mount root
// (and some stacked file systems) list another inode, so a second pass reads every folder.
std::optional<std::string> nameIn(int parent, const struct stat& child) {
    // A fresh descriptor for the same folder gives the stream its own position and lets closedir
    // close it without closing `parent`; it is handed to the stream only once fdopendir has
    // succeeded.
    UniqueFd fresh(::openat(parent, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fresh) return std::nullopt;
    const std::unique_ptr<DIR, DirCloser> dir(::fdopendir(fresh.get()));
    if (!dir) return std::nullopt;
    fresh.release();
    for (const bool byListedInode : {true, false}) {
        ::rewinddir(dir.get());
        while (const struct dirent* entry = ::readdir(dir.get())) {
            const std::string_view name = entry->d_name;
            // DT_UNKNOWN is kept because some file systems give no type in the listing; the device
            // and inode check below settles it.
            if (name == "." || name == ".." || (entry->d_type != DT_DIR && entry->d_type != DT_UNKNOWN)) continue;
            if (byListedInode && entry->d_ino != child.st_ino) continue;
            struct stat st {};
            if (::fstatat(parent, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && st.st_dev == child.st_dev &&
                st.st_ino == child.st_ino) {
                return std::string(name);
            }
        }
    }
    return std::nullopt;
}

// For a folder deeper than the kernel will name: climbs through ".." collecting names until an
// ancestor's path is short enough to read, then appends the names below it.
std::string climbedPath(int fd, const struct stat& own) {
    // Names are gathered from the folder upward and appended in reverse, so top "/base" with names
    // {"c", "b"} gives "/base/b/c".
    std::vector<std::string> names;
    UniqueFd current(::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!current) throw Failure::system("F_GETPATH", errno);
    struct stat here = own;
    std::string top;
    for (;;) {
        UniqueFd up(::openat(current.get(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        struct stat above {};
        if (!up || ::fstat(up.get(), &above) != 0) throw Failure::system("F_GETPATH", errno);
        // Reaching this process's root means the kernel would have named the folder.
        if (above.st_dev == here.st_dev && above.st_ino == here.st_ino) throw Failure::system("F_GETPATH", ENOENT);
        std::optional<std::string> name = nameIn(up.get(), here);
        if (!name) throw Failure::system("F_GETPATH", ENOENT);
        names.push_back(std::move(*name));
        current = std::move(up);
        here = above;
        // Each ancestor's path is tried in turn; only ENAMETOOLONG keeps climbing, and any other
        // error ends the search.
        const int error = descriptorPath(current.get(), top);
        if (error == 0) break;
        if (error != ENAMETOOLONG) throw Failure::system("F_GETPATH", error);
    }
    // A top of "/" becomes empty so that the first name is not preceded by a double slash.
    std::string path = top == "/" ? std::string() : top;
    for (auto it = names.rbegin(); it != names.rend(); ++it)
        path.append(1, '/').append(*it);
    return path;
}

} // namespace

std::string OpenFolder::path() const {
    // A removed folder still has a descriptor path, marked " (deleted)": it has no path.
    const std::optional<struct stat> own = status();
    if (!own) throw Failure::system("F_GETPATH", errno);
    if (own->st_nlink == 0) throw Failure::system("F_GETPATH", ENOENT);

    std::string path;
    const int error = descriptorPath(fd_.get(), path);
    if (error == ENAMETOOLONG) return climbedPath(fd_.get(), *own);
    if (error != 0) throw Failure::system("F_GETPATH", error);
    // The root comes back as an empty string, as in climbedPath, so appending "/name" gives
    // "/name" rather than "//name".
    return path == "/" ? std::string() : path;
}

std::optional<OpenFolder::Placement> OpenFolder::placement() const {
    struct statx st {};
    // statx on the descriptor itself (empty path); AT_STATX_DONT_SYNC takes cached attributes
    // instead of asking a remote server to sync.
    if (::statx(fd_.get(), "", AT_EMPTY_PATH | AT_STATX_DONT_SYNC, STATX_TYPE | STATX_MNT_ID, &st) != 0) {
        return std::nullopt;
    }
    Placement place;
    place.device = makedev(st.stx_dev_major, st.stx_dev_minor);
    // A kernel that does not report the mount id leaves it 0, and mountOf then matches by device
    // numbers instead.
    place.mountId = (st.stx_mask & STATX_MNT_ID) ? st.stx_mnt_id : 0;
    return place;
}

namespace {

const MountEntry* mountOf(const MountTable& table, const OpenFolder::Placement& place) {
    if (place.mountId == 0) return table.ofDevice(major(place.device), minor(place.device));
    for (const MountEntry& entry : table.entries()) {
        if (static_cast<uint64_t>(entry.mountId) == place.mountId) return &entry;
    }
    return nullptr;
}

} // namespace

OpenFolder::Volume OpenFolder::volume(const MountTable* mounts) const {
    const std::optional<Placement> place = placement();
    if (!place) throw Failure::system("statfs", errno);

    const MountEntry* mount = mounts ? mountOf(*mounts, *place) : nullptr;
    std::optional<MountTable> fresh;
    if (!mount) {
        // No table given, or the folder lies on a mount made since it was read.
        errno = 0;
        fresh = MountTable::read();
        if (!fresh) throw Failure::system("statfs", errno != 0 ? errno : EIO);
        mount = mountOf(*fresh, *place);
    }
    if (!mount) throw Failure::system("statfs", ENOENT);

    Volume volume;
    volume.placement = *place;
    volume.mountPoint = mount->mountPoint;
    volume.honoursOwnership = !ignoresOwnership(mount->fsType);
    volume.local = !isNetworkFileSystem(mount->fsType);
    return volume;
}

bool OpenFolder::isEmpty() const {
    // A fresh open of "." reads the folder without moving this descriptor's offset.
    UniqueFd fresh(::openat(fd_.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fresh) return false;
    const std::unique_ptr<DIR, DirCloser> dir(::fdopendir(fresh.get()));
    if (!dir) return false;
    fresh.release(); // now the stream's
    // readdir returns null both at the end and on error, and only errno, cleared first, tells them
    // apart. A read error, like a failed open, answers not empty.
    errno = 0;
    while (const struct dirent* entry = ::readdir(dir.get())) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") return false;
    }
    return errno == 0;
}

std::string OpenFolder::realPath(const std::string& path) {
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    // When realpath fails, the path comes back as given.
    return real ? std::string(real.get()) : path;
}

} // namespace hollowmere

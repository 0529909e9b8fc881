/*
 * Creates a unique folder under TMPDIR, or /tmp when TMPDIR is unset or empty, and builds test
 * fixtures in it with direct POSIX calls. Every failure throws runtime_error carrying the errno
 * text. The destructor first makes all folders accessible, then removes the tree bottom-up, and
 * runs rm on whatever is left.
 */
#include "support/temp_dir.h"

#include <fcntl.h>
#include <ftw.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace hollowmere::test {

namespace {

[[noreturn]] void fail(const std::string& what) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

// With FTW_DEPTH a folder arrives as FTW_DP after its contents. A nonzero return stops the walk,
// and rm then removes what is left.
int removeEntry(const char* path, const struct stat*, int type, struct FTW*) {
    if (type == FTW_DP) {
        ::chmod(path, 0700);
        return ::rmdir(path);
    }
    return ::unlink(path);
}

} // namespace

TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/hollowmere-test-XXXXXX";
    // mkdtemp replaces the XXXXXX in place, so it needs a writable, NUL-terminated copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!::mkdtemp(buffer.data())) fail("mkdtemp");
    // path_ has the symlinks in the base resolved. If that fails, the unresolved name is kept.
    char* real = ::realpath(buffer.data(), nullptr);
    path_ = real ? real : buffer.data();
    std::free(real);
}

// The first walk has no FTW_DEPTH, so a folder is chmodded before nftw reads it. FTW_DNR marks one
// that could not be read. FTW_PHYS keeps both walks off symlinks, and errors are ignored.
TempDir::~TempDir() {
    // Make every folder searchable again first, so that unreadable fixtures can be removed.
    ::nftw(
        path_.c_str(),
        [](const char* p, const struct stat* st, int type, struct FTW*) {
            if (type == FTW_D || type == FTW_DNR) ::chmod(p, st->st_mode | 0700);
            return 0;
        },
        64, FTW_PHYS);
    ::nftw(path_.c_str(), removeEntry, 64, FTW_DEPTH | FTW_PHYS);
    // nftw stops at paths longer than PATH_MAX; rm walks by descriptor.
    struct stat st {};
    // --one-file-system keeps rm inside this file system, and posix_spawnp finds rm through PATH.
    if (::lstat(path_.c_str(), &st) == 0) {
        const char* argv[] = {"rm", "-rf", "--one-file-system", "--", path_.c_str(), nullptr};
        pid_t pid = 0;
        if (::posix_spawnp(&pid, "rm", nullptr, nullptr, const_cast<char* const*>(argv), environ) == 0) {
            ::waitpid(pid, nullptr, 0);
        }
    }
}

// chmod sets the exact bits, which the umask does not reduce; for example, 0000 yields a folder
// nobody can open.
void TempDir::mkdir(std::string_view relative, unsigned mode) const {
    const std::string p = *this / relative;
    if (::mkdir(p.c_str(), 0755) != 0) fail("mkdir " + p);
    if (mode != 0755 && ::chmod(p.c_str(), mode) != 0) fail("chmod " + p);
}

// The loop resumes after partial writes, and zero bytes leave an empty file. O_TRUNC replaces any
// existing content.
void TempDir::write(std::string_view relative, size_t bytes) const {
    const std::string p = *this / relative;
    const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) fail("open " + p);
    std::vector<char> data(bytes, 'x');
    size_t done = 0;
    while (done < bytes) {
        const ssize_t n = ::write(fd, data.data() + done, bytes - done);
        if (n <= 0) {
            ::close(fd);
            fail("write " + p);
        }
        done += static_cast<size_t>(n);
    }
    ::close(fd);
}

// The target is stored exactly as given and is not put under the folder.
void TempDir::symlink(std::string_view target, std::string_view relative) const {
    const std::string p = *this / relative;
    if (::symlink(std::string(target).c_str(), p.c_str()) != 0) fail("symlink " + p);
}

void TempDir::link(std::string_view existing, std::string_view relative) const {
    const std::string from = *this / existing, to = *this / relative;
    if (::link(from.c_str(), to.c_str()) != 0) fail("link " + to);
}

// Each level is created and opened relative to the previous descriptor, and the parent is closed.
// The string only records the path; for example, levels 2 gives path/lvl0000/lvl0001. With levels
// 0, "bottom" goes into the start folder.
std::string TempDir::chain(std::string_view relative, int levels, size_t bytes) const {
    std::string path = relative.empty() ? path_ : *this / relative;
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) fail("open " + path);
    char name[16];
    for (int level = 0; level < levels; ++level) {
        std::snprintf(name, sizeof name, "lvl%04d", level);
        const int next = ::mkdirat(fd, name, 0755) == 0 ? ::openat(fd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
        ::close(fd);
        if (next < 0) fail("mkdir " + path + "/" + name);
        fd = next;
        path.append(1, '/').append(name);
    }
    const int file = ::openat(fd, "bottom", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ::close(fd);
    if (file < 0) fail("open " + path + "/bottom");
    const std::vector<char> data(bytes, 'x');
    // A single write is made, and a short write counts as a failure.
    const bool written = bytes == 0 || ::write(file, data.data(), bytes) == static_cast<ssize_t>(bytes);
    ::close(file);
    if (!written) fail("write " + path + "/bottom");
    return path;
}

// For example, a 4096-byte file on 4 KiB blocks reports 8 blocks, which gives 4096.
unsigned long long allocatedBytes(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) fail("lstat " + path);
    return static_cast<unsigned long long>(st.st_blocks) * 512;
}

} // namespace hollowmere::test

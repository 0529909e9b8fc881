// A small FUSE file system for the tests of folders that fail or never answer:
//
//   healthy/        a.bin (4,096 allocated bytes), b.bin (8,192), inner/c.bin (12,288)
//   broken/         its listing fails with EIO
//   hang/           its listing does not answer
//   stuck/          lists one entry, "file", whose status does not answer
//   sealed/         does not answer when opened
//
// Usage: faulty-fs MOUNTPOINT. Prints "ready" on standard output once mounted. The requests
// that do not answer are held until standard input ends (the test closes it, or the test
// process dies); then they fail with EIO, the file system is unmounted and the program ends.
// A held request whose caller is killed is answered with EINTR.

#define FUSE_USE_VERSION 312
#include <fuse.h>

#include <signal.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string_view>
#include <thread>

namespace {

struct Entry {
    std::string_view path;
    bool folder;
    blkcnt_t blocks; // of 512 bytes
};

constexpr Entry entries[] = {
    {"/", true, 0},
    {"/healthy", true, 0},
    {"/healthy/a.bin", false, 8},
    {"/healthy/b.bin", false, 16},
    {"/healthy/inner", true, 0},
    {"/healthy/inner/c.bin", false, 24},
    {"/broken", true, 0},
    {"/hang", true, 0},
    {"/stuck", true, 0},
    {"/stuck/file", false, 8},
    {"/sealed", true, 0},
};

std::mutex mutex;
std::condition_variable releasedChanged;
bool released = false;

// Holds the calling request until the test lets go; the request then fails. A request the
// kernel interrupts (its caller is being killed) ends at once, as with a well-behaved server:
// otherwise the dying caller would wait in uninterruptible sleep for the answer.
int holdUntilReleased() {
    std::unique_lock lock(mutex);
    while (!releasedChanged.wait_for(lock, std::chrono::milliseconds(10), [] { return released; })) {
        if (fuse_interrupted()) return -EINTR;
    }
    return -EIO;
}

const Entry* lookUp(std::string_view path) {
    for (const Entry& e : entries)
        if (e.path == path) return &e;
    return nullptr;
}

bool isChildOf(std::string_view child, std::string_view parent, std::string_view& name) {
    const std::string_view prefix = parent == "/" ? std::string_view() : parent;
    if (child.size() <= prefix.size() + 1 || child.substr(0, prefix.size()) != prefix || child[prefix.size()] != '/')
        return false;
    name = child.substr(prefix.size() + 1);
    return name.find('/') == std::string_view::npos;
}

int getAttributes(const char* path, struct stat* st, fuse_file_info*) {
    if (std::string_view(path) == "/stuck/file") return holdUntilReleased();
    const Entry* e = lookUp(path);
    if (!e) return -ENOENT;
    *st = {};
    st->st_ino = static_cast<ino_t>(e - entries + 1);
    st->st_mode = e->folder ? (S_IFDIR | 0755) : (S_IFREG | 0644);
    st->st_nlink = e->folder ? 2 : 1;
    st->st_blocks = e->blocks;
    st->st_size = e->blocks * 512;
    return 0;
}

int openFolder(const char* path, fuse_file_info*) {
    if (std::string_view(path) == "/sealed") return holdUntilReleased();
    return 0;
}

int readFolder(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*, fuse_readdir_flags) {
    const std::string_view folder(path);
    if (folder == "/broken") return -EIO;
    if (folder == "/hang") return holdUntilReleased();
    const Entry* e = lookUp(folder);
    if (!e || !e->folder) return -ENOENT;
    fill(buffer, ".", nullptr, 0, fuse_fill_dir_flags{});
    fill(buffer, "..", nullptr, 0, fuse_fill_dir_flags{});
    for (const Entry& child : entries) {
        std::string_view name;
        if (isChildOf(child.path, folder, name))
            fill(buffer, std::string(name).c_str(), nullptr, 0, fuse_fill_dir_flags{});
    }
    return 0;
}

void* start(fuse_conn_info*, fuse_config* config) {
    // Tells a held request that its caller is being killed; the library pokes the request's
    // thread with SIGUSR1 then, which must not end the program.
    config->intr = 1;
    return nullptr;
}

void ignore(int) {}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: faulty-fs MOUNTPOINT\n");
        return 2;
    }
    const char* mountPoint = argv[1];

    fuse_operations operations{};
    operations.getattr = getAttributes;
    operations.opendir = openFolder;
    operations.readdir = readFolder;
    operations.init = start;

    struct sigaction poke {};
    poke.sa_handler = ignore;
    ::sigaction(SIGUSR1, &poke, nullptr);

    char program[] = "faulty-fs";
    char option[] = "-o";
    char options[] = "allow_other,fsname=faulty-fs";
    char* fuseArguments[] = {program, option, options, nullptr};
    fuse_args args = FUSE_ARGS_INIT(3, fuseArguments);
    fuse* fs = fuse_new(&args, &operations, sizeof operations, nullptr);
    if (!fs || fuse_mount(fs, mountPoint) != 0) {
        std::fprintf(stderr, "faulty-fs: cannot mount at %s\n", mountPoint);
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);

    // The end of standard input lets every held request go and ends the program.
    std::thread([fs, mountPoint] {
        char byte;
        while (::read(STDIN_FILENO, &byte, 1) > 0) {
        }
        {
            std::lock_guard lock(mutex);
            released = true;
        }
        releasedChanged.notify_all();
        ::umount2(mountPoint, MNT_DETACH);
        fuse_exit(fs);
    }).detach();

    // Every held request keeps a thread: allow plenty, so the rest still get answers.
    fuse_loop_config* config = fuse_loop_cfg_create();
    fuse_loop_cfg_set_max_threads(config, 64);
    fuse_loop_cfg_set_clone_fd(config, 0);
    const int status = fuse_loop_mt(fs, config);
    fuse_loop_cfg_destroy(config);
    fuse_unmount(fs);
    fuse_destroy(fs);
    // Held requests may still be on their threads: end without waiting for them.
    std::fflush(stdout);
    ::_exit(status == 0 ? 0 : 1);
}

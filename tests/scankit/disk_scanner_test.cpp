/*
 * Runs DiskScanner over real folders and checks the FileTree it builds: totals against an nftw
 * walk of its own, root naming and worker count, thread names, root failures, cancellation from a
 * hook or another thread, stalled folders whose workers are replaced, faults from a test file
 * system, and btrfs snapshots. Hooks set on willRead run on the scan's worker threads before each
 * folder is read and can outlive scan(), so tests that hold or cancel keep what the hook touches
 * in shared pointers. Latch holds a read until the test lets it go, and BtrfsLoop provides a real
 * btrfs volume when the machine allows.
 */
#include "scankit/base/cancellation.h"
#include "scankit/scan/disk_scanner.h"
#include "support/faulty_mount.h"
#include "support/privileges.h"
#include "support/temp_dir.h"

#include <ftw.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <thread>

using namespace hollowmere;
using hollowmere::test::TempDir;
using Kind = FileTree::Kind;
using Flags = FileTree::Flags;
using Closed = FileTree::ClosedReason;
using namespace std::chrono_literals;

namespace {

// Linear search by full path; returns the first node with that path.
std::optional<NodeID> find(const FileTree& tree, std::string_view path) {
    for (int32_t i = 0; i < tree.count(); ++i) {
        if (tree.path(NodeID{i}) == path) return NodeID{i};
    }
    return std::nullopt;
}

// The allocated bytes below `root` computed without the scanner: every non-directory's
// blocks, a multiply-linked file once, links not followed, other file systems not entered.
uint64_t independentTotal(const std::string& root) {
    // nftw takes a plain function pointer, so the captureless callback reaches the set and the
    // total through these statics; `seen` points at the local set for the length of one call only.
    static std::set<std::pair<dev_t, ino_t>>* seen;
    static uint64_t total;
    std::set<std::pair<dev_t, ino_t>> links;
    seen = &links;
    // FTW_PHYS reports symlinks as links with their own blocks and does not follow them; FTW_MOUNT
    // stays on the root's file system; 32 caps the descriptors nftw keeps open.
    total = 0;
    ::nftw(
        root.c_str(),
        [](const char*, const struct stat* st, int type, struct FTW*) {
            // Folders add nothing of their own, the same rule the scanner keeps, readable or not.
            if (type == FTW_D || type == FTW_DP || type == FTW_DNR) return 0;
            // A regular file with several links is counted the first time its (device, inode) pair
            // is seen.
            if (S_ISREG(st->st_mode) && st->st_nlink > 1 && !seen->insert({st->st_dev, st->st_ino}).second) return 0;
            // st_blocks counts 512-byte units.
            total += static_cast<uint64_t>(st->st_blocks) * 512;
            return 0;
        },
        32, FTW_PHYS | FTW_MOUNT);
    return total;
}

// A few hundred folders and files at several depths, with hard links across folders.
void makeGeneratedTree(const TempDir& dir, int topFolders) {
    // Each top folder gets four mid folders of six files, a link to m0/f1 in m1 to m3, and one
    // 70000-byte file, so 12 top folders give 60 folders and 336 names. A file gets (a*7 + b*3 +
    // f) * 900 bytes: t3/m0/f1 gets (21 + 0 + 1) * 900 = 19800, and t0/m0/f0 gets 0.
    for (int a = 0; a < topFolders; ++a) {
        const std::string top = "t" + std::to_string(a);
        dir.mkdir(top);
        for (int b = 0; b < 4; ++b) {
            const std::string mid = top + "/m" + std::to_string(b);
            dir.mkdir(mid);
            for (int f = 0; f < 6; ++f)
                dir.write(mid + "/f" + std::to_string(f), static_cast<size_t>((a * 7 + b * 3 + f) * 900));
            if (b > 0) dir.link(top + "/m0/f1", mid + "/link-to-f1");
        }
        dir.write(top + "/big", 70000);
    }
}

// Runs a program with its output discarded; true when it exits with 0.
bool run(std::vector<std::string> arguments, std::string* output = nullptr) {
    // Only stdout reaches the pipe, and only when `output` is given is it kept; stderr goes to
    // /dev/null. posix_spawnp searches PATH for argv[0].
    std::vector<char*> argv;
    for (std::string& a : arguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int pipeFds[2];
    // A pipe that cannot be made counts as a failed run.
    if (::pipe(pipeFds) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    pid_t pid = 0;
    const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    // The parent closed its write end, so the read loop ends at EOF once the child exits. Reading
    // before waitpid keeps a child with much output from blocking on a full pipe.
    char buffer[256];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        if (output) output->append(buffer, static_cast<size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    // On a failed spawn the short-circuit skips waitpid.
    return spawned == 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A fresh btrfs file system on a loop device, mounted at `mountPoint`; unmounted and the loop
// device released again at the end. Needs root and btrfs-progs; unavailable() says why not.
class BtrfsLoop {
public:
    // Each step that fails sets unavailable_ and stops. What was already made stays, for the
    // destructor to release.
    BtrfsLoop(const std::string& image, const std::string& mountPoint)
        : mountPoint_(mountPoint) {
        if (::geteuid() != 0) {
            unavailable_ = "needs root for a loop device";
            return;
        }
        if (!run({"truncate", "-s", "300M", image}) || !run({"mkfs.btrfs", "-q", image})) {
            unavailable_ = "cannot make a btrfs file system (btrfs-progs missing?)";
            return;
        }
        // losetup prints the device name with a trailing newline, stripped before the name is
        // used.
        if (!run({"losetup", "--find", "--show", image}, &device_)) {
            unavailable_ = "no free loop device";
            return;
        }
        while (!device_.empty() && device_.back() == '\n')
            device_.pop_back();
        ::mkdir(mountPoint.c_str(), 0755);
        if (::mount(device_.c_str(), mountPoint.c_str(), "btrfs", 0, nullptr) != 0) {
            unavailable_ = std::string("cannot mount btrfs: ") + std::strerror(errno);
            return;
        }
        mounted_ = true;
    }
    // Undoes only what succeeded: unmounts if the mount was made, detaches the loop device if one
    // was attached.
    ~BtrfsLoop() {
        if (mounted_) ::umount2(mountPoint_.c_str(), 0);
        if (!device_.empty()) run({"losetup", "-d", device_});
    }
    BtrfsLoop(const BtrfsLoop&) = delete;
    BtrfsLoop& operator=(const BtrfsLoop&) = delete;

    const std::string& unavailable() const { return unavailable_; }

private:
    std::string mountPoint_;
    std::string device_;
    std::string unavailable_;
    bool mounted_ = false;
};

} // namespace

// The root node alone, of size 0, named by the last component of the path.
TEST(DiskScanner, EmptyFolderYieldsTheRootAlone) {
    TempDir dir;
    DiskScanner scanner(dir.path(), std::nullopt, {.workers = 2, .resolvesLinks = true});
    const FileTree tree = scanner.scan();
    EXPECT_EQ(tree.count(), 1);
    EXPECT_EQ(tree.size(FileTree::root()), 0u);
    EXPECT_EQ(tree.rootPath(), dir.path());
    EXPECT_EQ(tree.name(FileTree::root()), dir.path().substr(dir.path().rfind('/') + 1));
    EXPECT_EQ(tree.verify(), std::nullopt);
}

TEST(DiskScanner, RootPathNameAndWorkerCount) {
    TempDir dir;
    dir.mkdir("real");
    dir.symlink("real", "via-link");
    struct Case {
        std::string root;
        std::optional<std::string> name;
        DiskScanner::Options options;
        std::string path, rootName;
        int workerCount;
    };
    // A trailing slash is dropped; "/" keeps "/" as path and name; 0 or negative workers become 1.
    // With resolvesLinks, via-link becomes real in both path and name; without it, the link's own
    // name stays. A given name replaces the last component in rootName only.
    const Case cases[] = {
        {dir / "real/", std::nullopt, {.workers = 4}, dir / "real", "real", 4},
        {"/", std::nullopt, {.workers = 0}, "/", "/", 1},
        {dir / "via-link", std::nullopt, {.workers = -3, .resolvesLinks = true}, dir / "real", "real", 1},
        {dir / "via-link", std::nullopt, {.workers = 2}, dir / "via-link", "via-link", 2},
        {dir / "real", "Shown Name", {.workers = 1, .resolvesLinks = true}, dir / "real", "Shown Name", 1},
    };
    for (const Case& c : cases) {
        DiskScanner scanner(c.root, c.name, c.options);
        EXPECT_EQ(scanner.rootPath(), c.path) << c.root;
        EXPECT_EQ(scanner.rootName(), c.rootName) << c.root;
        EXPECT_EQ(scanner.workerCount(), c.workerCount) << c.root;
    }
}

TEST(DiskScanner, ThreadNamesStayDistinctWithinTheKernelsLimit) {
    // Linux keeps 15 bytes of a thread's name; 120 workers take three-digit numbers. The first
    // folder's read waits until every worker has started and named itself.
    constexpr int workers = 120;
    TempDir dir;
    dir.mkdir("sub");
    DiskScanner scanner(dir.path(), std::nullopt, {.workers = workers, .resolvesLinks = true});
    std::multiset<std::string> names;
    std::atomic<bool> first{true};
    scanner.willRead = [&](const std::string&) {
        if (!first.exchange(false)) return;
        // The hook runs only for the first read, so only one thread writes `names`. It polls up to
        // 1000 times at 10 ms intervals, about 10 s, until the 120 workers and the scan thread
        // show distinct names.
        for (int attempt = 0; attempt < 1000; ++attempt) {
            names.clear();
            for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
                std::string name;
                std::getline(std::ifstream(task.path() / "comm"), name);
                if (name.starts_with("Hollowmere")) names.insert(name);
            }
            // A new thread carries its creator's name until it names itself.
            if (names.size() == workers + 1 && names.count("Hollowmere scan") == 1) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    };
    const FileTree tree = scanner.scan();
    EXPECT_EQ(tree.count(), 2);
    // "Hollowmere w120" is 15 bytes (10 + 1 + 4), exactly what the kernel keeps, so the highest
    // number still fits.
    ASSERT_EQ(names.size(), size_t{workers + 1});
    EXPECT_EQ(names.count("Hollowmere scan"), 1u);
    EXPECT_EQ(names.count("Hollowmere w1"), 1u);
    EXPECT_EQ(names.count("Hollowmere w120"), 1u);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size()) << "names repeat";
}

TEST(DiskScanner, UnopenableRootFails) {
    TempDir dir;
    dir.mkdir("real");
    dir.symlink("real", "via-link");
    dir.write("file", 1);
    const std::pair<std::string, int> cases[] = {
        {dir / "missing", ENOENT},
        {dir / "file", ENOTDIR},
        {dir / "via-link", ELOOP}, // links in the root path are refused when not resolved
    };
    for (const auto& [path, code] : cases) {
        DiskScanner scanner(path, std::nullopt, {.workers = 2, .resolvesLinks = false});
        try {
            scanner.scan();
            ADD_FAILURE() << path << " scanned";
        } catch (const DiskScanner::Failure& failure) {
            // A Failure compares equal to unreadable() built from the same path and code.
            EXPECT_EQ(failure, DiskScanner::Failure::unreadable(path, code));
            // ENOENT and ENOTDIR mean the root is gone, while a refused link (ELOOP) does not.
            EXPECT_EQ(failure.isGone(), code != ELOOP) << path;
        }
    }
}

TEST(DiskScanner, TotalMatchesAnIndependentWalk) {
    TempDir dir;
    makeGeneratedTree(dir, 12);
    dir.mkdir("t0/m0/deeper");
    dir.symlink(dir.path(), "t0/m0/deeper/loop"); // a link back up is not followed
    // Invalid UTF-8 in a name, to check how paths report it.
    dir.write("t0/m0/deeper/\xff\xfe", 3000);

    // One worker and four must give the same tree and totals.
    for (int workers : {1, 4}) {
        DiskScanner scanner(dir.path(), std::nullopt, {.workers = workers, .resolvesLinks = true});
        const FileTree tree = scanner.scan();
        ASSERT_EQ(tree.verify(), std::nullopt);
        EXPECT_EQ(tree.size(FileTree::root()), independentTotal(dir.path())) << workers << " workers";
        // Every node but the root is an item below it.
        EXPECT_EQ(static_cast<int64_t>(tree.itemCount(FileTree::root())), tree.count() - 1);

        // Exactly one of the four names of a multiply-linked file carries its size.
        uint64_t sum = 0;
        int sized = 0;
        for (const char* name : {"t3/m0/f1", "t3/m1/link-to-f1", "t3/m2/link-to-f1", "t3/m3/link-to-f1"}) {
            const auto id = find(tree, dir / name);
            ASSERT_TRUE(id) << name;
            EXPECT_TRUE(contains(tree.flags(*id), Flags::otherNames)) << name;
            sum += tree.size(*id);
            sized += tree.size(*id) > 0;
        }
        EXPECT_EQ(sum, test::allocatedBytes(dir / "t3/m0/f1"));
        EXPECT_EQ(sized, 1);

        const auto loop = find(tree, dir / "t0/m0/deeper/loop");
        ASSERT_TRUE(loop);
        EXPECT_EQ(tree.kind(*loop), Kind::symlink);
        EXPECT_EQ(tree.childCount(*loop), 0);
        // Each invalid byte of the name shows in the path as U+FFFD, encoded EF BF BD.
        EXPECT_TRUE(find(tree, dir / "t0/m0/deeper/\xEF\xBF\xBD\xEF\xBF\xBD"));

        // After a finished scan the progress counters equal the tree's own item count and total.
        const DiskScanner::Progress progress = scanner.progress();
        EXPECT_EQ(progress.items, tree.count() - 1);
        EXPECT_EQ(progress.bytes, tree.size(FileTree::root()));
    }
}

TEST(DiskScanner, EveryFolderIsReadOnce) {
    TempDir dir;
    makeGeneratedTree(dir, 20);
    DiskScanner scanner(dir.path(), std::nullopt, {.workers = 4, .resolvesLinks = true});
    std::mutex mutex;
    std::multiset<std::string> reads;
    // Workers call the hook at once, so inserts are locked.
    scanner.willRead = [&](const std::string& path) {
        std::lock_guard lock(mutex);
        reads.insert(path);
    };
    const FileTree tree = scanner.scan();
    ASSERT_EQ(tree.verify(), std::nullopt);
    std::set<std::string> folders;
    for (int32_t i = 0; i < tree.count(); ++i) {
        if (tree.isContainer(NodeID{i})) folders.insert(tree.path(NodeID{i}));
    }
    // Equal sizes and equal sets together mean each container was read once and none twice.
    EXPECT_EQ(reads.size(), folders.size());
    EXPECT_EQ(std::set<std::string>(reads.begin(), reads.end()), folders);
}

TEST(DiskScanner, UnreadableFoldersAreRestrictedAndVanishedFolderIsEmpty) {
    TempDir dir;
    // The unprivileged child must be able to enter the temporary folder.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    dir.mkdir("open");
    dir.write("open/file", 5000);
    // "closed" cannot be opened; "listed" can be listed, but its entries cannot be examined.
    for (const auto& [name, mode] : {std::pair{"closed", 0}, std::pair{"listed", 0444}}) {
        dir.mkdir(name, 0700);
        dir.write(name + std::string("/secret"), 5000);
        ASSERT_EQ(::chmod((dir / name).c_str(), static_cast<mode_t>(mode)), 0);
    }
    dir.mkdir("vanishing");

    // Run where permission bits apply (an unprivileged child when the tests run as root).
    const std::string root = dir.path();
    // The lambda runs in the unprivileged child and reports only a bool, so every check is folded
    // into its return value; root is captured by value for that reason.
    const bool ok = test::runUnprivileged([root] {
        DiskScanner scanner(root, std::nullopt, {.workers = 2, .resolvesLinks = true});
        // Removing the folder just before its read makes it vanish between listing and reading.
        scanner.willRead = [root](const std::string& path) {
            if (path == root + "/vanishing") ::rmdir(path.c_str());
        };
        const FileTree tree = scanner.scan();
        const auto closed = find(tree, root + "/closed");
        const auto listed = find(tree, root + "/listed");
        const auto vanishing = find(tree, root + "/vanishing");
        // A vanished folder stays an empty, unflagged folder; only closed and listed are
        // restricted, and their secrets are not counted.
        if (tree.verify() != std::nullopt || !closed || !listed || !vanishing) return false;
        const std::vector<NodeID> restricted = tree.restrictedFolders();
        return std::set<NodeID>(restricted.begin(), restricted.end()) == std::set<NodeID>{*closed, *listed} &&
               tree.flags(*closed) == Flags::restricted && tree.childCount(*closed) == 0 &&
               tree.flags(*listed) == Flags::restricted && tree.childCount(*listed) == 0 &&
               tree.flags(*vanishing) == Flags::none && tree.childCount(*vanishing) == 0 &&
               tree.size(FileTree::root()) == test::allocatedBytes(root + "/open/file");
    });
    // Own files are reachable again for the cleanup.
    for (const char* name : {"closed", "listed"})
        ::chmod((dir / name).c_str(), 0700);
    EXPECT_TRUE(ok);
}

TEST(DiskScanner, ReadsAChainDeeperThanPathMaxAndExportsIt) {
    TempDir dir;
    const std::string bottom = dir.chain("", 1100, 1 << 20); // three pieces of path
    DiskScanner scanner(dir.path(), std::nullopt, {.workers = 2, .resolvesLinks = true});
    const FileTree tree = scanner.scan();
    ASSERT_EQ(tree.verify(), std::nullopt);
    EXPECT_EQ(tree.count(), 1102); // the root, 1,100 folders, the file
    EXPECT_TRUE(tree.restrictedFolders().empty());
    // The file is the deepest item, so it holds the last node id.
    const NodeID file{tree.count() - 1};
    EXPECT_EQ(tree.path(file), bottom + "/bottom");
    EXPECT_GE(tree.size(file), uint64_t{1} << 20);
    EXPECT_EQ(tree.size(FileTree::root()), tree.size(file));

    const std::string csv = dir / "tree.csv";
    tree.writeCSV(FileTree::root(), csv);
    std::ifstream in(csv, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The CSV line for the file holds path, kind, size and 0, with a newline on both sides so the
    // match is a whole line.
    EXPECT_NE(text.find("\n" + bottom + "/bottom,file," + std::to_string(tree.size(file)) + ",0\n"), std::string::npos);
}

TEST(DiskScanner, CancelStopsTheWalk) {
    TempDir dir;
    makeGeneratedTree(dir, 30);
    // The hook may outlive scan() on a worker the scan no longer waits for: it shares what it
    // touches.
    const auto scanner = std::make_shared<DiskScanner>(dir.path(), std::nullopt,
                                                       DiskScanner::Options{.workers = 3, .resolvesLinks = true});
    // Shared with the hook through a shared_ptr, because a worker may still run the hook after
    // scan() returned.
    struct Counts {
        std::atomic<int> reads{0}, readsAfterCancel{0};
        std::atomic<bool> cancelled{false};
    };
    const auto counts = std::make_shared<Counts>();
    // The hook holds only a weak reference, so it neither keeps the scanner alive nor touches it
    // once destroyed.
    scanner->willRead = [counts, weak = std::weak_ptr<DiskScanner>(scanner)](const std::string&) {
        if (counts->cancelled) ++counts->readsAfterCancel;
        // The tenth read cancels; `cancelled` is set only after cancel() returns, so any read
        // counted after it started after the cancel.
        if (++counts->reads == 10) {
            if (const auto s = weak.lock()) {
                s->cancel();
                s->cancel(); // idempotent
            }
            counts->cancelled = true;
        }
    };
    EXPECT_THROW(scanner->scan(), CancellationError);
    // Workers that were between folders read none after the cancel.
    EXPECT_EQ(counts->readsAfterCancel.load(), 0);
    // The reads before the cancel still show in progress.
    EXPECT_GT(scanner->progress().items, 0);
}

TEST(DiskScanner, CancelFromAnotherThreadWhileScanning) {
    TempDir dir;
    makeGeneratedTree(dir, 30);
    for (int round = 0; round < 5; ++round) {
        DiskScanner scanner(dir.path(), std::nullopt, {.workers = 2, .resolvesLinks = true});
        // The first folder read waits until the other thread has cancelled, so the cancel
        // always lands mid-walk; later reads race with it freely. The flags are shared: the
        // hook may outlive scan().
        struct Steps {
            std::atomic<bool> started{false}, cancelled{false};
        };
        const auto flags = std::make_shared<Steps>();
        scanner.willRead = [flags](const std::string&) {
            if (flags->started.exchange(true)) return;
            while (!flags->cancelled)
                std::this_thread::yield();
        };
        std::thread canceller([&] {
            while (!flags->started)
                std::this_thread::yield();
            // Rounds 0 to 4 delay the cancel by 0 to 400 microseconds after the first read starts,
            // to vary where it lands.
            std::this_thread::sleep_for(std::chrono::microseconds(100 * round));
            scanner.cancel();
            flags->cancelled = true;
        });
        EXPECT_THROW(scanner.scan(), CancellationError);
        // progress() must stay callable after a cancelled scan.
        canceller.join();
        (void)scanner.progress();
    }
}

namespace {

// Holds reads until the test lets go. Shared, because a held read outlives the scan.
struct Latch {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    // Blocks until release(); a release before wait() lets it pass at once.
    void wait() {
        std::unique_lock lock(mutex);
        opened.wait(lock, [this] { return open; });
    }
    void release() {
        {
            std::lock_guard lock(mutex);
            open = true;
        }
        // Notified after the lock is dropped, so woken waiters do not block on it again.
        opened.notify_all();
    }
};

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

TEST(DiskScanner, AFolderThatDoesNotAnswerIsLeftOutAndItsWorkerReplaced) {
    // One worker: when the held folder comes first, only a replacement can read the rest.
    TempDir dir;
    for (const char* folder : {"quiet", "fine", "fine/deeper", "more"})
        dir.mkdir(folder);
    dir.write("quiet/hidden", 5000);
    dir.write("fine/a", 9000);
    dir.write("fine/deeper/b", 3000);
    dir.write("more/c", 7000);
    for (const int workers : {1, 3}) {
        DiskScanner scanner(dir.path(), std::nullopt, {.workers = workers, .resolvesLinks = true});
        // A read held longer than 100 ms counts as stalled: its folder is closed and its worker
        // replaced.
        scanner.setStallTimeout(100ms);
        auto latch = std::make_shared<Latch>();
        // Only reads of "quiet" wait; the latch is shared because the held worker outlives this
        // scan.
        scanner.willRead = [latch, quiet = dir / "quiet"](const std::string& path) {
            if (path == quiet) latch->wait();
        };
        const auto start = std::chrono::steady_clock::now();
        const FileTree tree = scanner.scan();
        // A 5-second ceiling against the 100 ms timeout: the scan must not wait for the held read.
        EXPECT_LT(secondsSince(start), 5.0) << workers;
        const NodeID quiet = *find(tree, dir / "quiet");
        // A stalled folder is closed as unanswered with code 0 and counted as restricted, and its
        // 5000-byte file is left out of the total.
        EXPECT_EQ(tree.closedReason(quiet), (Closed{Closed::Kind::unanswered, 0})) << workers;
        EXPECT_EQ(tree.childCount(quiet), 0) << workers;
        EXPECT_EQ(tree.size(FileTree::root()), test::allocatedBytes(dir / "fine/a") +
                                                   test::allocatedBytes(dir / "fine/deeper/b") +
                                                   test::allocatedBytes(dir / "more/c"))
            << workers;
        EXPECT_EQ(tree.restrictedFolders(), std::vector<NodeID>{quiet}) << workers;
        EXPECT_EQ(tree.verify(), std::nullopt) << workers;

        // The abandoned worker, let go, adds nothing to the finished scan.
        const DiskScanner::Progress before = scanner.progress();
        // Released after the scan, the abandoned worker may finish its read, but progress must not
        // change within 50 ms.
        latch->release();
        std::this_thread::sleep_for(50ms);
        EXPECT_EQ(scanner.progress(), before) << workers;
    }
}

TEST(DiskScanner, CancelDoesNotWaitForAHeldWorker) {
    TempDir dir;
    makeGeneratedTree(dir, 4);
    DiskScanner scanner(dir.path(), std::nullopt, {.workers = 2, .resolvesLinks = true});
    auto latch = std::make_shared<Latch>();
    auto held = std::make_shared<std::atomic<bool>>(false);
    // Only the first read blocks; `held` tells the canceller that a worker is stuck.
    scanner.willRead = [latch, held](const std::string&) {
        if (!held->exchange(true)) latch->wait();
    };
    std::chrono::steady_clock::time_point cancelledAt;
    std::thread canceller([&] {
        while (!*held)
            std::this_thread::yield();
        // Written by the canceller and read after join(), which orders the two.
        cancelledAt = std::chrono::steady_clock::now();
        scanner.cancel();
    });
    EXPECT_THROW(scanner.scan(), CancellationError);
    canceller.join();
    // At most the grace for workers between two calls; never the held one.
    EXPECT_LT(secondsSince(cancelledAt), 1.0);
    // The held worker is let go only after scan() has already returned.
    latch->release();
}

TEST(DiskScanner, OnAFaultyFileSystemEachFailingFolderIsClosedWithItsReason) {
    TempDir dir;
    test::FaultyMount mount(dir.path());
    REQUIRE_FAULTY_MOUNT(mount);
    DiskScanner scanner(mount.path(), std::nullopt, {.workers = 4, .resolvesLinks = true});
    // With a 300 ms stall timeout, the three silent folders end the scan in under 3 seconds.
    scanner.setStallTimeout(300ms);
    const auto start = std::chrono::steady_clock::now();
    const FileTree tree = scanner.scan();
    const double seconds = secondsSince(start);
    std::printf("scan with three silent folders and a 0.3 s stall timeout: %.3f s\n", seconds);
    EXPECT_LT(seconds, 3.0);

    EXPECT_EQ(tree.size(FileTree::root()), test::FaultyMount::healthyBytes);
    const NodeID healthy = *find(tree, mount / "healthy");
    EXPECT_EQ(tree.closedReason(healthy), std::nullopt);
    // The healthy folder is read in full: four items and no closed reason.
    EXPECT_EQ(tree.itemCount(healthy), 4u);
    const struct {
        const char* folder;
        Closed reason;
    } cases[] = {
        {"broken", {Closed::Kind::error, EIO}},
        {"hang", {Closed::Kind::unanswered, 0}},
        {"stuck", {Closed::Kind::unanswered, 0}},
        {"sealed", {Closed::Kind::unanswered, 0}},
    };
    for (const auto& c : cases) {
        const NodeID id = *find(tree, mount / c.folder);
        EXPECT_TRUE(contains(tree.flags(id), Flags::restricted)) << c.folder;
        EXPECT_EQ(tree.closedReason(id), c.reason) << c.folder;
        EXPECT_EQ(tree.childCount(id), 0) << c.folder;
    }
    EXPECT_EQ(tree.verify(), std::nullopt);
}

TEST(DiskScanner, ARootThatDoesNotAnswerEndsTheScanClosed) {
    TempDir dir;
    test::FaultyMount mount(dir.path());
    REQUIRE_FAULTY_MOUNT(mount);
    // When the root itself does not answer, scan() returns a tree of the root alone, closed as
    // unanswered, instead of failing.
    for (const char* root : {"sealed", "hang"}) {
        DiskScanner scanner(mount / root, std::nullopt, {.workers = 2, .resolvesLinks = true});
        scanner.setStallTimeout(200ms);
        const auto start = std::chrono::steady_clock::now();
        const FileTree tree = scanner.scan();
        EXPECT_LT(secondsSince(start), 2.0) << root;
        EXPECT_EQ(tree.count(), 1) << root;
        EXPECT_EQ(tree.closedReason(FileTree::root()), (Closed{Closed::Kind::unanswered, 0})) << root;
    }
}

TEST(DiskScanner, CancelDoesNotWaitForAListingInTheKernel) {
    TempDir dir;
    test::FaultyMount mount(dir.path());
    REQUIRE_FAULTY_MOUNT(mount);
    // No stall timeout is set here, so only the cancel can end the scan of the hanging folder.
    DiskScanner scanner(mount / "hang", std::nullopt, {.workers = 2, .resolvesLinks = true});
    std::chrono::steady_clock::time_point cancelledAt;
    std::thread canceller([&] {
        std::this_thread::sleep_for(200ms);
        cancelledAt = std::chrono::steady_clock::now();
        scanner.cancel();
    });
    EXPECT_THROW(scanner.scan(), CancellationError);
    canceller.join();
    const double seconds = secondsSince(cancelledAt);
    std::printf("cancel to the end of scan() with a listing held in the kernel: %.3f s\n", seconds);
    // scan() must end within a second of cancel() even though a listing is still held in the
    // kernel.
    EXPECT_LT(seconds, 1.0);
}

TEST(DiskScanner, BtrfsSnapshotsAreClosedAndNotCountedButPlainSubvolumesAre) {
    TempDir dir;
    const std::string mnt = dir / "mnt";
    BtrfsLoop volume(dir / "image", mnt);
    if (!volume.unavailable().empty()) GTEST_SKIP() << volume.unavailable();

    dir.write("mnt/data", 8 << 20);
    ASSERT_TRUE(run({"btrfs", "-q", "subvolume", "create", mnt + "/home"}));
    dir.write("mnt/home/notes", 2 << 20);
    ::sync();
    // 8 MiB of data and 2 MiB in the home subvolume make at least 10 MiB; sync flushes the writes
    // before sizes are read. This total is the baseline the snapshots must not change.
    const uint64_t before = DiskScanner(mnt, std::nullopt, {.workers = 2}).scan().size(FileTree::root());
    EXPECT_GE(before, uint64_t{10} << 20);

    // A read-only snapshot of the whole volume where snapper keeps them, and a writable one of
    // the plain subvolume made by hand.
    dir.mkdir("mnt/.snapshots");
    dir.mkdir("mnt/.snapshots/1");
    // A read-only snapshot of the whole volume and a writable copy of home; both hold the same
    // data again.
    ASSERT_TRUE(run({"btrfs", "-q", "subvolume", "snapshot", "-r", mnt, mnt + "/.snapshots/1/snapshot"}));
    ASSERT_TRUE(run({"btrfs", "-q", "subvolume", "snapshot", mnt + "/home", mnt + "/home-copy"}));
    ::sync();

    const FileTree tree = DiskScanner(mnt, std::nullopt, {.workers = 2}).scan();
    // The total is unchanged because both snapshots are closed unread and count 0 bytes.
    EXPECT_EQ(tree.size(FileTree::root()), before);
    EXPECT_EQ(tree.verify(), std::nullopt);
    for (const char* snapshot : {"/.snapshots/1/snapshot", "/home-copy"}) {
        SCOPED_TRACE(snapshot);
        const std::optional<NodeID> node = find(tree, mnt + snapshot);
        ASSERT_TRUE(node);
        EXPECT_TRUE(isSnapshot(tree.flags(*node)));
        EXPECT_EQ(tree.kind(*node), Kind::folder);
        EXPECT_EQ(tree.childCount(*node), 0);
        EXPECT_EQ(tree.size(*node), 0u);
    }
    const std::optional<NodeID> home = find(tree, mnt + "/home");
    ASSERT_TRUE(home);
    // The plain subvolume is an ordinary folder: no flags, one child, and its 2 MiB counted.
    EXPECT_EQ(tree.flags(*home), Flags::none);
    EXPECT_EQ(tree.childCount(*home), 1);
    EXPECT_GE(tree.size(*home), uint64_t{2} << 20);
}

/*
 * Scans a folder tree on several threads into one flat node array. `scan` starts a detached
 * coordinator running `Walk::run`, which opens the root, reserves storage, queues the root and
 * starts workers. Each worker takes queued folders, lists them with a `DirectoryReader`, appends
 * the children under `storageMutex` through `commit`, and queues the subfolders. Meanwhile the
 * `scan` thread wakes every tick and calls `watchStalls`, which abandons any thread whose
 * `CallWatch` has stood still too long and replaces an abandoned worker. Every thread holds the
 * `Walk` through a shared pointer, and `finish` publishes the one outcome.
 */
#include "scankit/scan/disk_scanner.h"

#include "scankit/base/cancellation.h"
#include "scankit/base/unique_fd.h"
#include "scankit/scan/call_watch.h"
#include "scankit/scan/directory_reader.h"

#include <pthread.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

namespace hollowmere {

namespace {

// The node reservation is clamped to this range. The name bytes reserved are the node reservation
// times `nameBytesPerNode`.
constexpr size_t minimumReservation = 65'536;
constexpr size_t maximumReservation = 20'000'000;
constexpr size_t nameBytesPerNode = 40;
// After a cancel, workers between two calls finish their folder within this; the rest are
// left where they are.
constexpr std::chrono::milliseconds cancelGrace{250};

void nameThisThread(const std::string& name) {
    // Linux keeps at most 15 bytes of a thread's name.
    ::pthread_setname_np(::pthread_self(), name.substr(0, 15).c_str());
}

// `realpath` is used only when asked for. If it fails, the path is kept as given. A trailing slash
// is dropped except on "/" itself, so "/home/" becomes "/home".
std::string normalisedRoot(std::string path, bool resolvesLinks) {
    if (resolvesLinks) {
        if (char* resolved = ::realpath(path.c_str(), nullptr)) {
            path = resolved;
            std::free(resolved);
        }
    }
    if (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// Returns the last component: "/a/b" gives "b", and a path without a slash gives itself. "/" is
// handled first, because cutting after its slash would leave an empty name.
std::string defaultName(const std::string& path) {
    if (path == "/") return "/";
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

DiskScanner::Failure::Failure(std::string path, int32_t code)
    : path_(std::move(path))
    , code_(code)
    , message_("couldn't read " + path_ + ": " + std::generic_category().message(code)) {}

// The folder's path no longer leads to a folder.
bool DiskScanner::Failure::isGone() const {
    return code_ == ENOENT || code_ == ENOTDIR;
}

// Everything the scan's threads share. Each thread holds it through a shared pointer, so a
// thread that returns from the kernel long after the scan ended still finds it alive.
struct DiskScanner::Walk {
    struct Storage {
        // Nodes refer into `names` by byte offset, so both grow together under `storageMutex`.
        std::vector<FileTree::Node> nodes;
        std::vector<uint8_t> names;
    };
    using Steady = std::chrono::steady_clock;
    // One watched thread: a worker, or the coordinator while it opens the root.
    struct Watched {
        std::shared_ptr<CallWatch> watch;
        uint64_t seen = 0; // the watch's state when last looked at, by the scan() thread
        // When `seen` last changed, or when the thread was last seen idle.
        Steady::time_point since{};
        bool prepares = false; // the coordinator opening the root
    };
    std::string rootPath;
    std::string rootName;
    std::function<void(const std::string&)> willRead;

    // Updated relaxed by workers and read without locking by `progress`.
    std::atomic<int64_t> items{0};
    std::atomic<uint64_t> bytes{0};
    std::atomic<bool> cancelled{false};

    mutable std::mutex currentFolderMutex;
    std::string currentFolder;

    std::mutex storageMutex;
    Storage storage;
    std::vector<std::pair<int32_t, FileTree::ClosedReason>> closed; // under the storage lock
    // Set by `commit` when a listing would exceed the tree's limits. `run` then throws `TooLarge`.
    bool overflowed = false;
    std::exception_ptr workerError; // under the storage lock

    HardLinkSet hardLinks;
    WorkQueue queue;

    // The threads and the outcome, under `mutex`; `changed` wakes the coordinator and scan().
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Watched> watched;
    int running = 0; // workers that neither ended nor were abandoned
    // Numbers the workers' thread names.
    int nextNumber = 1;
    // Set only by the first call to `finish`.
    bool ended = false;
    std::optional<FileTree> tree;
    std::exception_ptr error;

    void run(Date start, int workerCount, const std::shared_ptr<Walk>& self,
             const std::shared_ptr<CallWatch>& preparing);
    void startWorker(const std::shared_ptr<Walk>& self); // under `mutex`
    void work(int number, std::shared_ptr<CallWatch> watch);
    void commit(const WorkItem& item, const Listing& listing, std::vector<WorkItem>& newWork);
    void close(int32_t node, FileTree::ClosedReason reason);
    void finish(std::optional<FileTree> result, std::exception_ptr failure);
    // Abandons the threads whose call has not returned for `timeout`; on the scan() thread.
    void watchStalls(std::chrono::milliseconds timeout, Date start, const std::shared_ptr<Walk>& self);
    size_t reservation() const;
};

DiskScanner::DiskScanner(std::string root, std::optional<std::string> name, Options options)
    : rootPath_(normalisedRoot(std::move(root), options.resolvesLinks))
    , rootName_(name ? *name : defaultName(rootPath_))
    , workerCount_(options.workers < 2 ? 1 : options.workers)
    , walk_(std::make_shared<Walk>()) {
    walk_->rootPath = rootPath_;
    walk_->rootName = rootName_;
}

DiskScanner::Progress DiskScanner::progress() const {
    Progress p;
    p.items = walk_->items.load(std::memory_order_relaxed);
    p.bytes = walk_->bytes.load(std::memory_order_relaxed);
    std::lock_guard lock(walk_->currentFolderMutex);
    p.currentFolder = walk_->currentFolder;
    return p;
}

// Taking and releasing `mutex` before notifying means the `scan` thread has either not yet checked
// `cancelled` or is already waiting, so it cannot miss the wakeup.
void DiskScanner::cancel() {
    walk_->cancelled.store(true);
    walk_->queue.stop();
    { std::lock_guard lock(walk_->mutex); }
    walk_->changed.notify_all();
}

FileTree DiskScanner::scan() {
    const std::shared_ptr<Walk> walk = walk_;
    walk->willRead = willRead;
    const Date start = Clock::now();
    const auto started = Walk::Steady::now();
    // The timeout is at least 1 ms. A timeout of 30 s gives a tick of 1000 ms after clamping. A
    // timeout of 20 ms gives 5 ms instead of 2.
    const std::chrono::milliseconds timeout = std::max(stallTimeout_, std::chrono::milliseconds(1));
    // The watch looks often enough that a stall ends within about a tenth of the timeout.
    const auto tick = std::clamp(timeout / 10, std::chrono::milliseconds(5), std::chrono::milliseconds(1000));

    auto preparing = std::make_shared<CallWatch>();
    // The watch is marked busy before the coordinator exists, so a root open that never returns is
    // timed from the start.
    preparing->begin();
    {
        std::lock_guard lock(walk->mutex);
        walk->watched.push_back({preparing, preparing->state(), started, true});
    }
    std::thread([walk, start, workers = workerCount_, preparing] {
        nameThisThread("Hollowmere scan");
        walk->run(start, workers, walk, preparing);
    }).detach();

    std::unique_lock lock(walk->mutex);
    // Each pass waits at most one tick. It drops the lock for `watchStalls`, which takes `mutex`
    // itself.
    while (!walk->ended && !walk->cancelled.load()) {
        walk->changed.wait_for(lock, tick);
        if (walk->ended || walk->cancelled.load()) break;
        lock.unlock();
        walk->watchStalls(timeout, start, walk);
        lock.lock();
    }
    if (!walk->ended) {
        // Workers between two calls end within the grace; the scan does not wait for the rest.
        walk->changed.wait_for(lock, cancelGrace, [&] { return walk->running == 0; });
        throw CancellationError();
    }
    if (walk->error) std::rethrow_exception(walk->error);
    // The tree is moved out and cleared, so the shared `Walk` no longer holds it.
    FileTree tree = std::move(*walk->tree);
    walk->tree.reset();
    return tree;
}

void DiskScanner::Walk::finish(std::optional<FileTree> result, std::exception_ptr failure) {
    {
        std::lock_guard lock(mutex);
        // Both `run` and `watchStalls` can reach this point. The later call is ignored.
        if (ended) return;
        ended = true;
        tree = std::move(result);
        error = std::move(failure);
    }
    changed.notify_all();
}

// Used inodes are raised by a quarter: 1,000,000 gives 1,250,000, while 10,000 gives 12,500, which
// is raised to 65,536. If `statvfs` fails, the estimate is 0 and the minimum applies.
size_t DiskScanner::Walk::reservation() const {
    // The volume's used inodes bound the items a scan of it can find.
    struct statvfs fs {};
    uint64_t estimate = 0;
    if (::statvfs(rootPath.c_str(), &fs) == 0 && fs.f_files > fs.f_ffree) estimate = fs.f_files - fs.f_ffree;
    const uint64_t r = estimate + estimate / 4;
    return static_cast<size_t>(std::clamp<uint64_t>(r, minimumReservation, maximumReservation));
}

void DiskScanner::Walk::run(Date start, int workerCount, const std::shared_ptr<Walk>& self,
                            const std::shared_ptr<CallWatch>& preparing) {
    try {
        // Opening the root and asking its volume may block like any listing: the scan() thread
        // watches this thread meanwhile, and answers for the root when they do not return.
        {
            UniqueFd root(DirectoryReader::openFolder(rootPath.c_str()));
            // `errno` is saved before any further call can change it.
            const int error = errno;
            // A false return means `watchStalls` abandoned this thread and has already finished
            // with the root alone, so `run` leaves every shared state untouched.
            if (!preparing->beat()) return;
            if (!root && error != 0)
                return finish(std::nullopt, std::make_exception_ptr(Failure::unreadable(rootPath, error)));
        }
        // `statvfs` may block too. It stays under the preparing watch until `end` succeeds.
        const size_t r = reservation();
        if (!preparing->end()) return;
        {
            std::lock_guard lock(storageMutex);
            storage.nodes.reserve(r);
            storage.names.reserve(r * nameBytesPerNode);
            const size_t nameLength = std::min(rootName.size(), FileTree::maxNameLength);
            storage.names.assign(rootName.begin(), rootName.begin() + static_cast<ptrdiff_t>(nameLength));
            // The root is node 0, with parent -1 and its name at byte 0.
            storage.nodes.assign(1, FileTree::Node{0, 0, -1, 0, 0, 0, static_cast<uint16_t>(nameLength),
                                                   static_cast<uint8_t>(FileTree::Kind::folder), 0});
        }
        queue.push(WorkItem{0, rootPath});

        std::unique_lock lock(mutex);
        // The coordinator's watch is removed before any worker is registered, so only workers are
        // watched from here on.
        std::erase_if(watched, [&](const Watched& w) { return w.prepares; });
        for (int i = 0; i < workerCount; ++i)
            startWorker(self);
        // `running` drops as workers end or are abandoned. When it reaches zero, the queue has
        // been drained or stopped.
        changed.wait(lock, [&] { return running == 0 || cancelled.load(); });
        lock.unlock();
    } catch (...) {
        return finish(std::nullopt, std::current_exception());
    }

    hardLinks.clear();
    if (cancelled.load()) return finish(std::nullopt, std::make_exception_ptr(CancellationError()));
    try {
        std::lock_guard lock(storageMutex);
        if (workerError) return finish(std::nullopt, workerError);
        // Thrown inside the `try`, so the catch below passes it to `finish`.
        if (overflowed) throw TooLarge();
        FileTree result(rootPath, std::move(storage.nodes), std::move(storage.names));
        // Resetting `storage` releases the emptied vectors' capacity.
        storage = {};
        for (const auto& [node, reason] : closed)
            result.close(NodeID{node}, reason);
        result.setScannedAt(start);
        result.finish();
        finish(std::move(result), nullptr);
    } catch (...) {
        finish(std::nullopt, std::current_exception());
    }
}

// The caller holds `mutex`. The watch is registered before the thread starts, so the worker is
// watched from its first folder.
void DiskScanner::Walk::startWorker(const std::shared_ptr<Walk>& self) {
    auto watch = std::make_shared<CallWatch>();
    watched.push_back({watch, watch->state(), Steady::now(), false});
    ++running;
    std::thread([self, watch, number = nextNumber++] { self->work(number, watch); }).detach();
}

void DiskScanner::Walk::watchStalls(std::chrono::milliseconds timeout, Date start, const std::shared_ptr<Walk>& self) {
    const auto now = Steady::now();
    std::vector<int32_t> unanswered;
    bool rootUnanswered = false;
    {
        std::lock_guard lock(mutex);
        for (size_t i = 0; i < watched.size();) {
            Watched& w = watched[i];
            const uint64_t state = w.watch->state();
            // A thread that is idle or that has moved since the last look restarts its clock. Only
            // a busy, unchanged state can expire.
            if (!CallWatch::busy(state) || state != w.seen) {
                w.seen = state;
                w.since = now;
            } else if (now - w.since >= timeout && w.watch->abandon(state)) {
                const bool prepares = w.prepares;
                const int32_t node = w.watch->item();
                watched.erase(watched.begin() + static_cast<ptrdiff_t>(i));
                if (prepares) {
                    rootUnanswered = true;
                } else {
                    unanswered.push_back(node);
                    // The abandoned worker no longer counts; a new one takes its place.
                    --running;
                    startWorker(self);
                }
                continue;
            }
            ++i;
        }
    }
    // Done after releasing `mutex`, because `close` takes `storageMutex` and `queue.finish` may
    // wake waiting workers.
    for (const int32_t node : unanswered) {
        close(node, {FileTree::ClosedReason::Kind::unanswered, 0});
        // The abandoned worker never ends its item: this does, with nothing found in it.
        queue.finish({});
    }
    // A root open still unanswered after the timeout gives a tree of one node, closed as
    // unanswered.
    if (rootUnanswered) {
        // The root did not open in time: the result is the root alone, closed.
        const size_t nameLength = std::min(rootName.size(), FileTree::maxNameLength);
        std::vector<uint8_t> names(rootName.begin(), rootName.begin() + static_cast<ptrdiff_t>(nameLength));
        std::vector<FileTree::Node> nodes{FileTree::Node{0, 0, -1, 0, 0, 0, static_cast<uint16_t>(nameLength),
                                                         static_cast<uint8_t>(FileTree::Kind::folder), 0}};
        FileTree result(rootPath, std::move(nodes), std::move(names));
        result.close(FileTree::root(), {FileTree::ClosedReason::Kind::unanswered, 0});
        result.setScannedAt(start);
        result.finish();
        finish(std::move(result), nullptr);
    }
}

// Each worker owns its reader and buffers and shares only the queue, the storage, the hard-link
// set and the counters.
void DiskScanner::Walk::work(int number, std::shared_ptr<CallWatch> watch) {
    // Workers keep a 15-byte name distinct from the coordinator's "Hollowmere scan".
    nameThisThread("Hollowmere w" + std::to_string(number));
    try {
        DirectoryReader reader;
        Listing listing;
        std::vector<WorkItem> newWork;
        int64_t committed = 0;
        while (std::optional<WorkItem> item = queue.next()) {
            if (!watch->begin(item->node)) return;
            if (willRead) willRead(item->path);
            newWork.clear();
            const int error = reader.read(item->path, listing, hardLinks, watch.get());
            // Abandoned meanwhile: the folder was closed and its item ended for this worker.
            if (!watch->end()) return;
            if (error != 0) {
                // A folder that vanished since it was listed stays an ordinary empty folder.
                if (error != ENOENT) close(item->node, {FileTree::ClosedReason::Kind::error, error});
                // A failed folder still ends its item, with no new work, so the queue's count of
                // open items can reach zero.
                queue.finish(newWork);
                continue;
            }
            commit(*item, listing, newWork);
            // `currentFolder` is updated on the 1st, 65th, 129th and every 64th commit after,
            // which keeps lock traffic low.
            if (++committed % 64 == 1) {
                std::lock_guard lock(currentFolderMutex);
                currentFolder = item->path;
            }
            queue.finish(newWork);
        }
    } catch (...) {
        {
            // Only the first error is kept. Stopping the queue makes the other workers' `next`
            // return empty so they can end.
            std::lock_guard lock(storageMutex);
            if (!workerError) workerError = std::current_exception();
        }
        queue.stop();
    }
    {
        // Removing the watch and counting this worker out happen together under `mutex`, and the
        // notification lets `run` check `running` again.
        std::lock_guard lock(mutex);
        std::erase_if(watched, [&](const Watched& w) { return w.watch == watch; });
        --running;
    }
    changed.notify_all();
}

// Marks the node restricted and records the reason, which `run` applies to the finished tree.
void DiskScanner::Walk::close(int32_t node, FileTree::ClosedReason reason) {
    std::lock_guard lock(storageMutex);
    storage.nodes[static_cast<size_t>(node)].flags |= static_cast<uint8_t>(FileTree::Flags::restricted);
    closed.emplace_back(node, reason);
}

void DiskScanner::Walk::commit(const WorkItem& item, const Listing& listing, std::vector<WorkItem>& newWork) {
    const size_t n = listing.entries.size();
    // An empty listing leaves the parent with no children and adds no work.
    if (n == 0) return;

    uint64_t added = 0;
    int32_t first = 0;
    {
        std::lock_guard lock(storageMutex);
        auto& nodes = storage.nodes;
        auto& names = storage.names;
        // The whole listing is refused, nothing is appended, and the queue is stopped.
        if (nodes.size() + n > FileTree::maxNodes || names.size() + listing.names.size() > FileTree::maxNameBytes) {
            overflowed = true;
            queue.stop();
            return;
        }
        // The children are stored next to each other from `first`, and name offsets are moved by
        // `base`. With 1000 name bytes already stored, a `nameStart` of 12 becomes 1012.
        first = static_cast<int32_t>(nodes.size());
        const auto base = static_cast<uint32_t>(names.size());
        names.insert(names.end(), listing.names.begin(), listing.names.end());
        for (const Pending& p : listing.entries) {
            nodes.push_back(FileTree::Node{p.size, base + static_cast<uint32_t>(p.nameStart), item.node, 0, 0, 0,
                                           static_cast<uint16_t>(p.nameLength), static_cast<uint8_t>(p.kind),
                                           static_cast<uint8_t>(p.flags)});
            added += p.size;
        }
        FileTree::Node& parent = nodes[static_cast<size_t>(item.node)];
        parent.firstChild = first;
        parent.childCount = static_cast<int32_t>(n);
    }

    items.fetch_add(static_cast<int64_t>(n), std::memory_order_relaxed);
    bytes.fetch_add(added, std::memory_order_relaxed);

    // The root's prefix is empty, so its children become "/usr" and not "//usr".
    const std::string_view prefix = item.path == "/" ? std::string_view() : std::string_view(item.path);
    constexpr auto notEntered = FileTree::Flags::mountPoint | FileTree::Flags::dataless;
    for (size_t i = 0; i < n; ++i) {
        const Pending& p = listing.entries[i];
        // Mount points and dataless folders are recorded but never queued.
        if (!FileTree::isContainerKind(p.kind) || intersects(p.flags, notEntered)) continue;
        std::string path;
        path.reserve(prefix.size() + 1 + static_cast<size_t>(p.nameLength));
        path.append(prefix).append(1, '/').append(reinterpret_cast<const char*>(listing.names.data()) + p.nameStart,
                                                  static_cast<size_t>(p.nameLength));
        newWork.push_back(WorkItem{first + static_cast<int32_t>(i), std::move(path)});
    }
}

} // namespace hollowmere

/*
 * Turns each request of one connection into one reply (cancelScan has none), asking polkit through
 * authorise_ before any privileged work and replying through send_. handle picks the method by the
 * request's type. scan fills the single scan slot under slotMutex_ and starts a thread that runs
 * the scanner, empties the slot and then replies, while scanProgress and cancelScan read the slot
 * from the handling thread. Moves to the Trash and put-backs go through a mover that marks what it
 * moves, and their failures become FailureWords text. Snapshot requests go to the snapper
 * functions chosen at construction.
 */
#include "helper_service.h"

#include "moved_mark.h"
#include "scan_time.h"
#include "snapper_bus.h"

#include "helperlink/failure_words.h"
#include "scankit/scan/scan_outcome.h"
#include "scankit/scan/scan_workers.h"

#include <unistd.h>

#include <algorithm>
#include <new>
#include <string_view>
#include <type_traits>

namespace hollowmere {

namespace {

using Kind = TrashMover::Failure::Kind;
using Answer = PolkitAuthority::Answer;

// Scan paths must be absolute and may not climb: no ".." piece. A zero byte would cut the
// path short where the system reads it, so it is refused too.
bool isScannablePath(const std::string& path) {
    // An empty path, a relative one, or one holding a zero byte is refused before its pieces are
    // looked at.
    if (path.empty() || path.front() != '/' || path.find('\0') != std::string::npos) return false;
    size_t start = 0;
    // Walks every piece between slashes, the last one included; `<=` lets a trailing piece be
    // checked. For "/a/../b" the pieces are "", "a", "..", "b", and the third refuses it. For
    // "/a/" the last piece is empty and start ends at size + 1, which ends the loop.
    while (start <= path.size()) {
        // A missing slash counts as one just past the end, so the final piece runs to the end of
        // the string: "/.." yields the piece ".." and is refused.
        const size_t slash = std::min(path.find('/', start), path.size());
        if (std::string_view(path).substr(start, slash - start) == "..") return false;
        start = slash + 1;
    }
    return true;
}

// The helper marks what it moves and puts back only what carries its mark.
TrashMover markingMover(uint32_t caller) {
    // Used for both moving and putting back, so the mark set on a move is the one a later put-back
    // meets.
    TrashMover mover(caller);
    mover.mark = MovedMark::forMover();
    return mover;
}

// Largest tree block a reply frame can carry beside its other fields.
constexpr uint64_t maxTreeBytes = HelperFrame::maxReplyLength - HelperFrame::minLength - 6;

// The helper's words for a scan that ended without a tree.
std::string scanFailureText(const ScanOutcome& outcome) {
    // Cancelled and unreadable outcomes get fixed words, the second with its error code. Finished
    // or failed ones fall through to the outcome's own message, or "unknown error" when it has
    // none.
    switch (outcome.kind) {
    case ScanOutcome::Kind::cancelled:
        return std::string(FailureWords::cancelled);
    case ScanOutcome::Kind::unreadable:
        return FailureWords::unreadable(outcome.unreadable->code());
    case ScanOutcome::Kind::finished:
    case ScanOutcome::Kind::failed:
        break;
    }
    return outcome.message.value_or("unknown error");
}

} // namespace

// An empty snapper function is replaced by SnapperBus's, so a test may supply either or both while
// the helper gets the daemon.
HelperService::HelperService(uint32_t callerUID, Authorise authorise, std::string build, Send send, HelperLog& log,
                             Quit quit, Snapper snapper)
    : callerUID_(callerUID)
    , authorise_(std::move(authorise))
    , build_(std::move(build))
    , send_(std::move(send))
    , log_(log)
    , quit_(std::move(quit))
    , snapper_{snapper.list ? std::move(snapper.list) : SnapperBus::list,
               snapper.remove ? std::move(snapper.remove) : SnapperBus::remove} {}

// Cancelling first means the join waits only for a scan that is already ending. The join also
// keeps the thread from outliving the this pointer it captured.
HelperService::~HelperService() {
    cancelScan();
    if (scanThread_.joinable()) scanThread_.join();
}

void HelperService::handle(uint32_t requestId, const HelperRequest& request) {
    std::visit(
        [&](const auto& r) {
            using R = std::decay_t<decltype(r)>;
            // if constexpr picks one call per alternative at compile time. The final static_assert
            // stops the build when a request type is added to the variant without a branch here.
            if constexpr (std::is_same_v<R, HelloRequest>)
                hello(requestId);
            else if constexpr (std::is_same_v<R, QuitRequest>)
                quit(requestId);
            else if constexpr (std::is_same_v<R, ScanRequest>)
                scan(requestId, r.path);
            else if constexpr (std::is_same_v<R, ScanProgressRequest>)
                scanProgress(requestId);
            else if constexpr (std::is_same_v<R, CancelScanRequest>)
                cancelScan();
            else if constexpr (std::is_same_v<R, TrashOwnerRequest>)
                trashOwner(requestId, r.path);
            else if constexpr (std::is_same_v<R, MoveToTrashRequest>)
                moveToTrash(requestId, r);
            else if constexpr (std::is_same_v<R, PutBackRequest>)
                putBack(requestId, r);
            else if constexpr (std::is_same_v<R, ListSnapshotsRequest>)
                listSnapshots(requestId, r);
            else if constexpr (std::is_same_v<R, DeleteSnapshotRequest>)
                deleteSnapshot(requestId, r);
            else
                static_assert(!sizeof(R), "every request is handled");
        },
        request);
}

void HelperService::hello(uint32_t id) {
    // Whether the caller is an administrator tells the app whether asking is worth it: a
    // challenge means the privileged requests would bring up the password dialog. It grants
    // nothing; each of those requests is authorised itself. Full Disk Access is granted: Linux
    // has no such gate, and root reads everything the scanner asks for.
    const bool fullDiskAccess = true;
    // A quiet check with no dialog: anything but refused, a challenge included, reports the caller
    // as an administrator.
    send_(id, HelloReply{build_, authorise_(false) != Answer::refused, fullDiskAccess});
}

bool HelperService::authorised() {
    // Only an outright yes counts. A challenge or a refusal makes the request fail with
    // notAnAdministrator.
    return authorise_(true) == Answer::authorised;
}

void HelperService::quit(uint32_t id) {
    log_.caused(HelperLog::Caused::quit, {"asked to quit by uid ", std::to_string(callerUID_)});
    // Decided before the reply, so that a client that connects once it has the reply is
    // already left to the next helper.
    quit_(authorise_(false) == Answer::authorised);
    send_(id, QuitReply{});
}

void HelperService::scan(uint32_t id, const std::string& path) {
    // Both refusals reply at once from the handling thread, before any scanner is built.
    if (!authorised()) return send_(id, ScanReply{std::nullopt, std::string(FailureWords::notAnAdministrator)});
    if (!isScannablePath(path)) return send_(id, ScanReply{std::nullopt, std::string(FailureWords::notAnAbsolutePath)});

    // Links are not followed, and the worker count comes from ScanWorkers for this path.
    auto scanner = std::make_shared<DiskScanner>(
        path, std::nullopt, DiskScanner::Options{.workers = ScanWorkers::forPath(path), .resolvesLinks = false});
    {
        std::lock_guard lock(slotMutex_);
        // One scan per connection: while the slot holds a scanner, a second scan is refused rather
        // than queued. The scanner just built is then dropped.
        if (scanner_) return send_(id, ScanReply{std::nullopt, std::string(FailureWords::anotherScanIsRunning)});
        scanner_ = scanner;
    }
    log_.notice({"scan of ", HelperLog::privately(path), " for uid ", std::to_string(callerUID_)});
    // The slot was empty, so the last scan's thread has nothing left but its reply.
    if (scanThread_.joinable()) scanThread_.join();
    // If the thread cannot start, the slot is emptied so later scans are not refused, and this
    // reply carries the system error instead.
    try {
        scanThread_ = std::thread([this, id, scanner] { runScan(id, scanner); });
    } catch (const std::system_error& error) {
        emptySlot();
        send_(id, ScanReply{std::nullopt, std::string(error.what())});
    }
}

void HelperService::runScan(uint32_t id, std::shared_ptr<DiskScanner> scanner) {
    // Runs on the scan's thread. The shared_ptr keeps the scanner alive here even after emptySlot
    // drops the slot's copy.
    ScanOutcome outcome = ScanOutcome::of(*scanner);
    ScanReply reply;
    if (!outcome.tree) {
        reply.error = scanFailureText(outcome);
    } else {
        try {
            // The tree becomes a byte block and is freed before the size check, so tree and block
            // are held together no longer than needed.
            std::vector<uint8_t> block = outcome.tree->transferData();
            outcome.tree.reset();
            // A block over maxTreeBytes would not fit a reply frame beside the other fields, so
            // the reply carries an error instead.
            if (block.size() > maxTreeBytes) {
                reply.error = "the tree is too large to send";
            } else {
                reply.tree = std::move(block);
            }
        } catch (const std::bad_alloc& error) {
            // No memory for the block: the app hears why, and the helper goes on.
            reply.error = error.what();
        }
    }
    // The slot is emptied before the reply. A client that gets the reply and asks for another scan
    // at once is then not told that another scan is running.
    emptySlot();
    send_(id, reply);
}

void HelperService::emptySlot() {
    std::lock_guard lock(slotMutex_);
    scanner_.reset();
}

// With no scan in the slot, the reply stays default-constructed. The progress is read under the
// lock, so runScan cannot drop the scanner in the middle of the read.
void HelperService::scanProgress(uint32_t id) {
    ScanProgressReply reply;
    {
        std::lock_guard lock(slotMutex_);
        if (scanner_) {
            const DiskScanner::Progress progress = scanner_->progress();
            reply = ScanProgressReply{progress.items, progress.bytes, progress.currentFolder};
        }
    }
    send_(id, reply);
}

// Only asks the scanner to stop. runScan empties the slot when the scan ends, and that scan's
// reply is the only one sent.
void HelperService::cancelScan() {
    std::lock_guard lock(slotMutex_);
    if (scanner_) scanner_->cancel();
}

// Maps each failure kind to the word the app knows. A kind outside the switch falls back to the
// exception's own text.
std::string HelperService::failureText(const TrashMover::Failure& failure) {
    switch (failure.kind()) {
    case Kind::system:
        return FailureWords::system(failure.message(), failure.code());
    case Kind::badPath:
        return std::string(FailureWords::notAnAbsolutePath);
    case Kind::vital:
        return std::string(FailureWords::vital);
    case Kind::notInTrash:
        return std::string(FailureWords::notInTrash);
    case Kind::replaced:
        return std::string(FailureWords::replaced);
    case Kind::taken:
        return std::string(FailureWords::taken);
    case Kind::folderGone:
        return std::string(FailureWords::folderGone);
    case Kind::pathChanged:
        return std::string(FailureWords::pathChanged);
    case Kind::unsafeTrash:
        return std::string(FailureWords::unsafeTrash);
    case Kind::changedSinceScan:
        return std::string(FailureWords::changedSinceScan);
    }
    return failure.what();
}

void HelperService::trashOwner(uint32_t id, const std::string& path) {
    TrashOwnerReply reply;
    if (!authorised()) {
        reply.error = std::string(FailureWords::notAnAdministrator);
        return send_(id, reply);
    }
    try {
        // A plain mover without a mark is enough to look up who owns the Trash for the path. The
        // uid is narrowed to int32_t for the reply.
        const TrashMover::Owner owner = TrashMover(callerUID_).owner(path);
        reply = TrashOwnerReply{static_cast<int32_t>(owner.uid), owner.name, owner.systemItem, std::nullopt};
    } catch (const TrashMover::Failure& failure) {
        reply.error = failureText(failure);
    } catch (const std::exception& other) {
        reply.error = other.what();
    }
    send_(id, reply);
}

void HelperService::moveToTrash(uint32_t id, const MoveToTrashRequest& request) {
    MoveToTrashReply reply;
    if (!authorised()) {
        reply.error = std::string(FailureWords::notAnAdministrator);
        return send_(id, reply);
    }
    std::string failure;
    try {
        // scannedSince lets the mover refuse an item changed since the scan. The reply carries
        // where the item landed and its device and inode, which a PutBackRequest names again.
        const TrashMover::Moved moved =
            markingMover(callerUID_).moveToTrash(request.path, ScanTime::fromSeconds(request.scannedSince));
        log_.notice({"moved ", HelperLog::privately(request.path), " to the Trash of uid ", std::to_string(moved.uid),
                     " for uid ", std::to_string(callerUID_)});
        reply.path = moved.landed;
        reply.owner = static_cast<int32_t>(moved.uid);
        reply.device = moved.identity.device;
        reply.inode = moved.identity.inode;
        // Success returns here, so the refusal log line and error reply below are reached only
        // through a caught exception.
        return send_(id, reply);
    } catch (const TrashMover::Failure& error) {
        failure = failureText(error);
    } catch (const std::exception& other) {
        failure = other.what();
    }
    log_.notice({"refused to move ", HelperLog::privately(request.path), ": ", failure});
    reply.error = failure;
    send_(id, reply);
}

void HelperService::putBack(uint32_t id, const PutBackRequest& request) {
    PutBackReply reply;
    if (!authorised()) {
        reply.error = std::string(FailureWords::notAnAdministrator);
        return send_(id, reply);
    }
    std::string failure;
    try {
        markingMover(callerUID_)
            .putBack(request.inTrash, request.original, FileIdentity(request.device, request.inode));
        log_.notice({"put back ", HelperLog::privately(request.original), " for uid ", std::to_string(callerUID_)});
        return send_(id, reply);
    } catch (const TrashMover::Failure& error) {
        failure = failureText(error);
    } catch (const std::exception& other) {
        failure = other.what();
    }
    log_.notice({"refused to put back ", HelperLog::privately(request.original), ": ", failure});
    reply.error = failure;
    send_(id, reply);
}

namespace {
// The refusal both snapshot requests send when polkit did not say yes.
SnapperFailure notAnAdministrator() {
    return SnapperFailure{std::string(FailureWords::notAnAdministrator), {}};
}
} // namespace

// Snapper is asked on the handling thread: a list is quick, and a delete is what the caller
// waits for.
void HelperService::listSnapshots(uint32_t id, const ListSnapshotsRequest& request) {
    if (!authorised()) return send_(id, ListSnapshotsReply{{}, notAnAdministrator()});
    send_(id, snapper_.list(request.config));
}

void HelperService::deleteSnapshot(uint32_t id, const DeleteSnapshotRequest& request) {
    if (!authorised()) return send_(id, DeleteSnapshotReply{notAnAdministrator()});
    // Built before the removal, so both log lines use the same words. It holds no path, so no
    // piece is marked private.
    const std::string what =
        "snapshot " + std::to_string(request.number) + " of snapper configuration " + request.config;
    DeleteSnapshotReply reply = snapper_.remove(request.config, request.number);
    if (reply.error) {
        // On failure only the error's name is logged.
        log_.notice({"refused to delete ", what, " for uid ", std::to_string(callerUID_), ": ", reply.error->name});
    } else {
        log_.notice({"deleted ", what, " for uid ", std::to_string(callerUID_)});
    }
    send_(id, reply);
}

} // namespace hollowmere

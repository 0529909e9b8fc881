#pragma once

#include "helper_log.h"

#include "helperlink/helper_message.h"
#include "scankit/scan/disk_scanner.h"
#include "scankit/trash/trash_mover.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace hollowmere {

// The helper's work for one connection. The caller's identity is fixed when the connection
// is accepted; the only state that changes is the scan slot. Every privileged request (scan,
// trashOwner, moveToTrash, putBack, listSnapshots, deleteSnapshot) is authorised again when it comes, with interaction
// allowed; hello reports what a quiet check says. Requests arrive one at a time (handle); a scan runs on a thread of
// its own and replies from there, so progress polls and cancels are answered while it runs. Every request but
// cancelScan gets exactly one reply.
class HelperService {
public:
    // Writes a reply to the connection; called from the handling thread and the scan's.
    using Send = std::function<void(uint32_t requestId, const HelperReply& reply)>;

    // Whether the caller may act as an administrator now. `interactive`: the desktop may ask the
    // user for a password (privileged requests); without it, true also when the caller could be
    // after authenticating (hello). Called on the handling thread, and may block there.
    using Authorise = std::function<bool(bool interactive)>;
    // Snapper's daemon, asked as root; SnapperBus by default, others in tests.
    struct Snapper {
        std::function<ListSnapshotsReply(const std::string& config)> list;
        std::function<DeleteSnapshotReply(const std::string& config, uint32_t number)> remove;
    };
    // Called for quit just before its reply, with whether the caller may act as an
    // administrator.
    using Quit = std::function<void(bool authorised)>;

    HelperService(uint32_t callerUID, Authorise authorise, std::string build, Send send, HelperLog& log, Quit quit,
                  Snapper snapper = {});
    // Cancels a running scan and waits for its thread: the connection is gone.
    ~HelperService();
    HelperService(const HelperService&) = delete;
    HelperService& operator=(const HelperService&) = delete;

    void handle(uint32_t requestId, const HelperRequest& request);

    uint32_t callerUID() const { return callerUID_; }

    // The word sent for a failure of the Trash mover.
    static std::string failureText(const TrashMover::Failure& failure);

private:
    void hello(uint32_t id);
    void quit(uint32_t id);
    void scan(uint32_t id, const std::string& path);
    void scanProgress(uint32_t id);
    void cancelScan();
    void trashOwner(uint32_t id, const std::string& path);
    void moveToTrash(uint32_t id, const MoveToTrashRequest& request);
    void putBack(uint32_t id, const PutBackRequest& request);
    void listSnapshots(uint32_t id, const ListSnapshotsRequest& request);
    void deleteSnapshot(uint32_t id, const DeleteSnapshotRequest& request);

    // The scan's thread: runs it, empties the slot, replies.
    void runScan(uint32_t id, std::shared_ptr<DiskScanner> scanner);
    void emptySlot();

    const uint32_t callerUID_;
    const Authorise authorise_;
    const std::string build_;
    const Send send_;
    HelperLog& log_;
    const Quit quit_;
    const Snapper snapper_;

    std::mutex slotMutex_;
    std::shared_ptr<DiskScanner> scanner_; // the scan slot: the running scan, under slotMutex_
    std::thread scanThread_;               // of the last scan started; used on the handling thread
};

} // namespace hollowmere

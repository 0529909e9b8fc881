#pragma once

#include "helper_log.h"
#include "polkit_authority.h"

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
// trashOwner, moveToTrash, putBack, listSnapshots, deleteSnapshot) is authorised again when it
// comes, with interaction allowed; hello reports what a quiet check says. Only polkit's yes
// authorises anything: a challenge (the caller could be after someone types an administrator's
// password) lets nothing through, quit included. Requests arrive one at a time (handle); a scan
// runs on a thread of its own and replies from there, so progress polls and cancels are
// answered while it runs. Every request but cancelScan gets exactly one reply.
class HelperService {
public:
    // Writes a reply to the connection; called from the handling thread and the scan's.
    using Send = std::function<void(uint32_t requestId, const HelperReply& reply)>;

    // What polkit says now about the caller acting as an administrator. `interactive`: the
    // desktop may ask for a password (privileged requests). Called on the handling thread, and
    // may block there.
    using Authorise = std::function<PolkitAuthority::Answer(bool interactive)>;
    // Snapper's daemon, asked as root; SnapperBus by default, others in tests.
    struct Snapper {
        std::function<ListSnapshotsReply(const std::string& config)> list;
        std::function<DeleteSnapshotReply(const std::string& config, uint32_t number)> remove;
    };
    // Called for quit just before its reply, with whether polkit authorised the caller.
    using Quit = std::function<void(bool authorised)>;

    HelperService(uint32_t callerUID, Authorise authorise, std::string build, Send send, HelperLog& log, Quit quit,
                  Snapper snapper = {});
    // Cancels a running scan and waits for its thread: the connection is gone. A cancelled scan
    // ends within a quarter of a second even when a worker is held in the kernel by a file
    // system that does not answer, so neither the connection's end nor the helper's exit waits
    // for that worker.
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
    // A privileged request: polkit, with a password dialog allowed, said yes.
    bool authorised();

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

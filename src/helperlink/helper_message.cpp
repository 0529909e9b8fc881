/*
 * Converts typed requests and replies to and from the frames that carry them. The encoders stamp a
 * frame with the request id and the message number, then write the alternative's fields in a fixed
 * order through FieldWriter. The decoders switch on that number, read the same fields back in the
 * same order through FieldReader, and call finish. The wire carries no field names, so an encoder
 * and its decoder must list fields identically: changing one side alone misreads every later
 * field. Snapshot lists and snapper failures have shared helpers, so list and delete replies write
 * them the same way.
 */
#include "helper_message.h"

#include "frame_fields.h"

namespace hollowmere {

namespace {

// Merges several lambdas into one visitor, so std::visit calls the lambda whose parameter matches
// the held alternative; the deduction guide below lets Overloaded{...} be built from lambdas
// without naming their types.
template <class... F> struct Overloaded : F... { using F::operator()...; };
template <class... F> Overloaded(F...) -> Overloaded<F...>;

// Refuses a message number that has no alternative; `direction` is "message" or "reply", so the
// text reads like "no reply numbered 5". Being noreturn, it lets the switch defaults end without a
// return value.
[[noreturn]] void unknown(uint8_t number, const char* direction) {
    throw FrameError("no " + std::string(direction) + " numbered " + std::to_string(number));
}

// A presence flag comes first, and name and message follow only when a failure exists; readFailure
// reads the flag first in the same way, so an absent failure costs one boolean.
void writeFailure(FieldWriter& out, const std::optional<SnapperFailure>& failure) {
    out.boolean(failure.has_value());
    if (!failure) return;
    out.string(failure->name);
    out.string(failure->message);
}

std::optional<SnapperFailure> readFailure(FieldReader& in) {
    if (!in.boolean()) return std::nullopt;
    SnapperFailure failure;
    failure.name = in.string();
    failure.message = in.string();
    return failure;
}

// Snapshot numbers travel as int64 but are held as uint32: a value outside 0 to 4294967295, such
// as -1 or 2^32, throws instead of wrapping.
uint32_t readNumber(FieldReader& in) {
    const int64_t number = in.int64();
    if (number < 0 || number > int64_t(UINT32_MAX)) throw FrameError("snapshot number out of range");
    return static_cast<uint32_t>(number);
}

// The count comes first, then six fields per snapshot, in exactly the order readSnapshots reads
// them.
void writeSnapshots(FieldWriter& out, const std::vector<SnapperSnapshot>& snapshots) {
    out.int64(static_cast<int64_t>(snapshots.size()));
    for (const SnapperSnapshot& s : snapshots) {
        out.int64(s.number);
        out.int64(s.date);
        out.string(s.description);
        out.string(s.cleanup);
        out.int64(s.usedSpace);
        out.boolean(s.isDefault);
    }
}

// No reservation from the count: a hostile count runs out of fields long before memory.
std::vector<SnapperSnapshot> readSnapshots(FieldReader& in) {
    const int64_t count = in.int64();
    // A negative count is refused outright; a count of zero yields an empty list and reads no
    // further fields.
    if (count < 0) throw FrameError("negative snapshot count");
    std::vector<SnapperSnapshot> snapshots;
    for (int64_t i = 0; i < count; ++i) {
        SnapperSnapshot s;
        s.number = readNumber(in);
        s.date = in.int64();
        s.description = in.string();
        s.cleanup = in.string();
        s.usedSpace = in.int64();
        s.isDefault = in.boolean();
        snapshots.push_back(std::move(s));
    }
    return snapshots;
}

} // namespace

// Only cancelScan goes unanswered; every other number expects exactly one reply carrying the same
// number.
bool expectsReply(HelperMessage message) {
    return message != HelperMessage::cancelScan;
}

// Relies on the request variant's alternatives standing in message-number order from 1: index 0
// (HelloRequest) gives 1, hello, and index 4 (CancelScanRequest) gives 5, cancelScan. Reordering
// the variant changes the numbers sent on the wire.
HelperMessage messageOf(const HelperRequest& request) {
    return static_cast<HelperMessage>(request.index() + 1);
}

// The reply variant has no alternative for cancelScan, so from TrashOwnerReply on its indexes run
// one short of the numbers (TrashOwnerReply is index 4 but message 6); each alternative is
// therefore mapped by name rather than by index.
HelperMessage messageOf(const HelperReply& reply) {
    return std::visit(Overloaded{
                          [](const HelloReply&) { return HelperMessage::hello; },
                          [](const QuitReply&) { return HelperMessage::quit; },
                          [](const ScanReply&) { return HelperMessage::scan; },
                          [](const ScanProgressReply&) { return HelperMessage::scanProgress; },
                          [](const TrashOwnerReply&) { return HelperMessage::trashOwner; },
                          [](const MoveToTrashReply&) { return HelperMessage::moveToTrash; },
                          [](const PutBackReply&) { return HelperMessage::putBack; },
                          [](const ListSnapshotsReply&) { return HelperMessage::listSnapshots; },
                          [](const DeleteSnapshotReply&) { return HelperMessage::deleteSnapshot; },
                      },
                      reply);
}

// FieldWriter appends into frame.fields, so the returned frame carries whatever the visitor wrote;
// alternatives with no fields leave the list empty.
HelperFrame encodeRequest(uint32_t requestId, const HelperRequest& request) {
    HelperFrame frame{requestId, static_cast<uint8_t>(messageOf(request)), {}};
    FieldWriter out(frame.fields);
    std::visit(Overloaded{
                   [](const HelloRequest&) {},
                   [](const QuitRequest&) {},
                   [&](const ScanRequest& r) { out.string(r.path); },
                   [](const ScanProgressRequest&) {},
                   [](const CancelScanRequest&) {},
                   [&](const TrashOwnerRequest& r) { out.string(r.path); },
                   [&](const MoveToTrashRequest& r) {
                       // Path, then scan start: decodeRequest reads these two fields in this
                       // order.
                       out.string(r.path);
                       out.float64(r.scannedSince);
                   },
                   [&](const PutBackRequest& r) {
                       out.string(r.inTrash);
                       out.string(r.original);
                       // Device goes as int32 and inode as uint64, matching the reads in
                       // decodeRequest.
                       out.int32(r.device);
                       out.uint64(r.inode);
                   },
                   [&](const ListSnapshotsRequest& r) { out.string(r.config); },
                   [&](const DeleteSnapshotRequest& r) {
                       out.string(r.config);
                       // The uint32 number goes as int64; on decoding, readNumber takes it back
                       // and refuses anything outside uint32.
                       out.int64(r.number);
                   },
               },
               request);
    return frame;
}

// Same shape as encodeRequest; the number comes from messageOf(reply), so replies always carry
// their request's number and never 5.
HelperFrame encodeReply(uint32_t requestId, const HelperReply& reply) {
    HelperFrame frame{requestId, static_cast<uint8_t>(messageOf(reply)), {}};
    FieldWriter out(frame.fields);
    std::visit(Overloaded{
                   [&](const HelloReply& r) {
                       out.string(r.build);
                       out.boolean(r.callerIsAdministrator);
                       out.boolean(r.hasFullDiskAccess);
                   },
                   [](const QuitReply&) {},
                   [&](const ScanReply& r) {
                       // Each optional carries its own presence marker, so on the wire a reply may
                       // hold a tree, an error, both or neither.
                       out.optionalBytes(r.tree);
                       out.optionalString(r.error);
                   },
                   [&](const ScanProgressReply& r) {
                       out.int64(r.items);
                       out.uint64(r.bytes);
                       out.string(r.currentFolder);
                   },
                   [&](const TrashOwnerReply& r) {
                       out.int32(r.uid);
                       out.optionalString(r.name);
                       out.boolean(r.systemItem);
                       out.optionalString(r.error);
                   },
                   [&](const MoveToTrashReply& r) {
                       out.optionalString(r.path);
                       out.int32(r.owner);
                       out.int32(r.device);
                       out.uint64(r.inode);
                       out.optionalString(r.error);
                   },
                   [&](const PutBackReply& r) { out.optionalString(r.error); },
                   [&](const ListSnapshotsReply& r) {
                       // Snapshots come before the failure, the order decodeReply reads them.
                       writeSnapshots(out, r.snapshots);
                       writeFailure(out, r.error);
                   },
                   [&](const DeleteSnapshotReply& r) { writeFailure(out, r.error); },
               },
               reply);
    return frame;
}

// The byte is cast to HelperMessage unchecked; any value without a case, such as 0 or 11, reaches
// the default branch and throws.
HelperRequest decodeRequest(const HelperFrame& frame) {
    FieldReader in(frame.fields);
    HelperRequest request;
    switch (static_cast<HelperMessage>(frame.message)) {
    case HelperMessage::hello:
        request = HelloRequest{};
        break;
    case HelperMessage::quit:
        request = QuitRequest{};
        break;
    case HelperMessage::scan:
        request = ScanRequest{in.string()};
        break;
    case HelperMessage::scanProgress:
        request = ScanProgressRequest{};
        break;
    case HelperMessage::cancelScan:
        request = CancelScanRequest{};
        break;
    case HelperMessage::trashOwner:
        request = TrashOwnerRequest{in.string()};
        break;
    // Fields are read in separate statements, one per field, so the read order stands visibly
    // beside encodeRequest's write order.
    case HelperMessage::moveToTrash: {
        MoveToTrashRequest r;
        r.path = in.string();
        r.scannedSince = in.float64();
        request = std::move(r);
        break;
    }
    case HelperMessage::putBack: {
        PutBackRequest r;
        r.inTrash = in.string();
        r.original = in.string();
        r.device = in.int32();
        r.inode = in.uint64();
        request = std::move(r);
        break;
    }
    case HelperMessage::listSnapshots:
        request = ListSnapshotsRequest{in.string()};
        break;
    case HelperMessage::deleteSnapshot: {
        DeleteSnapshotRequest r;
        r.config = in.string();
        // readNumber throws before assigning when the int64 lies outside uint32.
        r.number = readNumber(in);
        request = std::move(r);
        break;
    }
    default:
        unknown(frame.message, "message");
    }
    // Runs after every case, whichever alternative was read, and only once all its fields have
    // been taken; a throw from a read above skips it.
    in.finish();
    return request;
}

// Mirrors decodeRequest. cancelScan (5) has no case here, so a reply frame with that number
// throws, just like an unknown number.
HelperReply decodeReply(const HelperFrame& frame) {
    FieldReader in(frame.fields);
    HelperReply reply;
    switch (static_cast<HelperMessage>(frame.message)) {
    case HelperMessage::hello: {
        HelloReply r;
        r.build = in.string();
        r.callerIsAdministrator = in.boolean();
        r.hasFullDiskAccess = in.boolean();
        reply = std::move(r);
        break;
    }
    case HelperMessage::quit:
        reply = QuitReply{};
        break;
    case HelperMessage::scan: {
        ScanReply r;
        r.tree = in.optionalBytes();
        r.error = in.optionalString();
        reply = std::move(r);
        break;
    }
    case HelperMessage::scanProgress: {
        ScanProgressReply r;
        r.items = in.int64();
        r.bytes = in.uint64();
        r.currentFolder = in.string();
        reply = std::move(r);
        break;
    }
    case HelperMessage::trashOwner: {
        TrashOwnerReply r;
        r.uid = in.int32();
        r.name = in.optionalString();
        r.systemItem = in.boolean();
        r.error = in.optionalString();
        reply = std::move(r);
        break;
    }
    case HelperMessage::moveToTrash: {
        MoveToTrashReply r;
        r.path = in.optionalString();
        r.owner = in.int32();
        r.device = in.int32();
        r.inode = in.uint64();
        r.error = in.optionalString();
        reply = std::move(r);
        break;
    }
    case HelperMessage::putBack:
        reply = PutBackReply{in.optionalString()};
        break;
    case HelperMessage::listSnapshots: {
        ListSnapshotsReply r;
        // readSnapshots goes before readFailure, matching writeSnapshots and then writeFailure in
        // encodeReply.
        r.snapshots = readSnapshots(in);
        r.error = readFailure(in);
        reply = std::move(r);
        break;
    }
    case HelperMessage::deleteSnapshot:
        reply = DeleteSnapshotReply{readFailure(in)};
        break;
    default: // cancelScan has no reply
        unknown(frame.message, "reply");
    }
    in.finish();
    return reply;
}

} // namespace hollowmere

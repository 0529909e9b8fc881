// Writes one seed per message and reply shape for helper_frame_fuzz into the folder given.
#include "helperlink/helper_message.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

using namespace hollowmere;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    // Requests are encoded with request id 1 and replies with 2, so every entry in the list is a
    // complete encoded frame ready to be written out.
    std::vector<HelperFrame> frames;
    const HelperRequest requests[] = {
        HelloRequest{},
        QuitRequest{},
        ScanRequest{"/home/ann"},
        ScanProgressRequest{},
        CancelScanRequest{},
        TrashOwnerRequest{"/home/ann/a"},
        MoveToTrashRequest{"/home/ann/a", 1700000000.25},
        PutBackRequest{"/home/ann/.local/share/Trash/files/a", "/home/ann/a", 2049, 1234},
        ListSnapshotsRequest{"root"},
        DeleteSnapshotRequest{"root", 42},
    };
    for (const HelperRequest& request : requests)
        frames.push_back(encodeRequest(1, request));
    // Several reply types appear twice, once with their result and once with their failure set, so
    // the decoders meet both branches of each optional pair.
    const HelperReply replies[] = {
        HelloReply{"1-2.3-4", true, true},
        QuitReply{},
        ScanReply{std::vector<uint8_t>{0x31, 0x54, 0x48, 0x57}, std::nullopt},
        ScanReply{std::nullopt, "cancelled"},
        ScanProgressReply{10, 4096, "/usr"},
        TrashOwnerReply{1000, "ann", false, std::nullopt},
        MoveToTrashReply{"/t/files/a", 1000, 2049, 1234, std::nullopt},
        PutBackReply{"taken"},
        ListSnapshotsReply{{SnapperSnapshot{0, 0, "current", "", -1, false},
                            SnapperSnapshot{42, 1700000000, "before update", "number", 209715200, false}},
                           std::nullopt},
        ListSnapshotsReply{{}, SnapperFailure{"error.no_permissions", "org.freedesktop.DBus.Error.Failed"}},
        DeleteSnapshotReply{std::nullopt},
        DeleteSnapshotReply{SnapperFailure{"error.snapshot_in_use", ""}},
    };
    for (const HelperReply& reply : replies)
        frames.push_back(encodeReply(2, reply));
    int n = 0;
    for (const HelperFrame& frame : frames) {
        // encoded() yields the frame's wire bytes, which follow the piece byte just as the fuzzer
        // splits its input.
        const std::vector<uint8_t> bytes = frame.encoded();
        // Because n is incremented inside the file name, the leading byte is seven times the next
        // index: seed-0 gets 7, so the fuzzer cuts its stream into pieces of 1 + 7 % 64 = 8 bytes,
        // and seed-21, the last of the 22 frames, gets 154, giving pieces of 1 + 154 % 64 = 27.
        std::ofstream out(std::string(argv[1]) + "/seed-" + std::to_string(n++), std::ios::binary);
        out.put(static_cast<char>(n * 7)); // the piece size the fuzzer reads first
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    return 0;
}

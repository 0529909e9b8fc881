// The frames and messages both programs speak.
#include "helperlink/helper_frame.h"
#include "helperlink/helper_message.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace hollowmere;

namespace {

// Raw frame bytes: length, request id 7, message, fields.
std::vector<uint8_t> frame(uint32_t length, uint8_t message, const std::vector<uint8_t>& fields) {
    // A 9-byte header: the length in host byte order, a request id whose first byte is 7, and the
    // message number. length is taken as given rather than counted from the fields, so cases can
    // state lengths that lie; by the layout test it counts the bytes after the length field, which
    // is 5 for a message with no fields.
    std::vector<uint8_t> bytes(9 + fields.size());
    std::memcpy(bytes.data(), &length, 4);
    bytes[4] = 7;
    bytes[8] = message;
    if (!fields.empty()) std::memcpy(bytes.data() + 9, fields.data(), fields.size());
    return bytes;
}

std::vector<uint8_t> concatenate(const std::vector<std::vector<uint8_t>>& parts) {
    std::vector<uint8_t> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Feeds `bytes` in pieces of `step` and collects the frames.
std::vector<HelperFrame> cut(const std::vector<uint8_t>& bytes, size_t step, uint32_t limit) {
    FrameReader reader(limit);
    std::vector<HelperFrame> frames;
    for (size_t at = 0; at < bytes.size(); at += step) {
        reader.feed(std::span<const uint8_t>(bytes).subspan(at, std::min(step, bytes.size() - at)));
        // Drained after every feed, since one piece may finish several frames (step 4096 passes
        // the whole stream at once) or none.
        while (std::optional<HelperFrame> frame = reader.next())
            frames.push_back(std::move(*frame));
    }
    // Every byte fed must have ended up in a frame, with no frame left half read.
    EXPECT_FALSE(reader.midFrame());
    return frames;
}

// One of each request, in message order, with edge values: an empty string, a negative number, the
// largest 32-bit value, a 64-bit value with its top bit set and a path with non-ASCII characters.
const std::vector<HelperRequest> everyRequest = {
    HelloRequest{},
    QuitRequest{},
    ScanRequest{"/home/ann/Música"},
    ScanProgressRequest{},
    CancelScanRequest{},
    TrashOwnerRequest{""},
    MoveToTrashRequest{"/srv/a b", 1700000000.25},
    PutBackRequest{"/home/bob/.local/share/Trash/files/x 2", "/home/bob/x", -5, 0xfedcba9876543210ull},
    ListSnapshotsRequest{"home"},
    DeleteSnapshotRequest{"root", 0xffffffffu},
};

// The replies cover each optional both present and absent, an empty byte list apart from an absent
// one, bytes 0 and 255, the largest unsigned 64-bit value, and strings with non-ASCII and control
// characters.
const std::vector<HelperReply> everyReply = {
    HelloReply{"123-45.6-789", true, false},
    QuitReply{},
    ScanReply{std::vector<uint8_t>{0x31, 0x54, 0x48, 0x57, 0, 255}, std::nullopt},
    ScanReply{std::vector<uint8_t>{}, std::nullopt},
    ScanReply{std::nullopt, "cancelled"},
    ScanReply{std::nullopt, std::nullopt},
    ScanProgressReply{-1, 0xffffffffffffffffull, "/usr/share"},
    TrashOwnerReply{1000, "ann", false, std::nullopt},
    TrashOwnerReply{-1, std::nullopt, true, "its folder is gone"},
    MoveToTrashReply{"/t/files/x", 1000, -1, 42, std::nullopt},
    MoveToTrashReply{std::nullopt, -1, 0, 0, "made after the scan began"},
    PutBackReply{std::nullopt},
    PutBackReply{"taken"},
    ListSnapshotsReply{{SnapperSnapshot{0, -1, "current", "", -1, false},
                        SnapperSnapshot{7, 1700000000, "é \x01", "timeline", 209715200, true}},
                       std::nullopt},
    ListSnapshotsReply{{}, SnapperFailure{"error.no_permissions", ""}},
    DeleteSnapshotReply{std::nullopt},
    DeleteSnapshotReply{SnapperFailure{"error.snapshot_in_use", "busy"}},
};

} // namespace

TEST(HelperMessage, EveryMessageCrossesIntact) {
    std::vector<std::vector<uint8_t>> requests;
    // Ids are 100 + i for requests and 200 + i for replies, so a frame's id tells its place in the
    // stream.
    for (size_t i = 0; i < everyRequest.size(); ++i) {
        requests.push_back(encodeRequest(static_cast<uint32_t>(100 + i), everyRequest[i]).encoded());
    }
    std::vector<std::vector<uint8_t>> replies;
    for (size_t i = 0; i < everyReply.size(); ++i) {
        replies.push_back(encodeReply(static_cast<uint32_t>(200 + i), everyReply[i]).encoded());
    }
    // One stream each, cut at every size from one byte to all at once.
    for (size_t step : {size_t{1}, size_t{3}, size_t{10}, size_t{4096}}) {
        const std::vector<HelperFrame> requestFrames = cut(concatenate(requests), step, HelperFrame::maxRequestLength);
        ASSERT_EQ(requestFrames.size(), everyRequest.size());
        for (size_t i = 0; i < everyRequest.size(); ++i) {
            EXPECT_EQ(requestFrames[i].requestId, 100 + i);
            // Request messages are numbered from 1 in the order of everyRequest, so entry i has
            // message i + 1.
            EXPECT_EQ(requestFrames[i].message, static_cast<uint8_t>(i + 1));
            EXPECT_EQ(decodeRequest(requestFrames[i]), everyRequest[i]) << "request " << i;
        }
        const std::vector<HelperFrame> replyFrames = cut(concatenate(replies), step, HelperFrame::maxReplyLength);
        ASSERT_EQ(replyFrames.size(), everyReply.size());
        for (size_t i = 0; i < everyReply.size(); ++i) {
            EXPECT_EQ(replyFrames[i].requestId, 200 + i);
            // Replies are matched through messageOf, because several replies in the list share one
            // message.
            EXPECT_EQ(static_cast<HelperMessage>(replyFrames[i].message), messageOf(everyReply[i]));
            EXPECT_EQ(decodeReply(replyFrames[i]), everyReply[i]) << "reply " << i;
        }
    }
    // Doubles travel bit for bit.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const HelperFrame withNan = encodeRequest(1, MoveToTrashRequest{"/x", nan});
    // NaN is unequal even to itself, so the decoded value is tested with isnan instead of the
    // variant comparison.
    EXPECT_TRUE(std::isnan(std::get<MoveToTrashRequest>(decodeRequest(withNan)).scannedSince));
}

// In the first frame, 12 counts what follows the length field: 4 for the id, 1 for the message,
// and 1 + 4 + 2 for the string's tag, length and bytes. The id 0x01020304 appears as 4, 3, 2, 1,
// low byte first. In the second, 14 is 4 + 1, then 5 for the int32 -1, 1 for the absent field, 2
// for true and 1 for the last absent field.
TEST(HelperMessage, LaysFramesOutAsDocumented) {
    // length 12, request id 7, message 3 (scan), a string field of 2 bytes: "/a".
    EXPECT_EQ(encodeRequest(7, ScanRequest{"/a"}).encoded(),
              (std::vector<uint8_t>{12, 0, 0, 0, 7, 0, 0, 0, 3, 1, 2, 0, 0, 0, '/', 'a'}));
    // Optional fields that are absent are their tag alone; booleans one byte.
    EXPECT_EQ(encodeReply(0x01020304, TrashOwnerReply{-1, std::nullopt, true, std::nullopt}).encoded(),
              (std::vector<uint8_t>{14, 0, 0, 0, 4, 3, 2, 1, 6, 4, 0xff, 0xff, 0xff, 0xff, 0, 3, 1, 0}));
}

TEST(HelperMessage, RejectsWhatIsNotAFrameOfTheMessage) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool asReply;
        const char* error;
    };
    // As the layout test shows, each field begins with a type tag: 0 absent, 1 string, 3 boolean,
    // 4 int32, while 9 is no type. The over-the-cap case feeds only the 9-byte header, so the
    // reader must refuse on the length alone. The snapshot-number case carries 4294967296, one
    // past the largest 32-bit value.
    const Case cases[] = {
        {"length below the header", frame(4, 1, {}), false, "a frame of 4 bytes"},
        {"length over the cap, seen before the body", frame(HelperFrame::maxRequestLength + 1, 3, {}), false,
         "over the limit of 65536"},
        {"message 0", frame(5, 0, {}), false, "no message numbered 0"},
        {"message 11", frame(5, 11, {}), false, "no message numbered 11"},
        {"a negative snapshot count", frame(14, 9, {6, 255, 255, 255, 255, 255, 255, 255, 255}), true,
         "negative snapshot count"},
        {"fewer snapshots than counted", frame(16, 9, {6, 2, 0, 0, 0, 0, 0, 0, 0, 3, 0}), true, "field 2 is boolean"},
        {"a snapshot number beyond 32 bits", frame(20, 10, {1, 1, 0, 0, 0, 'r', 6, 0, 0, 0, 0, 1, 0, 0, 0}), false,
         "snapshot number out of range"},
        {"cancelScan has no reply", frame(5, 5, {}), true, "no reply numbered 5"},
        {"a number for a path", frame(10, 3, {4, 1, 0, 0, 0}), false, "field 1 is int32, not string"},
        {"an absent path", frame(6, 6, {0}), false, "field 1 is absent, not string"},
        {"an unknown type", frame(6, 6, {9}), false, "field 1 is unknown type, not string"},
        {"a missing field", frame(5, 3, {}), false, "field 1 is missing"},
        {"a second field missing", frame(12, 7, {1, 2, 0, 0, 0, '/', 'a'}), false, "field 2 is missing"},
        {"a string past the frame", frame(10, 3, {1, 9, 0, 0, 0}), false, "field 1 runs past the frame"},
        {"a cut number", frame(11, 7, {1, 0, 0, 0, 0, 7, 0}), false, "field 2 runs past the frame"},
        {"bytes after the fields", frame(6, 1, {0}), false, "1 bytes after the last field"},
        {"a boolean of 2", frame(12, 1, {1, 0, 0, 0, 0, 3, 2}), true, "field 2 is a boolean of 2"},
        {"a path where bytes belong", frame(7, 3, {1, 0, 0, 0, 0, 0}), true, "field 1 is string, not bytes"},
    };
    for (const Case& c : cases) {
        std::string error;
        try {
            // The reader's cap follows the direction of the case: replies use maxReplyLength and
            // requests use maxRequestLength.
            FrameReader reader(c.asReply ? HelperFrame::maxReplyLength : HelperFrame::maxRequestLength);
            reader.feed(c.bytes);
            const std::optional<HelperFrame> next = reader.next();
            // A frame not yet whole gives the text (incomplete), which matches no expected error,
            // so such a case fails.
            if (!next) {
                error = "(incomplete)";
            } else if (c.asReply) {
                decodeReply(*next);
            } else {
                decodeRequest(*next);
            }
        } catch (const FrameError& e) {
            error = e.message();
        }
        // Errors are matched by a part of their text, so a message may carry more detail than the
        // case names.
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
    }
}

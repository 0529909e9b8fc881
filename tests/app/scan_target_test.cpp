/*
 * Tests ScanTarget::from and standardPath, and readClosedFolders. ScanTarget::from turns a file
 * URL into a path, a display name and an optional volume, using a reader passed in. standardPath
 * cleans the path while keeping every byte of it. readClosedFolders asks a helper to scan each
 * restricted folder of a FileTree and grafts the trees it sends back. The helper is a FakeHelper
 * whose callback answers each ScanRequest by its path. This lets each test script reads, failures,
 * foreign trees, garbage bytes or a held reply. The closed-folder tests need root and are skipped
 * otherwise.
 */
#include "fake_helper.h"
#include "helper_fixture.h"
#include "run_task.h"

#include "helperlink/failure_words.h"
#include "model/closed_folders.h"
#include "model/scan_target.h"
#include "scankit/base/cancellation.h"
#include "support/privileges.h"
#include "support/tree_builder.h"

#include <gtest/gtest.h>

#include <stop_token>

namespace hollowmere {
namespace {

using Kind = FileTree::Kind;
using Flags = FileTree::Flags;
using test::FakeHelper;
using test::reply;
using test::runTask;

TEST(ScanTarget, CarriesTheVolumeOnlyAtItsMountPoint) {
    Volume data;
    data.url = "/media/ann/Data";
    data.name = "Data";
    data.total = 1000;
    // Like Volume::read: a volume only for a path where one is mounted.
    const auto reader = [&](const std::string& path) -> std::optional<Volume> {
        // Answers both with and without a trailing slash, so the two mount-point cases below both
        // get the volume.
        if (path == "/media/ann/Data" || path == "/media/ann/Data/") return data;
        return std::nullopt;
    };
    const struct {
        const char* url;
        bool volume;
        const char* name;
    } cases[] = {
        {"file:///media/ann/Data/", true, "Data"},
        {"file:///media/ann/Data", true, "Data"},
        {"file:///media/ann/Data/Photos", false, "Photos"},
        {"file:///media/ann/Data/Photos/", false, "Photos"},
        {"file:///", false, "/"},
    };
    // Each case checks three things: whether a volume is attached, the name taken from the last
    // path component (or "/" for the root), and that the URL is kept exactly as given.
    for (const auto& c : cases) {
        const ScanTarget target = ScanTarget::from(QUrl(QString::fromLatin1(c.url)), reader);
        EXPECT_EQ(target.volume.has_value(), c.volume) << c.url;
        EXPECT_EQ(target.name.toStdString(), c.name) << c.url;
        EXPECT_EQ(target.url, QUrl(QString::fromLatin1(c.url)));
    }
    // A reader that answers with the volume around the path (not mounted there) gives none.
    const ScanTarget inside = ScanTarget::from(QUrl(QStringLiteral("file:///media/ann/Data/Photos")),
                                               [&](const std::string&) { return data; });
    EXPECT_FALSE(inside.volume);
    // Two targets built from the same URL with the same reader compare equal.
    EXPECT_EQ(ScanTarget::from(QUrl(QStringLiteral("file:///media/ann/Data/")), reader),
              ScanTarget::from(QUrl(QStringLiteral("file:///media/ann/Data/")), reader));
}

// The path to scan keeps the URL's bytes, whatever they are; cleaning it changes no name.
TEST(ScanTarget, StandardPathKeepsBytesThatAreNotUtf8) {
    // "." is dropped, "x/.." collapses, and the trailing slash goes, while %FF%FE stay as the raw
    // bytes FF FE.
    EXPECT_EQ(ScanTarget::standardPath(QUrl::fromEncoded("file:///data/bad%FF%FE/./x/../y/")), "/data/bad\xff\xfe/y");
    // The two UTF-8 bytes of é come through unchanged.
    EXPECT_EQ(ScanTarget::standardPath(QUrl::fromEncoded("file:///data/caf%C3%A9")), "/data/caf\xc3\xa9");
    EXPECT_EQ(ScanTarget::standardPath(QUrl::fromEncoded("file:///")), "/");
    // The display name cannot hold the raw FF byte, so it shows the UTF-8 bytes of the replacement
    // character instead; the path itself keeps FF.
    EXPECT_EQ(ScanTarget::from(QUrl::fromEncoded("file:///data/bad%FF"),
                               [](const std::string&) { return std::optional<Volume>(); })
                  .name.toStdString(),
              "bad\xEF\xBF\xBD");
}

// /data with four closed folders a, b, c, d.
FileTree closedTree() {
    test::TreeBuilder b("/data", "data");
    // Four zero-size folders flagged restricted under the root node 0, which gives
    // readClosedFolders four folders to ask for.
    b.add(0, {{"a", Kind::folder, 0, Flags::restricted},
              {"b", Kind::folder, 0, Flags::restricted},
              {"c", Kind::folder, 0, Flags::restricted},
              {"d", Kind::folder, 0, Flags::restricted}});
    return b.build();
}

// Builds the bytes of a one-file tree, as a helper reply carries them. The tree is rooted at
// `path` and named by its last component: for example "/data/a" gives the name "a" and a file
// "inside" of `size` bytes.
std::vector<uint8_t> folderTree(const std::string& path, uint64_t size) {
    test::TreeBuilder b(path, path.substr(path.rfind('/') + 1));
    b.add(0, {{"inside", Kind::file, size}});
    return b.build().transferData();
}

class ClosedFoldersTest : public ::testing::Test {
protected:
    void SetUp() override { REQUIRE_ROOT("only a root-owned app may use the helper"); }
    test::HelperFixture fixture;
};

TEST_F(ClosedFoldersTest, AskForNothingWithoutClosedFolders) {
    FakeHelper helper([](uint32_t id, const HelperRequest&) { return reply(id, ScanReply{}); });
    auto client = fixture.client(helper);
    test::TreeBuilder b("/data", "data");
    b.add(0, {{"f", Kind::file, 10}});
    FileTree tree = b.build();
    std::vector<std::pair<int64_t, int64_t>> reports;
    runTask(readClosedFolders(tree, *client, [&](int64_t done, int64_t total) { reports.emplace_back(done, total); }));
    // With no restricted folder, progress is reported once as (0, 0) and the helper is never asked
    // to scan.
    EXPECT_EQ(reports, (std::vector<std::pair<int64_t, int64_t>>{{0, 0}}));
    EXPECT_EQ(helper.count(HelperMessage::scan), 0u);
}

TEST_F(ClosedFoldersTest, GraftsWhatTheHelperReadAndKeepsTheRestClosed) {
    // a: read; b: the helper cannot open it either; c: replaced by something else meanwhile; d: read.
    FakeHelper helper([](uint32_t id, const HelperRequest& request) {
        const std::string& path = std::get<ScanRequest>(request).path;
        if (path == "/data/b") return reply(id, ScanReply{std::nullopt, FailureWords::unreadable(13)});
        if (path == "/data/c") return reply(id, ScanReply{folderTree("/elsewhere/c", 5000), std::nullopt});
        // a gets 4000 bytes and d gets 3000, so the root should total 7000 after grafting.
        return reply(id, ScanReply{folderTree(path, path == "/data/a" ? 4000 : 3000), std::nullopt});
    });
    auto client = fixture.client(helper);
    FileTree tree = closedTree();
    std::vector<std::pair<int64_t, int64_t>> reports;
    runTask(readClosedFolders(tree, *client, [&](int64_t done, int64_t total) { reports.emplace_back(done, total); }));
    // One report before the first folder and one after each folder, failures included: 0 through 4
    // of 4.
    EXPECT_EQ(reports, (std::vector<std::pair<int64_t, int64_t>>{{0, 4}, {1, 4}, {2, 4}, {3, 4}, {4, 4}}));
    EXPECT_EQ(tree.size(FileTree::root()), 7000u);
    std::vector<std::string> closed;
    for (NodeID id : tree.restrictedFolders())
        closed.push_back(tree.path(id));
    // b failed to open, and c's reply describes /elsewhere/c rather than /data/c, so both stay
    // restricted and ungrafted.
    EXPECT_EQ(closed, (std::vector<std::string>{"/data/b", "/data/c"}));
    for (NodeID id : tree.children(FileTree::root())) {
        const bool read = tree.name(id) == "a" || tree.name(id) == "d";
        EXPECT_EQ(tree.isReadAsAdministrator(id), read) << tree.name(id);
        EXPECT_EQ(tree.childCount(id), read ? 1 : 0) << tree.name(id);
    }
}

TEST_F(ClosedFoldersTest, OtherFailuresEndTheReadingAndKeepEarlierGrafts) {
    FakeHelper helper([](uint32_t id, const HelperRequest& request) {
        const std::string& path = std::get<ScanRequest>(request).path;
        // A failure other than an unreadable folder stops the whole run at b.
        if (path == "/data/b") return reply(id, ScanReply{std::nullopt, std::string(FailureWords::notAnAdministrator)});
        return reply(id, ScanReply{folderTree(path, 4000), std::nullopt});
    });
    auto client = fixture.client(helper);
    FileTree tree = closedTree();
    EXPECT_THROW(runTask(readClosedFolders(tree, *client)), HelperClient::Failure);
    // Only a and b were asked for, and c and d were never sent.
    EXPECT_EQ(helper.count(HelperMessage::scan), 2u);
    EXPECT_EQ(tree.restrictedFolders().size(), 3u);
    // a's graft is kept: its 4000 bytes count in the root, and only three folders remain
    // restricted.
    EXPECT_EQ(tree.size(FileTree::root()), 4000u);

    // Bytes that do not decode end it too.
    FakeHelper garbage([](uint32_t id, const HelperRequest&) {
        // Three bytes that do not decode as a tree end the run with FileTree::TransferError.
        return reply(id, ScanReply{std::vector<uint8_t>{1, 2, 3}, std::nullopt});
    });
    auto other = fixture.client(garbage);
    FileTree fresh = closedTree();
    EXPECT_THROW(runTask(readClosedFolders(fresh, *other)), FileTree::TransferError);
}

TEST_F(ClosedFoldersTest, ACancelDuringTheSecondFolderEndsBeforeTheThird) {
    std::stop_source stop;
    // The id of the request left unanswered, so the cancel branch can reply to it.
    uint32_t held = 0;
    FakeHelper helper([&](uint32_t id, const HelperRequest& request) -> FakeHelper::Action {
        if (std::holds_alternative<CancelScanRequest>(request))
            return reply(held, ScanReply{std::nullopt, std::string(FailureWords::cancelled)});
        const std::string& path = std::get<ScanRequest>(request).path;
        if (path == "/data/a") return reply(id, ScanReply{folderTree(path, 4000), std::nullopt});
        // The reply to b is withheld and a stop is requested, so the only way the run can finish
        // is through a cancel.
        held = id; // answered only when cancelled
        stop.request_stop();
        return {};
    });
    auto client = fixture.client(helper);
    FileTree tree = closedTree();
    EXPECT_THROW(runTask(readClosedFolders(tree, *client, {}, stop.get_token())), CancellationError);
    // Cancelled while on b, so c is never asked for; a stays grafted, which leaves three folders
    // restricted.
    EXPECT_EQ(helper.count(HelperMessage::scan), 2u);
    EXPECT_EQ(tree.restrictedFolders().size(), 3u);
}

} // namespace
} // namespace hollowmere

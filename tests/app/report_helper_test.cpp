/*
 * Drives a ReportModel whose tree was read as administrator through a FakeHelper, checking how the
 * model asks the helper for Trash owners, moves, put-backs and rescans, and how it uses the
 * replies. adminTree builds the tree that most tests share, and answer is the default responder;
 * each test either uses it as it is or wraps it to change one kind of request. The fixture is
 * gated by REQUIRE_ROOT and pins the English locale so that byte counts and sentences match.
 */
#include "fake_helper.h"
#include "helper_fixture.h"
#include "report_fixture.h"
#include "run_task.h"

#include "support/privileges.h"
#include "support/tree_builder.h"

#include <QLocale>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <atomic>

namespace hollowmere {
namespace {

using Kind = FileTree::Kind;
using Flags = FileTree::Flags;
using NodeList = ReportModel::NodeList;
using test::FakeHelper;
using test::nodeAt;
using test::reply;
using test::waitFor;

// /data, read by the helper: ann1 (100), ann2 (200) in ann's home, sys/ (inner 300) a system
// folder, fail (50) that the helper cannot move.
FileTree adminTree() {
    test::TreeBuilder b("/data", "data");
    const int32_t first = b.add(
        0, {{"ann1", Kind::file, 100}, {"ann2", Kind::file, 200}, {"sys", Kind::folder}, {"fail", Kind::file, 50}});
    // first + 2 is the "sys" folder, which receives the 300-byte "inner" file.
    b.add(first + 2, {{"inner", Kind::file, 300}});
    FileTree tree = b.build();
    // With the root marked as read as administrator, the report routes its items through the
    // helper, as needsHelper confirms in the first test.
    tree.markRootReadAsAdministrator();
    return tree;
}

FakeHelper::Action answer(uint32_t id, const HelperRequest& request) {
    // Owners are decided by path: anything starting /data/ann belongs to ann (uid 1001), /data/sys
    // is a system item of root, and the rest get uid 0 with no name.
    if (const auto* owner = std::get_if<TrashOwnerRequest>(&request)) {
        if (owner->path.starts_with("/data/ann")) return reply(id, TrashOwnerReply{.uid = 1001, .name = "ann"});
        if (owner->path == "/data/sys") return reply(id, TrashOwnerReply{.uid = 0, .name = "root", .systemItem = true});
        return reply(id, TrashOwnerReply{.uid = 0});
    }
    if (const auto* move = std::get_if<MoveToTrashRequest>(&request)) {
        // substr(6) drops the leading "/data/", so "/data/ann1" becomes "ann1".
        const std::string name = move->path.substr(6);
        // fail always gets an error reply, so its move never succeeds.
        if (name == "fail") return reply(id, MoveToTrashReply{.error = "rename: errno 13 (Permission denied)"});
        const bool ann = name.starts_with("ann");
        // ann's items land in ann's Trash, the others in root's. The inode is the name's length,
        // e.g. 4 for "ann1".
        return reply(
            id, MoveToTrashReply{
                    .path = (ann ? "/home/ann/.local/share/Trash/files/" : "/root/.local/share/Trash/files/") + name,
                    .owner = ann ? 1001 : 0,
                    .device = 1,
                    .inode = name.size()});
    }
    // Every other request, put-backs included, gets an empty PutBackReply.
    return reply(id, PutBackReply{std::nullopt});
}

class ReportHelper : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_ROOT("only a root-owned app may use the helper");
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    test::HelperFixture helperFixture;
    test::ReportFixture fixture;
    QUndoStack undo;
};

TEST_F(ReportHelper, HelperItemsGoOneByOneAndAFailureLeavesTheOthersMoved) {
    FakeHelper helper(answer);
    auto client = helperFixture.client(helper);
    auto report =
        fixture.report(adminTree(), {.name = QStringLiteral("data"), .helper = client.get(), .asAdministrator = true});
    report->setUndoStack(&undo);
    const FileTree& tree = report->storage();
    const NodeID ann1 = nodeAt(tree, "ann1"), ann2 = nodeAt(tree, "ann2"), sys = nodeAt(tree, "sys"),
                 fail = nodeAt(tree, "fail");
    EXPECT_TRUE(report->needsHelper(ann1));
    report->addToCleanup({ann1, ann2, sys, fail});
    // Owners are asked for in the background, so the test waits for all four answers before
    // reading the confirmation text.
    ASSERT_TRUE(waitFor([&] { return report->trashOwners().size() == 4; }));
    // 650 bytes is 100 + 200 + 300 + 50, the whole tray, fail included.
    EXPECT_EQ(report->confirmationText().toStdString(),
              "They take up 650 bytes. 2 items are in ann's home folder: they go to ann's Trash, and the space comes "
              "back when ann empties it. 1 system item goes to your Trash. The file manager's Put Back can't return "
              "them: use Ctrl+Z or Undo in Hollowmere.");

    test::runTask(report->confirmMoveToTrash());
    // One move request per item, four in all, so fail's error does not stop the other three.
    EXPECT_EQ(helper.count(HelperMessage::moveToTrash), 4u);
    // One item not moved, three moved, and 600 bytes, which is 100 + 200 + 300.
    EXPECT_EQ(
        report->notice(),
        (Notice{Notice::NotMoved{1, QStringLiteral("It couldn't be moved into the Trash: you don't have permission."),
                                 QStringLiteral("fail"), 3, 600}}));
    EXPECT_EQ(report->cleanup(), NodeList{fail});
    EXPECT_FALSE(tree.isLive(ann1) || tree.isLive(ann2) || tree.isLive(sys));
    // Only fail's 50 bytes are left under the root.
    EXPECT_EQ(tree.size(FileTree::root()), 50u);
    EXPECT_EQ(report->trashedBytes(), 600u);

    report->undo();
    ASSERT_TRUE(waitFor([&] { return report->pendingFileWork() == 0; }));
    // One put-back for each of the three moved items.
    EXPECT_EQ(helper.count(HelperMessage::putBack), 3u);
    // Of the three items put back, two (ann1 and ann2) had gone to ann's Trash.
    EXPECT_EQ(report->notice(), (Notice{Notice::PutBack{600, 2}}));
    EXPECT_EQ(tree.size(FileTree::root()), 650u);

    // Without the failing item every item lands: ann's Trash and a system folder in the notice.
    report->removeFromCleanup(fail);
    // ann2 is not added again, so this move holds 100 + 300 = 400 bytes.
    report->addToCleanup({ann1, sys});
    test::runTask(report->confirmMoveToTrash());
    EXPECT_EQ(report->notice(), (Notice{Notice::Trashed{400, HelperMoves{{QStringLiteral("ann")}, 1, 1}, 0, true}}));
    EXPECT_EQ(report->notice()->detail().toStdString(),
              "Empty the Trash in the file manager: for system folders it asks for your password. 1 item is in ann's "
              "Trash: the space comes back when ann empties it.");
}

TEST_F(ReportHelper, ARootRescanEmptiesTheOwnersAndDropsAnswersAboutTheOldTree) {
    // Each answer carries its number as the user id.
    std::atomic<int> asked = 0;
    FakeHelper helper([&asked](uint32_t id, const HelperRequest& request) {
        if (std::holds_alternative<TrashOwnerRequest>(request))
            return reply(id, TrashOwnerReply{.uid = ++asked, .name = "x"});
        return answer(id, request);
    });
    auto client = helperFixture.client(helper);
    auto report =
        fixture.report(adminTree(), {.name = QStringLiteral("data"), .helper = client.get(), .asAdministrator = true});
    const NodeID ann1 = nodeAt(report->storage(), "ann1"), ann2 = nodeAt(report->storage(), "ann2");
    report->addToCleanup({ann2});
    // ann2's owner arrives first, with uid 1.
    ASSERT_TRUE(waitFor([&] { return report->trashOwners().size() == 1; }));
    // ann1 is asked for with uid 2, but the rescan below replaces the tree before that reply is
    // used.
    report->addToCleanup({ann1}); // answered after the tree is replaced
    const int64_t generation = report->treeGeneration();
    // Rescanning from the root installs a new tree with a higher generation and clears both the
    // owners and the tray.
    test::runTask(report->applyRescan(FileTree::root(), adminTree(), true));
    EXPECT_GT(report->treeGeneration(), generation);
    EXPECT_TRUE(report->trashOwners().empty());
    EXPECT_TRUE(report->cleanup().empty());
    // The same index in the new tree: asked again, and only the new answer is kept.
    report->addToCleanup({ann1});
    ASSERT_TRUE(waitFor([&] { return !report->trashOwners().empty(); }));
    EXPECT_EQ(report->trashOwners(),
              (ReportModel::TrashOwners{{ann1, HelperClient::TrashOwner{.uid = 3, .name = "x"}}}));
}

TEST_F(ReportHelper, AFolderTheAppCannotReadIsRescannedByTheHelper) {
    // A name longer than a file system allows: the app's own scan fails with ENAMETOOLONG, not
    // with "gone", so a result read as administrator asks the helper.
    const std::string root = "/" + std::string(300, 'n');
    // Every scan request is answered with a fresh "sub" holding one 700-byte file; other requests
    // go to answer.
    FakeHelper helper([root](uint32_t id, const HelperRequest& request) {
        test::TreeBuilder fresh(root + "/sub", "sub");
        fresh.add(0, {{"new", Kind::file, 700}});
        if (std::holds_alternative<ScanRequest>(request))
            return reply(id, ScanReply{fresh.build().transferData(), std::nullopt});
        return answer(id, request);
    });
    auto client = helperFixture.client(helper);
    test::TreeBuilder b(root, "long");
    const int32_t sub = b.add(0, {{"sub", Kind::folder}});
    b.add(sub, {{"old", Kind::file, 100}});
    auto report =
        fixture.report(b.build(), {.name = QStringLiteral("long"), .helper = client.get(), .asAdministrator = true});
    // Opening sub makes it the focus, so rescan works on that folder.
    report->open(NodeID{sub});
    ASSERT_NE(report->rescan(), nullptr);
    ASSERT_TRUE(waitFor([&] { return !report->isRescanning(); }));
    EXPECT_EQ(helper.count(HelperMessage::scan), 1u);
    const FileTree& tree = report->storage();
    const NodeID fresh = nodeAt(tree, "sub/new");
    EXPECT_TRUE(tree.isReadAsAdministrator(fresh));
    // The old 100-byte file is replaced by the helper's 700-byte one, and the root's size follows.
    EXPECT_EQ(tree.size(FileTree::root()), 700u);
    EXPECT_FALSE(report->notice());

    // Not read as administrator: the same failure is the notice, and the helper is not asked.
    auto own =
        fixture.report(b.build(), {.name = QStringLiteral("long"), .helper = client.get(), .asAdministrator = false});
    own->open(NodeID{sub});
    ASSERT_NE(own->rescan(), nullptr);
    ASSERT_TRUE(waitFor([&] { return !own->isRescanning(); }));
    // The count stays at 1 from the first report, so this report never asked the helper.
    EXPECT_EQ(helper.count(HelperMessage::scan), 1u);
    ASSERT_TRUE(own->notice());
    EXPECT_TRUE(own->notice()->headline({}).startsWith(QStringLiteral("Hollowmere couldn't read “sub”: ")))
        << own->notice()->headline({}).toStdString();
}

} // namespace
} // namespace hollowmere

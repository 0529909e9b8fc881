/*
 * Tests rescanning a report: the fixture lays out a small folder on disk, scans it with
 * DiskScanner and wraps the result in a ReportModel. Each test then changes the disk and calls
 * rescanAndWait. A rescan with a subfolder open rebuilds that folder in place. A rescan from the
 * root starts the report over. A folder that has vanished is dropped with a notice. A root that
 * has vanished, or a cancelled rescan, leaves the tree untouched.
 */
#include "report_fixture.h"
#include "run_task.h"

#include "scankit/scan/disk_scanner.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace hollowmere {
namespace {

using NodeList = ReportModel::NodeList;
using test::nodeAt;
using test::waitFor;

void writeFile(const std::string& path, size_t bytes) {
    // Writes `bytes` copies of one character, so the file's length is exactly `bytes`; its content
    // is never read.
    std::ofstream(path, std::ios::binary) << std::string(bytes, 'r');
}

// work/a/ (x), work/b, work/c, scanned.
class ReportRescan : public ::testing::Test {
protected:
    void SetUp() override {
        work.mkdir("a");
        writeFile(work / "a/x", 5000);
        writeFile(work / "b", 9000);
        writeFile(work / "c", 3000);
        // The expected sizes below follow from these file lengths: 5000 under a, then 9000 and
        // 3000 at the top.
        report = fixture.report(DiskScanner(work.path(), "work", {.workers = 2, .resolvesLinks = true}).scan(),
                                {.name = QStringLiteral("work")});
    }
    NodeID node(std::string_view path) const { return nodeAt(report->storage(), path); }
    void rescanAndWait() {
        // Starts a rescan and checks that repeated requests share it, that it runs until done, and
        // that no task is left behind afterwards.
        Rescan* running = report->rescan();
        ASSERT_NE(running, nullptr);
        EXPECT_EQ(report->rescan(), running) << "a second request gets the running rescan";
        EXPECT_TRUE(report->isRescanning());
        ASSERT_TRUE(waitFor([&] { return !report->isRescanning(); }));
        EXPECT_EQ(report->rescanTask(), nullptr);
    }

    test::TempDir work;
    test::ReportFixture fixture;
    std::unique_ptr<ReportModel> report;
};

TEST_F(ReportRescan, ASubfolderRescanKeepsHistoryAndTray) {
    const NodeID a = node("a"), b = node("b");
    // The tray holds one node outside the rescanned folder (b) and one inside it (a/x).
    report->addToCleanup({b, node("a/x")});
    // With a open, the rescan covers only a.
    report->open(a);
    const int64_t generation = report->treeGeneration();
    writeFile(work / "a/z", 7000);
    // The new file a/z must show up below, which proves a was read again.
    rescanAndWait();
    EXPECT_EQ(report->focus(), a);
    // open(a) pushed the root, and the rescan leaves that history alone.
    EXPECT_EQ(report->backStack(), NodeList{FileTree::root()});
    EXPECT_EQ(report->cleanup(), NodeList{b}) << "a/x was replaced by its rescanned self";
    // A subfolder rescan keeps the tree generation; compare the root rescan, where it grows.
    EXPECT_EQ(report->treeGeneration(), generation);
    EXPECT_EQ(report->revision(), 1);
    EXPECT_NO_THROW(node("a/z"));
    // a now holds x and z.
    EXPECT_EQ(report->storage().childCount(a), 2);
    EXPECT_FALSE(report->notice());
}

TEST_F(ReportRescan, ARootRescanStartsTheReportAfresh) {
    report->addToCleanup({node("c")});
    // Moves c to the Trash and waits, so trashed() counts one item before the rescan.
    test::runTask(report->confirmMoveToTrash());
    report->addToCleanup({node("b")});
    report->open(node("a"));
    // Going back puts the focus on the root, so this rescan covers the whole tree.
    report->goBack();
    // Taken from the old tree so it can be dropped after the rescan and refused.
    const CleanupItem dragged = report->cleanupItem(node("b"));
    const int64_t generation = report->treeGeneration();
    EXPECT_EQ(report->trashed().count(), 1);
    writeFile(work / "d", 4000);
    rescanAndWait();
    EXPECT_GT(report->treeGeneration(), generation);
    EXPECT_TRUE(report->cleanup().empty());
    EXPECT_TRUE(report->backStack().empty() && report->forwardStack().empty());
    EXPECT_EQ(report->trashed().count(), 0);
    // c is gone because it was trashed, and d was added on disk, which leaves a, b and d.
    EXPECT_EQ(report->storage().childCount(FileTree::root()), 3); // a, b, d
    EXPECT_EQ(report->layout().root(), 0);
    report->dropCleanupItems({dragged});
    EXPECT_TRUE(report->cleanup().empty()) << "a drag from the old tree is refused";
}

TEST_F(ReportRescan, AVanishedFolderLeavesTheTree) {
    const NodeID a = node("a");
    report->open(a);
    std::filesystem::remove_all(work / "a");
    rescanAndWait();
    EXPECT_FALSE(report->storage().isLive(a));
    // The focus falls back from the vanished a to the root.
    EXPECT_EQ(report->focus(), FileTree::root());
    EXPECT_EQ(report->backStack(), NodeList{FileTree::root()}) << "no history entry for the repair";
    EXPECT_EQ(report->notice(), (Notice{Notice::Failed{QStringLiteral(
                                    "“a” is no longer there: it was moved or deleted outside Hollowmere.")}}));
}

TEST_F(ReportRescan, AVanishedRootLeavesTheTreeAsItWas) {
    // Kept so the test can show that the failed rescan left the old sizes in place.
    const uint64_t size = report->storage().size(FileTree::root());
    std::filesystem::rename(work.path(), work.path() + "-moved");
    rescanAndWait();
    // Moved back at once, so that the later writeFile into work finds the folder again.
    std::filesystem::rename(work.path() + "-moved", work.path());
    // The revision stays 0, so the failed rescan counts as no new tree.
    EXPECT_EQ(report->revision(), 0);
    EXPECT_EQ(report->storage().size(FileTree::root()), size);
    EXPECT_EQ(
        report->notice(),
        (Notice{Notice::Failed{QStringLiteral("Hollowmere couldn't read “%1”: No such file or directory.")
                                   .arg(QString::fromStdString(std::filesystem::path(work.path()).filename()))}}));

    // A cancelled rescan changes nothing and says nothing.
    report->setNotice(std::nullopt);
    writeFile(work / "late", 1000);
    // Cancelled straight away, so the "late" file must not show up and no notice may appear.
    report->rescan()->cancel();
    ASSERT_TRUE(waitFor([&] { return !report->isRescanning(); }));
    EXPECT_EQ(report->revision(), 0);
    EXPECT_FALSE(report->notice());
}

} // namespace
} // namespace hollowmere

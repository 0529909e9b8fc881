// The snapshots sheet on real widgets, over a snapshot list fed by an in-process snapper.
#include "model/snapshot_list.h"
#include "screens/snapshots_sheet.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>

#include <QRegularExpression>

namespace {

using namespace hollowmere;

// Two snapshots snapper's cleanup deletes; a delete waits until `release` is set.
class HeldSnapper : public SnapshotTool {
public:
    // deleteSnapshot polls this every 10 ms; the test sets it to let a held delete finish, so the
    // sheet can be inspected while the delete is still running.
    bool release = false;
    // Incremented before the wait, so the test can see that a delete has started while it is still
    // held.
    int deletes = 0;
    QCoro::Task<Configs> listConfigs() override { co_return Configs{{{"root", "/"}}, std::nullopt}; }
    // Snapshots 3 and 4 give the rows whose buttons the tests find as "delete-3" and "delete-4";
    // snapshot 4's date of 0 and description "no date" are what the confirmation text shows as "4
    // · no date".
    QCoro::Task<ListSnapshotsReply> listSnapshots(std::string) override {
        co_return ListSnapshotsReply{
            {{3, 1'765'000'000, "", "number", -1, false}, {4, 0, "no date", "timeline", -1, false}}, std::nullopt};
    }
    QCoro::Task<DeleteSnapshotReply> deleteSnapshot(std::string, uint32_t) override {
        ++deletes;
        // Awaiting a timer instead of blocking keeps the event loop turning, so the sheet can
        // update and the test's qWait and qWaitFor calls can run while the delete is held.
        while (!release) {
            QCoro::Task<> nap = QCoro::sleepFor(std::chrono::milliseconds(10));
            co_await nap;
        }
        co_return DeleteSnapshotReply{};
    }
};

// Builds a list for a root btrfs mount with fixed environment hooks (the given administrator flag,
// an empty mount table, a billion bytes available, a sleep that returns at once), then waits for a
// refresh so the snapshots are loaded before any sheet is built on it.
std::unique_ptr<SnapshotList> listOf(HeldSnapper& snapper, bool administrator) {
    MountEntry mount;
    mount.mountPoint = "/";
    mount.fsType = "btrfs";
    SnapshotList::Environment e;
    e.isAdministrator = [administrator] { return administrator; };
    e.mounts = [] { return std::optional<MountTable>(MountTable()); };
    e.available = [](const std::string&) { return int64_t(1'000'000'000); };
    e.sleep = [](std::chrono::milliseconds) -> QCoro::Task<> { co_return; };
    auto list = std::make_unique<SnapshotList>(Volume{"/", "System"}, mount, snapper, nullptr, e);
    QCoro::waitFor(list->refresh());
    return list;
}

TEST(SnapshotsSheetTest, AnAdministratorConfirmsAndSeesTheOutcome) {
    HeldSnapper snapper;
    auto list = listOf(snapper, true);
    // A prior outcome is set so the test can check that the outcome box appears at first and that
    // starting a delete clears it.
    list->setOutcome(SnapshotList::Outcome{SnapshotList::Outcome::Kind::gone, QStringLiteral("before"), 0, 0, 0, {}});
    SnapshotsSheet sheet(*list, SizeFormat{}, {});
    sheet.show();
    EXPECT_EQ(sheet.findChild<QLabel*>(QStringLiteral("administratorsOnly")), nullptr);
    ASSERT_NE(sheet.findChild<QWidget*>(QStringLiteral("outcomeBox")), nullptr);

    // "Delete…" removes the last outcome before the alert shows.
    auto* remove = sheet.findChild<QPushButton*>(QStringLiteral("delete-4"));
    ASSERT_TRUE(remove);
    remove->click();
    EXPECT_FALSE(list->outcome());
    QMessageBox* alert = sheet.confirmation();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->text(), QStringLiteral("Delete the snapshot “4 · no date”?"));
    alert->findChild<QPushButton*>(QStringLiteral("deleteSnapshotButton"))->click();
    // Spins the event loop until the held delete has begun in the snapper.
    ASSERT_TRUE(QTest::qWaitFor([&] { return snapper.deletes == 1; }));

    // While it runs: Done and every Delete… are disabled, the row shows its progress.
    QTest::qWait(50);
    EXPECT_FALSE(sheet.findChild<QPushButton*>(QStringLiteral("doneButton"))->isEnabled());
    // While its delete runs, the row being deleted has no Delete… button, and the other row keeps
    // its button but disabled.
    EXPECT_EQ(sheet.findChild<QPushButton*>(QStringLiteral("delete-4")), nullptr);
    auto* other = sheet.findChild<QPushButton*>(QStringLiteral("delete-3"));
    ASSERT_TRUE(other);
    EXPECT_FALSE(other->isEnabled());
    snapper.release = true;
    // Waits for the list to leave its deleting state; the short wait after that lets the sheet
    // react before Done is checked.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list->deleting(); }));
    QTest::qWait(20);
    EXPECT_TRUE(sheet.findChild<QPushButton*>(QStringLiteral("doneButton"))->isEnabled());
    ASSERT_NE(sheet.findChild<QWidget*>(QStringLiteral("outcomeBox")), nullptr);
}

TEST(SnapshotsSheetTest, OthersSeeTheLockAndNoDeleteButton) {
    HeldSnapper snapper;
    auto list = listOf(snapper, false);
    SnapshotsSheet sheet(*list, SizeFormat{}, {});
    sheet.show();
    // Gives the event loop a turn before looking for the lock label.
    QTest::qWait(20);
    EXPECT_NE(sheet.findChild<QLabel*>(QStringLiteral("administratorsOnly")), nullptr);
    EXPECT_TRUE(sheet.findChildren<QPushButton*>(QRegularExpression(QStringLiteral("^delete-"))).isEmpty());
}

} // namespace

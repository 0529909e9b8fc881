// The cleanup bar, its chips, the notices and the confirmation, and our own preview window, on
// real widgets over a report.
#include "app/fake_desktop.h"
#include "app/fake_helper.h"
#include "app/helper_fixture.h"
#include "app/report_fixture.h"
#include "model/pause.h"
#include "model/task_launcher.h"
#include "scankit/scan/disk_scanner.h"
#include "screens/cleanup_bar.h"
#include "screens/cleanup_chip.h"
#include "screens/notice_view.h"
#include "screens/preview_controller.h"
#include "screens/preview_window.h"
#include "support/privileges.h"
#include "support/tree_builder.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QLoggingCategory>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <fstream>

namespace hollowmere {
namespace {

using Kind = FileTree::Kind;
using NodeList = ReportModel::NodeList;
using test::nodeAt;
using test::waitFor;

// The trace lines of the running test.
QStringList traced;
// Collects only messages logged under the "hollowmere.trace" category into `traced`; every other
// message is dropped, because the previous handler is not called while this one is installed.
void recordTrace(QtMsgType, const QMessageLogContext& context, const QString& message) {
    if (QByteArray(context.category) == "hollowmere.trace") traced.push_back(message);
}

// The name is long enough that the chip must shorten it, so the middle-elision test has something
// to cut; it is also looked up as a path, so it must stay a valid file name.
constexpr const char* longName = "a-name-far-too-long-for-one-chip-of-the-cleanup-tray-0123456789.bin";

// /data: a.bin (5000), docs/ (b.txt 3000), c.bin (1000), and a file with a long name (10).
FileTree dataTree() {
    // The builder's root is "/data" with the display name "data", so chip tooltips and revealed
    // paths begin with "/data/".
    test::TreeBuilder builder("/data", "data");
    // `add` returns the index of the first child it appends, and siblings follow in the order
    // listed, so "docs" sits at `first + 1`.
    const int32_t first = builder.add(
        0,
        {{"a.bin", Kind::file, 5000}, {"docs", Kind::folder}, {"c.bin", Kind::file, 1000}, {longName, Kind::file, 10}});
    // Putting b.txt inside docs gives docs its 3000 bytes, so c.bin, docs and a.bin total 1000 +
    // 3000 + 5000 = 9000 in the tray tests.
    builder.add(first + 1, {{"b.txt", Kind::file, 3000}});
    return builder.build();
}

// Each test builds a fresh report and a shown CleanupBar over it through `open`, then inspects the
// bar's child widgets by object name.
class CleanupBarTest : public ::testing::Test {
protected:
    // The expected strings ("3 items", sizes from SizeFormat) are written in US English, so the
    // default locale is fixed before any widget formats a number.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    // The bar holds a reference to the report, so it is destroyed first; resetting the report
    // first would leave the bar pointing at a freed model during its teardown.
    void TearDown() override {
        bar.reset();
        report.reset();
        QLocale::setDefault(savedLocale);
    }

    // Initialised when the fixture is constructed, before SetUp changes the default, so TearDown
    // can put back whatever locale was in effect.
    const QLocale savedLocale;

    // Passing a helper also marks the report as read as administrator; without one the report runs
    // as an ordinary user.
    void open(FileTree tree, HelperClient* helper = nullptr) {
        report = fixture.report(
            std::move(tree), {.name = QStringLiteral("data"), .helper = helper, .asAdministrator = helper != nullptr});
        // The recording file manager stands in for the desktop, so "Show in File Manager" can be
        // checked through `fileManager.revealed`.
        bar = std::make_unique<CleanupBar>(*report, SizeFormat{}, fileManager);
        // A width of 1000 leaves room for several chips in one row at the bar's fixed height.
        bar->resize(1000, CleanupBar::barHeight);
        bar->show();
        // Visibility checks such as `shown()` are only meaningful once the window is mapped.
        // Because this is an ASSERT in a void helper, a failure only returns from `open`; the
        // calling test still runs on.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(bar.get()));
    }
    // Resolves a path relative to the tree's root to its node, as the report currently stores it.
    NodeID node(std::string_view path) const { return nodeAt(report->storage(), path); }
    // Searches the bar's whole widget subtree by object name; it returns null when no widget has
    // that name.
    template <class T> T* child(const char* name) const { return bar->findChild<T*>(QString::fromLatin1(name)); }
    // `isVisible` is false whenever any ancestor is hidden, so this tells whether the widget can
    // actually be seen, not only its own flag.
    bool shown(const char* name) const { return child<QWidget>(name)->isVisible(); }
    QStringList chipNames() const {
        QStringList names;
        for (CleanupChip* chip : bar->chips())
            names << chip->name();
        return names;
    }
    // Simulates a full drag onto the bar with real events. The enter must be accepted and must
    // mark the bar as targeted; the drop must clear that mark again. The mime data outlives both
    // events because both only borrow it.
    void drop(const std::vector<CleanupItem>& items) {
        const std::unique_ptr<QMimeData> data = CleanupItem::mimeData(items);
        // (300, 30) lies inside the 1000-pixel-wide bar, so both events are delivered to it.
        const QPoint at(300, 30);
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(bar.get(), &enter);
        EXPECT_TRUE(enter.isAccepted());
        EXPECT_TRUE(bar->isTargeted());
        QDropEvent dropped(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(bar.get(), &dropped);
        EXPECT_FALSE(bar->isTargeted());
    }

    test::ReportFixture fixture;
    test::RecordingFileManager fileManager;
    std::unique_ptr<ReportModel> report;
    std::unique_ptr<CleanupBar> bar;
};

// An empty tray shows the plain symbol and the hint texts, and hides all three of the tray's
// action and total widgets.
TEST_F(CleanupBarTest, AnEmptyTrayShowsTheHint) {
    open(dataTree());
    EXPECT_EQ(bar->height(), CleanupBar::barHeight);
    EXPECT_EQ(bar->symbol(), "trash");
    EXPECT_TRUE(shown("cleanupHint"));
    EXPECT_EQ(child<QLabel>("hintDrag")->text(), QStringLiteral("Drag files and folders here to clean them up"));
    EXPECT_EQ(child<QLabel>("hintMenu")->text(),
              QStringLiteral("Or choose Add to Cleanup in an item's menu (Ctrl+Backspace)."));
    for (const char* button : {"removeAll", "moveToTrash", "trayTotal"})
        EXPECT_FALSE(shown(button)) << button;
}

// Chips follow the order the items were added in (c.bin, docs, a.bin), not their sizes. The total
// is 1000 + 3000 + 5000 = 9000.
TEST_F(CleanupBarTest, AFilledTrayShowsItsChipsTotalAndButtonsUntilRemoveAllEmptiesIt) {
    open(dataTree());
    report->addToCleanup({node("c.bin"), node("docs"), node("a.bin")});
    EXPECT_EQ(bar->symbol(), "trash.fill");
    EXPECT_FALSE(shown("cleanupHint"));
    EXPECT_EQ(chipNames(), (QStringList{"c.bin", "docs", "a.bin"}));
    EXPECT_EQ(child<QLabel>("trayTotal")->text(), SizeFormat{}.format(uint64_t(9000)));
    EXPECT_EQ(child<QLabel>("trayCount")->text(), QStringLiteral("3 items"));
    EXPECT_TRUE(shown("removeAll"));
    EXPECT_TRUE(child<QPushButton>("moveToTrash")->isEnabled());
    // Each button needs a non-empty accessible name so screen readers can announce it.
    for (const char* button : {"removeAll", "moveToTrash"})
        EXPECT_FALSE(child<QWidget>(button)->accessibleName().isEmpty()) << button;

    // A real mouse click on "removeAll" must empty the report's tray, and the bar must fall back
    // to the hint and the plain symbol.
    QTest::mouseClick(child<QPushButton>("removeAll"), Qt::LeftButton);
    EXPECT_TRUE(report->cleanup().empty());
    EXPECT_TRUE(shown("cleanupHint"));
    EXPECT_FALSE(shown("moveToTrash"));
    EXPECT_EQ(bar->symbol(), "trash");
}

// Index 1 is docs because chips keep insertion order; its size of 3000 is the b.txt inside it.
TEST_F(CleanupBarTest, AChipShowsItsPathAndSizeAndItsButtonTakesItOut) {
    open(dataTree());
    report->addToCleanup({node("c.bin"), node("docs"), node("a.bin")});
    CleanupChip* docs = bar->chips().at(1);
    EXPECT_EQ(docs->toolTip(), QStringLiteral("/data/docs"));
    EXPECT_EQ(docs->sizeText(), SizeFormat{}.format(uint64_t(3000)));
    EXPECT_EQ(docs->removeButton().toolTip(), QStringLiteral("Remove from Cleanup"));
    // The accessible name quotes the item's name with curly quotes, so each chip's button is
    // distinguishable when read out.
    EXPECT_EQ(docs->removeButton().accessibleName(), QStringLiteral("Remove “docs” from Cleanup"));
    QTest::mouseClick(&docs->removeButton(), Qt::LeftButton);
    // Removing the middle chip keeps the remaining two in their original order, both in the model
    // and on screen.
    EXPECT_EQ(report->cleanup(), (NodeList{node("c.bin"), node("a.bin")}));
    EXPECT_EQ(chipNames(), (QStringList{"c.bin", "a.bin"}));
}

// `contextMenu()` hands back a menu the caller owns, so the test holds it in a unique_ptr and
// frees it itself.
TEST_F(CleanupBarTest, AChipsMenuRevealsItOrTakesItOut) {
    open(dataTree());
    report->addToCleanup({node("c.bin"), node("a.bin")});
    std::unique_ptr<QMenu> menu(bar->chips().at(0)->contextMenu());
    QStringList items;
    for (QAction* action : menu->actions())
        items << action->text();
    EXPECT_EQ(items, (QStringList{"Show in File Manager", "Remove from Cleanup"}));
    // The first action reveals the chip's item; the recording file manager stores one path list
    // per call, here just c.bin.
    menu->actions().at(0)->trigger();
    ASSERT_EQ(fileManager.revealed.size(), 1u);
    EXPECT_EQ(fileManager.revealed[0], std::vector<std::string>{"/data/c.bin"});
    // The second action takes c.bin out of the tray. The menu is destroyed before the tray is
    // checked, leaving only a.bin.
    menu->actions().at(1)->trigger();
    menu.reset();
    EXPECT_EQ(report->cleanup(), NodeList{node("a.bin")});
}

// Puts a short name and the long one in the tray; the long name's chip is at index 1.
TEST_F(CleanupBarTest, ALongNameIsCutInTheMiddleAndStaysWholeForReaders) {
    open(dataTree());
    report->addToCleanup({node("a.bin"), node(longName)});
    // Lets pending events run, so the chip's label has its final width and elided text before they
    // are read.
    QTest::qWait(10);
    auto* name = bar->chips().at(1)->findChild<QLabel*>("chipName");
    // The visible text keeps the name's start and end with an ellipsis (U+2026) between them,
    // while the accessible name keeps the whole name for screen readers.
    EXPECT_LE(name->width(), CleanupChip::maximumNameWidth);
    EXPECT_TRUE(name->text().startsWith(QStringLiteral("a-name")));
    EXPECT_TRUE(name->text().endsWith(QStringLiteral(".bin")));
    EXPECT_TRUE(name->text().contains(QChar(0x2026)));
    EXPECT_EQ(name->accessibleName(), QString::fromLatin1(longName));
}

// Each dropped item carries the tree generation it was taken from, and only items of the current
// generation are added. Here `generation - 1` stands for a tree that was replaced since the drag
// began.
TEST_F(CleanupBarTest, ADropAddsOnlyItemsOfTheCurrentTreeAndIsTraced) {
    open(dataTree());
    traced.clear();
    // Enables the trace category and captures its messages; the handler and the filter rules are
    // restored before the checks, so a failing expectation cannot leave them installed.
    QLoggingCategory::setFilterRules(QStringLiteral("hollowmere.trace=true"));
    const QtMessageHandler previous = qInstallMessageHandler(recordTrace);
    const int64_t generation = report->treeGeneration();
    // Both items are stale, so nothing is added, and the trace still records the drop as "0
    // items".
    drop({{node("a.bin").index, generation - 1}, {node("c.bin").index, generation - 1}});
    EXPECT_TRUE(report->cleanup().empty());
    // c.bin and docs are current, while a.bin is stale. Two items are added in drop order, which
    // matches "drop on tray: 2 items".
    drop({{node("c.bin").index, generation}, {node("a.bin").index, generation - 1}, {node("docs").index, generation}});
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    EXPECT_EQ(report->cleanup(), (NodeList{node("c.bin"), node("docs")}));
    EXPECT_EQ(traced, (QStringList{"drop on tray: 0 items", "drop on tray: 2 items"}));

    // Data that is not a tray item is refused from the start.
    QMimeData text;
    // Plain text is not tray data, so the drag enter is refused and the bar never shows itself as
    // a target.
    text.setText(QStringLiteral("a.bin"));
    QDragEnterEvent enter(QPoint(300, 30), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar.get(), &enter);
    EXPECT_FALSE(enter.isAccepted());
    EXPECT_FALSE(bar->isTargeted());
}

// The trash button is disabled while a rescan runs. The confirmation is window-modal and reports
// the count and size, and both ways of cancelling leave the tray, the files and the pending work
// untouched.
TEST_F(CleanupBarTest, TheConfirmationAsksWithTheTraysTextsAndCancelLeavesEverything) {
    open(dataTree());
    report->addToCleanup({node("a.bin"), node("docs")});
    auto* move = child<QPushButton>("moveToTrash");

    // While a rescan runs the button is off, even with items in the tray.
    Rescan* rescan = report->rescan();
    ASSERT_NE(rescan, nullptr);
    EXPECT_FALSE(move->isEnabled());
    rescan->cancel();
    // Cancelling does not end the rescan at once, so the test waits until the report no longer
    // reports one running.
    ASSERT_TRUE(waitFor([&] { return !report->isRescanning(); }));
    EXPECT_TRUE(move->isEnabled());

    // The first pass cancels with the Cancel button, the second with Escape; both must end in the
    // same state.
    for (const bool escape : {false, true}) {
        QTest::mouseClick(move, Qt::LeftButton);
        EXPECT_TRUE(report->isConfirmingTrash());
        QMessageBox* box = bar->confirmation();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isVisible());
        EXPECT_EQ(box->windowModality(), Qt::WindowModal);
        // Two items are named, and their size is a.bin 5000 plus docs 3000, so 8000.
        EXPECT_EQ(box->text(), QStringLiteral("Move 2 items to the Trash?"));
        EXPECT_EQ(box->informativeText(),
                  QStringLiteral("They take up %1. You can undo with Ctrl+Z, or put them back from the Trash until "
                                 "you empty it.")
                      .arg(SizeFormat{}.format(uint64_t(8000))));
        QStringList buttons;
        for (QAbstractButton* button : box->buttons())
            buttons << button->text();
        // The names are sorted so the check does not depend on the order the box keeps its buttons
        // in.
        buttons.sort();
        EXPECT_EQ(buttons, (QStringList{"Cancel", "Move to Trash"}));
        if (escape)
            QTest::keyClick(box, Qt::Key_Escape);
        else
            box->findChild<QPushButton*>("cancelMove")->click();
        // The box goes away after the answer rather than synchronously, so the test waits for it.
        EXPECT_TRUE(waitFor([&] { return bar->confirmation() == nullptr; }));
        EXPECT_FALSE(report->isConfirmingTrash());
        EXPECT_EQ(report->cleanup(), (NodeList{node("a.bin"), node("docs")}));
        // a.bin is still a live node, and no file work was queued, so cancelling touched nothing
        // on disk.
        EXPECT_TRUE(report->storage().isLive(node("a.bin")));
        EXPECT_EQ(report->pendingFileWork(), 0);
    }
    // The question can also end from outside (the app leaves the report): the box goes.
    report->setIsConfirmingTrash(true);
    ASSERT_NE(bar->confirmation(), nullptr);
    report->setIsConfirmingTrash(false);
    EXPECT_TRUE(waitFor([&] { return bar->confirmation() == nullptr; }));
}

// Items under another user's home are grouped by owner in the confirmation text; owners are asked
// of the helper while the box is open.
TEST_F(CleanupBarTest, TheConfirmationGroupsHelperItemsByTheirOwner) {
    // The helper path is only exercised when the test runs as root.
    REQUIRE_ROOT("only a root-owned app may use the helper");
    // The fake helper answers only owner queries: paths starting with /data/ann belong to ann (uid
    // 1001), and everything else is a root system item. Any other request gets an empty action, so
    // a move would do nothing.
    test::FakeHelper helper([](uint32_t id, const HelperRequest& request) {
        if (const auto* owner = std::get_if<TrashOwnerRequest>(&request)) {
            if (owner->path.starts_with("/data/ann"))
                return test::reply(id, TrashOwnerReply{.uid = 1001, .name = "ann"});
            return test::reply(id, TrashOwnerReply{.uid = 0, .name = "root", .systemItem = true});
        }
        return test::FakeHelper::Action{};
    });
    test::HelperFixture installation;
    auto client = installation.client(helper);
    test::TreeBuilder builder("/data", "data");
    // ann1 is 100, ann2 is 200 and sys is a folder, with inner (300) inside it at `first + 2`.
    // "own" (50) is never added to the tray.
    const int32_t first = builder.add(
        0, {{"ann1", Kind::file, 100}, {"ann2", Kind::file, 200}, {"sys", Kind::folder}, {"own", Kind::file, 50}});
    builder.add(first + 2, {{"inner", Kind::file, 300}});
    FileTree tree = builder.build();
    // The tree's root is marked as read as administrator, which the helper path requires alongside
    // the helper passed to `open`.
    tree.markRootReadAsAdministrator();
    open(std::move(tree), client.get());
    // The tray holds ann1 + sys + ann2 = 100 + 300 + 200 = 600 bytes. Two of them belong to ann
    // and one is a system item, which gives the text checked below.
    report->addToCleanup({node("ann1"), node("sys"), node("ann2")});
    QTest::mouseClick(child<QPushButton>("moveToTrash"), Qt::LeftButton);
    ASSERT_NE(bar->confirmation(), nullptr);
    // The owners come in while the question is open.
    ASSERT_TRUE(waitFor([&] { return report->trashOwners().size() == 3; }));
    EXPECT_EQ(bar->confirmation()->text(), QStringLiteral("Move 3 items to the Trash?"));
    EXPECT_EQ(
        bar->confirmation()->informativeText(),
        QStringLiteral("They take up 600 bytes. 2 items are in ann's home folder: they go to ann's Trash, and the "
                       "space comes back when ann empties it. 1 system item goes to your Trash. The file "
                       "manager's Put Back can't return them: use Ctrl+Z or Undo in Hollowmere."));
    bar->confirmation()->findChild<QPushButton*>("cancelMove")->click();
    EXPECT_FALSE(report->isConfirmingTrash());
    // Cancelling sends no move request to the helper at all.
    EXPECT_EQ(helper.count(HelperMessage::moveToTrash), 0u);
}

// Each notice replaces the chips while it is shown. Only a finished move to the Trash offers Undo.
TEST_F(CleanupBarTest, EachNoticeShowsItsTextsAndOnlyAMoveOffersUndo) {
    open(dataTree());
    const SizeFormat size;
    struct Case {
        const char* what;
        Notice notice;
        std::string_view symbol;
        QString headline;
        QString detail;
        bool undo;
    };
    // Each case lists the notice, the symbol, the headline and the detail it must produce, and
    // whether Undo shows. A PutBack count of 0 gives no detail line.
    const Case cases[] = {
        {"trashed", Notice{Notice::Trashed{4000, HelperMoves{{}, 2, 0}, 0, true}}, "checkmark.circle.fill",
         "Moved " + size.format(uint64_t(4000)) + " to the Trash",
         "Empty the Trash in the file manager to free up the space.", true},
        {"not moved",
         Notice{Notice::NotMoved{2, "It was made after the scan began: rescan, then try again.", {}, 0, 0}},
         "exclamationmark.triangle.fill", "2 items couldn't be moved to the Trash",
         "It was made after the scan began: rescan, then try again.", false},
        {"put back", Notice{Notice::PutBack{4000, 1}}, "arrow.uturn.backward.circle.fill",
         "Put back " + size.format(uint64_t(4000)), "The items from other users' Trash are back in place too.", false},
        {"put back, own Trash only", Notice{Notice::PutBack{4000, 0}}, "arrow.uturn.backward.circle.fill",
         "Put back " + size.format(uint64_t(4000)), QString(), false},
        {"not put back", Notice{Notice::NotPutBack{1, "Another item has its name in the Trash now: it stays there."}},
         "exclamationmark.triangle.fill", "1 item couldn't be put back",
         "Another item has its name in the Trash now: it stays there.", false},
        {"failed", Notice{Notice::Failed{"Hollowmere couldn't read “docs”."}}, "exclamationmark.triangle",
         "Hollowmere couldn't read “docs”.", QString(), false},
    };
    // c.bin is added first so there are chips for the notice to hide and for closing it to bring
    // back.
    for (const Case& c : cases) {
        report->addToCleanup({node("c.bin")});
        report->setNotice(c.notice);
        NoticeView* view = bar->noticeView();
        ASSERT_NE(view, nullptr) << c.what;
        EXPECT_TRUE(view->isVisible()) << c.what;
        EXPECT_FALSE(shown("cleanupChips")) << c.what;
        EXPECT_EQ(view->symbol(), c.symbol) << c.what;
        EXPECT_EQ(view->headline(), c.headline) << c.what;
        EXPECT_EQ(view->detail(), c.detail) << c.what;
        EXPECT_EQ(shown("undoButton"), c.undo) << c.what;
        EXPECT_EQ(child<QToolButton>("closeNotice")->accessibleName(), QStringLiteral("Close"));
        // Closing brings the chips back, then the hint once the tray is empty.
        QTest::mouseClick(child<QToolButton>("closeNotice"), Qt::LeftButton);
        // Closing clears the report's notice and deletes the notice view, not just hides it.
        EXPECT_FALSE(report->notice()) << c.what;
        EXPECT_EQ(bar->noticeView(), nullptr) << c.what;
        EXPECT_TRUE(shown("cleanupChips")) << c.what;
        report->setNotice(c.notice);
        report->removeAllFromCleanup(); // also clears the notice
        EXPECT_TRUE(shown("cleanupHint")) << c.what;
    }
    // A reason too long for the line is cut, and whole in the tooltip.
    const QString reason = QString(300, QLatin1Char('r'));
    report->setNotice(Notice{Notice::NotMoved{1, reason, {}, 0, 0}});
    QTest::qWait(10);
    auto* line = bar->noticeView()->findChild<QLabel*>("noticeDetail");
    EXPECT_EQ(line->toolTip(), reason);
    EXPECT_LE(line->width(), 360);
    EXPECT_TRUE(line->text().endsWith(QChar(0x2026)));
}

// The Undo button is enabled only while no file work is pending and no rescan is running.
TEST_F(CleanupBarTest, UndoWaitsForFileWorkAndRescans) {
    open(dataTree());
    // A Trashed notice is the one that offers Undo, and the button starts enabled.
    report->setNotice(Notice{Notice::Trashed{4000, HelperMoves{{}, 1, 0}, 0, true}});
    auto* undo = child<QPushButton>("undoButton");
    EXPECT_TRUE(undo->isEnabled());
    bool workEnded = false;
    // `performFileWork` counts the task as pending until its coroutine finishes; the 100 ms pause
    // keeps it pending long enough to see Undo switch off.
    launchTask(report->performFileWork([&workEnded]() -> QCoro::Task<> {
        co_await pause(std::chrono::milliseconds(100), {});
        workEnded = true;
    }),
               "test work");
    EXPECT_EQ(report->pendingFileWork(), 1);
    EXPECT_FALSE(undo->isEnabled());
    // Once the work ends, the count returns to 0 and Undo is enabled again.
    ASSERT_TRUE(waitFor([&] { return report->pendingFileWork() == 0; }));
    EXPECT_TRUE(workEnded);
    EXPECT_TRUE(undo->isEnabled());

    // A running rescan also disables Undo. The rescan is cancelled and waited out so it does not
    // outlive the test.
    Rescan* rescan = report->rescan();
    ASSERT_NE(rescan, nullptr);
    EXPECT_FALSE(undo->isEnabled());
    rescan->cancel();
    ASSERT_TRUE(waitFor([&] { return !report->isRescanning(); }));
}

// Three real items to preview: a picture, a text file and one of neither kind.
class PreviewTest : public ::testing::Test {
protected:
    // Writes the three files into a fresh temporary folder, then scans that folder from disk, so
    // the nodes point at real files the preview can open.
    PreviewTest() {
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::red);
        picture.save(QString::fromStdString(work / "picture.png"));
        std::ofstream(work / "notes.txt") << "first line\nsecond line\n";
        // The string is built with an explicit length of 5, so its embedded zero byte is kept, and
        // it is written in binary mode. The file is exactly 5 bytes, as the facts line shows.
        std::ofstream(work / "data.bin", std::ios::binary) << std::string("\x00\x01\x02\xff\xfe", 5);
        // The scan uses two workers and resolves links.
        report = fixture.report(DiskScanner(work.path(), "work", {.workers = 2, .resolvesLinks = true}).scan(),
                                {.name = QStringLiteral("work")});
    }
    NodeID node(std::string_view path) const { return nodeAt(report->storage(), path); }
    QUrl url(const char* name) const { return QUrl::fromLocalFile(QString::fromStdString(work / name)); }

    test::TempDir work;
    test::ReportFixture fixture;
    std::unique_ptr<ReportModel> report;
};

TEST_F(PreviewTest, OurWindowPagesWithTheArrowKeysAndEscapeClosesItAndClearsTheURL) {
    // The previewer formats sizes through this function, so the facts line shows "5 bytes here"
    // for data.bin.
    WindowPreviewer previewer([](int64_t bytes) { return QStringLiteral("%1 bytes here").arg(bytes); });
    PreviewController controller(*report, previewer);
    PreviewWindow& window = previewer.window();
    // The preview opens on the first of the items given and pages through them in this order.
    report->showPreview({node("picture.png"), node("notes.txt"), node("data.bin")});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    struct Page {
        const char* name;
        PreviewWindow::Content content;
        QString text;
    };
    const Page pages[] = {
        {"picture.png", PreviewWindow::Content::image, "picture.png"},
        {"notes.txt", PreviewWindow::Content::text, "first line\nsecond line\n"},
        {"data.bin", PreviewWindow::Content::info, "data.bin"},
    };
    // The right arrow moves one page on. Each page must show the file's URL, the content kind that
    // fits it and its text, and the report's preview URL must follow.
    for (size_t i = 0; i < std::size(pages); ++i) {
        if (i > 0) QTest::keyClick(&window, Qt::Key_Right);
        EXPECT_EQ(window.current(), url(pages[i].name));
        EXPECT_EQ(window.content(), pages[i].content) << pages[i].name;
        EXPECT_EQ(window.shownText(), pages[i].text) << pages[i].name;
        EXPECT_EQ(report->previewURL(), url(pages[i].name));
    }
    // The item that is neither: its size in the app's units, and its kind.
    EXPECT_TRUE(window.findChild<QLabel*>("previewFacts")->text().startsWith(QStringLiteral("5 bytes here · ")));
    QTest::keyClick(&window, Qt::Key_Right); // the last page stays
    EXPECT_EQ(window.current(), url("data.bin"));
    QTest::keyClick(&window, Qt::Key_Left);
    EXPECT_EQ(report->previewURL(), url("notes.txt"));
    // Escape hides the window and clears the report's preview URL, so the model no longer
    // considers a preview open.
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(report->previewURL().isEmpty());

    // Quick Look again, then Space closes; toggling from the model closes the window too.
    report->togglePreview({node("notes.txt")});
    EXPECT_TRUE(window.isVisible());
    // Space also closes our window and clears the URL.
    QTest::keyClick(&window, Qt::Key_Space);
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(report->previewURL().isEmpty());
    report->togglePreview({node("notes.txt")});
    EXPECT_TRUE(window.isVisible());
    // Toggling the same item from the model while the window is open closes it.
    report->togglePreview({node("notes.txt")});
    EXPECT_FALSE(window.isVisible());
}

// The file is 5000 bytes longer than `textLimit`; the window still treats it as text but shows
// exactly `textLimit` characters.
TEST_F(PreviewTest, TextShowsOnlyTheFirst64KiB) {
    std::ofstream(work / "long.txt") << std::string(PreviewWindow::textLimit + 5000, 'l');
    PreviewWindow window;
    // A bare window is given its items and current item directly, without a report or controller.
    window.showItems({url("long.txt")}, url("long.txt"));
    EXPECT_EQ(window.content(), PreviewWindow::Content::text);
    EXPECT_EQ(window.shownText().size(), PreviewWindow::textLimit);
}

} // namespace
} // namespace hollowmere

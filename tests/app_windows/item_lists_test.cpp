// The report's item lists and item menu on real widgets: rows and their help texts, the small
// items, empty states, the primary actions and keys, hover, reveal, drags and the menu.
#include "app/fake_desktop.h"
#include "app/report_fixture.h"
#include "model/cleanup_item.h"
#include "model/helper_registration.h"
#include "model/settings_keys.h"
#include "screens/elided_label.h"
#include "screens/item_list_model.h"
#include "screens/item_list_view.h"
#include "screens/item_menu.h"
#include "screens/item_row_delegate.h"
#include "screens/item_tree_view.h"
#include "screens/largest_files_view.h"
#include "screens/list_pane.h"
#include "screens/report_list_model.h"
#include "screens/space_summary.h"
#include "support/privileges.h"
#include "support/tree_builder.h"

#include <QAction>
#include <QComboBox>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

namespace hollowmere {
namespace {

using Flags = FileTree::Flags;
using Kind = FileTree::Kind;
using test::nodeAt;

// A folder of `big` files of 1 MB followed by `small` files of 10 bytes.
FileTree wideTree(int32_t big, int32_t small) {
    // Builds the node array by hand. Each node records its size, the offset and length of its name
    // in the shared `names` buffer, its parent and its kind, with the remaining fields left at
    // zero.
    std::vector<FileTree::Node> nodes;
    std::vector<uint8_t> names;
    const auto add = [&](const std::string& name, uint64_t size, int32_t parent, Kind kind) {
        // The name's start is the buffer's length before its bytes are appended, so names lie back
        // to back in the order nodes are added.
        const auto start = static_cast<uint32_t>(names.size());
        names.insert(names.end(), name.begin(), name.end());
        nodes.push_back(
            {size, start, parent, 0, 0, 0, static_cast<uint16_t>(name.size()), static_cast<uint8_t>(kind), 0});
    };
    // The root is node 0 and has no parent (-1).
    add("wide", 0, -1, Kind::folder);
    // All children are appended straight after the root, so they occupy indexes 1 to big + small;
    // the root's first child is 1 and it has that many children.
    nodes[0].firstChild = 1;
    nodes[0].childCount = big + small;
    // Big files come first, then small ones, so "big-i" has index 1 + i and "small-i" has index 1
    // + big + i.
    for (int32_t i = 0; i < big; ++i)
        add("big-" + std::to_string(i), 1'000'000, 0, Kind::file);
    for (int32_t i = 0; i < small; ++i)
        add("small-" + std::to_string(i), 10, 0, Kind::file);
    // The tree's root path is "/wide". `finish()` is called before the tree is handed on.
    FileTree tree("/wide", std::move(nodes), std::move(names));
    tree.finish();
    return tree;
}

// Sees the keys the lists pass on.
class KeyCatcher : public QWidget {
public:
    // The key codes that reached this widget, that is, the keys the lists did not handle
    // themselves.
    std::vector<int> keys;

protected:
    // Only records the key; it does not pass it further up.
    void keyPressEvent(QKeyEvent* event) override { keys.push_back(event->key()); }
};

// Each test shows a ListPane over a fresh report, inside `catcher`, so keys the lists ignore can
// be observed.
class ItemListsTest : public ::testing::Test {
protected:
    // The old pane is destroyed before the report it refers to is replaced; otherwise it would
    // briefly hold a reference to a freed report.
    void show(FileTree tree, test::ReportScan scan = {}) {
        pane.reset();
        report = fixture.report(std::move(tree), std::move(scan));
        // The catcher is the pane's parent, so keys the lists pass on reach it.
        pane = std::make_unique<ListPane>(*report, SizeFormat{}, services(), &catcher);
        catcher.resize(380, 700);
        pane->resize(380, 700);
        pane->show();
        catcher.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&catcher));
    }

    // Hands the menu the recording file manager, terminal and clipboard, so each action's effect
    // can be checked afterwards.
    ItemMenu::Services services() { return {&fileManager, &terminal, &clipboard}; }
    ItemTreeView& list() const { return pane->folderView().list(); }
    ItemTreeView& largest() const { return pane->largestView().list(); }
    ItemListModel& rows() const { return pane->folderView().model(); }
    // This requires the node to have a row in the folder list; `row()` returns an empty optional
    // for items that are not listed, such as hidden small items.
    QModelIndex rowOf(NodeID node) const { return rows().index(*rows().row(node), 0); }
    QPoint centre(ItemTreeView& view, const QModelIndex& index) const { return view.visualRect(index).center(); }
    // A widget's double-click: a click, then the double-click event.
    void doubleClick(ItemTreeView& view, const QModelIndex& index) const {
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, centre(view, index));
        QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, centre(view, index));
    }
    // Searches the pane's whole subtree by object name and returns null when nothing matches.
    template <class W> W* find(const char* name) const { return pane->findChild<W*>(QString::fromLatin1(name)); }

    test::ReportFixture fixture;
    test::RecordingFileManager fileManager;
    test::RecordingTerminal terminal;
    test::RecordingClipboard clipboard;
    KeyCatcher catcher;
    std::unique_ptr<ReportModel> report;
    std::unique_ptr<ListPane> pane;
};

// "/" with one item for each reason a row explains itself.
FileTree flaggedTree() {
    // Each top-level item carries one reason for its tooltip. `first + 5` is App.app, which holds
    // a hard link (600) and a plain file (400).
    test::TreeBuilder b("/", "Computer");
    const int32_t first = b.add(0, {{"tmp", Kind::folder, 1000},
                                    {"closed", Kind::folder, 1000, Flags::restricted},
                                    {"admin", Kind::folder, 1000, Flags::readAsAdministrator},
                                    {"mnt2", Kind::folder, 1000, Flags::mountPoint},
                                    {"cloud", Kind::file, 1000, Flags::dataless},
                                    {"App.app", Kind::package, 0},
                                    {"notes.txt", Kind::file, 1000},
                                    {"snapshot", Kind::folder, 1000, snapshotFlags}});
    b.add(first + 5, {{"link", Kind::file, 600, Flags::hardLink}, {"inner", Kind::file, 400}});
    return b.build();
}

// Folders that could not be read: a dash for their unknown size, read out with the reason, never
// among the small items, and counted in the header with the way to read them.
TEST_F(ItemListsTest, ClosedFoldersHaveNoSizeAndTheHeaderCountsThem) {
    // Closed folders are listed, even at size 0, while the 10-byte "tiny" is folded into the small
    // items. The header counts both closed folders.
    test::TreeBuilder b("/data", "data");
    b.add(0, {{"big", Kind::file, 5'000'000},
              {"locked", Kind::folder, 0, Flags::restricted},
              {"tiny", Kind::file, 10},
              {"rules.d", Kind::folder, 0, Flags::restricted}});
    show(b.build());
    const FileTree& tree = report->storage();
    const NodeID locked = nodeAt(tree, "locked");
    ASSERT_TRUE(rows().row(locked).has_value()) << "listed, not summed up as small";
    ASSERT_TRUE(rows().row(nodeAt(tree, "rules.d")).has_value());
    EXPECT_FALSE(rows().row(nodeAt(tree, "tiny")).has_value());
    // A closed folder's size reads as an em dash.
    EXPECT_EQ(ReportListModel::sizeText(tree, locked, SizeFormat{}), QStringLiteral("\u2014"));
    EXPECT_EQ(rowOf(locked).data(Qt::AccessibleTextRole).toString(),
              QStringLiteral("locked, size unknown: this folder couldn't be read"));

    auto* closed = find<QWidget>("closedFolders");
    ASSERT_NE(closed, nullptr);
    EXPECT_TRUE(closed->isVisible());
    EXPECT_EQ(find<QLabel>("closedFoldersText")->text(), QStringLiteral("2 folders couldn't be read"));
    auto* scan = find<QPushButton>("closedFoldersScan");
    // The report has no administrator-scan step yet, so the offer stays hidden. The pane rereads
    // it on `treeDidChange`, and then the button shows and calls the step when clicked.
    EXPECT_FALSE(scan->isVisible()) << "no administrator scan to offer";
    int asked = 0;
    report->scanAsAdministrator = [&asked] { ++asked; };
    report->treeDidChange();
    ASSERT_TRUE(scan->isVisible());
    EXPECT_EQ(scan->text(), QStringLiteral("Scan as Administrator…"));
    scan->click();
    EXPECT_EQ(asked, 1);

    // Read as administrator already: the count stays, the offer goes; no closed folder, no line.
    test::TreeBuilder again("/data", "data");
    again.add(0, {{"big", Kind::file, 5'000'000}, {"locked", Kind::folder, 0, Flags::restricted}});
    // The second report is already read as administrator: the count stays, but the scan offer does
    // not show.
    show(again.build(), {.name = QStringLiteral("data"), .asAdministrator = true});
    report->scanAsAdministrator = [] {};
    report->treeDidChange();
    EXPECT_EQ(find<QLabel>("closedFoldersText")->text(), QStringLiteral("1 folder couldn't be read"));
    EXPECT_FALSE(find<QPushButton>("closedFoldersScan")->isVisible());
    // A tree without closed folders hides the whole line.
    show(wideTree(2, 2));
    EXPECT_FALSE(find<QWidget>("closedFolders")->isVisible());
}

// A row's tooltip gives the first reason that applies: flags before package membership, vital
// folders and finally the plain path. Its accessible text is the name, a comma and the size.
TEST_F(ItemListsTest, RowsExplainThemselvesFlagsFirstThenPackagesVitalFoldersAndPaths) {
    struct Case {
        const char* path;
        bool asAdministrator;
        const char* help;
    };
    const Case cases[] = {
        {"closed", false, "The system didn't let Hollowmere read this folder. Scan as an administrator to see it."},
        {"closed", true, "The system protects this folder even from administrators."},
        {"admin", false, "Read as an administrator: /admin"},
        {"mnt2", false, "Another disk is mounted here. Scan it from the start page."},
        {"cloud", false, "Stored in the cloud, not on this computer."},
        {"App.app/link", false, "Another name for a file counted elsewhere."},
        {"App.app/inner", false, "Part of “App.app”: it goes to the Trash only as a whole."},
        {"tmp", false, "The system needs this folder: it stays out of the cleanup."},
        {"notes.txt", false, "/notes.txt"},
        {"snapshot", false,
         "A snapshot of this disk: it shares its files with the ones counted here, so it isn't scanned."},
    };
    // Each case rebuilds the pane, then opens the item's parent so the item has a row, since some
    // items lie inside App.app.
    for (const Case& c : cases) {
        show(flaggedTree(), {.name = QStringLiteral("Computer"), .asAdministrator = c.asAdministrator});
        // The "scanned as administrator" indicator shows exactly when the report was read as
        // administrator.
        EXPECT_EQ(find<QWidget>("scannedAsAdministrator")->isVisible(), c.asAdministrator);
        const NodeID node = nodeAt(report->storage(), c.path);
        report->open(*report->storage().parent(node));
        ASSERT_TRUE(rows().row(node)) << c.path;
        const QModelIndex index = rowOf(node);
        const QString name = report->displayName(node);
        EXPECT_EQ(index.data(Qt::DisplayRole).toString(), name) << c.path;
        EXPECT_EQ(index.data(Qt::ToolTipRole).toString(), QString::fromUtf8(c.help)) << c.path;
        // A closed folder's size is unknown, and read out so.
        const QString size = contains(report->storage().flags(node), Flags::restricted)
                                 ? QStringLiteral(" size unknown: this folder couldn't be read")
                                 : QStringLiteral(" ") + SizeFormat{}.format(report->storage().size(node));
        EXPECT_EQ(index.data(Qt::AccessibleTextRole).toString(), name + QStringLiteral(",") + size) << c.path;
    }

    // Everything in a scan that lies inside a package names the target.
    test::TreeBuilder b("/Applications/Mail.app/Contents", "Contents");
    b.add(0, {{"Resources", Kind::folder, 100}});
    show(b.build(), {.name = QStringLiteral("Mail")});
    EXPECT_EQ(rows().index(0, 0).data(Qt::ToolTipRole).toString(),
              QStringLiteral("Part of “Mail”: it goes to the Trash only as a whole."));
}

// A registration that always reports the helper as enabled and returns no message when asked to
// enable it.
class EnabledRegistration : public HelperRegistration {
public:
    QCoro::Task<Status> status() override { co_return Status::enabled; }
    QCoro::Task<std::optional<QString>> enable() override { co_return std::nullopt; }
};

// When the helper is registered but the settings record that it lacked Full Disk Access, a closed
// folder read as administrator blames the helper rather than the system.
TEST_F(ItemListsTest, AClosedFolderReadAsAdministratorBlamesAHelperWithoutFullDiskAccess) {
    REQUIRE_ROOT("only a root-owned installation of the app has a helper");
    // An installation with the helper beside the app, and a helper known to lack the access.
    test::TempDir installation;
    ::chmod(installation.path().c_str(), 0755);
    installation.mkdir("bin");
    installation.mkdir("libexec");
    for (const char* file : {"bin/hollowmere", "libexec/hollowmere-helper"}) {
        std::ofstream(installation / file) << file;
        ::chmod((installation / file).c_str(), 0755);
    }
    // Records that the helper did not have Full Disk Access, which the tooltip below relies on.
    fixture.settings.setBoolean(SettingsKeys::key(SettingsKeys::helperHadFullDiskAccess), false);
    HelperClient::Options options;
    options.appExecutable = installation / "bin/hollowmere";
    // No helper listens on this socket; the test only waits for the client to leave the
    // unavailable state.
    options.socketPath = installation / "no-helper.socket";
    HelperClient helper(std::make_unique<EnabledRegistration>(), fixture.settings, options);
    ASSERT_TRUE(test::waitFor([&] { return helper.state() != HelperClient::State::unavailable; }));

    show(flaggedTree(), {.name = QStringLiteral("Computer"), .helper = &helper, .asAdministrator = true});
    const NodeID closed = nodeAt(report->storage(), "closed");
    EXPECT_EQ(rowOf(closed).data(Qt::ToolTipRole).toString(),
              QStringLiteral("Hollowmere Helper doesn't have Full Disk Access."));
    // The menu leads to the access only where the app model supplies the step.
    std::unique_ptr<QMenu> menu(ItemMenu::build(*report, {closed}, false, services()));
    EXPECT_EQ(menu->findChild<QAction*>("giveHelperAccess"), nullptr);
    int given = 0;
    report->giveHelperAccess = [&given] { ++given; };
    menu.reset(ItemMenu::build(*report, {closed}, false, services()));
    ASSERT_NE(menu->findChild<QAction*>("giveHelperAccess"), nullptr);
    EXPECT_EQ(menu->findChild<QAction*>("scanAsAdministrator"), nullptr);
    menu->findChild<QAction*>("giveHelperAccess")->trigger();
    EXPECT_EQ(given, 1);
    // The menu, the pane and the report are released before the local `helper` they refer to is
    // destroyed at the end of the test.
    menu.reset();
    pane.reset();
    report.reset();
}

// With 3 big files and 12,000 small ones, the list shows 3 rows plus one summary row; the small
// items total 12,000 × 10 = 120,000 bytes.
TEST_F(ItemListsTest, SmallItemsAreOneRowUntilShownThenAtMost5000AndALineForTheRest) {
    show(wideTree(3, 12'000));
    EXPECT_EQ(rows().rowCount(), 4);
    QWidget* small = pane->folderView().smallItemsRow();
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->findChild<QLabel*>("smallItemsText")->text(), QStringLiteral("12,000 small items"));
    EXPECT_EQ(small->findChild<QLabel*>("smallItemsSize")->text(), SizeFormat{}.format(uint64_t(120'000)));

    QSignalSpy resets(&rows(), &QAbstractItemModel::modelReset);
    auto* showButton = small->findChild<QPushButton*>("showSmallItems");
    EXPECT_FALSE(showButton->accessibleName().isEmpty());
    // Showing the small items inserts at most `smallItemsLimit` rows plus one unselectable row for
    // the rest. With the expected texts that limit is 5000, so the last listed item is small-4999
    // and 7,000 remain.
    QTest::mouseClick(showButton, Qt::LeftButton);
    EXPECT_TRUE(report->showsSmallItems());
    const int32_t limit = ItemListModel::smallItemsLimit;
    ASSERT_EQ(rows().rowCount(), 3 + limit + 1);
    EXPECT_EQ(rows().index(3 + limit - 1, 0).data().toString(), QStringLiteral("small-4999"));
    const QModelIndex more = rows().index(3 + limit, 0);
    EXPECT_EQ(ReportListModel::kind(more), ReportListModel::RowKind::moreSmallItems);
    EXPECT_EQ(more.data().toString(), QStringLiteral("7,000 more small items"));
    EXPECT_FALSE(more.flags() & Qt::ItemIsSelectable);
    // The spy confirms the rows were inserted without a model reset, and the summary row widget is
    // gone once the items are shown.
    EXPECT_EQ(resets.count(), 0) << "rows are inserted, not reset";
    EXPECT_EQ(pane->folderView().smallItemsRow(), nullptr);

    // Hiding them again returns to 4 rows, still without a reset.
    report->setShowsSmallItems(false);
    EXPECT_EQ(rows().rowCount(), 4);
    EXPECT_EQ(resets.count(), 0);
}

TEST_F(ItemListsTest, TrashedItemsLeaveAsRemovedRowsKeepingTheSelection) {
    // 5 big files plus one small-items row give 6 rows. Trashing big-1 removes exactly one row,
    // leaving 5.
    show(wideTree(5, 10));
    const NodeID second = nodeAt(report->storage(), "big-1");
    const NodeID fourth = nodeAt(report->storage(), "big-3");
    report->setSelection({fourth});
    EXPECT_EQ(list().selectionModel()->selectedRows(), QModelIndexList{rowOf(fourth)});
    QSignalSpy resets(&rows(), &QAbstractItemModel::modelReset);
    QSignalSpy removed(&rows(), &QAbstractItemModel::rowsRemoved);
    report->removeTrashed({second});
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(rows().rowCount(), 4 + 1);
    // big-3 moves up a row, but it stays selected in both the view and the report.
    EXPECT_EQ(list().selectionModel()->selectedRows(), QModelIndexList{rowOf(fourth)});
    EXPECT_EQ(report->selection(), ReportModel::NodeSet{fourth});

    // Selecting in the list selects in the report, several rows at once.
    const NodeID first = nodeAt(report->storage(), "big-0");
    list().selectionModel()->select(rowOf(first), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(report->selection(), (ReportModel::NodeSet{first, fourth}));
    // Select All picks the four remaining item rows; the small-items row is not an item and is not
    // selected.
    list().selectAll();
    EXPECT_EQ(report->selection().size(), 4u) << "the four items, not the small-items row";
    EXPECT_EQ(list().selectionModel()->selectedRows().size(), 4);
}

TEST_F(ItemListsTest, EmptyAndClosedFoldersAndTheSpaceSummaryOnlyAtTheRoot) {
    // An empty root shows the empty state instead of the list. With no volume, there is no space
    // summary.
    show(test::TreeBuilder("/data", "data").build(), {.name = QStringLiteral("data")});
    EXPECT_TRUE(find<QWidget>("emptyFolder")->isVisible());
    EXPECT_FALSE(list().isVisible());
    EXPECT_EQ(find<QLabel>("emptyTitle")->text(), QStringLiteral("This folder is empty"));
    EXPECT_FALSE(find<QLabel>("emptyDescription")->isVisible());
    EXPECT_FALSE(pane->folderView().spaceSummary().isVisible()) << "no volume";

    test::TreeBuilder closed("/data", "data");
    // Marking the root itself restricted turns the empty state into "Access denied" with the
    // administrator hint.
    closed.setFlags(0, Flags::restricted);
    show(closed.build(), {.name = QStringLiteral("data")});
    EXPECT_EQ(find<QLabel>("emptyTitle")->text(), QStringLiteral("Access denied"));
    EXPECT_EQ(find<QLabel>("emptyDescription")->text(),
              QStringLiteral("The system didn't let Hollowmere read this folder. Scan as an administrator to see it."));

    Volume volume;
    volume.url = "/";
    volume.name = "Disk";
    volume.total = 100'000'000;
    volume.available = 40'000'000;
    volume.availableForImportantUsage = 40'000'000;
    test::TreeBuilder b("/data", "data");
    const int32_t sub = b.add(0, {{"sub", Kind::folder, 0}});
    b.add(sub, {{"file", Kind::file, 5000}});
    // With a volume the summary shows at the root, but it disappears once a subfolder is opened.
    show(b.build(), {.name = QStringLiteral("data"), .volume = volume});
    EXPECT_TRUE(pane->folderView().spaceSummary().isVisible());
    EXPECT_TRUE(list().isVisible());
    EXPECT_EQ(find<ElidedLabel>("focusName")->fullText(), QStringLiteral("data"));
    report->open(NodeID{sub});
    EXPECT_FALSE(pane->folderView().spaceSummary().isVisible());
    EXPECT_EQ(find<ElidedLabel>("focusName")->fullText(), QStringLiteral("sub"));
    // sub holds one 5000-byte file, so its counts read as that size and "1 item".
    EXPECT_EQ(find<QLabel>("focusCounts")->text(), SizeFormat{}.format(uint64_t(5000)) + QStringLiteral(" · 1 item"));
}

// photos (two files), music (one), an empty folder.
FileTree photosTree() {
    // `first` is photos (400,000 + 90,000), `first + 1` is music and `first + 2` is the empty
    // folder.
    test::TreeBuilder b("/data", "data");
    const int32_t first = b.add(0, {{"photos", Kind::folder}, {"music", Kind::folder}, {"empty", Kind::folder}});
    b.add(first, {{"a.jpg", Kind::file, 400'000}, {"b.jpg", Kind::file, 90'000}});
    b.add(first + 1, {{"c.flac", Kind::file, 120'000}});
    return b.build();
}

TEST_F(ItemListsTest, DoubleClickReturnAndSpaceDoTheListsActions) {
    show(photosTree());
    const FileTree& tree = report->storage();
    const NodeID photos = nodeAt(tree, "photos"), empty = nodeAt(tree, "empty");

    // Space with nothing selected goes on to the window; with a selection it toggles the preview.
    list().setFocus();
    // Nothing is selected, so the list passes Space on and the catcher records it.
    QTest::keyClick(&list(), Qt::Key_Space);
    EXPECT_EQ(catcher.keys, std::vector<int>{Qt::Key_Space});
    report->setSelection({photos});
    // With photos selected, Space toggles the preview instead and is not passed on; a folder's URL
    // ends with a slash.
    QTest::keyClick(&list(), Qt::Key_Space);
    EXPECT_EQ(catcher.keys.size(), 1u);
    EXPECT_EQ(report->previewURL(), QUrl::fromLocalFile(QStringLiteral("/data/photos/")));
    QTest::keyClick(&list(), Qt::Key_Space);
    EXPECT_TRUE(report->previewURL().isEmpty());

    // Return opens a container with children.
    QTest::keyClick(&list(), Qt::Key_Return);
    EXPECT_EQ(report->focus(), photos);
    report->goBack();

    // An empty folder is previewed, not opened (it is small: its size is 0).
    report->setShowsSmallItems(true);
    doubleClick(list(), rowOf(empty));
    EXPECT_EQ(report->focus(), FileTree::root());
    EXPECT_EQ(report->previewURL(), QUrl::fromLocalFile(QStringLiteral("/data/empty/")));

    // In the largest files a double-click reveals the file in its folder.
    QToolButton* largestMode = pane->modeButton(int(ReportModel::ListMode::largest));
    EXPECT_EQ(largestMode->accessibleName(), QStringLiteral("List: Largest Files"));
    // The largest-files list stays empty until its mode is shown.
    EXPECT_EQ(largest().model()->rowCount(), 0) << "read only when shown";
    QTest::mouseClick(largestMode, Qt::LeftButton);
    EXPECT_EQ(report->listMode(), ReportModel::ListMode::largest);
    EXPECT_TRUE(largest().isVisible());
    ASSERT_GE(largest().model()->rowCount(), 3);
    // a.jpg (400,000) is the largest file, and its tooltip is its full path.
    const QModelIndex first = largest().model()->index(0, 0);
    EXPECT_EQ(first.data().toString(), QStringLiteral("a.jpg"));
    EXPECT_EQ(first.data(Qt::ToolTipRole).toString(), QStringLiteral("/data/photos/a.jpg"));
    // A double-click there switches back to the folder list, opens the file's folder and selects
    // the file; `revealed` is left empty afterwards.
    doubleClick(largest(), first);
    EXPECT_EQ(report->listMode(), ReportModel::ListMode::folder);
    EXPECT_TRUE(pane->modeButton(int(ReportModel::ListMode::folder))->isChecked());
    EXPECT_EQ(report->focus(), photos);
    EXPECT_EQ(report->selection(), ReportModel::NodeSet{nodeAt(tree, "photos/a.jpg")});
    EXPECT_FALSE(report->revealed().has_value());
}

TEST_F(ItemListsTest, TheKindPickerFiltersTheLargestFiles) {
    test::TreeBuilder b("/data", "data");
    b.add(0, {{"film.mp4", Kind::file, 9000}, {"notes.txt", Kind::file, 8000}});
    show(b.build());
    report->setListMode(ReportModel::ListMode::largest);
    EXPECT_EQ(largest().model()->rowCount(), 2);
    QComboBox& kinds = pane->largestView().kindPicker();
    // The picker has "All Kinds" followed by one entry per category, so a category's entry is at 1
    // plus its value.
    ASSERT_EQ(kinds.count(), 6);
    EXPECT_EQ(kinds.itemText(0), QStringLiteral("All Kinds"));
    kinds.setCurrentIndex(1 + int(ItemCategory::video));
    EXPECT_EQ(report->largestCategory(), ItemCategory::video);
    EXPECT_EQ(largest().model()->rowCount(), 1);
    // Setting the category in the report moves the picker; no file is an archive, so the empty
    // state shows.
    report->setLargestCategory(ItemCategory::archive);
    EXPECT_EQ(kinds.currentIndex(), 1 + int(ItemCategory::archive));
    EXPECT_TRUE(pane->findChild<QWidget*>("noLargestFiles")->isVisible());
}

// Hovering a row points the map at that row's item, and leaving clears the pointer only if it
// still refers to that row.
TEST_F(ItemListsTest, HoverPointsTheMapAtTheRowsItem) {
    show(wideTree(3, 12'000));
    const NodeID big = nodeAt(report->storage(), "big-1");
    QTest::mouseMove(list().viewport(), centre(list(), rowOf(big)));
    EXPECT_EQ(report->pointed(), std::optional<Pointed>(SunburstSegment::Item{big.index}));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(list().viewport(), &leave);
    EXPECT_FALSE(report->pointed().has_value());
    // Leaving a row the map has since pointed away from leaves the map's pointer alone.
    QTest::mouseMove(list().viewport(), centre(list(), rowOf(big)));
    report->setPointed(SunburstSegment::Item{0});
    QCoreApplication::sendEvent(list().viewport(), &leave);
    EXPECT_EQ(report->pointed(), std::optional<Pointed>(SunburstSegment::Item{0}));
    // The small items' row points at the merged arc.
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(pane->folderView().smallItemsRow(), &enter);
    // The small-items row points at the merged arc, which carries the count (12,000) and total
    // size (120,000) of the small items.
    EXPECT_EQ(report->pointed(), std::optional<Pointed>(SunburstSegment::SmallItems{0, 12'000, 120'000}));
    QCoreApplication::sendEvent(pane->folderView().smallItemsRow(), &leave);
    EXPECT_FALSE(report->pointed().has_value());
}

TEST_F(ItemListsTest, RevealScrollsASmallItemToTheCentreAndSelectsIt) {
    show(wideTree(3, 12'000));
    // Revealing a small item deep in the list shows the small items, scrolls it to the centre,
    // selects it and clears `revealed`.
    const NodeID deep = nodeAt(report->storage(), "small-3000");
    // `reveal` is handled at once: small-3000 gets a row and `revealed` is already cleared when it
    // returns.
    report->reveal(deep);
    EXPECT_FALSE(report->revealed().has_value());
    ASSERT_TRUE(rows().row(deep));
    const QRect shown = list().visualRect(rowOf(deep));
    const QRect viewport = list().viewport()->rect();
    EXPECT_TRUE(viewport.contains(shown.center()));
    // "Centred" here means the row's centre is less than one row height from the viewport's
    // centre.
    EXPECT_LT(std::abs(shown.center().y() - viewport.center().y()), shown.height());
    EXPECT_EQ(list().selectionModel()->selectedRows(), QModelIndexList{rowOf(deep)});
}

TEST_F(ItemListsTest, ADragCarriesTheSelectionWhenItStartsOnASelectedRowElseTheRow) {
    show(wideTree(3, 12'000));
    const NodeID big = nodeAt(report->storage(), "big-1");
    const NodeID deep = nodeAt(report->storage(), "small-3000");
    // Revealing gives small-3000 a row, so it can be selected together with big-1.
    report->reveal(deep);
    ASSERT_TRUE(rows().row(deep));
    report->setSelection({big, deep});
    // Decodes the drag data for a row. Every item must carry the current tree generation, which a
    // drop on the tray checks.
    const auto carried = [&](NodeID from) {
        std::vector<int32_t> indexes;
        for (const CleanupItem& item : CleanupItem::fromMimeData(*list().dragData(rowOf(from)))) {
            EXPECT_EQ(item.generation, report->treeGeneration());
            indexes.push_back(item.index);
        }
        return indexes;
    };
    // Starting on a selected row carries the whole selection; starting on an unselected row
    // carries only that row.
    EXPECT_EQ(carried(deep), (std::vector<int32_t>{big.index, deep.index}));
    const NodeID other = nodeAt(report->storage(), "big-2");
    EXPECT_EQ(carried(other), std::vector<int32_t>{other.index});
}

// "/" with a folder, a file, vital folders, a package and a closed folder.
FileTree menuTree() {
    // `first` is docs (holding d.txt, 5000) and `first + 4` is App.app (holding inner, 4000). tmp
    // and home have sizes of their own.
    test::TreeBuilder b("/", "Computer");
    const int32_t first = b.add(0, {{"docs", Kind::folder},
                                    {"a.txt", Kind::file, 3000},
                                    {"tmp", Kind::folder, 2000},
                                    {"home", Kind::folder, 2000},
                                    {"App.app", Kind::package},
                                    {"closed", Kind::folder, 100, Flags::restricted}});
    b.add(first, {{"d.txt", Kind::file, 5000}});
    b.add(first + 4, {{"inner", Kind::file, 4000}});
    return b.build();
}

// A closed folder's recorded reason decides its tooltip: an unanswered folder says so, and other
// errors show the system's error text. EACCES falls back to the administrator hint.
TEST_F(ItemListsTest, AClosedFolderWithAReasonSaysItInsteadOfAskingForAnAdministrator) {
    using Closed = FileTree::ClosedReason;
    const struct {
        Closed reason;
        const char* help;
    } cases[] = {
        {{Closed::Kind::unanswered, 0}, "This folder didn't answer, so the scan left it out."},
        {{Closed::Kind::error, EIO}, "Input/output error"},
        {{Closed::Kind::error, EACCES},
         "The system didn't let Hollowmere read this folder. Scan as an administrator to see it."},
    };
    for (const auto& c : cases) {
        FileTree tree = flaggedTree();
        // The reason is set on the tree before the report is built from it.
        tree.close(nodeAt(tree, "closed"), c.reason);
        show(std::move(tree), {.name = QStringLiteral("Computer")});
        EXPECT_EQ(rowOf(nodeAt(report->storage(), "closed")).data(Qt::ToolTipRole).toString(),
                  QString::fromUtf8(c.help));
    }
}

TEST_F(ItemListsTest, TheItemMenuOffersWhatFitsTheItems) {
    show(menuTree(), {.name = QStringLiteral("Computer")});
    const FileTree& tree = report->storage();
    const NodeID docs = nodeAt(tree, "docs"), file = nodeAt(tree, "a.txt");
    // The administrator-scan step is set so the closed folder can offer it, and docs is put in the
    // tray so its menu offers removal instead of adding.
    report->scanAsAdministrator = [] {};
    report->addToCleanup({docs});
    struct Case {
        const char* what;
        std::vector<const char*> paths;
        bool enclosing;
        QStringList entries;
        bool addEnabled;
    };
    // The entries are compared by object name, with separators skipped. "addEnabled" is checked
    // only where the menu has the entry: adding is off for items already in the tray, the focus,
    // vital folders, package contents and closed folders.
    const Case cases[] = {
        {"a file", {"a.txt"}, false, {"quickLook", "showInFileManager", "copyPath", "addToCleanup"}, true},
        {"a folder in the tray",
         {"docs"},
         false,
         {"open", "quickLook", "showInFileManager", "openInTerminal", "copyPath", "removeFromCleanup"},
         false},
        {"the focus",
         {""},
         false,
         {"quickLook", "showInFileManager", "openInTerminal", "copyPath", "addToCleanup"},
         false},
        {"in the largest files",
         {"a.txt"},
         true,
         {"showInEnclosingFolder", "quickLook", "showInFileManager", "copyPath", "addToCleanup"},
         true},
        {"a mixed selection", {"docs", "a.txt"}, false, {"showInFileManager", "addToCleanup"}, true},
        {"vital folders", {"tmp", "home"}, false, {"showInFileManager", "addToCleanup"}, false},
        {"package contents",
         {"App.app/inner"},
         false,
         {"quickLook", "showInFileManager", "copyPath", "addToCleanup"},
         false},
        {"a closed folder",
         {"closed"},
         false,
         {"quickLook", "showInFileManager", "openInTerminal", "copyPath", "scanAsAdministrator", "addToCleanup"},
         false},
        {"only removed items", {}, false, {}, false},
    };
    // An empty path resolves to the root. An empty id list yields a menu with no entries.
    for (const Case& c : cases) {
        ReportModel::NodeList ids;
        for (const char* path : c.paths)
            ids.push_back(nodeAt(tree, path));
        std::unique_ptr<QMenu> menu(ItemMenu::build(*report, ids, c.enclosing, services()));
        EXPECT_EQ(menu->objectName(), QStringLiteral("itemMenu"));
        QStringList entries;
        for (QAction* action : menu->actions())
            if (!action->isSeparator()) entries << action->objectName();
        EXPECT_EQ(entries, c.entries) << c.what;
        if (auto* add = menu->findChild<QAction*>("addToCleanup")) {
            EXPECT_EQ(add->isEnabled(), c.addEnabled) << c.what;
        }
    }

    // The entries call the desktop and the report.
    std::unique_ptr<QMenu> menu(ItemMenu::build(*report, {docs}, false, services()));
    menu->findChild<QAction*>("openInTerminal")->trigger();
    menu->findChild<QAction*>("copyPath")->trigger();
    EXPECT_EQ(terminal.opened, std::vector<std::string>{"/docs"});
    EXPECT_EQ(clipboard.texts, std::vector<QString>{QStringLiteral("/docs")});
    // The clipboard gets both the plain path and a URI list, whose line ends with CR LF.
    EXPECT_EQ(clipboard.uriLists, std::vector<QByteArray>{"file:///docs\r\n"});
    menu->findChild<QAction*>("removeFromCleanup")->trigger();
    EXPECT_TRUE(report->cleanup().empty());
    // A mixed selection reveals all its items in a single call, in order.
    menu.reset(ItemMenu::build(*report, {docs, file}, false, services()));
    menu->findChild<QAction*>("showInFileManager")->trigger();
    ASSERT_EQ(fileManager.revealed.size(), 1u);
    EXPECT_EQ(fileManager.revealed[0], (std::vector<std::string>{"/docs", "/a.txt"}));
    menu->findChild<QAction*>("addToCleanup")->trigger();
    // Adding the mixed selection puts docs and a.txt in the tray, in that order.
    EXPECT_EQ(report->cleanup(), (ReportModel::NodeList{docs, file}));

    // Tray items carry the tray mark, with its own help text.
    auto* delegate = qobject_cast<ItemRowDelegate*>(list().itemDelegate());
    ASSERT_NE(delegate, nullptr);
    QStyleOptionViewItem option;
    option.font = list().font();
    option.rect = list().visualRect(rowOf(nodeAt(tree, "tmp")));
    // `trayMark` returns a rectangle only for rows whose items are in the tray. The tooltip event
    // is sent at that mark's centre, in viewport and global coordinates.
    EXPECT_FALSE(delegate->trayMark(option, rowOf(nodeAt(tree, "tmp"))));
    option.rect = list().visualRect(rowOf(docs));
    const std::optional<QRect> mark = delegate->trayMark(option, rowOf(docs));
    ASSERT_TRUE(mark);
    QHelpEvent help(QEvent::ToolTip, mark->center(), list().viewport()->mapToGlobal(mark->center()));
    QCoreApplication::sendEvent(list().viewport(), &help);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("In the cleanup tray"));

    // A right-click on a selected row is about the selection; on another row, about that row.
    report->setSelection({docs, file});
    menu.reset(list().contextMenu(rowOf(file)));
    EXPECT_NE(menu->findChild<QAction*>("removeFromCleanup"), nullptr);
    // A two-item selection's menu has no Copy Path, while tmp's own single-item menu does.
    EXPECT_EQ(menu->findChild<QAction*>("copyPath"), nullptr);
    menu.reset(list().contextMenu(rowOf(nodeAt(tree, "tmp"))));
    EXPECT_NE(menu->findChild<QAction*>("copyPath"), nullptr);
}

} // namespace
} // namespace hollowmere

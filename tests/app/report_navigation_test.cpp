/*
 * Checks the ReportModel's browsing state over small built trees: the focus and its back and
 * forward stacks, map clicks, the split of a folder's children into shown and small items, reveal,
 * and the selection, list mode and preview setters, as well as how an edit moves the focus.
 * fixtureTree gives each test a fresh report, and tests that need another shape build their own
 * report from the same ReportFixture. Signal spies count notifications, showing that setters emit
 * only on real changes.
 */
#include "report_fixture.h"
#include "run_task.h"

#include "support/tree_builder.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace hollowmere {
namespace {

using Kind = FileTree::Kind;
using Flags = FileTree::Flags;
using NodeList = ReportModel::NodeList;
using test::nodeAt;

// /r (named "scan" by its target):
//   a/ (b/ (c/ (f 100)), b2 50), s/ (x1 1000, x2 500, x3 2, x4 1), e/ (empty), top 10
FileTree fixtureTree() {
    test::TreeBuilder b("/r", "r");
    const int32_t first =
        b.add(0, {{"a", Kind::folder}, {"s", Kind::folder}, {"e", Kind::folder}, {"top", Kind::file, 10}});
    // add returns the index of the first new child, so a is first and s is the next one.
    const int32_t a = first, s = first + 1;
    // inA is the index of b, the first child added to a.
    const int32_t inA = b.add(a, {{"b", Kind::folder}, {"b2", Kind::file, 50}});
    const int32_t c = b.add(inA, {{"c", Kind::folder}});
    b.add(c, {{"f", Kind::file, 100}});
    b.add(s, {{"x1", Kind::file, 1000}, {"x2", Kind::file, 500}, {"x3", Kind::file, 2}, {"x4", Kind::file, 1}});
    return b.build();
}

class ReportNavigation : public ::testing::Test {
protected:
    test::ReportFixture fixture;
    std::unique_ptr<ReportModel> report = fixture.report(fixtureTree());
    // Binds to the report's storage, so report must be declared, and therefore initialised, before
    // tree.
    const FileTree& tree = report->storage();
    NodeID node(std::string_view path) const { return nodeAt(tree, path); }
};

TEST_F(ReportNavigation, BackAndForwardKeepTheForwardHistoryUntilTheNextOpen) {
    EXPECT_EQ(report->focus(), FileTree::root());
    EXPECT_EQ(report->layout().root(), 0);
    QSignalSpy focus(report.get(), &ReportModel::focusChanged);
    QSignalSpy layout(report.get(), &ReportModel::layoutChanged);
    const NodeID a = node("a"), b = node("a/b"), c = node("a/b/c");

    report->open(a);
    report->open(b);
    // Going back moves b from the focus onto the forward stack and leaves a focused.
    report->goBack();
    EXPECT_EQ(report->focus(), a);
    EXPECT_EQ(report->forwardStack(), NodeList{b});
    EXPECT_EQ(report->backStack(), NodeList{FileTree::root()});
    report->goForward();
    EXPECT_EQ(report->focus(), b);
    EXPECT_EQ(report->backStack(), (NodeList{FileTree::root(), a}));
    EXPECT_TRUE(report->forwardStack().empty());
    report->goBack();
    // open from a pushes a onto the back stack, where it already sits from goBack, and clears the
    // forward stack.
    report->open(c); // from a: the forward history (b) goes
    EXPECT_EQ(report->focus(), c);
    EXPECT_TRUE(report->forwardStack().empty());
    EXPECT_EQ(report->backStack(), (NodeList{FileTree::root(), a}));
    EXPECT_EQ(report->layout().root(), c.index);
    // Six changes in all: open a, open b, back, forward, back and open c; layout follows each of
    // them.
    EXPECT_EQ(focus.count(), 6);
    EXPECT_EQ(layout.count(), 6);

    // Opening the focus again, a file or an empty folder changes nothing.
    for (const NodeID ignored : {c, node("a/b/c/f"), node("e")})
        report->open(ignored);
    EXPECT_EQ(focus.count(), 6);
    EXPECT_EQ(report->backStack(), (NodeList{FileTree::root(), a}));
    // Back to the start, then Back with nothing left.
    report->goBack();
    report->goBack();
    // The first two backs go c → a → root; the third finds nothing left and changes nothing.
    report->goBack();
    EXPECT_EQ(report->focus(), FileTree::root());
    EXPECT_EQ(report->forwardStack(), (NodeList{c, a}));
}

TEST_F(ReportNavigation, EnclosingFolderSelectsWhereTheUserCameFrom) {
    const NodeID a = node("a"), b = node("a/b");
    report->open(a);
    report->open(b);
    // Unlike goBack, going up pushes b onto the back stack and selects it in a.
    report->goToEnclosingFolder();
    EXPECT_EQ(report->focus(), a);
    EXPECT_EQ(report->selection(), ReportModel::NodeSet{b});
    EXPECT_EQ(report->backStack(), (NodeList{FileTree::root(), a, b}));

    // A tree of only the root: nothing to go up to, nothing to list.
    auto lone = fixture.report(test::TreeBuilder("/lone", "lone").build());
    // With only the root there is no parent, and opening the root adds no history.
    lone->goToEnclosingFolder();
    lone->open(FileTree::root());
    EXPECT_TRUE(lone->backStack().empty());
    EXPECT_EQ(lone->folderContents(), ReportModel::FolderContents{});
}

TEST_F(ReportNavigation, ClicksOnTheMap) {
    const NodeID s = node("s");
    const struct {
        const char* what;
        std::optional<Pointed> click;
        NodeID focus;
        ReportModel::NodeSet selection;
        bool showsSmallItems;
    } cases[] = {
        {"a folder with children opens", Pointed{SunburstSegment::Item{s.index}}, s, {}, false},
        {"an empty folder is selected",
         Pointed{SunburstSegment::Item{node("e").index}},
         FileTree::root(),
         {node("e")},
         false},
        {"a file is selected",
         Pointed{SunburstSegment::Item{node("top").index}},
         FileTree::root(),
         {node("top")},
         false},
        {"small items of the focus expand", Pointed{SunburstSegment::SmallItems{0, 2, 3}}, FileTree::root(), {}, true},
        {"small items elsewhere open their folder", Pointed{SunburstSegment::SmallItems{s.index, 2, 3}}, s, {}, false},
    };
    for (const auto& c : cases) {
        // A fresh report for each case, so no click carries over into the next one.
        auto fresh = fixture.report(fixtureTree());
        fresh->clickMap(c.click);
        EXPECT_EQ(fresh->focus(), c.focus) << c.what;
        EXPECT_EQ(fresh->selection(), c.selection) << c.what;
        EXPECT_EQ(fresh->showsSmallItems(), c.showsSmallItems) << c.what;
    }
    // The expanded small items come into view, from the largest files too.
    auto fresh = fixture.report(fixtureTree());
    fresh->setListMode(ReportModel::ListMode::largest);
    // Expanding the small items switches from the largest list back to the folder list and reveals
    // the first small item.
    fresh->clickMap(Pointed{SunburstSegment::SmallItems{0, 2, 3}});
    EXPECT_EQ(fresh->listMode(), ReportModel::ListMode::folder);
    ASSERT_FALSE(fresh->folderContents().small.empty());
    EXPECT_EQ(fresh->revealed(), std::optional<NodeID>(fresh->folderContents().small.front()));

    // The centre goes up and selects the folder left.
    report->open(s);
    // nullopt is the centre of the map: the focus goes up to the root and s is selected there.
    report->clickMap(std::nullopt);
    EXPECT_EQ(report->focus(), FileTree::root());
    EXPECT_EQ(report->selection(), ReportModel::NodeSet{s});
}

TEST_F(ReportNavigation, SmallItemsAreTheTailBelowATwoThousandthOfTheFolder) {
    // s holds 1503 bytes: the threshold is 3 (3.006 truncated).
    report->open(node("s"));
    EXPECT_EQ(report->folderContents(),
              (ReportModel::FolderContents{{node("s/x1"), node("s/x2")}, {node("s/x3"), node("s/x4")}}));

    const struct {
        std::vector<uint64_t> sizes;
        size_t shown;
    } cases[] = {
        {{1000, 500, 2, 1}, 2}, // threshold 3
        {{997, 3}, 2},          // threshold 2: 3 is shown
        {{998, 2}, 2},          // threshold 2: 2 is shown, as it is not smaller
        {{5, 0}, 1},            // threshold 0: an empty child is small all the same
        {{0, 0}, 0},
    };
    for (const auto& c : cases) {
        test::TreeBuilder b("/t", "t");
        const std::string names = "pqrs";
        // Two-size cases use only the names p and q.
        if (c.sizes.size() == 2)
            b.add(0, {{names.substr(0, 1), Kind::file, c.sizes[0]}, {names.substr(1, 1), Kind::file, c.sizes[1]}});
        else
            b.add(0, {{"p", Kind::file, c.sizes[0]},
                      {"q", Kind::file, c.sizes[1]},
                      {"r", Kind::file, c.sizes[2]},
                      {"s", Kind::file, c.sizes[3]}});
        auto r = fixture.report(b.build());
        const auto contents = r->folderContents();
        EXPECT_EQ(contents.shown.size(), c.shown) << c.sizes[0] << "," << c.sizes[1];
        // No child is lost: shown and small together always hold every child.
        EXPECT_EQ(contents.shown.size() + contents.small.size(), c.sizes.size());
    }
}

// A folder that could not be read has no size to compare: it is listed, never summed up as
// small, after the items shown by size; and the tree knows how many there are.
TEST_F(ReportNavigation, ClosedFoldersAreNeverSmallItemsAndAreCounted) {
    test::TreeBuilder b("/t", "t");
    const int32_t first = b.add(0, {{"big", Kind::file, 100'000},
                                    {"closed-a", Kind::folder, 0, Flags::restricted},
                                    {"tiny", Kind::file, 1},
                                    {"open", Kind::folder},
                                    {"closed-b", Kind::folder, 0, Flags::restricted}});
    b.add(first + 3, {{"closed-c", Kind::folder, 0, Flags::restricted}});
    auto r = fixture.report(b.build());
    const FileTree& t = r->storage();
    const auto contents = r->folderContents();
    // The closed folders follow the items shown by size, in tree order. The empty "open" folder,
    // which has no size, falls among the small items.
    EXPECT_EQ(contents.shown, (NodeList{nodeAt(t, "big"), nodeAt(t, "closed-a"), nodeAt(t, "closed-b")}));
    EXPECT_EQ(contents.small, (NodeList{nodeAt(t, "tiny"), nodeAt(t, "open")}));
    // closed-c sits inside "open", so the count reaches all three restricted folders, not only the
    // top-level ones.
    EXPECT_EQ(r->closedFolderCount(), 3);
    // Removing "open" takes closed-c with it, and the count is computed again.
    r->removeTrashed({nodeAt(t, "open")});
    EXPECT_EQ(r->closedFolderCount(), 2) << "counted again after an edit";
}

TEST_F(ReportNavigation, RevealOpensTheFolderAndExpandsSmallItems) {
    report->setListMode(ReportModel::ListMode::largest);
    report->open(node("a"));
    // x4 is a small item in s, so reveal switches to the folder list, opens s and expands the
    // small items.
    report->reveal(node("s/x4"));
    EXPECT_EQ(report->listMode(), ReportModel::ListMode::folder);
    EXPECT_EQ(report->focus(), node("s"));
    EXPECT_TRUE(report->showsSmallItems());
    EXPECT_EQ(report->selection(), ReportModel::NodeSet{node("s/x4")});
    EXPECT_EQ(report->revealed(), node("s/x4"));
    // A shown item in the focus: no folder change, small items folded again by nobody.
    report->reveal(node("s/x1"));
    // x1 is shown in the current focus, so no folder is opened and the back stack is unchanged.
    EXPECT_EQ(report->backStack(), (NodeList{FileTree::root(), node("a")}));
    // The root is never revealed.
    report->reveal(FileTree::root());
    EXPECT_EQ(report->revealed(), node("s/x1"));
}

TEST_F(ReportNavigation, SettersNotifyOnlyRealChanges) {
    QSignalSpy selection(report.get(), &ReportModel::selectionChanged);
    QSignalSpy mode(report.get(), &ReportModel::listModeChanged);
    report->setSelection({node("top")});
    // Setting the same selection again emits nothing.
    report->setSelection({node("top")});
    report->setListMode(ReportModel::ListMode::folder); // unchanged: keeps the selection
    EXPECT_EQ(report->selection().size(), 1u);
    // A real change of mode clears the selection, which is the second selection signal.
    report->setListMode(ReportModel::ListMode::largest);
    EXPECT_TRUE(report->selection().empty());
    EXPECT_EQ(selection.count(), 2);
    EXPECT_EQ(mode.count(), 1);

    // Preview: an empty list leaves the panel closed; a second toggle closes it.
    report->togglePreview({});
    EXPECT_TRUE(report->previewURL().isEmpty());
    report->togglePreview({node("a"), node("top")});
    // The panel opens on the first item; a folder's URL ends in a slash.
    EXPECT_EQ(report->previewURL(), QUrl::fromLocalFile(QStringLiteral("/r/a/")));
    EXPECT_EQ(report->previewItems().size(), 2);
    report->togglePreview({node("a")});
    EXPECT_TRUE(report->previewURL().isEmpty());
    // The second toggle closes the panel but keeps the list of items.
    EXPECT_EQ(report->previewItems().size(), 2);
}

TEST_F(ReportNavigation, AnEditMovesTheFocusToTheNearestLiveFolder) {
    const NodeID a = node("a"), b = node("a/b"), c = node("a/b/c"), f = node("a/b/c/f");
    report->open(a);
    report->open(b);
    report->open(c);
    report->goBack(); // forward: c
    report->setSelection({node("a/b/c")});
    const NodeList& before = report->largestList();
    // While the revision is unchanged, largestList returns the same cached object.
    EXPECT_EQ(&before, &report->largestList()) << "the same revision reads the cache";
    EXPECT_EQ(report->largestList().front(), node("s/x1"));

    // Removing a takes b and c with it.
    test::runTask(report->forgetFolder(a));
    EXPECT_EQ(report->focus(), FileTree::root());
    EXPECT_EQ(report->backStack(), NodeList{FileTree::root()});
    EXPECT_TRUE(report->forwardStack().empty());
    EXPECT_TRUE(report->selection().empty());
    EXPECT_EQ(report->revision(), 1);
    const NodeList& after = report->largestList();
    // The list is rebuilt for the new revision, so f no longer appears.
    EXPECT_EQ(std::count(after.begin(), after.end(), f), 0) << "rebuilt for the new revision";
}

TEST_F(ReportNavigation, LocationsAndClosedFolderExamples) {
    // The root has no location, and an item directly under the root shows only the scan's name.
    EXPECT_EQ(report->locationText(FileTree::root()), QString());
    EXPECT_EQ(report->locationText(node("top")).toStdString(), "scan");
    // Each folder on the path is joined with " › ".
    EXPECT_EQ(report->locationText(node("a/b/c/f")).toStdString(), "scan \u203a a \u203a b \u203a c");

    test::TreeBuilder b("/", "/");
    const int32_t first = b.add(0, {{"etc", Kind::folder}, {"home", Kind::folder}, {"opt", Kind::folder}});
    b.add(first, {{"X", Kind::folder, 0, Flags::restricted}});
    const int32_t users = b.add(first + 1, {{"ann", Kind::folder}, {"bob", Kind::folder}});
    b.add(users, {{"Private", Kind::folder, 0, Flags::restricted}});
    const int32_t mail = b.add(users + 1, {{"Mail", Kind::folder}});
    b.add(mail, {{"Data", Kind::folder, 0, Flags::restricted}});
    b.add(first + 2, {{"Y", Kind::folder, 0, Flags::restricted}});
    auto root = fixture.report(b.build());
    // Only three paths are asked for, in the order this expectation fixes: the two under /home
    // come before /etc/X, and /opt/Y is left out.
    EXPECT_EQ(root->closedFolderPaths(3),
              (std::vector<std::string>{"/home/ann/Private", "/home/bob/Mail/Data", "/etc/X"}));
    // Asking for more than exist returns all four closed folders.
    EXPECT_EQ(root->closedFolderPaths(9).size(), 4u);
}

} // namespace
} // namespace hollowmere

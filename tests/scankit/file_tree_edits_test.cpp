/*
 * Exercises FileTree's editing operations (remove, removeBatch, restore, graft and
 * replaceContents) on small hand-built trees and on randomly generated ones. Hand-built trees come
 * from TreeBuilder, where each add(parent, children) call appends one run of children. Random
 * trees come from RandomTrees, which fills Node records breadth first and then calls finish(). The
 * tests check several things: sizes and item counts carried to ancestors, display order by
 * descending size, and the removed tail kept behind each parent's live children in order(). They
 * also check position() and child() lookups, flag and scan-date handling on rescans, and that
 * every edit leaves a tree verify() accepts. The random tests compare the reported reordered
 * parents with a before/after comparison, and a batch removal with the same removals done one at a
 * time.
 */
#include "scankit/tree/file_tree.h"
#include "support/tree_builder.h"

#include <algorithm>
#include <cerrno>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <vector>

using namespace hollowmere;
using hollowmere::test::TreeBuilder;
using Kind = FileTree::Kind;
using Flags = FileTree::Flags;

namespace {

// Keeps the order of `ids`, so a test can compare a display order as a list of strings.
std::vector<std::string> names(const FileTree& tree, const std::vector<NodeID>& ids) {
    std::vector<std::string> out;
    for (NodeID id : ids)
        out.push_back(tree.name(id));
    return out;
}

// Covers only the live children that children() returns; removed children in the tail of the run
// are not listed.
std::vector<std::string> childNames(const FileTree& tree, NodeID id) {
    return names(tree, tree.children(id));
}

// The names in the order positions of a node's whole run: live children, then the removed tail.
std::vector<std::string> runNames(const FileTree& tree, NodeID id, int32_t length) {
    // `length` must be the run's full length (live plus removed), e.g. 4 for p in the sample even
    // after removals, because the removed tail sits just after the live entries.
    std::vector<std::string> out;
    // A run starts at the node's firstChild position in order(), and order() holds node indexes.
    const int32_t first = tree.node(id).firstChild;
    for (int32_t k = first; k < first + length; ++k)
        out.push_back(tree.name(NodeID{tree.order()[static_cast<size_t>(k)]}));
    return out;
}

// Tests compare scan dates as whole seconds, e.g. at(1'000) for the sample and at(2'000) for a
// rescan.
Date at(int64_t seconds) {
    return Date(std::chrono::seconds(seconds));
}

// /Users/ann
//   Documents (1)             notes.txt (2, 5 bytes)
//     p (3)
//       a (4, 60)  b (5, folder)  c (6, 10)  r (7, restricted)
//                    b1 (8, 20)  b2 (9, 10)
struct Sample {
    // Node indexes follow TreeBuilder's numbering of appended runs: root 0, the root's run 1 and
    // 2, Documents' run 3, p's run 4 to 7, b's run 8 and 9.
    FileTree tree;
    NodeID documents{1}, notes{2}, p{3}, a{4}, b{5}, c{6}, r{7}, b1{8}, b2{9};

    // The sample is dated 1000, so nodes of a later rescan (dated 2000) can be told apart from the
    // sample's own.
    Sample()
        : tree(make()) {
        tree.setScannedAt(at(1'000));
    }

    // Static, so a test can also get an unedited tree. Sums: b 30, p and Documents 100 (60 + 30 +
    // 10 + 0), root 105; p counts 6 items below it.
    static FileTree make() {
        TreeBuilder t("/Users/ann", "ann");
        // The first argument is the parent's node index; its children are appended as one run.
        t.add(0, {{"Documents", Kind::folder}, {"notes.txt", Kind::file, 5}});
        t.add(1, {{"p", Kind::folder}});
        // r has size 0 and is restricted, so it stands last among p's children.
        t.add(3, {{"a", Kind::file, 60},
                  {"b", Kind::folder},
                  {"c", Kind::file, 10},
                  {"r", Kind::folder, 0, Flags::restricted}});
        // b's run is appended last, which gives b1 and b2 the indexes 8 and 9.
        t.add(5, {{"b1", Kind::file, 20}, {"b2", Kind::file, 10}});
        return t.build();
    }
};

// A rescan of /Users/ann/Documents/p: new (100), sub/deep (7, dataless), locked (restricted).
FileTree rescanOfP(std::string rootPath = "/Users/ann/Documents/p") {
    // The path can be changed so the same contents can be offered to a folder they do not belong
    // to. Sizes: new 100, deep 7, so the root holds 107 bytes in 4 items.
    TreeBuilder t(std::move(rootPath), "p");
    // add() returns the index of the first appended child, so first + 1 is sub.
    const int32_t first =
        t.add(0, {{"new", Kind::file, 100}, {"sub", Kind::folder}, {"locked", Kind::folder, 0, Flags::restricted}});
    t.add(first + 1, {{"deep", Kind::file, 7, Flags::dataless}});
    FileTree tree = t.build();
    // Later than the sample's 1000, so grafted nodes show a different scannedSince().
    tree.setScannedAt(at(2'000));
    return tree;
}

} // namespace

TEST(FileTreeEdits, RemoveTakesTheSubtreeOutAndRestorePutsItBack) {
    Sample s;
    // A full copy, so operator== at the end checks that restore brings back every array, not only
    // the sums.
    const FileTree original = s.tree;
    FileTree& tree = s.tree;
    ASSERT_EQ(childNames(tree, s.p), (std::vector<std::string>{"a", "b", "c", "r"}));

    tree.remove(s.b);
    EXPECT_EQ(childNames(tree, s.p), (std::vector<std::string>{"a", "c", "r"}));
    // b keeps its slot in p's run, moved behind the live children, instead of leaving the arrays.
    EXPECT_EQ(runNames(tree, s.p, 4), (std::vector<std::string>{"a", "c", "r", "b"}));
    EXPECT_FALSE(tree.isLive(s.b));
    EXPECT_FALSE(tree.isLive(s.b1));
    // Ancestors lose b's 30 bytes and 3 items (b itself plus b1 and b2).
    EXPECT_EQ(tree.size(s.b), 30u) << "a removed node keeps its own sums for a restore";
    EXPECT_EQ(tree.itemCount(s.b), 2u);
    // Worked: p and Documents go from 100 to 70 bytes, and the root from 105 to 75.
    for (NodeID ancestor : {s.p, s.documents, FileTree::root()}) {
        EXPECT_EQ(tree.size(ancestor), original.size(ancestor) - 30) << ancestor.index;
        EXPECT_EQ(tree.itemCount(ancestor), original.itemCount(ancestor) - 3) << ancestor.index;
    }
    EXPECT_EQ(tree.verify(), std::nullopt);

    // Neither a second removal nor removing the root changes anything.
    const FileTree afterRemove = tree;
    // Each of these calls is a no-op: the node is already removed, the root cannot be removed, and
    // -1 and count() are out of range.
    tree.remove(s.b);
    tree.remove(FileTree::root());
    tree.remove(NodeID{-1});
    tree.remove(NodeID{tree.count()});
    EXPECT_TRUE(tree == afterRemove);

    // restore reports success, and the tree must then equal the unedited copy, order() included.
    EXPECT_TRUE(tree.restore(s.b));
    EXPECT_TRUE(tree == original);
}

TEST(FileTreeEdits, RemovedTailListsTheMostRecentFirst) {
    Sample s;
    const FileTree original = s.tree;
    FileTree& tree = s.tree;
    tree.remove(s.b);
    tree.remove(s.a);
    // The later removal (a) goes directly after the live children, ahead of the earlier one (b).
    EXPECT_EQ(runNames(tree, s.p, 4), (std::vector<std::string>{"c", "r", "a", "b"}));
    // Only c (10) and r (0) are still counted in p.
    EXPECT_EQ(tree.size(s.p), 10u);
    EXPECT_EQ(tree.verify(), std::nullopt);

    // b is found behind a, the later removal.
    EXPECT_TRUE(tree.restore(s.b));
    // b (30) returns ahead of c (10) by size.
    EXPECT_EQ(childNames(tree, s.p), (std::vector<std::string>{"b", "c", "r"}));
    EXPECT_EQ(tree.verify(), std::nullopt);
    EXPECT_TRUE(tree.restore(s.a));
    EXPECT_TRUE(tree == original);
}

TEST(FileTreeEdits, RestoreRefusesWhatItCannotPutBack) {
    struct Case {
        const char* what;
        std::vector<int32_t> removals; // by index into the sample
        int32_t restored;
    };
    // Indexes are the sample's: 0 root, 3 p, 4 a, 5 b, 8 b1. In the last two cases b1 is removed
    // before its parent or grandparent, which leaves it with no live place to return to.
    const Case cases[] = {
        {"a live node", {}, 4},
        {"the root", {}, 0},
        {"an index before the first node", {}, -1},
        {"an index past the last node", {}, 10},
        {"a node whose parent is removed", {8, 5}, 8},
        {"a node whose grandparent is removed", {8, 3}, 8},
    };
    for (const Case& c : cases) {
        Sample s;
        for (int32_t index : c.removals)
            s.tree.remove(NodeID{index});
        // A refused restore must leave the tree exactly as it was.
        const FileTree before = s.tree;
        EXPECT_FALSE(s.tree.restore(NodeID{c.restored})) << c.what;
        EXPECT_TRUE(s.tree == before) << c.what;
    }
}

TEST(FileTreeEdits, PositionAndChildAnswerOnlyForLiveRows) {
    // p's display order is a, b, c, r; b is removed below, and p's old children are left in
    // an old run by a rescan of Documents in the last case.
    struct Case {
        const char* what;
        NodeID parent;
        int64_t row;
        std::optional<NodeID> child;
    };
    Sample s;
    FileTree& tree = s.tree;
    tree.remove(s.b);
    ASSERT_EQ(childNames(tree, s.p), (std::vector<std::string>{"a", "c", "r"}));
    // With b removed, the live rows of p are a, c, r at 0 to 2; row 3 is where b sits in the tail,
    // so no child is returned there.
    const Case cases[] = {
        {"first row", s.p, 0, s.a},
        {"last row", s.p, 2, s.r},
        {"past the live rows, where the removed tail starts", s.p, 3, std::nullopt},
        {"negative row", s.p, -1, std::nullopt},
        {"row beyond 32 bits", s.p, int64_t{1} << 32, std::nullopt},
        {"a file has no rows", s.notes, 0, std::nullopt},
        {"a parent before the first node", NodeID{-1}, 0, std::nullopt},
        {"a parent past the last node", NodeID{tree.count()}, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        // child() and position() must be inverses on every live row.
        EXPECT_EQ(tree.child(c.parent, c.row), c.child) << c.what;
        if (c.child) {
            EXPECT_EQ(tree.position(*c.child), c.row) << c.what;
        }
    }

    // None of these has a row: the root has no parent, and a removed node is outside its parent's
    // live rows.
    const std::pair<const char*, NodeID> unplaced[] = {
        {"the root", FileTree::root()},
        {"a removed node", s.b},
        {"an index before the first node", NodeID{-1}},
        {"an index past the last node", NodeID{tree.count()}},
    };
    for (const auto& [what, id] : unplaced)
        EXPECT_EQ(tree.position(id), std::nullopt) << what;
    // A child of a removed folder keeps its row there: it is b's, not the tree's, business.
    EXPECT_EQ(tree.position(s.b2), 1);

    // The rescan of Documents holds one file and no p, so p stays in Documents' old run with no
    // row.
    TreeBuilder rescan("/Users/ann/Documents", "Documents");
    rescan.add(0, {{"fresh", Kind::file, 1}});
    tree.replaceContents(s.documents, rescan.build(), false);
    EXPECT_EQ(tree.position(s.p), std::nullopt) << "a child left in an old run";
    // The new file is the last appended node, and it is the only row of Documents.
    EXPECT_EQ(tree.position(NodeID{tree.count() - 1}), 0);
    // An untouched tree answers position() without any edit first.
    EXPECT_EQ(Sample::make().position(s.a), 0);
    // A tree from buildUnfinished() answers no position.
    TreeBuilder unfinished("/v");
    unfinished.add(0, {{"x", Kind::file, 1}});
    EXPECT_EQ(unfinished.buildUnfinished().position(NodeID{1}), std::nullopt);
}

TEST(FileTreeEdits, EditsReportTheParentsTheyReordered) {
    // Sizes: Documents 100 (p 100: a 60, b 30, c 10, r 0) and notes.txt 5 in the root.
    Sample s;
    FileTree& tree = s.tree;
    std::vector<NodeID> reordered;
    // The out-parameter collects parents whose remaining live children changed relative order.
    // Dropping a row or putting one back does not count.
    tree.remove(s.a, &reordered);
    // p (40) still outweighs notes.txt; in p, only a's row went away.
    EXPECT_EQ(reordered, std::vector<NodeID>{});

    // b (0) falls behind c (10) in p, and Documents (10) still stays ahead of notes (5).
    tree.remove(s.b1, &reordered);
    tree.remove(s.b2, &reordered);
    EXPECT_EQ(reordered, std::vector<NodeID>{s.p});
    // b falls behind c but stays ahead of r, since both b and r are 0.
    EXPECT_EQ(childNames(tree, s.p), (std::vector<std::string>{"c", "b", "r"}));

    // Documents (0) falls behind notes.txt: its parent, the root, is reordered.
    reordered.clear();
    // Worked: p drops from 10 to 0, so Documents (0) falls behind notes.txt (5).
    tree.remove(s.c, &reordered);
    EXPECT_EQ(reordered, std::vector<NodeID>{FileTree::root()});

    // Putting a back moves Documents ahead again; b1's return makes b larger, but b stands
    // second already.
    reordered.clear();
    // a (60) makes Documents 60, ahead of notes.txt (5) again; inserting a at the front of p is
    // not a change of relative order.
    EXPECT_TRUE(tree.restore(s.a, &reordered));
    EXPECT_EQ(reordered, std::vector<NodeID>{FileTree::root()});
    reordered.clear();
    // b goes to 20, still between a (60) and r (0).
    EXPECT_TRUE(tree.restore(s.b1, &reordered));
    EXPECT_EQ(reordered, std::vector<NodeID>{});
    EXPECT_EQ(childNames(tree, s.p), (std::vector<std::string>{"a", "b", "r"}));

    // A rescan that makes b the largest reorders p; a graft elsewhere that fails, nothing.
    TreeBuilder t("/Users/ann/Documents/p/b", "b");
    t.add(0, {{"huge", Kind::file, 1000}});
    reordered.clear();
    // The new tree's root path is b's, not p's, so grafting it onto p is refused and leaves
    // `reordered` empty.
    EXPECT_FALSE(tree.graft(t.build(), s.p, false, &reordered));
    EXPECT_TRUE(tree.graft(t.build(), s.b, false, &reordered));
    // b (1000) now passes a (60), so p is reported.
    EXPECT_EQ(reordered, std::vector<NodeID>{s.p});
    EXPECT_EQ(tree.verify(), std::nullopt);
}

TEST(FileTreeEdits, EqualSizesNeverPassEachOther) {
    // Children of p: A (10), B (folder of f 6 + g 4 = 10), C (10), D (4), in that display order.
    TreeBuilder t("/v");
    t.add(0, {{"p", Kind::folder}});
    t.add(1, {{"A", Kind::file, 10}, {"B", Kind::folder}, {"C", Kind::file, 10}, {"D", Kind::file, 4}});
    t.add(3, {{"f", Kind::file, 6}, {"g", Kind::file, 4}});
    FileTree tree = t.build();
    const NodeID p{1}, f{6}, g{7};
    ASSERT_EQ(childNames(tree, p), (std::vector<std::string>{"A", "B", "C", "D"}));

    // A moving sibling stops at the first sibling of equal size, so B stays behind C once both are
    // 10, even though B stood ahead of C at the start.
    const std::pair<std::function<void()>, std::vector<std::string>> steps[] = {
        {[&] { tree.remove(g); }, {"A", "C", "B", "D"}},               // B (6) passes C, not D
        {[&] { tree.remove(f); }, {"A", "C", "D", "B"}},               // B (0) passes D too
        {[&] { EXPECT_TRUE(tree.restore(f)); }, {"A", "C", "B", "D"}}, // B (6) passes D back
        {[&] { EXPECT_TRUE(tree.restore(g)); }, {"A", "C", "B", "D"}}, // B (10) stays behind C
    };
    // verify() runs after each step, so a broken order or broken sums are caught at the step that
    // made them.
    for (size_t i = 0; i < std::size(steps); ++i) {
        steps[i].first();
        EXPECT_EQ(childNames(tree, p), steps[i].second) << "step " << i;
        EXPECT_EQ(tree.verify(), std::nullopt) << "step " << i;
    }
}

TEST(FileTreeEdits, GraftReplacesTheFolderContents) {
    Sample s;
    const FileTree original = s.tree;
    FileTree& tree = s.tree;
    const FileTree fresh = rescanOfP();

    // A tree of another folder is refused and changes nothing.
    EXPECT_FALSE(tree.graft(rescanOfP("/Users/ann/Documents/q"), s.p, true));
    EXPECT_FALSE(tree.graft(rescanOfP("/Users/ann/Documents/p/"), s.p, true));
    EXPECT_FALSE(tree.graft(fresh, NodeID{tree.count()}, true));
    EXPECT_TRUE(tree == original);

    // The third argument marks the new contents as read as administrator (checked below with
    // isReadAsAdministrator).
    ASSERT_TRUE(tree.graft(fresh, s.p, true));
    EXPECT_EQ(tree.verify(), std::nullopt);
    // The new tree's root becomes p itself, and the old children stay in the arrays as dead nodes,
    // so the count grows by fresh.count() - 1.
    EXPECT_EQ(tree.count(), original.count() + fresh.count() - 1);
    for (NodeID old : {s.a, s.b, s.b1, s.c, s.r})
        EXPECT_FALSE(tree.isLive(old)) << old.index;
    // Display order follows size: new 100, sub 7, locked 0.
    EXPECT_EQ(childNames(tree, s.p), (std::vector<std::string>{"new", "sub", "locked"}));
    const NodeID sub = tree.child(1, s.p), deep = tree.child(0, sub), locked = tree.child(2, s.p);
    EXPECT_EQ(tree.path(deep), "/Users/ann/Documents/p/sub/deep");

    // Sizes and counts: p takes the new tree's, its ancestors change by the difference.
    EXPECT_EQ(tree.size(s.p), 107u);
    EXPECT_EQ(tree.itemCount(s.p), 4u);
    // Worked: Documents goes from 100 to 107 bytes and from 7 to 5 items; the root goes from 105
    // to 112 bytes.
    for (NodeID ancestor : {s.documents, FileTree::root()}) {
        EXPECT_EQ(tree.size(ancestor), original.size(ancestor) - 100 + 107) << ancestor.index;
        EXPECT_EQ(tree.itemCount(ancestor), original.itemCount(ancestor) - 6 + 4) << ancestor.index;
    }

    // The dataless file below marks every ancestor of p.
    for (NodeID n : {sub, s.p, s.documents, FileTree::root()}) {
        EXPECT_TRUE(contains(tree.flags(n), Flags::containsDataless)) << n.index;
    }
    // r is no longer live, so only the new restricted folder is listed.
    EXPECT_EQ(tree.restrictedFolders(), std::vector<NodeID>{locked});

    // Grafted nodes and p take the new tree's date (2000); notes.txt, outside the graft, keeps the
    // sample's 1000.
    EXPECT_EQ(tree.scannedSince(deep), at(2'000));
    EXPECT_EQ(tree.scannedSince(s.p), at(2'000));
    EXPECT_EQ(tree.scannedSince(s.notes), at(1'000));

    // The admin mark reaches p and the grafted nodes but not p's ancestors.
    EXPECT_TRUE(tree.isReadAsAdministrator(deep));
    EXPECT_TRUE(tree.isReadAsAdministrator(s.p));
    EXPECT_FALSE(tree.isReadAsAdministrator(s.documents));

    // The old children stay out for good.
    for (NodeID old : {s.a, s.b, s.c})
        EXPECT_FALSE(tree.restore(old)) << old.index;
}

TEST(FileTreeEdits, GraftAtTheRootUpdatesNoAncestor) {
    Sample s;
    FileTree fresh = rescanOfP("/Users/ann");
    // The new tree's root path equals the sample's root path, so grafting at the root is accepted.
    ASSERT_TRUE(s.tree.graft(fresh, FileTree::root(), false));
    EXPECT_EQ(s.tree.verify(), std::nullopt);
    EXPECT_EQ(childNames(s.tree, FileTree::root()), (std::vector<std::string>{"new", "sub", "locked"}));
    EXPECT_EQ(s.tree.size(FileTree::root()), 107u);
    EXPECT_EQ(s.tree.itemCount(FileTree::root()), 4u);
    // The root keeps its own name, not the new tree's root name.
    EXPECT_EQ(s.tree.name(FileTree::root()), "ann");
    EXPECT_EQ(s.tree.scannedSince(s.notes), at(2'000)) << "the root's rescan covers the whole tree";
    EXPECT_FALSE(s.tree.isLive(s.notes));
}

TEST(FileTreeEdits, GraftOntoARestrictedFolderReadByTheHelper) {
    TreeBuilder t("/home");
    t.add(0, {{"ann", Kind::folder}, {"bob", Kind::folder, 0, Flags::restricted}});
    t.add(1, {{"a.txt", Kind::file, 50}});
    FileTree tree = t.build();
    const NodeID bob{2};

    TreeBuilder h("/home/bob", "bob");
    h.add(0, {{"big.iso", Kind::file, 900}, {"x", Kind::file, 1}});
    FileTree helperTree = h.build();
    // The new tree's root carries readAsAdministrator before the graft.
    helperTree.markRootReadAsAdministrator();

    ASSERT_TRUE(tree.graft(helperTree, bob, true));
    EXPECT_EQ(tree.verify(), std::nullopt);
    // The folder was read this time, so restricted is cleared and restrictedFolders() no longer
    // lists it.
    EXPECT_FALSE(contains(tree.flags(bob), Flags::restricted));
    EXPECT_TRUE(tree.restrictedFolders().empty());
    // Worked: bob is now 901 (900 + 1), ahead of ann at 50; the root is 951 bytes with 5 items
    // below it.
    EXPECT_EQ(childNames(tree, FileTree::root()), (std::vector<std::string>{"bob", "ann"}));
    EXPECT_EQ(tree.size(FileTree::root()), 951u);
    EXPECT_EQ(tree.itemCount(FileTree::root()), 5u);
    for (NodeID n : tree.children(bob))
        EXPECT_TRUE(tree.isReadAsAdministrator(n)) << n.index;
    // Node 3 is a.txt, outside the grafted folder, so the mark does not reach it.
    EXPECT_FALSE(tree.isReadAsAdministrator(NodeID{3}));
}

TEST(FileTreeEdits, ARescanBringsItsClosedReasonsAndDropsTheOldOne) {
    using Closed = FileTree::ClosedReason;
    TreeBuilder t("/net");
    t.add(0, {{"share", Kind::folder}, {"other", Kind::folder}});
    FileTree tree = t.build();
    const NodeID share{1}, other{2};
    // A closed reason pairs a kind with an errno-style code: unanswered with 0, or error with EIO.
    tree.close(share, {Closed::Kind::unanswered, 0});
    tree.close(other, {Closed::Kind::error, EIO});

    // The share answers now, all but one folder inside it, whose listing fails.
    TreeBuilder r("/net/share", "share");
    r.add(0, {{"ok.bin", Kind::file, 10}, {"bad", Kind::folder}});
    FileTree rescan = r.build();
    // Node 2 of the rescan is "bad"; its reason must travel with the graft.
    rescan.close(NodeID{2}, {Closed::Kind::error, EIO});
    tree.replaceContents(share, rescan, false);

    // The replaced folder's own reason is dropped, while the untouched sibling keeps its reason.
    EXPECT_EQ(tree.closedReason(share), std::nullopt);
    EXPECT_EQ(tree.closedReason(other), (Closed{Closed::Kind::error, EIO}));
    // Closed folders are listed too: the sibling and the new "bad", which comes second.
    std::vector<NodeID> closed = tree.restrictedFolders();
    ASSERT_EQ(closed.size(), 2u);
    EXPECT_EQ(tree.path(closed[1]), "/net/share/bad");
    EXPECT_EQ(tree.closedReason(closed[1]), (Closed{Closed::Kind::error, EIO}));
}

TEST(FileTreeEdits, ReplaceKeepsTheFolderOwnFlagsAndTakesTheScanFlags) {
    // Flags is an enum, so comparing the raw bytes gives readable numbers on failure.
    const auto raw = [](Flags f) { return static_cast<uint8_t>(f); };
    struct Case {
        Flags before;
        Flags freshRoot;
        bool admin;
        Flags after;
    };
    // Rows in order: the folder's own mountPoint, hardLink and otherNames stay, but
    // readAsAdministrator is dropped without admin. With admin, scan flags go and
    // readAsAdministrator is set. The new root's restricted and dataless are taken, but its
    // readAsAdministrator is not.
    const Case cases[] = {
        {Flags::mountPoint | Flags::hardLink | Flags::otherNames | Flags::readAsAdministrator, Flags::none, false,
         Flags::mountPoint | Flags::hardLink | Flags::otherNames},
        {Flags::restricted | Flags::dataless | Flags::containsDataless, Flags::none, true, Flags::readAsAdministrator},
        {Flags::none, Flags::restricted | Flags::readAsAdministrator, false, Flags::restricted},
        {Flags::none, Flags::dataless, false, Flags::dataless},
    };
    for (const Case& c : cases) {
        TreeBuilder t("/v");
        t.add(0, {{"f", Kind::folder, 0, c.before}});
        FileTree tree = t.build();
        TreeBuilder fresh("/v/f");
        // Sets the flags of the new tree's root node, index 0.
        fresh.setFlags(0, c.freshRoot);
        tree.replaceContents(NodeID{1}, fresh.build(), c.admin);
        EXPECT_EQ(raw(tree.flags(NodeID{1})), raw(c.after)) << int(raw(c.before)) << " " << int(raw(c.freshRoot));
    }
}

TEST(FileTreeEdits, ReplaceCarriesTheNewTreeRescanDates) {
    Sample s;
    // The new tree had a rescan of its own below its root, and one of its root.
    FileTree fresh = rescanOfP();
    TreeBuilder inner("/Users/ann/Documents/p/sub", "sub");
    inner.add(0, {{"later", Kind::file, 3}});
    FileTree innerTree = inner.build();
    innerTree.setScannedAt(at(3'000));
    // sub is rescanned inside fresh at 3000, which gives fresh one entry in rescannedAt().
    fresh.replaceContents(NodeID{2}, innerTree, false);
    // An empty tree for p dated 4000, used below as a rescan of another tree's root.
    FileTree rootRescan = TreeBuilder("/Users/ann/Documents/p").build();
    rootRescan.setScannedAt(at(4'000));
    ASSERT_EQ(fresh.rescannedAt().size(), 1u);

    s.tree.replaceContents(s.p, fresh, false);
    EXPECT_EQ(s.tree.verify(), std::nullopt);
    const NodeID sub = s.tree.child(1, s.p);
    ASSERT_EQ(s.tree.name(sub), "sub");
    // The file under sub keeps the 3000 date of fresh's inner rescan.
    EXPECT_EQ(s.tree.scannedSince(s.tree.child(0, sub)), at(3'000));
    // Other nodes of fresh take fresh's own date, 2000.
    EXPECT_EQ(s.tree.scannedSince(s.tree.child(0, s.p)), at(2'000));

    // A date the new tree kept for its own root is not carried: the replaced folder gets the
    // new tree's scan date.
    FileTree withRootDate = TreeBuilder("/Users/ann/Documents/p").build();
    withRootDate.setScannedAt(at(5'000));
    // withRootDate (dated 5000) now holds a rescan entry for its own root, dated 4000.
    withRootDate.replaceContents(FileTree::root(), rootRescan, false);
    // The last node appended by the earlier replace, now left behind in an old run.
    const NodeID last{s.tree.count() - 1};
    const Date lastBefore = s.tree.scannedSince(last);
    s.tree.replaceContents(s.p, withRootDate, false);
    // p takes 5000, the tree's scan date, not the 4000 entry for its root.
    EXPECT_EQ(s.tree.scannedSince(s.p), at(5'000));
    // A node left behind by the new replace keeps the date it reported before.
    EXPECT_EQ(s.tree.scannedSince(last), lastBefore);
}

TEST(FileTreeEdits, ReplaceByAnEmptyFolderLeavesNoWayBackForTheOldChildren) {
    // f's children are the last run of the tree, so the last position of `order` holds one of
    // them: d, removed before the rescan found f empty.
    TreeBuilder t("/v");
    t.add(0, {{"g", Kind::file, 1}, {"f", Kind::folder}});
    t.add(2, {{"c", Kind::file, 4}, {"d", Kind::file, 2}});
    FileTree tree = t.build();
    const NodeID f{2}, c{3}, d{4};
    tree.remove(d);
    // The tail of f's run is the last position of order(), the edge this test exercises.
    ASSERT_EQ(tree.order().back(), d.index);

    // The new tree has no children, so f ends up with an empty run.
    tree.replaceContents(f, TreeBuilder("/v/f", "f").build(), false);
    EXPECT_EQ(tree.verify(), std::nullopt);
    EXPECT_EQ(tree.childCount(f), 0);
    EXPECT_EQ(tree.size(f), 0u);
    // Only g (1 byte) is left under the root.
    EXPECT_EQ(tree.size(FileTree::root()), 1u);
    // Neither the removed d nor the live-until-now c can come back once f's contents were
    // replaced.
    for (NodeID old : {d, c}) {
        EXPECT_FALSE(tree.restore(old)) << old.index;
        EXPECT_EQ(tree.verify(), std::nullopt);
    }
    EXPECT_EQ(tree.childCount(f), 0);
}

TEST(FileTreeEdits, ReplaceBelowARemovedFolderStopsAtIt) {
    // A removed folder's parent does not count it, so its rescan must not reach the parent.
    Sample s;
    FileTree& tree = s.tree;
    // p is removed, so Documents and the root no longer count its 100 bytes.
    tree.remove(s.p);
    const FileTree removed = tree;
    TreeBuilder t("/Users/ann/Documents/p/b", "b");
    t.add(0, {{"huge", Kind::file, 1000}});
    // b goes from 30 to 1000, so p becomes 60 + 1000 + 10 = 1070. The change stops at the removed
    // p.
    tree.replaceContents(s.b, t.build(), false);
    EXPECT_EQ(tree.verify(), std::nullopt);
    EXPECT_EQ(tree.size(s.documents), removed.size(s.documents));
    EXPECT_EQ(tree.size(FileTree::root()), removed.size(FileTree::root()));
    EXPECT_EQ(tree.size(s.p), 1070u);

    // Restoring p adds its new 1070 to the root: 5 + 1070 = 1075.
    ASSERT_TRUE(tree.restore(s.p));
    EXPECT_EQ(tree.verify(), std::nullopt);
    EXPECT_EQ(tree.size(FileTree::root()), 1075u);

    // A removed folder replaced itself gets its new size on restore, not before.
    tree.remove(s.b);
    // Worked: with b (1000) removed, the root holds 75.
    const uint64_t rootWithout = tree.size(FileTree::root());
    // b's new size is 107, but b is removed, so no ancestor changes yet.
    tree.replaceContents(s.b, rescanOfP("/Users/ann/Documents/p/b"), false);
    EXPECT_EQ(tree.size(FileTree::root()), rootWithout);
    ASSERT_TRUE(tree.restore(s.b));
    // 75 + 107 = 182 once b is counted again.
    EXPECT_EQ(tree.size(FileTree::root()), rootWithout + 107);
    EXPECT_EQ(tree.verify(), std::nullopt);
}

TEST(FileTreeEdits, ReplaceWithItselfReadsACopy) {
    Sample s;
    const FileTree original = s.tree;
    // The source is the tree being edited, so its contents must be read as they were before the
    // edit starts.
    s.tree.replaceContents(s.b, s.tree, false);
    EXPECT_EQ(s.tree.verify(), std::nullopt);
    // b receives all 10 nodes of the old tree; its root merges into b, which gives 19.
    EXPECT_EQ(s.tree.count(), 2 * original.count() - 1);
    // b now holds the whole old tree's 105 bytes.
    EXPECT_EQ(s.tree.size(s.b), original.size(FileTree::root()));
}

TEST(FileTreeEdits, RepeatedGraftsGrowTheArraysGeometrically) {
    TreeBuilder t("/v");
    t.add(0, {{"f", Kind::folder}});
    FileTree tree = t.build();
    TreeBuilder small("/v/f", "f");
    small.add(0, {{"x", Kind::file, 1}, {"y", Kind::file, 2}});
    const FileTree fresh = small.build();

    int moves = 0;
    // Raw data pointers: a different pointer after a call means that array was reallocated.
    const void* nodes = tree.nodes().data();
    const void* order = tree.order().data();
    const void* nameBytes = tree.names().data();
    for (int i = 0; i < 2000; ++i) {
        // Each round leaves the previous two children behind and appends two new ones, so the
        // count grows by 2: 2 + 2 × 2000.
        tree.replaceContents(NodeID{1}, fresh, false);
        moves += (tree.nodes().data() != nodes) + (tree.order().data() != order) + (tree.names().data() != nameBytes);
        nodes = tree.nodes().data();
        order = tree.order().data();
        nameBytes = tree.names().data();
    }
    EXPECT_EQ(tree.count(), 2 + 2 * 2000);
    // Growth by half each time: about log(2000) / log(1.5) = 19 moves per array.
    EXPECT_LT(moves, 3 * 25);
    EXPECT_EQ(tree.verify(), std::nullopt);
}

TEST(FileTreeEdits, VerifyChecksWhatARestoreReliesOn) {
    // Below p: b's children both removed (b's run is all tail), then p itself removed.
    Sample s;
    // b's run becomes all tail, and then p goes, so the tree holds removed nodes inside a removed
    // subtree.
    s.tree.remove(s.b1);
    s.tree.remove(s.b2);
    s.tree.remove(s.p);
    const FileTree& good = s.tree;
    ASSERT_EQ(good.verify(), std::nullopt);

    using Nodes = std::vector<FileTree::Node>;
    using Order = std::vector<int32_t>;
    // Node indexes double as order() positions here because the sample's runs were never
    // reordered.
    const auto index = [](NodeID id) { return static_cast<size_t>(id.index); };
    // The cases: b's stored sums stop matching its children; order() positions 3 and 8 (in
    // Documents' run and b's run) trade entries; b2 is marked live and counted in b and p while
    // its order entry stays in the tail.
    const std::pair<const char*, std::function<void(Nodes&, Order&)>> cases[] = {
        {"a removed folder's sums are off", [&](Nodes& n, Order&) { n[index(s.b)].size += 1; }},
        {"tails of two parents swap entries", [&](Nodes&, Order& o) { std::swap(o[index(s.p)], o[index(s.b1)]); }},
        {"a child put back without counting it",
         [&](Nodes& n, Order&) {
             n[index(s.b2)].flags = 0;
             for (NodeID a : {s.b, s.p}) {
                 n[index(a)].size += 10;
                 n[index(a)].items += 1;
             }
         }},
    };
    for (const auto& [what, mutate] : cases) {
        Nodes nodes = good.nodes();
        Order order = good.order();
        mutate(nodes, order);
        // Built directly from the edited arrays without finish(), so verify() sees the damage as
        // it is.
        EXPECT_NE(FileTree(good.rootPath(), nodes, good.names(), order).verify(), std::nullopt) << what;
    }
}

namespace {

// Random trees built the way the scanner builds them: each folder's children appended as one
// run, breadth first, each node with its own size; then finished.
class RandomTrees {
public:
    explicit RandomTrees(uint64_t seed)
        : rng_(seed) {}

    // Uniform in 0 to n - 1; n must be at least 1.
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    // True with the given percent probability.
    bool chance(int percent) { return below(100) < percent; }

    FileTree make(std::string rootPath, int maxNodes) {
        std::vector<FileTree::Node> nodes;
        std::vector<uint8_t> nameBuffer;
        std::vector<int> depth;
        // The root has parent -1 and size 0.
        addNode(nodes, nameBuffer, -1, Kind::folder, 0, 0, "root");
        depth.push_back(0);
        // nodes grows inside the loop, so new folders get their turn later, breadth first. The
        // size check runs before each run, so a tree can exceed maxNodes by up to 5.
        for (size_t f = 0; f < nodes.size() && static_cast<int>(nodes.size()) < maxNodes; ++f) {
            if (!FileTree::isContainerKind(static_cast<Kind>(nodes[f].kind))) continue;
            if (nodes[f].flags & (0x01 | 0x02 | 0x04)) continue; // restricted, mount point, dataless: not entered
            // Up to 5 children above depth 4 and at most 1 below, which keeps trees shallow.
            const int n = below(depth[f] < 4 ? 6 : 2);
            if (n == 0) continue;
            // A folder's run is contiguous: it starts at the current end of nodes, and all n
            // children are appended next.
            nodes[f].firstChild = static_cast<int32_t>(nodes.size());
            nodes[f].childCount = n;
            for (int i = 0; i < n; ++i) {
                addRandomChild(nodes, nameBuffer, static_cast<int32_t>(f));
                depth.push_back(depth[f] + 1);
            }
        }
        // Sizes here are each node's own; the tree is finished before any query.
        FileTree tree(std::move(rootPath), std::move(nodes), std::move(nameBuffer));
        tree.finish();
        // A random scan date, so graft tests see dates differ between trees.
        tree.setScannedAt(Date(std::chrono::seconds(below(1'000'000))));
        return tree;
    }

private:
    // The name offset is the buffer length before appending, so names are packed end to end with
    // no separator.
    static void addNode(std::vector<FileTree::Node>& nodes, std::vector<uint8_t>& nameBuffer, int32_t parent, Kind kind,
                        uint64_t size, uint8_t flags, const std::string& name) {
        nodes.push_back(FileTree::Node{size, static_cast<uint32_t>(nameBuffer.size()), parent, 0, 0, 0,
                                       static_cast<uint16_t>(name.size()), static_cast<uint8_t>(kind), flags});
        nameBuffer.insert(nameBuffer.end(), name.begin(), name.end());
    }

    void addRandomChild(std::vector<FileTree::Node>& nodes, std::vector<uint8_t>& nameBuffer, int32_t parent) {
        // One to four letters from a four-letter set, so siblings often share a name.
        std::string name;
        for (int i = 0, n = 1 + below(4); i < n; ++i)
            name += "abxy"[below(4)];
        // Now and then a name gets a byte outside ASCII.
        if (chance(3)) name += '\xff';
        // Few distinct sizes, so that ties are common.
        static constexpr uint64_t sizes[] = {0, 4096, 4096, 8192, 12288, 1};
        // 50% files, 35% folders or packages, 15% symlinks or other kinds.
        const int roll = below(100);
        if (roll < 50) {
            uint8_t flags = 0;
            if (chance(5)) flags |= 0x04; // dataless
            if (chance(8)) flags |= 0x40; // otherNames
            addNode(nodes, nameBuffer, parent, Kind::file, sizes[below(6)], flags, name);
        } else if (roll < 85) {
            uint8_t flags = 0;
            if (chance(8)) flags |= 0x01; // restricted
            if (chance(3)) flags |= 0x02; // mountPoint
            if (chance(3)) flags |= 0x04; // dataless
            // Containers get size 0 of their own; one in ten is a package.
            addNode(nodes, nameBuffer, parent, chance(10) ? Kind::package : Kind::folder, 0, flags, name);
        } else {
            addNode(nodes, nameBuffer, parent, chance(50) ? Kind::symlink : Kind::other, sizes[below(6)], 0, name);
        }
    }

    std::mt19937_64 rng_;
};

// position() and child() against a linear search of every parent's live children.
std::optional<std::string> positionsDisagree(const FileTree& tree) {
    // Checks every index, including removed and dead nodes, which must have no position.
    for (int32_t i = 0; i < tree.count(); ++i) {
        const NodeID id{i};
        std::optional<int32_t> expected;
        // The root has no parent, so its expected position stays empty.
        if (i > 0) {
            // A node missing from its parent's live children (removed or left in an old run)
            // expects no position.
            const auto siblings = tree.childIndexes(*tree.parent(id));
            if (const auto it = std::find(siblings.begin(), siblings.end(), i); it != siblings.end()) {
                expected = static_cast<int32_t>(it - siblings.begin());
            }
        }
        if (tree.position(id) != expected) return "position of " + std::to_string(i);
        // child() must return the very node at the position that position() reported.
        if (expected && tree.child(*tree.parent(id), *expected) != id)
            return "child at the position of " + std::to_string(i);
    }
    return std::nullopt;
}

// The parents whose live children that were live both before and after an edit changed their
// relative order; `replaced`, whose children a rescan swapped for new ones, does not count.
std::vector<NodeID> reorderedBetween(const FileTree& before, const FileTree& after, std::optional<NodeID> replaced) {
    // Both child lists are cut down to the children common to both, so insertions and deletions
    // alone never count as a reordering.
    std::vector<NodeID> out;
    for (int32_t p = 0; p < before.count(); ++p) {
        // The rescanned folder's children are swapped wholesale, so it is not compared.
        if (replaced && replaced->index == p) continue;
        const auto was = before.childIndexes(NodeID{p});
        const auto is = after.childIndexes(NodeID{p});
        std::vector<int32_t> a, b;
        for (int32_t k : was)
            if (std::find(is.begin(), is.end(), k) != is.end()) a.push_back(k);
        for (int32_t k : is)
            if (std::find(was.begin(), was.end(), k) != was.end()) b.push_back(k);
        if (a != b) out.push_back(NodeID{p});
    }
    return out;
}

// Edits report parents in no fixed order, so both lists are sorted before comparing.
std::vector<NodeID> sorted(std::vector<NodeID> ids) {
    std::sort(ids.begin(), ids.end());
    return ids;
}

std::vector<NodeID> select(const FileTree& tree, bool (*wanted)(const FileTree&, NodeID)) {
    std::vector<NodeID> out;
    for (int32_t i = 0; i < tree.count(); ++i) {
        if (wanted(tree, NodeID{i})) out.push_back(NodeID{i});
    }
    return out;
}

} // namespace

// Random sequences of edits on random trees; every edit must leave a tree that verify() accepts,
// with position() matching a linear search, and must report exactly the parents it reordered.
// A failure names its seed: run that one sequence again by setting `firstSeed` to it.
TEST(FileTreeEdits, RandomEditSequencesKeepEveryInvariant) {
    constexpr uint64_t firstSeed = 0x601d5eed;
    constexpr int sequences = 300;
    constexpr int stepsPerSequence = 40;

    // Each seed drives one sequence, so a failing seed replays exactly.
    for (uint64_t seed = firstSeed; seed < firstSeed + sequences; ++seed) {
        RandomTrees random(seed);
        // Asks for 2 to 81 nodes; the generator may add a few more.
        FileTree tree = random.make("/data", 2 + random.below(80));
        ASSERT_EQ(tree.verify(), std::nullopt) << "seed " << seed << ": the generated tree";
        // The steps taken so far are printed with any failure.
        std::ostringstream log;

        for (int step = 0; step < stepsPerSequence; ++step) {
            // Falls back to any index when the wanted list is empty.
            const auto pick = [&](const std::vector<NodeID>& from) {
                return from.empty() ? NodeID{random.below(tree.count())}
                                    : from[static_cast<size_t>(random.below(static_cast<int>(from.size())))];
            };
            // 0 to 2 remove, 3 to 4 restore, 5 remove then restore, 6 to 9 a rescan.
            const int op = random.below(10);
            if (op <= 2) {
                // Mostly live nodes, as the app passes; sometimes anything at all.
                const auto live = select(tree, [](const FileTree& t, NodeID n) { return t.isLive(n); });
                // below(count + 2) - 1 spans -1 to count(), so both out-of-range ends are tried.
                const NodeID x = random.chance(80) ? pick(live) : NodeID{random.below(tree.count() + 2) - 1};
                log << " remove(" << x.index << ")";
                const FileTree before = tree;
                std::vector<NodeID> reordered;
                tree.remove(x, &reordered);
                ASSERT_EQ(sorted(reordered), reorderedBetween(before, tree, std::nullopt))
                    << "seed " << seed << ":" << log.str();
            } else if (op <= 4) {
                const auto removed =
                    select(tree, [](const FileTree& t, NodeID n) { return contains(t.flags(n), Flags::removed); });
                const NodeID x = random.chance(80) ? pick(removed) : NodeID{random.below(tree.count() + 2) - 1};
                log << " restore(" << x.index << ")";
                const FileTree before = tree;
                std::vector<NodeID> reordered;
                // A refused restore must leave the tree equal to before; a successful one is
                // checked by verify() below.
                if (!tree.restore(x, &reordered)) {
                    ASSERT_TRUE(tree == before) << "seed " << seed << ":" << log.str();
                }
                ASSERT_EQ(sorted(reordered), reorderedBetween(before, tree, std::nullopt))
                    << "seed " << seed << ":" << log.str();
            } else if (op == 5) {
                // Removing and restoring at once gives back every node exactly.
                const auto live = select(tree, [](const FileTree& t, NodeID n) { return t.isLive(n) && n.index > 0; });
                if (live.empty()) continue;
                const NodeID x = pick(live);
                log << " remove+restore(" << x.index << ")";
                const FileTree before = tree;
                // nodes() must come back unchanged even though order() may not be compared.
                tree.remove(x);
                ASSERT_TRUE(tree.restore(x)) << "seed " << seed << ":" << log.str();
                ASSERT_EQ(tree.nodes(), before.nodes()) << "seed " << seed << ":" << log.str();
            } else {
                // A rescan of a container: mostly a live one, sometimes one already taken out.
                const auto containers = select(tree, [](const FileTree& t, NodeID n) { return t.isContainer(n); });
                const auto liveContainers =
                    select(tree, [](const FileTree& t, NodeID n) { return t.isContainer(n) && t.isLive(n); });
                // Sometimes the target is a removed container, whose rescan must not change its
                // ancestors.
                const NodeID at = random.chance(80) ? pick(liveContainers) : pick(containers);
                const bool admin = random.chance(30);
                // A rescan with itself doubles the count, so it is tried only on small trees.
                if (op == 9 && tree.count() < 200 && random.chance(20)) {
                    log << " replaceContents(" << at.index << ", itself)";
                    const FileTree before = tree;
                    std::vector<NodeID> reordered;
                    tree.replaceContents(at, tree, admin, &reordered);
                    ASSERT_EQ(sorted(reordered), reorderedBetween(before, tree, at))
                        << "seed " << seed << ":" << log.str();
                } else {
                    // For op 9 the new tree's path is one level below the target, so the graft
                    // must be refused.
                    const bool matching = op != 9;
                    FileTree fresh =
                        random.make(matching ? tree.pathBytes(at) : tree.pathBytes(at) + "/x", 1 + random.below(30));
                    if (random.chance(20)) fresh.markRootReadAsAdministrator();
                    // A rescan inside fresh gives it rescan dates of its own to carry across.
                    if (random.chance(30)) {
                        // The new tree may carry a rescan of its own.
                        const auto inner = select(fresh, [](const FileTree& t, NodeID n) { return t.isContainer(n); });
                        const NodeID innerAt = inner[static_cast<size_t>(random.below(static_cast<int>(inner.size())))];
                        fresh.replaceContents(innerAt, random.make("/inner", 4), false);
                    }
                    const int32_t countBefore = tree.count();
                    const FileTree before = tree;
                    std::vector<NodeID> reordered;
                    log << " graft(" << fresh.count() << " nodes, " << at.index << ", " << matching << ")";
                    ASSERT_EQ(tree.graft(fresh, at, admin, &reordered), matching)
                        << "seed " << seed << ":" << log.str();
                    ASSERT_EQ(sorted(reordered), reorderedBetween(before, tree, at))
                        << "seed " << seed << ":" << log.str();
                    if (matching) {
                        // On success the count grows by fresh.count() - 1, and the folder takes
                        // the new root's size and date.
                        ASSERT_EQ(tree.count(), countBefore + fresh.count() - 1);
                        ASSERT_EQ(tree.size(at), fresh.size(FileTree::root()));
                        ASSERT_EQ(tree.scannedSince(at), fresh.scannedAt());
                    } else {
                        // A refused graft must change nothing.
                        ASSERT_TRUE(tree == before) << "seed " << seed << ":" << log.str();
                    }
                }
            }
            ASSERT_EQ(tree.verify(), std::nullopt) << "seed " << seed << ":" << log.str();
            ASSERT_EQ(positionsDisagree(tree), std::nullopt) << "seed " << seed << ":" << log.str();
        }

        // The edited tree travels through the transfer format unchanged.
        const std::vector<uint8_t> block = tree.transferData();
        const FileTree decoded{std::span<const uint8_t>(block)};
        ASSERT_EQ(decoded.nodes(), tree.nodes()) << "seed " << seed;
        ASSERT_EQ(decoded.names(), tree.names()) << "seed " << seed;
        ASSERT_EQ(decoded.order(), tree.order()) << "seed " << seed;
        ASSERT_EQ(decoded.rootPath(), tree.rootPath()) << "seed " << seed;
        ASSERT_EQ(decoded.verify(), std::nullopt) << "seed " << seed;
        ASSERT_EQ(positionsDisagree(decoded), std::nullopt) << "seed " << seed;
    }
}

// Removing many nodes at once must leave what removing them one by one leaves: the same sizes,
// counts, flags and live children; only siblings of equal size may stand in another order.
TEST(FileTreeEdits, RemoveBatchMatchesRemovingOneByOne) {
    constexpr uint64_t firstSeed = 0xba7c4ed;
    for (uint64_t seed = firstSeed; seed < firstSeed + 300; ++seed) {
        RandomTrees random(seed);
        // Up to 121 nodes requested, so batches meet larger trees than the edit sequences.
        FileTree tree = random.make("/data", 2 + random.below(120));
        // Some earlier removals, so that batches meet removed tails and removed ancestors.
        for (int i = 0, n = random.below(3); i < n; ++i)
            tree.remove(NodeID{random.below(tree.count())});
        std::vector<NodeID> batch;
        // 1 to 12 ids, possibly repeated or out of range, since removing twice or out of range is
        // a no-op for remove().
        for (int i = 0, n = 1 + random.below(12); i < n; ++i)
            batch.push_back(random.chance(95) ? NodeID{random.below(tree.count())}
                                              : NodeID{random.below(tree.count() + 2) - 1});
        std::ostringstream named;
        for (const NodeID id : batch)
            named << ' ' << id.index;
        // Every failure below names the seed and the batch.
        SCOPED_TRACE("seed " + std::to_string(seed) + ", batch" + named.str());

        const FileTree before = tree;
        FileTree oneByOne = tree;
        for (const NodeID id : batch)
            oneByOne.remove(id);
        std::vector<NodeID> reordered;
        tree.removeBatch(batch, &reordered);

        ASSERT_EQ(tree.verify(), std::nullopt);
        ASSERT_EQ(positionsDisagree(tree), std::nullopt);
        // The node records must match exactly; only order() may differ, among ties.
        ASSERT_EQ(tree.nodes(), oneByOne.nodes());
        ASSERT_EQ(sorted(reordered), reorderedBetween(before, tree, std::nullopt));
        // Per parent, the live children must have the same sizes in the same order and the same
        // members, so only equal-size siblings may change places.
        for (int32_t p = 0; p < tree.count(); ++p) {
            const auto batchRun = tree.childIndexes(NodeID{p});
            const auto singleRun = oneByOne.childIndexes(NodeID{p});
            std::vector<int32_t> a(batchRun.begin(), batchRun.end()), b(singleRun.begin(), singleRun.end());
            std::vector<uint64_t> sizesA, sizesB;
            for (int32_t k : a)
                sizesA.push_back(tree.size(NodeID{k}));
            for (int32_t k : b)
                sizesB.push_back(oneByOne.size(NodeID{k}));
            ASSERT_EQ(sizesA, sizesB) << "children of " << p;
            std::sort(a.begin(), a.end());
            std::sort(b.begin(), b.end());
            ASSERT_EQ(a, b) << "children of " << p;
        }

        // Every live node taken out can be put back, the later ones first, which gives back the
        // tree (one inside a subtree removed before stays out, as with remove()).
        for (bool restored = true; restored;) {
            restored = false;
            for (auto id = batch.rbegin(); id != batch.rend(); ++id) {
                // Only nodes live before the batch are restored, so removals made before it stay
                // in place.
                const bool live = id->index > 0 && id->index < before.count() && before.isLive(*id);
                if (live) restored = tree.restore(*id) || restored;
            }
        }
        // A node already inside a removed subtree before the batch is not live, so it cannot be
        // put back, and the tree cannot then match `before` exactly.
        const bool intoRemovedSubtree = std::any_of(batch.begin(), batch.end(), [&](NodeID id) {
            return id.index > 0 && id.index < before.count() && !contains(before.flags(id), Flags::removed) &&
                   !before.isLive(id);
        });
        ASSERT_EQ(tree.verify(), std::nullopt);
        if (!intoRemovedSubtree) {
            ASSERT_EQ(tree.nodes(), before.nodes());
        }
    }
}

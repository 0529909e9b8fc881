/*
 * Tests the in-memory file tree and the helpers it relies on. Trees are put together with
 * TreeBuilder, and its build() step rolls sizes and item counts up into each folder and orders
 * each folder's children largest first. The built trees are then queried for children, paths,
 * ancestry, flags and package membership. The verify test passes hand-damaged node and order
 * arrays straight to the FileTree constructor, so each broken invariant has to be reported on its
 * own. Separate groups cover the package-name rule and UTF-8 repair: path and name text show
 * replacement characters, while the byte accessors return the stored bytes.
 */
#include "scankit/base/utf8.h"
#include "scankit/tree/file_tree.h"
#include "scankit/tree/package_rule.h"
#include "support/tree_builder.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

using namespace hollowmere;
using hollowmere::test::TreeBuilder;
using Kind = FileTree::Kind;
using Flags = FileTree::Flags;

namespace {

// Turns node IDs into plain indexes so results can be compared against integer vector literals.
std::vector<int32_t> indexes(const std::vector<NodeID>& ids) {
    std::vector<int32_t> out;
    for (NodeID id : ids)
        out.push_back(id.index);
    return out;
}

} // namespace

TEST(FileTree, RootAloneFinishesEmpty) {
    const FileTree tree = TreeBuilder("/Users/ann/Empty").build();
    EXPECT_EQ(tree.count(), 1);
    EXPECT_EQ(tree.size(FileTree::root()), 0u);
    EXPECT_EQ(tree.itemCount(FileTree::root()), 0u);
    EXPECT_EQ(tree.order(), std::vector<int32_t>{0});
    // A one-node tree stores one 32-byte node record, one 4-byte order entry and its name bytes.
    EXPECT_EQ(tree.storageBytes(), 32u + 4u + tree.names().size());
    EXPECT_EQ(tree.verify(), std::nullopt);
}

TEST(FileTree, FinishRollsUpAndOrdersLargestFirstWithIndexTieBreak) {
    TreeBuilder b("/data");
    // add appends the listed nodes under the given parent and returns the first one's index. So P
    // is 1, x is 2 and y is 3, and the later group a, b, c becomes 4, 5 and 6.
    const int32_t p = b.add(0, {{"P", Kind::folder}, {"x", Kind::file, 1}, {"y", Kind::file, 2}});
    b.add(p, {{"a", Kind::file, 5}, {"b", Kind::file, 9}, {"c", Kind::file, 5}});
    const FileTree tree = b.build();

    // b (9) comes first, then a and c tie at 5 and keep index order, giving 5, 4, 6. At the root,
    // P's rolled-up 19 beats y's 2 and x's 1.
    EXPECT_EQ(indexes(tree.children(NodeID{p})), (std::vector<int32_t>{5, 4, 6}));
    EXPECT_EQ(indexes(tree.children(FileTree::root())), (std::vector<int32_t>{1, 3, 2}));
    // child(i, parent) picks the i-th entry of that ordered run, here a at index 4.
    EXPECT_EQ(tree.child(1, NodeID{p}), NodeID{4});
    EXPECT_EQ(tree.size(NodeID{p}), 19u);
    EXPECT_EQ(tree.itemCount(NodeID{p}), 3u);
    EXPECT_EQ(tree.size(FileTree::root()), 22u);
    // Item counts include every descendant, folders too: P, x and y plus a, b and c make 6 for the
    // root, and its size is 19 + 1 + 2 = 22.
    EXPECT_EQ(tree.itemCount(FileTree::root()), 6u);
    EXPECT_EQ(tree.verify(), std::nullopt);
}

TEST(FileTree, DatalessMarksEveryAncestor) {
    TreeBuilder b("/");
    // Indexes: a is 1, side 2, b 3, cloud.mov 4, and inner (under side) 5.
    const int32_t a = b.add(0, {{"a", Kind::folder}, {"side", Kind::folder}});
    const int32_t bb = b.add(a, {{"b", Kind::folder}});
    b.add(bb, {{"cloud.mov", Kind::file, 4096, Flags::dataless}});
    // A folder flagged containsDataless by an earlier edit passes it on without being dataless.
    b.add(a + 1, {{"inner", Kind::folder, 0, Flags::containsDataless}});
    const FileTree tree = b.build();
    // Root, a and b are marked through the dataless file; side is marked only because its child
    // inner already carries the flag.
    for (int32_t i : {0, a, bb, a + 1}) {
        EXPECT_TRUE(contains(tree.flags(NodeID{i}), Flags::containsDataless)) << "node " << i;
    }
    // The dataless file itself does not get containsDataless; only the folders above it do.
    EXPECT_FALSE(contains(tree.flags(NodeID{bb + 1}), Flags::containsDataless));
}

TEST(FileTree, PathsAndUrls) {
    struct Case {
        std::string rootPath;
        std::vector<std::string_view> chain; // names below the root
        std::string expected;
        std::string bytes; // pathBytes, where it differs from the text
    };
    // An empty bytes field means pathBytes must equal the text form. Only the stray-byte case
    // differs: there path() shows the replacement character and pathBytes() the raw byte.
    const Case cases[] = {
        {"/", {}, "/", {}},
        {"/", {"Users"}, "/Users", {}},
        {"/Users/ann", {}, "/Users/ann", {}},
        {"/Users/ann", {"Documents", "a.txt"}, "/Users/ann/Documents/a.txt", {}},
        {"/srv",
         {"bad\xff"
          "name",
          "f"},
         "/srv/bad\xEF\xBF\xBDname/f",
         "/srv/bad\xff"
         "name/f"},
    };
    for (const Case& c : cases) {
        TreeBuilder b(c.rootPath, "display name");
        // Each name goes one level deeper, so node ends as the deepest folder, or as the root when
        // the chain is empty. The root-only cases check that no slash is doubled.
        int32_t node = 0;
        for (std::string_view name : c.chain)
            node = b.add(node, {{name, Kind::folder}});
        const FileTree tree = b.build();
        EXPECT_EQ(tree.path(NodeID{node}), c.expected);
        EXPECT_EQ(tree.pathBytes(NodeID{node}), c.bytes.empty() ? c.expected : c.bytes);
        // Every node in this loop is a folder, so its URL carries the repaired text path and is
        // marked as a directory.
        EXPECT_EQ(tree.url(NodeID{node}), (FileTree::FileUrl{c.expected, true}));
    }

    TreeBuilder b("/home/ann");
    // The name ends in a truncated multi-byte sequence: name() shows one replacement character,
    // nameBytes() returns the stored bytes, and a file's URL is not a directory.
    b.add(0, {{"notes\xc3", Kind::file, 1}});
    const FileTree tree = b.build();
    EXPECT_EQ(tree.name(NodeID{1}), "notes\xEF\xBF\xBD");
    EXPECT_EQ(tree.nameBytes(NodeID{1}), "notes\xc3");
    EXPECT_FALSE(tree.url(NodeID{1}).isDirectory);
}

TEST(FileTree, AncestryAndParents) {
    TreeBuilder b("/v");
    // a is 1, r is 2, c is 3, r2 is 4 and f is 5.
    const int32_t a = b.add(0, {{"a", Kind::folder}, {"r", Kind::folder, 0, Flags::restricted}});
    const int32_t c = b.add(a, {{"c", Kind::folder}, {"r2", Kind::folder, 0, Flags::restricted}});
    const int32_t f = b.add(c, {{"f", Kind::file, 1}});
    const FileTree tree = b.build();

    // ancestors runs from the root down to the node itself, inclusive.
    EXPECT_EQ(indexes(tree.ancestors(NodeID{f})), (std::vector<int32_t>{0, a, c, f}));
    EXPECT_TRUE(tree.isAncestor(NodeID{a}, NodeID{f}));
    // isAncestor is strict, so a node is not its own ancestor.
    EXPECT_FALSE(tree.isAncestor(NodeID{f}, NodeID{f}));
    EXPECT_FALSE(tree.isAncestor(NodeID{f}, NodeID{a}));
    EXPECT_EQ(tree.parent(FileTree::root()), std::nullopt);
    EXPECT_EQ(tree.parent(NodeID{f}), NodeID{c});
}

TEST(FileTree, RemovedNodesAreNeitherLiveNorListedAsRestricted) {
    TreeBuilder b("/v");
    const int32_t a = b.add(0, {{"a", Kind::folder}, {"r", Kind::folder, 0, Flags::restricted}});
    const int32_t c = b.add(a, {{"c", Kind::folder}, {"r2", Kind::folder, 0, Flags::restricted}});
    const int32_t f = b.add(c, {{"f", Kind::file, 1}});
    FileTree tree = b.build();
    // Restricted folders are listed by index, whatever their depth.
    EXPECT_EQ(indexes(tree.restrictedFolders()), (std::vector<int32_t>{a + 1, c + 1}));

    // Negative, one-past-the-end and far-out indexes all count as not live.
    for (int32_t bad : {-1, tree.count(), 1 << 30})
        EXPECT_FALSE(tree.isLive(NodeID{bad})) << bad;
    EXPECT_TRUE(tree.isLive(NodeID{f}));

    // Removing the grandparent takes the file and the restricted folder below it out.
    TreeBuilder removed = b;
    // The copy gets the removed flag, so b keeps the tree as first built.
    removed.setFlags(a, Flags::removed);
    tree = removed.buildUnfinished();
    // Removal follows ancestry: f drops out because a is removed, while a's sibling r stays live
    // and r2, below a, leaves restrictedFolders.
    EXPECT_FALSE(tree.isLive(NodeID{f}));
    EXPECT_TRUE(tree.isLive(NodeID{a + 1}));
    EXPECT_EQ(indexes(tree.restrictedFolders()), (std::vector<int32_t>{a + 1}));
}

TEST(FileTree, PackageMembership) {
    TreeBuilder b("/Applications");
    // The first entry at 1 is a package and its sibling at 2 a plain folder; contents is 3 and the
    // nested package 4.
    const int32_t app = b.add(0, {{"Mail.app", Kind::package}, {"Notes", Kind::folder}});
    const int32_t contents = b.add(app, {{"Contents", Kind::folder}});
    b.add(contents, {{"Inner.app", Kind::package}});
    FileTree tree = b.build();
    // A package is not counted as inside a package; what lies below it is, a nested package
    // included.
    EXPECT_FALSE(tree.isInsidePackage(NodeID{app}));
    EXPECT_TRUE(tree.isInsidePackage(NodeID{contents}));
    EXPECT_TRUE(tree.isInsidePackage(NodeID{contents + 1}));
    EXPECT_FALSE(tree.isInsidePackage(NodeID{app + 1}));

    // The scanned folder lies inside a package: everything but the root is inside one.
    const FileTree inside = TreeBuilder("/Applications/Mail.app/Contents").build();
    // The root path has a package component, so the root counts as a package part. isInsidePackage
    // still answers false for the root itself but true for its children.
    EXPECT_TRUE(inside.rootIsPackagePart());
    EXPECT_FALSE(inside.isInsidePackage(FileTree::root()));
    TreeBuilder ib("/Applications/Mail.app/Contents");
    ib.add(0, {{"Info.plist", Kind::file, 1}});
    EXPECT_TRUE(ib.build().isInsidePackage(NodeID{1}));
}

TEST(FileTree, ARootReadAsAdministratorCoversEveryNode) {
    TreeBuilder b("/Applications");
    const int32_t app = b.add(0, {{"Mail.app", Kind::package}, {"Notes", Kind::folder}});
    const int32_t contents = b.add(app, {{"Contents", Kind::folder}});
    FileTree tree = b.build();
    EXPECT_FALSE(tree.isReadAsAdministrator(NodeID{contents}));
    // One mark on the root is enough for a node two levels down to report being read as
    // administrator.
    tree.markRootReadAsAdministrator();
    EXPECT_TRUE(tree.isReadAsAdministrator(NodeID{contents}));
    EXPECT_TRUE(contains(tree.flags(FileTree::root()), Flags::readAsAdministrator));
}

TEST(FileTree, FreedByTrashingCountsNothingForAFileWithOtherNames) {
    TreeBuilder b("/d");
    const int32_t folder = b.add(0, {{"folder", Kind::folder}});
    b.add(folder, {{"linked", Kind::file, 8192, Flags::otherNames}, {"plain", Kind::file, 4096}});
    const FileTree tree = b.build();
    // A file with other names frees nothing when asked alone. The folder still reports 8192 + 4096
    // = 12288, so the exclusion shows only when the file itself is asked.
    EXPECT_EQ(tree.freedByTrashing(NodeID{folder + 1}), 0u);
    EXPECT_EQ(tree.freedByTrashing(NodeID{folder + 2}), 4096u);
    EXPECT_EQ(tree.freedByTrashing(NodeID{folder}), 12288u);
}

TEST(FileTree, ScannedSinceIsTheScanDateWithoutRescans) {
    FileTree tree = TreeBuilder("/d").build();
    const Date when = Date(std::chrono::seconds(1'700'000'000));
    // With no rescans recorded, scannedSince gives the tree's scan date.
    tree.setScannedAt(when);
    EXPECT_EQ(tree.scannedSince(FileTree::root()), when);
}

TEST(FileTree, KindRawValues) {
    // Raw kinds 0 through 4 are valid, and 5 is the first invalid value.
    for (uint8_t raw = 0; raw < 5; ++raw)
        EXPECT_TRUE(FileTree::isValidKind(raw));
    EXPECT_FALSE(FileTree::isValidKind(5));
    EXPECT_FALSE(FileTree::isValidKind(255));
}

TEST(FileTree, VerifyFindsBrokenInvariants) {
    TreeBuilder b("/d");
    const int32_t p = b.add(0, {{"p", Kind::folder}, {"q", Kind::file, 3}});
    b.add(p, {{"a", Kind::file, 7}, {"b", Kind::file, 2}});
    const FileTree good = b.build();
    // The good tree is root 0, p 1, q 2 (3 bytes), a 3 (7) and b 4 (2); each case below breaks one
    // rule in it.
    ASSERT_EQ(good.verify(), std::nullopt);

    using Nodes = std::vector<FileTree::Node>;
    using Order = std::vector<int32_t>;
    // Order positions 3 and 4 hold p's run, so swapping them puts b before the larger a. The
    // parent case gives p the later index 2. The removed case leaves b's 2 bytes in the sums, and
    // the dataless case flags a without marking p or the root.
    const std::pair<const char*, std::function<void(Nodes&, Order&)>> cases[] = {
        {"size not the sum", [](Nodes& n, Order&) { n[1].size += 1; }},
        {"items not the count", [](Nodes& n, Order&) { n[0].items -= 1; }},
        {"children out of order", [](Nodes&, Order& o) { std::swap(o[3], o[4]); }},
        {"order not a permutation", [](Nodes&, Order& o) { o[4] = 3; }},
        {"order too short", [](Nodes&, Order& o) { o.pop_back(); }},
        {"parent after child", [](Nodes& n, Order&) { n[1].parent = 2; }},
        {"invalid kind", [](Nodes& n, Order&) { n[2].kind = 5; }},
        {"name out of bounds", [](Nodes& n, Order&) { n[2].nameStart = 1000; }},
        {"file with children", [](Nodes& n, Order&) { n[2].childCount = 1; }},
        {"root not a folder", [](Nodes& n, Order&) { n[0].kind = static_cast<uint8_t>(Kind::package); }},
        {"removed child counted", [](Nodes& n, Order&) { n[4].flags = static_cast<uint8_t>(Flags::removed); }},
        {"dataless not carried", [](Nodes& n, Order&) { n[3].flags = static_cast<uint8_t>(Flags::dataless); }},
    };
    for (const auto& [what, mutate] : cases) {
        // Fresh copies are taken for each case, so every mutation is checked alone.
        Nodes nodes = good.nodes();
        Order order = good.order();
        mutate(nodes, order);
        // Building straight from nodes, names and order skips the builder, so verify sees the
        // damage exactly as given.
        EXPECT_NE(FileTree("/d", nodes, good.names(), order).verify(), std::nullopt) << what;
    }
}

TEST(PackageRule, Names) {
    // Matching uses only the last extension and folds case, and it needs a non-empty stem; an
    // extension of 15 bytes or more is rejected. The Kelvin literal is split because the following
    // e would otherwise continue the hex escape.
    const std::pair<std::string_view, bool> cases[] = {
        {"Project.xcodeproj", true},
        {".app", false},
        {"Report.verylongextension", false},
        {"Foo.bar.app", true},
        {"Foo.app.zip", false},
        {"Show.FCPBundle", true},
        {"Tool.APP", true},
        {"noext", false},
        {"trailing.", false},
        {"Keynote.\xE2\x84\xAA"
         "ey",
         true},                       // Kelvin sign lower-cases to "k"
        {"a.abcdefghijklmno", false}, // 15-byte extension
        {"Caf\xC3\xA9.app", true},
        {"x.\xC3\xA1pp", false},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(PackageRule::matches(name), expected) << name;
}

TEST(PackageRule, RootPathComponents) {
    // Any component of the root path that is a package name counts, the last one included; a bare
    // dot-name does not.
    const std::pair<std::string_view, bool> cases[] = {
        {"/Applications/Mail.app/Contents", true},
        {"/Applications/Mail.app", true},
        {"/Users/ann/.app", false},
        {"/Volumes/X/Show.FCPBundle/Media", true},
        {"/", false},
    };
    for (const auto& [path, expected] : cases) {
        // Empty node and name arrays are enough here, because the answer comes from the path
        // given.
        EXPECT_EQ(FileTree(std::string(path), {}, {}).rootIsPackagePart(), expected) << path;
    }
}

TEST(Utf8, RepairReplacesEachIllFormedSubsequence) {
    // Each maximal ill-formed piece becomes one replacement character. A truncated sequence
    // collapses to one, while bytes that can never start a valid sequence are replaced one by one.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"plain", "plain"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},
        {"\x80", "\xEF\xBF\xBD"},
        {"a\xE2\x82", "a\xEF\xBF\xBD"},                           // truncated three-byte sequence: one
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                 // overlong: each byte
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}, // surrogate
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(repairUtf8(in), out);
        // isValidUtf8 holds exactly when repair would leave the input unchanged.
        EXPECT_EQ(isValidUtf8(in), in == out);
    }
}

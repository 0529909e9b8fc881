/*
 * Tests the binary transfer block that a FileTree encodes and decodes. The block is a 40-byte
 * little-endian header (magic, record size and four counts), then 32-byte node records, the name
 * bytes, one 4-byte order entry per node and the root path. The helpers read and patch fields by
 * offset, so each malformed case can damage chosen fields and check the decoder's message.
 * Decoding runs in a fixed order: header, counts, total length, kinds, the other node checks,
 * order entries, then child runs. The scan time is not carried in the block, so comparisons copy
 * it over first.
 */
#include "raw_tree.h"
#include "scankit/scan/disk_scanner.h"
#include "scankit/tree/file_tree.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace hollowmere;
using hollowmere::test::editedTree;
using hollowmere::test::RawTree;
using hollowmere::test::TempDir;
using Kind = FileTree::Kind;
using Flags = FileTree::Flags;
using Block = std::vector<uint8_t>;

namespace {

// Little-endian field access by offset, independent of the encoder's own structures.
uint64_t readLE(const Block& b, size_t offset, size_t width) {
    uint64_t value = 0;
    // Counting k down from width - 1 shifts the highest byte in first, so the byte at offset ends
    // up least significant. at() throws instead of reading past the block.
    for (size_t k = width; k-- > 0;)
        value = value << 8 | b.at(offset + k);
    return value;
}

void writeLE(Block& b, size_t offset, size_t width, uint64_t value) {
    // Writes the low byte first, the inverse of readLE; bits beyond width are dropped.
    for (size_t k = 0; k < width; ++k)
        b.at(offset + k) = static_cast<uint8_t>(value >> (8 * k));
}

constexpr size_t nodeOffset(size_t i) {
    // Nodes follow the 40-byte header at 32 bytes each, so node 2 starts at 104.
    return 40 + 32 * i;
}

// Node field offsets inside a record.
enum Field : size_t {
    size = 0,
    nameStart = 8,
    parent = 12,
    firstChild = 16,
    childCount = 20,
    items = 24,
    nameLength = 28,
    kind = 30,
    flags = 31
};

void setField(Block& b, size_t node, Field field, int64_t value) {
    // size is 8 bytes wide, nameLength 2, kind and flags 1 (the only offsets at or above kind),
    // and every other field 4.
    const size_t width = field == size ? 8 : field == nameLength ? 2 : field >= kind ? 1 : 4;
    writeLE(b, nodeOffset(node) + field, width, static_cast<uint64_t>(value));
}

size_t orderOffset(const Block& b) {
    // The order section is found from the block's own header counts; for editedTree it starts at
    // 40 + 224 + 10 = 274.
    return 40 + 32 * readLE(b, 8, 8) + readLE(b, 16, 8);
}

void setOrder(Block& b, size_t position, int32_t entry) {
    // Negative entries are written as their 32-bit two's-complement pattern, so -1 becomes all
    // ones.
    writeLE(b, orderOffset(b) + 4 * position, 4, static_cast<uint32_t>(entry));
}

std::string decodeError(const Block& block) {
    try {
        // Success returns a marker string. Any failure must be the malformed case, and its message
        // is returned for comparison.
        FileTree tree{std::span<const uint8_t>(block)};
        return "decoded";
    } catch (const FileTree::TransferError& error) {
        EXPECT_EQ(error.which(), FileTree::TransferError::Case::malformed);
        return error.message();
    }
}

// The root and `children` files below it, the smallest last.
FileTree flatTree(int children) {
    RawTree raw("/flat");
    raw.add("flat", Kind::folder, 0, -1, 1, children, static_cast<uint32_t>(children));
    // Sizes fall with the index (999, 998, ...), so index order is already largest first.
    for (int i = 1; i <= children; ++i)
        raw.add("f" + std::to_string(i), Kind::file, 1000 - i, 0);
    return raw.build();
}

FileTree decodedCopy(const FileTree& tree) {
    // Decoding stamps its own scan time, so the original's is copied over before the trees are
    // compared.
    FileTree decoded{std::span<const uint8_t>(tree.transferData())};
    decoded.setScannedAt(tree.scannedAt());
    return decoded;
}

} // namespace

TEST(TreeTransfer, RootOnlyTreeHasTheMinimalLengthAndDecodesEqual) {
    RawTree raw("/home/ann");
    raw.add("ann", Kind::folder, 0, -1);
    const FileTree tree = raw.build();
    const Block block = tree.transferData();
    // The block holds the 40-byte header, one 32-byte node, 3 name bytes, one 4-byte order entry
    // and the 9-byte root path.
    EXPECT_EQ(block.size(), 40u + 32 + 3 + 4 + 9);

    const auto before = Clock::now();
    FileTree decoded{std::span<const uint8_t>(block)};
    // The decoded tree's scan time is set while it decodes, so it falls between the two clock
    // reads.
    EXPECT_GE(decoded.scannedAt(), before);
    EXPECT_LE(decoded.scannedAt(), Clock::now());
    decoded.setScannedAt(tree.scannedAt());
    EXPECT_EQ(decoded, tree);
}

TEST(TreeTransfer, BlockLaysOutHeaderNodesNamesOrderAndRootPath) {
    const FileTree tree = editedTree();
    const Block b = tree.transferData();
    const size_t n = 7, names = 10, root = tree.rootPath().size();
    // The sections sit back to back, with nothing between or after them.
    ASSERT_EQ(b.size(), 40 + 32 * n + names + 4 * n + root);

    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "1THW");
    // The four magic bytes, read as one little-endian integer; the record-size field that follows
    // must be 32.
    EXPECT_EQ(readLE(b, 0, 4), 0x57485431u);
    EXPECT_EQ(readLE(b, 4, 4), 32u);
    EXPECT_EQ(readLE(b, 8, 8), n);
    EXPECT_EQ(readLE(b, 16, 8), names);
    // The order count equals the node count: one entry per node.
    EXPECT_EQ(readLE(b, 24, 8), n);
    EXPECT_EQ(readLE(b, 32, 8), root);

    for (size_t i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        const FileTree::Node& node = tree.nodes()[i];
        const size_t at = nodeOffset(i);
        EXPECT_EQ(readLE(b, at + size, 8), node.size);
        EXPECT_EQ(readLE(b, at + nameStart, 4), node.nameStart);
        EXPECT_EQ(static_cast<int32_t>(readLE(b, at + parent, 4)), node.parent);
        EXPECT_EQ(readLE(b, at + firstChild, 4), static_cast<uint32_t>(node.firstChild));
        EXPECT_EQ(readLE(b, at + childCount, 4), static_cast<uint32_t>(node.childCount));
        EXPECT_EQ(readLE(b, at + items, 4), node.items);
        EXPECT_EQ(readLE(b, at + nameLength, 2), node.nameLength);
        EXPECT_EQ(b[at + kind], node.kind);
        EXPECT_EQ(b[at + flags], node.flags);
    }
    const size_t namesAt = nodeOffset(n);
    EXPECT_EQ(std::string(b.begin() + namesAt, b.begin() + namesAt + names), "dataabxyxz");
    // editedTree's order is the identity, so position k holds node k.
    for (size_t k = 0; k < n; ++k)
        EXPECT_EQ(readLE(b, namesAt + names + 4 * k, 4), k);
    // The root path is the block's tail, and its length comes only from the header.
    EXPECT_EQ(std::string(b.end() - static_cast<ptrdiff_t>(root), b.end()), "/srv/Mail.app/data");
}

TEST(TreeTransfer, EditedTreeKeepsEveryFlagAndIndex) {
    const FileTree tree = editedTree();
    ASSERT_EQ(tree.verify(), std::nullopt);
    const Block block = tree.transferData();
    FileTree decoded{std::span<const uint8_t>(block)};

    // Removed nodes, flags and stale runs come through decoding unchanged, and re-encoding gives
    // back the same bytes.
    EXPECT_EQ(decoded.nodes(), tree.nodes());
    EXPECT_EQ(decoded.names(), tree.names());
    EXPECT_EQ(decoded.order(), tree.order());
    EXPECT_EQ(decoded.rootPath(), "/srv/Mail.app/data");
    // The decoded root path has a package component, so the root counts as a package part.
    EXPECT_TRUE(decoded.rootIsPackagePart());
    EXPECT_TRUE(decoded.rescannedAt().empty());
    EXPECT_EQ(decoded.verify(), std::nullopt);
    EXPECT_EQ(decoded.transferData(), block);
    EXPECT_FALSE(decoded.isLive(NodeID{3}));
    EXPECT_TRUE(decoded.isReadAsAdministrator(NodeID{6}));
}

TEST(TreeTransfer, ScannedTreeRoundTripsNodeForNode) {
    // The directory mixes a hard link, a symbolic link, a package folder and a name with an
    // invalid byte.
    TempDir dir;
    dir.mkdir("docs");
    dir.mkdir("docs/deep");
    dir.mkdir("docs/deep/er");
    dir.mkdir("Tool.app");
    dir.write("docs/a.txt", 5000);
    dir.write("docs/deep/er/b.bin", 70000);
    dir.write("Tool.app/binary", 12000);
    dir.write("top", 300);
    dir.link("docs/a.txt", "second-name");
    dir.symlink("docs", "link");
    dir.write("caf\xC3\xA9 \xFF.txt", 10);

    const FileTree tree = DiskScanner(dir.path(), std::nullopt, {.workers = 2, .resolvesLinks = true}).scan();
    // The root plus eleven entries gives at least 12 nodes.
    ASSERT_GE(tree.count(), 12);
    const FileTree decoded = decodedCopy(tree);
    EXPECT_EQ(decoded, tree);
    EXPECT_EQ(decoded.verify(), std::nullopt);
}

TEST(TreeTransfer, RootPathIsDecodedAsRepairedUtf8) {
    RawTree raw("/tmp/caf\xC3\xA9/\xFF");
    raw.add("x", Kind::folder, 0, -1);
    const FileTree decoded{std::span<const uint8_t>(raw.build().transferData())};
    // The stray byte becomes the replacement character, and the valid two-byte sequence is kept.
    EXPECT_EQ(decoded.rootPath(), "/tmp/caf\xC3\xA9/\xEF\xBF\xBD");
}

// A block that the checks accept although it is not a sound tree: sizes are taken as sent.
TEST(TreeTransfer, SumsAreTakenAsSent) {
    Block block = editedTree().transferData();
    setField(block, 0, size, 1);
    const FileTree decoded{std::span<const uint8_t>(block)};
    // Sums are not recomputed on decode, so the root reports the 1 written into it.
    EXPECT_EQ(decoded.size(decoded.root()), 1u);
    EXPECT_EQ(decoded.childCount(NodeID{1}), 2);
}

struct MalformedCase {
    const char* name;
    std::function<void(Block&)> corrupt;
    std::string message;
};

class MalformedBlock : public testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedBlock, IsRejectedWithItsMessage) {
    // editedTree: 7 nodes, 10 name bytes; its root run is position 1, a's run positions 5-6.
    Block block = editedTree().transferData();
    // The unmodified block must decode, so any failure comes from the corruption alone.
    ASSERT_EQ(decodeError(block), "decoded");
    GetParam().corrupt(block);
    EXPECT_EQ(decodeError(block), GetParam().message);
}

// Besides the traced cases, the list covers: a block under 40 bytes, record size 24, 6 order
// entries for 7 nodes, 2^32 name bytes, and a root path one byte over 1 MiB. It also covers a root
// name starting at 7 past the 10 name bytes, a root parent of 0 instead of -1, and a root run
// starting at -1 or ending at 8 past 7 positions. The rest: negative first child or count, order
// entries of -1 or 7, a non-root first in order, the root's run starting on itself, and repeats.
// Each test is named after its case.
INSTANTIATE_TEST_SUITE_P(
    TreeTransfer, MalformedBlock,
    testing::Values(
        MalformedCase{"Empty", [](Block& b) { b.clear(); }, "short header"},
        MalformedCase{"ThirtyNineBytes", [](Block& b) { b.resize(39); }, "short header"},
        MalformedCase{"OtherMagic",
                      [](Block& b) {
                          // Resizing to 40 keeps a whole header, so it is the magic check, not the
                          // length check, that fails.
                          b.resize(40);
                          b[0] = '2';
                      },
                      "not a Hollowmere tree"},
        MalformedCase{"RecordSize24", [](Block& b) { writeLE(b, 4, 4, 24); }, "another layout"},
        MalformedCase{"NoNodes",
                      [](Block& b) {
                          // Node and order counts are zeroed together, so the missing root is the
                          // only fault.
                          writeLE(b, 8, 8, 0);
                          writeLE(b, 24, 8, 0);
                      },
                      "bad counts"},
        MalformedCase{"TooManyNodes",
                      [](Block& b) {
                          // 2^31 nodes no longer fit a 32-bit signed index; 0x7fffffff is the
                          // largest count that passes.
                          writeLE(b, 8, 8, 1ull << 31);
                          writeLE(b, 24, 8, 1ull << 31);
                      },
                      "bad counts"},
        MalformedCase{"OrderCountNotNodeCount", [](Block& b) { writeLE(b, 24, 8, 6); }, "bad counts"},
        MalformedCase{"NameBytes4GiB", [](Block& b) { writeLE(b, 16, 8, 1ull << 32); }, "bad counts"},
        MalformedCase{"RootPathOverOneMiB", [](Block& b) { writeLE(b, 32, 8, 1048577); }, "bad counts"},
        // The largest counts pass; the length check rejects them before anything is allocated.
        MalformedCase{"LargestCountsInAShortBlock",
                      [](Block& b) {
                          // These are the largest counts accepted. The expected length is 40 + 32
                          // × 2147483647 + 4294967295 + 4 × 2147483647 + 1048576 = 81605427203,
                          // worked out without overflow. The actual length is 320 = 40 + 224 + 10
                          // + 28 + 18.
                          writeLE(b, 8, 8, 0x7fffffff);
                          writeLE(b, 24, 8, 0x7fffffff);
                          writeLE(b, 16, 8, 0xffffffff);
                          writeLE(b, 32, 8, 1048576);
                      },
                      "length 320, expected 81605427203"},
        MalformedCase{"KindBeforeNodeChecks",
                      [](Block& b) {
                          // Node 3's bad parent has the lower index, but all kinds are checked
                          // first, and the lowest bad kind, 5 rather than 6, is named.
                          setField(b, 5, kind, 7);
                          setField(b, 3, parent, 3);
                          setField(b, 6, kind, 5);
                      },
                      "bad kind at 5"},
        MalformedCase{"RootNameOutOfRange", [](Block& b) { setField(b, 0, nameStart, 7); }, "name out of range at 0"},
        MalformedCase{"RootNameRangeWrapsIn32Bits",
                      [](Block& b) {
                          // 0xffffffff + 2 wraps to 1 in 32-bit arithmetic and would look in
                          // range, so it still has to be caught.
                          setField(b, 0, nameStart, 0xffffffff);
                          setField(b, 0, nameLength, 2);
                      },
                      "name out of range at 0"},
        MalformedCase{"RootWithParent", [](Block& b) { setField(b, 0, parent, 0); }, "root with a parent"},
        MalformedCase{"RootFirstChildNegative", [](Block& b) { setField(b, 0, firstChild, -1); },
                      "children out of range at 0"},
        MalformedCase{"RootChildrenPastEnd", [](Block& b) { setField(b, 0, childCount, 7); },
                      "children out of range at 0"},
        MalformedCase{"NameBeforeParent",
                      [](Block& b) {
                          // Node 4 has both a bad name and a bad parent, and the name is the one
                          // reported.
                          setField(b, 4, nameStart, 10);
                          setField(b, 4, parent, 9);
                      },
                      "name out of range at 4"},
        MalformedCase{"NegativeFirstChild", [](Block& b) { setField(b, 2, firstChild, -3); },
                      "children out of range at 2"},
        MalformedCase{"ChildRunWrapsIn32Bits",
                      [](Block& b) {
                          // 0x7fffffff + 1 overflows a 32-bit signed sum, yet the run must still
                          // be rejected.
                          setField(b, 3, firstChild, 0x7fffffff);
                          setField(b, 3, childCount, 1);
                      },
                      "children out of range at 3"},
        MalformedCase{"NegativeChildCount", [](Block& b) { setField(b, 6, childCount, -1); },
                      "children out of range at 6"},
        MalformedCase{"OrderEntryNegative", [](Block& b) { setOrder(b, 3, -1); }, "order out of range"},
        MalformedCase{"OrderEntryN", [](Block& b) { setOrder(b, 6, 7); }, "order out of range"},
        MalformedCase{"NodeChecksBeforeOrder",
                      [](Block& b) {
                          // A bad order entry and a bad parent together: node checks run first,
                          // and a node may not be its own parent.
                          setOrder(b, 3, -1);
                          setField(b, 6, parent, 6);
                      },
                      "bad parent at 6"},
        // Beyond the index checks: child links that would loop or repeat.
        MalformedCase{"RootNotFirstInOrder", [](Block& b) { setOrder(b, 0, 2); }, "root not first in order"},
        MalformedCase{"RootListsItself", [](Block& b) { setField(b, 0, firstChild, 0); }, "foreign child at 0"},
        MalformedCase{"ChildOfAnotherNode",
                      [](Block& b) {
                          // Swapping positions 2 and 5 puts node 2 into a's run at positions 5-6,
                          // so node 1 is named as the node whose run lists another node's child.
                          setOrder(b, 5, 2);
                          setOrder(b, 2, 5);
                      },
                      "foreign child at 1"},
        MalformedCase{"FolderListsItsParent",
                      [](Block& b) {
                          // Node 5 becomes a folder whose one-entry run at position 1 lists a node
                          // that is not its child.
                          setField(b, 5, kind, 1);
                          setField(b, 5, firstChild, 1);
                          setField(b, 5, childCount, 1);
                      },
                      "foreign child at 5"},
        MalformedCase{"ChildListedTwice", [](Block& b) { setOrder(b, 6, 5); }, "repeated child at 1"},
        // a's old, removed run lists y a second time: restoring y would list it in two runs.
        MalformedCase{"NodeTwiceInARemovedRun", [](Block& b) { setOrder(b, 3, 4); }, "order repeats node 4"}),
    [](const testing::TestParamInfo<MalformedCase>& info) { return info.param.name; });

TEST(TreeTransfer, LengthMessageGivesActualAndExpectedLength) {
    // 40 + 36 + 1000 name bytes + 24 root path bytes = 1100.
    RawTree raw("/volumes/archive/backups");
    raw.add(std::string(1000, 'n'), Kind::folder, 0, -1);
    Block block = raw.build().transferData();
    ASSERT_EQ(block.size(), 1100u);
    // One byte too many and one too few are both rejected; the message gives the actual length,
    // then the expected one.
    block.push_back(0);
    EXPECT_EQ(decodeError(block), "length 1101, expected 1100");
    block.resize(1099);
    EXPECT_EQ(decodeError(block), "length 1099, expected 1100");
}

TEST(TreeTransfer, NodeChecksNameTheFirstBadIndex) {
    // flatTree(14) has 15 nodes: the root and f1 to f14.
    const Block good = flatTree(14).transferData();
    Block block = good;
    // Kind 7 is out of range, so node 12 is named.
    setField(block, 12, kind, 7);
    EXPECT_EQ(decodeError(block), "bad kind at 12");
    // Node 5 pointing at itself, at the later node 9 or at -1 are each bad parents. Node 8 is
    // broken too, but the lower index 5 is the one named.
    for (int32_t parentIndex : {5, 9, -1}) {
        block = good;
        setField(block, 5, parent, parentIndex);
        setField(block, 8, parent, 8);
        EXPECT_EQ(decodeError(block), "bad parent at 5") << parentIndex;
    }
}

TEST(TreeTransfer, ErrorsCompareByMessage) {
    using E = FileTree::TransferError;
    // Errors are equal when their messages are, and what() returns that message.
    EXPECT_EQ(E::malformed("bad counts"), E::malformed("bad counts"));
    EXPECT_NE(E::malformed("bad counts"), E::malformed("short header"));
    EXPECT_STREQ(E::malformed("short header").what(), "short header");
}

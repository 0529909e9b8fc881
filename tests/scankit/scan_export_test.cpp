/*
 * Tests that ScanExport::read turns ncdu-style JSON scan exports into a FileTree, that
 * ScanExport::write output reads back to the same tree, and that malformed, truncated or cancelled
 * input throws instead of yielding a tree. Small helpers wrap text as bytes (bytesOf, open), turn
 * a thrown ScanExport::Error into its message (failure), and look a node up by its full path
 * (find). Most tests share the serverScan fixture; the rest build their input inline, some as
 * chains of 100,000 nested folders.
 */
#include "scankit/base/cancellation.h"
#include "scankit/exchange/scan_export.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <string_view>

using namespace hollowmere;
using Kind = FileTree::Kind;
using Flags = FileTree::Flags;

namespace {

// The span views the string's own storage, so the text must stay alive for as long as read uses
// the bytes.
std::span<const uint8_t> bytesOf(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

ScanExport::Opened open(std::string_view text) {
    return ScanExport::read(bytesOf(text));
}

// The message a text fails with, or "read" when it is read.
std::string failure(std::string_view text) {
    // Exceptions other than ScanExport::Error pass through and fail the test instead of becoming a
    // message.
    try {
        (void)open(text);
        return "read";
    } catch (const ScanExport::Error& e) {
        return e.message();
    }
}

// Walks every index from 0 to count()-1 comparing full paths and returns the first match; callers
// get nullopt for an unknown path and must check before dereferencing.
std::optional<NodeID> find(const FileTree& tree, const std::string& path) {
    for (int32_t i = 0; i < tree.count(); ++i)
        if (tree.path(NodeID{i}) == path) return NodeID{i};
    return std::nullopt;
}

// What ncdu writes for a small server folder: a hard link in two folders, a folder it could not
// read, another file system left out, a link, and names that need escapes or are not UTF-8.
constexpr std::string_view serverScan =
    "[1,2,{\"progname\":\"ncdu\",\"progver\":\"1.18\",\"timestamp\":1700000000},\n"
    "[{\"name\":\"/srv/data/\",\"asize\":4096,\"dsize\":4096,\"dev\":65024},\n"
    "[{\"name\":\"mnt\",\"dev\":41,\"excluded\":\"othfs\"}],\n"
    "[{\"name\":\"closed\",\"asize\":4096,\"dsize\":4096,\"read_error\":true}],\n"
    "[{\"name\":\"a\",\"asize\":4096,\"dsize\":4096,\"uid\":0,\"mode\":16877,\"xattrs\":{\"k\":[1,{\"x\":null}]}},\n"
    "[{\"name\":\"b\",\"asize\":4096,\"dsize\":4096},\n"
    "{\"name\":\"f1link\",\"asize\":6,\"dsize\":4096,\"ino\":77,\"hlnkc\":true,\"nlink\":2}],\n"
    "{\"name\":\"f1\",\"asize\":6,\"dsize\":4096,\"ino\":77,\"hlnkc\":true,\"nlink\":2},\n"
    "{\"name\":\"sym\",\"asize\":2,\"notreg\":true},\n"
    "{\"name\":\"new\\nline \\\"q\\\" back\\\\slash \\u00e9\\ud83d\\ude00\",\"dsize\":8192},\n"
    "{\"name\":\"\xff\xfe"
    "bad\",\"dsize\":512}],\n"
    "[{\"name\":\"Tool.app\"},{\"name\":\"bin\",\"dsize\":100}],\n"
    "{\"name\":\"big\",\"asize\":10000,\"dsize\":12288}]]\n";

} // namespace

TEST(ScanExport, ReadsAServerScanAsTheScannerWouldHaveBuiltIt) {
    const auto opened = open(serverScan);
    const FileTree& tree = opened.tree;
    EXPECT_EQ(tree.verify(), std::nullopt);
    // The origin comes from the header object's progname, progver and timestamp, with timestamp
    // 1700000000 read as that many seconds.
    EXPECT_EQ(opened.origin, (ScanExport::Origin{"ncdu", "1.18", Date(std::chrono::seconds(1700000000))}));
    EXPECT_EQ(tree.scannedAt(), *opened.origin.date);
    // The trailing slash of "/srv/data/" is dropped from the root path, and the root's name is its
    // last component.
    EXPECT_EQ(tree.rootPath(), "/srv/data");
    EXPECT_EQ(tree.name(FileTree::root()), "data");

    // Folders count what is inside them, a hard-linked file once (at its first name in the file).
    EXPECT_EQ(tree.size(FileTree::root()), 4096u + 8192 + 512 + 100 + 12288);
    // The twelve are every entry below the root, folders included: mnt, closed, a, b, f1link, f1,
    // sym, the two oddly named files, Tool.app, bin and big.
    EXPECT_EQ(tree.itemCount(FileTree::root()), 12u);

    struct Expected {
        std::string path;
        Kind kind;
        Flags flags;
        uint64_t size;
    };
    // An excluded "othfs" entry becomes a mount point, read_error marks a folder restricted, and
    // notreg gives Kind::other. f1link, the first hard-link name in the file, keeps its 4096
    // bytes, while f1 also gets hardLink and size 0. Tool.app is expected as a package though its
    // entry holds only a name, and the bytes 0xFF 0xFE each show as U+FFFD.
    const Expected expected[] = {
        {"/srv/data/mnt", Kind::folder, Flags::mountPoint, 0},
        {"/srv/data/closed", Kind::folder, Flags::restricted, 0},
        {"/srv/data/a/b/f1link", Kind::file, Flags::otherNames, 4096},
        {"/srv/data/a/f1", Kind::file, Flags::otherNames | Flags::hardLink, 0},
        {"/srv/data/a/sym", Kind::other, Flags::none, 0},
        {"/srv/data/a/new\nline \"q\" back\\slash \xC3\xA9\xF0\x9F\x98\x80", Kind::file, Flags::none, 8192},
        {"/srv/data/a/\xEF\xBF\xBD\xEF\xBF\xBD"
         "bad",
         Kind::file, Flags::none, 512},
        {"/srv/data/Tool.app", Kind::package, Flags::none, 100},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.path);
        const auto id = find(tree, e.path);
        // ASSERT_TRUE ends the whole test on a missing path, because the checks below dereference
        // the id.
        ASSERT_TRUE(id);
        EXPECT_EQ(tree.kind(*id), e.kind);
        EXPECT_EQ(tree.flags(*id), e.flags);
        EXPECT_EQ(tree.size(*id), e.size);
    }
    // Only the unreadable folder is listed; the excluded mount point is not.
    EXPECT_EQ(tree.restrictedFolders(), std::vector<NodeID>{*find(tree, "/srv/data/closed")});
    // Shown repaired, kept as written.
    EXPECT_EQ(tree.nameBytes(*find(tree, "/srv/data/a/\xEF\xBF\xBD\xEF\xBF\xBD"
                                         "bad")),
              "\xff\xfe"
              "bad");
}

TEST(ScanExport, OurOwnExportReadsBackToTheSameTree) {
    const FileTree tree = open(serverScan).tree;
    char path[] = "/tmp/scan-export-XXXXXX";
    const int fd = ::mkstemp(path);
    ASSERT_GE(fd, 0);
    // No date is passed, and the reread date is expected to equal the tree's scannedAt floored to
    // whole seconds.
    ScanExport::write(tree, fd, {"hollowmere-scan", "0.1", std::nullopt});
    ::close(fd);
    const auto again = ScanExport::readFile(path);
    ::unlink(path);

    EXPECT_EQ(again.origin.program, "hollowmere-scan");
    EXPECT_EQ(again.origin.version, "0.1");
    EXPECT_EQ(again.origin.date, std::chrono::floor<std::chrono::seconds>(tree.scannedAt()));
    ASSERT_EQ(again.tree.count(), tree.count());
    EXPECT_EQ(again.tree.rootPath(), tree.rootPath());
    EXPECT_EQ(again.tree.size(FileTree::root()), tree.size(FileTree::root()));
    EXPECT_EQ(again.tree.restrictedFolders().size(), 1u);
    // Written in display order, so every path, kind and size comes back in the same place; only
    // the hard link's further name loses its flags (the tree has no inode to write).
    for (int32_t p = 0; p < tree.count(); ++p) {
        // Nodes are paired by their position in order(), not by NodeID.
        const NodeID a{tree.order()[static_cast<size_t>(p)]}, b{again.tree.order()[static_cast<size_t>(p)]};
        EXPECT_EQ(again.tree.path(b), tree.path(a));
        EXPECT_EQ(again.tree.kind(b), tree.kind(a));
        EXPECT_EQ(again.tree.size(b), tree.size(a));
        // Both hard-link names carry otherNames in the source, so neither has its flags compared.
        if (!contains(tree.flags(a), Flags::otherNames)) {
            EXPECT_EQ(again.tree.flags(b), tree.flags(a)) << tree.path(a);
        }
    }
}

TEST(ScanExport, MalformedFilesSayWhatWasExpectedAndWhere) {
    // The text opens the root and then 100,000 nested folders without closing any. It is 22 bytes
    // of prefix plus 14 bytes per folder, 1,400,022 bytes in all, so after 50,000 closing brackets
    // the text ends at byte 1,450,022.
    const std::string deep = [] {
        std::string text = "[1,0,{},[{\"name\":\"/d\"}";
        for (int i = 0; i < 100000; ++i)
            text += ",[{\"name\":\"x\"}";
        return text;
    }();
    struct Case {
        std::string text;
        std::string message;
    };
    // Offsets are zero-based and point at the byte found instead. In the missing-colon case,
    // '[1,0,{},[' fills bytes 0–8, the brace is byte 9, the quoted "name" fills 10–15, the space
    // at 16 is skipped, and the quote at 17 stands where ':' was expected.
    const Case cases[] = {
        {"", "the file ends at byte 0 before the scan does (expected '[' at the start of a scan export)"},
        {"[2,0,{},[{\"name\":\"/\"}]]", "expected format version 1, not 2 at byte 1"},
        {"[1,0,{},{\"name\":\"/\"}]", "expected '[' (the scanned folder) at byte 8"},
        {"[1,0,{},[{\"name\":\"/\"},[{\"name\":\"x\"},{\"name\":\"f\"}]",
         "the file ends at byte 49 before the scan does "
         "(expected ',' or ']' after an item)"},
        {"[1,0,{},[{\"name\" \"/\"}]]", "expected ':' after a name at byte 17"},
        {"[1,0,{},[{\"name\":\"/\"},{\"name\":\"f\",\"dsize\":18446744073709551616}]]",
         "expected a number below 2^64 for \"dsize\" at byte 42"},
        {"[1,0,{},[{\"name\":\"/\"},{\"name\":\"f\",\"dsize\":-1}]]",
         "expected a whole number for \"dsize\" at byte 42"},
        {"[1,0,{},[{\"name\":\"/\"},{\"name\":\"f\",\"dsize\":1.5}]]",
         "expected a whole number for \"dsize\" at byte 42"},
        {"[1,0,{},[{\"name\":\"/\"},{\"name\":\"../etc\"}]]", "expected a name without '/' or NUL at byte 30"},
        {"[1,0,{},[{\"name\":\"/\"},{\"name\":\"..\"}]]", "expected a name other than '.' or '..' at byte 30"},
        {"[1,0,{},[{\"name\":\"/\"},{\"dsize\":5}]]", "expected a \"name\" in the item at byte 22"},
        {"[1,0,{},[{\"name\":\"/\"},\"f\"]]", "expected an item ('{' or '[') at byte 22"},
        {"[1,0,{},[{\"name\":\"/\"}]] x", "expected the end of the file at byte 24"},
        {"[1,0,{},[{\"name\":\"/\",\"hlnkc\":1}]]", "expected true or false for \"hlnkc\" at byte 29"},
        {"[1,0,{},[{\"name\":\"/\",\"x\":[1}]]", "expected ',' or a closing bracket at byte 27"},
        {"[1,0,{},[{\"name\":\"a\\q\"}]]", "expected an escape after '\\' at byte 20"},
        {deep + std::string(100001, ']') + "]", "read"},
        {deep + std::string(50000, ']'), "the file ends at byte 1,450,022 before the scan does (expected "
                                         "',' or ']' after an item)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 60));
        EXPECT_EQ(failure(c.text), c.message);
    }
}

// Names are searched for quotes, escapes and slashes a word at a time: each must be found
// wherever it stands, at a word's edge or in the tail shorter than a word.
TEST(ScanExport, EscapesAndSlashesAreFoundAnywhereInAName) {
    struct Special {
        std::string written;
        std::string read;
    };
    const Special specials[] = {{"\\\"", "\""}, {"\\\\", "\\"}, {"\\n", "\n"}, {"\\u00e9", "\xc3\xa9"}};
    // Positions 0 through 17 move the escape or slash from the start of a 17-character run of a's
    // and b's to its end; for example, at = 8 gives eight a's, the special sequence, then nine
    // b's.
    for (size_t at = 0; at <= 17; ++at) {
        const std::string before(at, 'a'), after(17 - at, 'b');
        for (const auto& special : specials) {
            SCOPED_TRACE(special.written + " at " + std::to_string(at));
            const auto opened =
                open("[1,0,{},[{\"name\":\"/\"},{\"name\":\"" + before + special.written + after + "\"}]]");
            ASSERT_EQ(opened.tree.count(), 2);
            // NodeID 1 is the only item after the root, as a count of 2 shows.
            EXPECT_EQ(opened.tree.nameBytes(NodeID{1}), before + special.read + after);
        }
        const std::string slashed = "[1,0,{},[{\"name\":\"/\"},{\"name\":\"" + before + "/" + after + "\"}]]";
        // Wherever the slash stands, the error points at byte 30, the opening quote of the name's
        // value.
        EXPECT_EQ(failure(slashed), "expected a name without '/' or NUL at byte 30") << at;
    }
}

TEST(ScanExport, EveryCutShortFileIsAnErrorNeverAPartialTree) {
    // Every prefix from empty up to all but the final newline must fail; the full text minus only
    // its newline would be a complete scan, so it is not tried.
    for (size_t length = 0; length + 1 < serverScan.size(); ++length) {
        const std::string_view cut = serverScan.substr(0, length);
        try {
            (void)open(cut);
            ADD_FAILURE() << "read a file cut at byte " << length;
        } catch (const ScanExport::Error& e) {
            EXPECT_EQ(e.offset(), length) << e.message();
            // rfind from position 0 returns 0 only when the message starts with that phrase.
            EXPECT_EQ(e.message().rfind("the file ends at byte", 0), 0u) << e.message();
        }
    }
}

TEST(ScanExport, ADeepFolderChainBecomesATreeWithoutRecursion) {
    std::string text = "[1,0,{},[{\"name\":\"/d\"}";
    constexpr int depth = 100000;
    for (int i = 0; i < depth; ++i)
        text += ",[{\"name\":\"x\"},{\"name\":\"f\",\"dsize\":1}";
    // depth + 1 brackets close the nested folders and the root folder; the last closes the outer
    // array.
    text += std::string(depth + 1, ']') + "]";
    const FileTree tree = open(text).tree;
    EXPECT_EQ(tree.count(), 2 * depth + 1);
    EXPECT_EQ(tree.size(FileTree::root()), uint64_t{depth});
    EXPECT_EQ(tree.verify(), std::nullopt);
}

TEST(ScanExport, ProgressCanCancelAndNothingIsLeft) {
    std::string text = "[1,0,{},[{\"name\":\"/d\"}";
    // Appends flat items until the text reaches 3 MiB, so that read reports progress more than
    // once.
    while (text.size() < (3u << 20))
        text += ",{\"name\":\"file with a long name\",\"dsize\":4096}";
    text += "]]";
    std::vector<uint64_t> seen;
    EXPECT_THROW((void)ScanExport::read(bytesOf(text),
                                        [&seen, &text](uint64_t done, uint64_t total) {
                                            seen.push_back(done);
                                            EXPECT_EQ(total, text.size());
                                            // Returns true on the first call and false on the
                                            // second, and read must answer the false with
                                            // CancellationError.
                                            return seen.size() < 2;
                                        }),
                 CancellationError);
    ASSERT_EQ(seen.size(), 2u);
    // The first report comes only after at least 1 MiB has been read, and later reports grow
    // strictly.
    EXPECT_GE(seen[0], 1u << 20);
    EXPECT_GT(seen[1], seen[0]);
}

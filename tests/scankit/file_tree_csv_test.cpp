/*
 * Tests FileTree::writeCSV, which writes a header and then one row per node: path, kind word,
 * allocated bytes, and the count of all nodes below it. Rows come in pre-order, with each node
 * before its subtree and siblings in ascending size order. exported writes to a throwaway file and
 * reads it back, and exportError turns a thrown std::system_error into its code. threeChildren,
 * TreeBuilder and LargeTree provide the fixtures. Later tests cover quoting, the "/" root, edited
 * trees, replacing an existing file, buffered multi-block output, and failures on open and on
 * write.
 */
#include "raw_tree.h"
#include "scankit/tree/file_tree.h"
#include "support/privileges.h"
#include "support/temp_dir.h"
#include "support/tree_builder.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

using namespace hollowmere;
using hollowmere::test::editedTree;
using hollowmere::test::RawTree;
using hollowmere::test::TempDir;
using hollowmere::test::TreeBuilder;
using Kind = FileTree::Kind;

namespace {

constexpr std::string_view header = "path,kind,allocated_bytes,items\n";

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// Each call uses its own TempDir, so the file is gone once its text has been read.
std::string exported(const FileTree& tree, NodeID from = FileTree::root()) {
    TempDir dir;
    tree.writeCSV(from, dir / "out.csv");
    return readFile(dir / "out.csv");
}

// The error code of the std::system_error that the export throws, or none.
std::error_code exportError(const FileTree& tree, const std::string& to) {
    try {
        tree.writeCSV(FileTree::root(), to);
    } catch (const std::system_error& error) {
        return error.code();
    }
    return {};
}

// R (rootPath /x/R) with A (50), B (30, with B1) and C (20).
FileTree threeChildren() {
    TreeBuilder builder("/x/R", "R");
    // add returns the id of the first new child, so first + 1 is B. The subtree tests address B as
    // id 2 and C as id 3.
    const int32_t first = builder.add(0, {{"A", Kind::file, 50}, {"B", Kind::folder, 0}, {"C", Kind::file, 20}});
    builder.add(first + 1, {{"B1", Kind::file, 30}});
    return builder.build();
}

// 60 folders of 250 files with long names: about 1.4 MB of rows, so the writer flushes
// in the middle of the walk. Folder f holds files of 1..250 bytes times f + 1, so folders and
// files both grow with their number and are written in ascending order.
struct LargeTree {
    static constexpr int folders = 60, files = 250;
    static std::string folderName(int f) { return "folder-" + std::to_string(f); }
    static std::string fileName(int k) {
        return "a-rather-long-file-name-to-fill-the-rows-quickly-" + std::to_string(k) + ".dat";
    }
    // Size is (k + 1)(f + 1), so file 3 of folder 2 has 4 × 3 = 12 bytes.
    static uint64_t fileSize(int f, int k) { return static_cast<uint64_t>(k + 1) * static_cast<uint64_t>(f + 1); }

    static FileTree build() {
        RawTree raw("/big");
        // Rows are indexed in the order they are added: the root is 0, the folders are 1 to 60,
        // and the files start at 61. Folder 1's files therefore begin at 1 + 60 + 250 = 311, and
        // each file names its folder 1 + f as parent.
        raw.add("big", Kind::folder, 0, -1, 1, folders);
        for (int f = 0; f < folders; ++f)
            raw.add(folderName(f), Kind::folder, 0, 0, 1 + folders + f * files, files);
        for (int f = 0; f < folders; ++f) {
            for (int k = 0; k < files; ++k)
                raw.add(fileName(k), Kind::file, fileSize(f, k), 1 + f);
        }
        FileTree tree = raw.build();
        tree.finish();
        return tree;
    }

    // Folder f totals (f + 1) × 31375, the sum of 1 to 250, so the root totals 31375 × 1830 =
    // 57416250. It counts 60 × 251 = 15060 items, the folders plus their files.
    static std::string expected() {
        std::string text(header);
        uint64_t total = 0;
        for (int f = 0; f < folders; ++f) {
            for (int k = 0; k < files; ++k)
                total += fileSize(f, k);
        }
        text += "/big,folder," + std::to_string(total) + "," + std::to_string(folders * (files + 1)) + "\n";
        for (int f = 0; f < folders; ++f) {
            uint64_t folderSize = 0;
            for (int k = 0; k < files; ++k)
                folderSize += fileSize(f, k);
            text +=
                "/big/" + folderName(f) + ",folder," + std::to_string(folderSize) + "," + std::to_string(files) + "\n";
            for (int k = 0; k < files; ++k) {
                text +=
                    "/big/" + folderName(f) + "/" + fileName(k) + ",file," + std::to_string(fileSize(f, k)) + ",0\n";
            }
        }
        return text;
    }
};

} // namespace

TEST(TreeCsv, NodesComeBeforeTheirSubtreesSmallestSiblingFirst) {
    const FileTree tree = threeChildren();
    // C (20) comes before B (30) and A (50), and B1 follows directly after B. The root's 4 counts
    // B1 as well as the three children.
    EXPECT_EQ(exported(tree), std::string(header) + "/x/R,folder,100,4\n"
                                                    "/x/R/C,file,20,0\n"
                                                    "/x/R/B,folder,30,1\n"
                                                    "/x/R/B/B1,file,30,0\n"
                                                    "/x/R/A,file,50,0\n");
    EXPECT_EQ(exported(tree, NodeID{2}), std::string(header) + "/x/R/B,folder,30,1\n/x/R/B/B1,file,30,0\n");
    EXPECT_EQ(exported(tree, NodeID{3}), std::string(header) + "/x/R/C,file,20,0\n");
}

TEST(TreeCsv, EveryKindHasItsWord) {
    TreeBuilder builder("/k", "k");
    const int32_t first = builder.add(0, {{"f", Kind::file, 50},
                                          {"d", Kind::folder, 0},
                                          {"p", Kind::package, 0},
                                          {"s", Kind::symlink, 20},
                                          {"o", Kind::other, 10}});
    builder.add(first + 1, {{"g", Kind::file, 40}});
    builder.add(first + 2, {{"q", Kind::file, 30}});
    // A package is sized and counted like a folder: p reports q's 30 bytes and 1 item. The root's
    // 7 counts g and q too.
    EXPECT_EQ(exported(builder.build()), std::string(header) + "/k,folder,150,7\n"
                                                               "/k/o,other,10,0\n"
                                                               "/k/s,symlink,20,0\n"
                                                               "/k/p,package,30,1\n"
                                                               "/k/p/q,file,30,0\n"
                                                               "/k/d,folder,40,1\n"
                                                               "/k/d/g,file,40,0\n"
                                                               "/k/f,file,50,0\n");
}

TEST(TreeCsv, PathFieldIsQuotedOnlyWhenItMustBe) {
    struct Case {
        std::string rootPath, name, field;
    };
    // Comma, double quote, LF and CR force quoting, anywhere in the path including the root part,
    // and inner quotes are doubled. Spaces, semicolons and parentheses do not. Bytes that are not
    // valid UTF-8 are written unchanged.
    const Case cases[] = {
        {"/Users/ann", "a,b.txt", "\"/Users/ann/a,b.txt\""},
        {"/Users/ann", "say \"hi\"", "\"/Users/ann/say \"\"hi\"\"\""},
        {"/Users/ann", "two\nlines", "\"/Users/ann/two\nlines\""},
        {"/Users/ann", "cr\rhere", "\"/Users/ann/cr\rhere\""},
        {"/Users/ann", "plain name; (1).txt", "/Users/ann/plain name; (1).txt"},
        {"/Users/a,nn", "x", "\"/Users/a,nn/x\""},
        {"/Users/ann", "caf\xC3\xA9 \xFF", "/Users/ann/caf\xC3\xA9 \xFF"}, // the bytes that open the file
        {"/", "Applications", "/Applications"},
    };
    for (const Case& c : cases) {
        TreeBuilder builder(c.rootPath, "root");
        builder.add(0, {{c.name, Kind::file, 1}});
        const std::string text = exported(builder.build());
        // This skips the header and the root's row, which contains no line break, so the rest is
        // the child's row.
        const size_t second = text.find('\n', header.size()) + 1;
        EXPECT_EQ(text.substr(second), c.field + ",file,1,0\n") << c.name;
    }
}

TEST(TreeCsv, RootOfSlashIsWrittenAsSlash) {
    TreeBuilder builder("/", "/");
    const int32_t first = builder.add(0, {{"Applications", Kind::folder, 0}});
    builder.add(first, {{"Mail.app", Kind::package, 8}});
    // Joining the child's name to the "/" root gives "/Applications", not a doubled slash.
    EXPECT_EQ(exported(builder.build()), std::string(header) + "/,folder,8,2\n"
                                                               "/Applications,folder,8,1\n"
                                                               "/Applications/Mail.app,package,8,0\n");
}

TEST(TreeCsv, RemovedNodesAndOldRunsAreNotWritten) {
    // Only surviving nodes appear, and their sizes and counts include nothing that was removed. z
    // (3) comes before x (12), smallest first.
    EXPECT_EQ(exported(editedTree()), std::string(header) + "/srv/Mail.app/data,folder,15,3\n"
                                                            "/srv/Mail.app/data/a,folder,15,2\n"
                                                            "/srv/Mail.app/data/a/z,file,3,0\n"
                                                            "/srv/Mail.app/data/a/x,file,12,0\n");
}

TEST(TreeCsv, ExistingFileIsReplaced) {
    TempDir dir;
    {
        std::ofstream old(dir / "out.csv", std::ios::binary);
        // The old content is far longer than the export, so equal text proves the file was
        // truncated rather than overwritten in place.
        old << std::string(10000, 'x');
    }
    threeChildren().writeCSV(FileTree::root(), dir / "out.csv");
    EXPECT_EQ(readFile(dir / "out.csv"), exported(threeChildren()));
}

TEST(TreeCsv, ExportOfSeveralBlocksEqualsTheWholeText) {
    const std::string text = exported(LargeTree::build());
    // More than 1 MiB of text means the output passes through several buffered blocks before the
    // last one.
    EXPECT_GT(text.size(), size_t{1} << 20);
    EXPECT_EQ(text, LargeTree::expected());
}

TEST(TreeCsv, DestinationThatCannotBeOpenedThrowsItsError) {
    TempDir dir;
    const FileTree tree = threeChildren();
    EXPECT_EQ(exportError(tree, dir / "missing/out.csv"), std::errc::no_such_file_or_directory);
    struct stat st;
    // A missing parent folder gives ENOENT, and the export does not create that folder.
    EXPECT_NE(::stat((dir / "missing").c_str(), &st), 0);
    dir.mkdir("folder");
    // A folder named as the destination is refused with EISDIR.
    EXPECT_EQ(exportError(tree, dir / "folder"), std::errc::is_a_directory);
}

TEST(TreeCsv, ReadOnlyFolderRefusesTheExport) {
    TempDir dir;
    dir.mkdir("locked", 0555);
    const std::string to = dir / "locked/out.csv";
    const FileTree tree = threeChildren();
    // Root can write into a 0555 folder anyway, so the check runs without privileges.
    EXPECT_TRUE(test::runUnprivileged([&] { return exportError(tree, to) == std::errc::permission_denied; }));
}

TEST(TreeCsv, FailingWriteThrowsItsError) {
    // /dev/full takes the open and fails every write: the last block of a small export, and
    // a block in the middle of a large one.
    EXPECT_EQ(exportError(threeChildren(), "/dev/full"), std::errc::no_space_on_device);
    // The large tree fails at a block flushed in the middle of the walk, and it still throws the
    // device's error.
    EXPECT_EQ(exportError(LargeTree::build(), "/dev/full"), std::errc::no_space_on_device);
}

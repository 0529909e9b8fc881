/*
 * Reads real temporary folders with DirectoryReader and checks the entries it lists: kinds, flags
 * and counted sizes, hard links counted once across reads that share a HardLinkSet, error codes
 * that leave the Listing empty, symlinks refused anywhere in a path, paths deeper than PATH_MAX,
 * and mount points.
 */
#include "scankit/base/unique_fd.h"
#include "scankit/scan/directory_reader.h"
#include "scankit/scan/disk_scanner.h"
#include "scankit/scan/hard_link_set.h"
#include "support/temp_dir.h"

#include <sys/mount.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <map>

using namespace hollowmere;
using hollowmere::test::TempDir;
using Kind = FileTree::Kind;
using Flags = FileTree::Flags;

namespace {

struct Seen {
    Kind kind;
    Flags flags;
    uint64_t size;
};

// Turns a Listing into a map keyed by name, so checks do not depend on the order the folder lists
// its entries; `error` is what read returned.
std::map<std::string, Seen> list(const std::string& path, HardLinkSet& links, int& error) {
    DirectoryReader reader;
    Listing listing;
    error = reader.read(path, listing, links);
    std::map<std::string, Seen> out;
    for (const Pending& p : listing.entries) {
        const std::string name(reinterpret_cast<const char*>(listing.names.data()) + p.nameStart,
                               static_cast<size_t>(p.nameLength));
        out[name] = Seen{p.kind, p.flags, p.size};
    }
    return out;
}

// Uses a fresh HardLinkSet and expects the read to succeed.
std::map<std::string, Seen> list(const std::string& path) {
    HardLinkSet links;
    int error = 0;
    auto out = list(path, links, error);
    EXPECT_EQ(error, 0) << path;
    return out;
}

} // namespace

TEST(DirectoryReader, ClassifiesEntries) {
    TempDir dir;
    dir.write("data.bin", 10000);
    dir.write("Tool.app", 10);
    dir.mkdir("Project.xcodeproj");
    dir.mkdir(".app");
    dir.mkdir("Report.verylongextension");
    dir.mkdir("sub");
    dir.write("sub/inner", 50000);
    dir.symlink("sub", "link-to-sub");
    dir.write("bad\xff"
              "name",
              1);

    const auto seen = list(dir.path());
    // Eight top-level names: sub/inner is inside sub and is not listed here.
    ASSERT_EQ(seen.size(), 8u);
    EXPECT_EQ(seen.at("data.bin").kind, Kind::file);
    EXPECT_EQ(seen.at("data.bin").size, test::allocatedBytes(dir / "data.bin"));
    EXPECT_EQ(seen.at("data.bin").flags, Flags::none);
    // A package needs a folder; a plain file named like one stays a file.
    EXPECT_EQ(seen.at("Tool.app").kind, Kind::file);
    EXPECT_EQ(seen.at("Project.xcodeproj").kind, Kind::package);
    // A name that is only an extension stays a plain folder, as does a folder with an unknown
    // extension.
    EXPECT_EQ(seen.at(".app").kind, Kind::folder);
    EXPECT_EQ(seen.at("Report.verylongextension").kind, Kind::folder);
    // A folder's own blocks are not counted; what is inside it is, once it is read.
    EXPECT_EQ(seen.at("sub").size, 0u);
    EXPECT_EQ(seen.at("link-to-sub").kind, Kind::symlink);
    EXPECT_EQ(seen.at("link-to-sub").size, test::allocatedBytes(dir / "link-to-sub"));
    // Name bytes are kept exactly as listed, invalid UTF-8 included.
    EXPECT_EQ(seen.count("bad\xff"
                         "name"),
              1u);
}

TEST(DirectoryReader, HardLinkedFileIsCountedAtTheFirstNameOnly) {
    TempDir dir;
    dir.mkdir("a");
    dir.mkdir("b");
    dir.write("a/original", 20000);
    dir.link("a/original", "b/second");
    dir.write("a/single", 100);

    HardLinkSet links;
    int error = 0;
    // Both reads share one HardLinkSet, so the second name is recognized across folders; "a" is
    // read first, so "original" carries the size.
    const auto a = list(dir / "a", links, error);
    const auto b = list(dir / "b", links, error);
    EXPECT_EQ(a.at("original").flags, Flags::otherNames);
    EXPECT_EQ(a.at("original").size, test::allocatedBytes(dir / "a/original"));
    EXPECT_EQ(b.at("second").flags, Flags::otherNames | Flags::hardLink);
    EXPECT_EQ(b.at("second").size, 0u);
    EXPECT_EQ(a.at("single").flags, Flags::none);
    // Only the file with several links is recorded; "single" has one link and never enters the
    // set.
    EXPECT_EQ(links.size(), 1u);
}

TEST(DirectoryReader, ErrorsLeaveNoEntries) {
    TempDir dir;
    dir.write("file", 1);
    dir.mkdir("real");
    dir.write("real/x", 1);
    dir.symlink("real", "link");

    const std::pair<std::string, int> cases[] = {
        {dir / "missing", ENOENT},
        {dir / "file", ENOTDIR},
        {dir / "link", ELOOP},       // a link as the last component
        {dir / "link/inner", ELOOP}, // a link further up the path
    };
    for (const auto& [path, expected] : cases) {
        HardLinkSet links;
        int error = 0;
        DirectoryReader reader;
        Listing listing;
        listing.names.push_back('x'); // stale content must be cleared
        error = reader.read(path, listing, links);
        EXPECT_EQ(error, expected) << path;
        // Each failure clears the stale name byte as well as the entries.
        EXPECT_TRUE(listing.entries.empty() && listing.names.empty()) << path;
    }
}

TEST(DirectoryReader, OpensFoldersDeeperThanPathMaxButNoLinkOnTheWay) {
    TempDir dir;
    dir.mkdir("real");
    dir.symlink("real", "link");
    const std::string bottom = dir.chain("real", 600, 10);
    // The path is longer than 4096 bytes, so reading it depends on going down in pieces rather
    // than one path call.
    ASSERT_GT(bottom.size(), 4096u);

    const std::map<std::string, Seen> found = list(bottom);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found.begin()->first, "bottom");

    UniqueFd deep(DirectoryReader::openFolder(bottom.c_str()));
    ASSERT_TRUE(deep);
    // The link is made relative to the open folder, because the full path is too long for a plain
    // path call; "up" points back to the parent.
    ASSERT_EQ(::symlinkat("..", deep.get(), "up"), 0);
    // Each path goes through a symlink at a different depth: the link at the start, "up" past
    // PATH_MAX as the last component, and "up" followed by a real folder name.
    const std::string cases[] = {
        dir / "link" + bottom.substr((dir / "real").size()), // a link in the first piece of the path
        bottom + "/up",                                      // a link beyond PATH_MAX
        bottom + "/up/lvl0599",
    };
    for (const std::string& path : cases) {
        errno = 0;
        EXPECT_EQ(UniqueFd(DirectoryReader::openFolder(path.c_str())).valid(), false);
        // Only the last 40 characters of the long path go into the failure message.
        EXPECT_EQ(errno, ELOOP) << path.substr(path.size() - 40);
    }
}

TEST(DirectoryReader, MountedFolderIsMarkedAndNotSized) {
    TempDir dir;
    dir.mkdir("mnt");
    // Mounting needs privileges; without them the test is skipped, not failed.
    if (::mount("hollowmere-test", (dir / "mnt").c_str(), "tmpfs", 0, "size=1m") != 0) {
        GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    }
    dir.write("mnt/on-the-other-volume", 4096);
    // Both the listing and the scan run before the unmount and every check after it, so a failing
    // ASSERT cannot return with the tmpfs still mounted.
    const auto seen = list(dir.path());
    // The scanner does not enter it: the other volume's file is not counted.
    const FileTree tree = DiskScanner(dir.path(), std::nullopt, {.workers = 2, .resolvesLinks = true}).scan();
    ::umount2((dir / "mnt").c_str(), MNT_DETACH);
    EXPECT_EQ(seen.at("mnt").kind, Kind::folder);
    EXPECT_EQ(seen.at("mnt").flags, Flags::mountPoint);
    // Two nodes: the root and "mnt", which is the root's only child and has id 1; the file on the
    // other volume is neither listed nor counted.
    ASSERT_EQ(tree.count(), 2);
    EXPECT_EQ(tree.childCount(NodeID{1}), 0);
    EXPECT_EQ(tree.size(FileTree::root()), 0u);
}

// Round trips with the tools that write and read scan exports on servers: ncdu's export of a
// folder opens as our own scan of it, and our export opens in ncdu and gdu with the same totals.
#include "scankit/exchange/scan_export.h"
#include "scankit/scan/disk_scanner.h"
#include "support/scratch_volume.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace hollowmere;
using hollowmere::test::ScratchVolume;
using hollowmere::test::TempDir;

namespace {

// The unprivileged user that reads the fixture when the tests run as root, so that a folder
// without permissions is really unreadable.
constexpr uid_t scanUser = 65534;

bool asRoot() {
    return ::geteuid() == 0;
}

bool installed(const char* tool) {
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs a shell command (as the scan user when root) and returns its standard output.
std::string run(const std::string& command, int& status) {
    const std::string line = (asRoot() ? "setpriv --reuid=65534 --regid=65534 --clear-groups env HOME=/tmp " : "") +
                             command + " 2>/dev/null";
    std::string out;
    FILE* pipe = ::popen(line.c_str(), "r");
    if (!pipe) return out;
    char buffer[65536];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    const int raw = ::pclose(pipe);
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return out;
}

// Our own scan of the folder, as the scan user: made in a child and sent back as a transfer block.
FileTree scanAsScanUser(const std::string& folder) {
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("pipe");
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        if (asRoot() && (::setgroups(0, nullptr) != 0 || ::setresgid(scanUser, scanUser, scanUser) != 0 ||
                         ::setresuid(scanUser, scanUser, scanUser) != 0))
            ::_exit(3);
        const auto block =
            DiskScanner(folder, std::nullopt, {.workers = 2, .resolvesLinks = true}).scan().transferData();
        const bool sent = ::write(fds[1], block.data(), block.size()) == static_cast<ssize_t>(block.size());
        ::_exit(sent ? 0 : 4);
    }
    ::close(fds[1]);
    std::vector<uint8_t> block;
    uint8_t buffer[65536];
    ssize_t n = 0;
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0)
        block.insert(block.end(), buffer, buffer + n);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("the scan failed");
    return FileTree(block);
}

std::vector<std::string> pathsWith(const FileTree& tree, FileTree::Flags flag) {
    std::vector<std::string> paths;
    for (int32_t i = 0; i < tree.count(); ++i)
        if (contains(tree.flags(NodeID{i}), flag)) paths.push_back(tree.path(NodeID{i}));
    std::sort(paths.begin(), paths.end());
    return paths;
}

// What two readings of one folder must agree on.
void expectSameScan(const FileTree& opened, const FileTree& scanned) {
    EXPECT_EQ(opened.rootPath(), scanned.rootPath());
    EXPECT_EQ(opened.size(FileTree::root()), scanned.size(FileTree::root()));
    EXPECT_EQ(opened.itemCount(FileTree::root()), scanned.itemCount(FileTree::root()));
    EXPECT_EQ(pathsWith(opened, FileTree::Flags::restricted), pathsWith(scanned, FileTree::Flags::restricted));
    EXPECT_EQ(pathsWith(opened, FileTree::Flags::mountPoint), pathsWith(scanned, FileTree::Flags::mountPoint));
}

ScanExport::Opened readText(const std::string& text) {
    return ScanExport::read({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

class ScanExportTools : public ::testing::Test {
protected:
    void SetUp() override {
        if (!installed("ncdu") || !installed("gdu")) GTEST_SKIP() << "needs ncdu and gdu (scripts/deps.sh)";
        ::chmod(dir.path().c_str(), 0755); // the scan user reads it
        dir.mkdir("a");
        dir.mkdir("a/b");
        dir.write("a/f1", 5000);
        dir.link("a/f1", "a/b/f1link");
        dir.write("big", 100000);
        dir.write("a/new\nline", 10);
        dir.write("a/\xff\xfe"
                  "bad",
                  10);
        dir.write("a/q\"uo\\te", 10);
        dir.symlink("f1", "a/sym");
        dir.mkdir("closed", 0);
        dir.write("a/b/deep", 3000);
        dir.mkdir("mnt");
        volume.emplace(dir / "mnt");
        if (volume->unavailable().empty()) {
            FILE* inside = std::fopen((dir / "mnt/inside").c_str(), "w");
            if (inside) std::fclose(inside);
        } else {
            std::printf("no mount point in the fixture: %s\n", volume->unavailable().c_str());
        }
    }

    TempDir dir;
    std::optional<ScratchVolume> volume;
};

} // namespace

TEST_F(ScanExportTools, NcduExportOpensAsOurOwnScan) {
    const FileTree scanned = scanAsScanUser(dir.path());
    ASSERT_EQ(pathsWith(scanned, FileTree::Flags::restricted), std::vector<std::string>{dir / "closed"});
    int status = -1;
    const std::string exported = run("ncdu -x -o - " + dir.path(), status);
    ASSERT_EQ(status, 0);
    const auto opened = readText(exported);
    EXPECT_EQ(opened.origin.program, "ncdu");
    expectSameScan(opened.tree, scanned);
    EXPECT_EQ(pathsWith(opened.tree, FileTree::Flags::hardLink).size(), 1u);
}

TEST_F(ScanExportTools, OurExportOpensInNcduAndGdu) {
    const FileTree scanned = scanAsScanUser(dir.path());
    const std::string file = dir.path() + ".json";
    ScanExport::writeFile(scanned, file, {"hollowmere-scan", "test", std::nullopt});
    ::chmod(file.c_str(), 0644);

    // ncdu reads it and writes it again; that opens as the scan we started from.
    int status = -1;
    const std::string again = run("ncdu -f " + file + " -o -", status);
    ASSERT_EQ(status, 0);
    expectSameScan(readText(again).tree, scanned);

    // gdu gives every folder 4096 bytes of its own, which our trees do not count.
    const std::string total = run("gdu -f " + file + " -n -p -s --no-prefix", status);
    ASSERT_EQ(status, 0);
    uint64_t folders = 0;
    for (int32_t i = 0; i < scanned.count(); ++i)
        folders += scanned.isContainer(NodeID{i}) ? 1 : 0;
    EXPECT_EQ(std::stoull(total), scanned.size(FileTree::root()) + 4096 * folders) << total;
    ::unlink(file.c_str());
}

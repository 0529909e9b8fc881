/*
 * Tests the hollowmere-scan command line at three levels: cli::parseOptions on argument lists, the
 * report formatters, and the built binary run on temporary folders through runScan (popen) or fork
 * and exec. Expected sizes come from test::allocatedBytes of the files written, so they match what
 * the scan counts on disk rather than the lengths written. The FaultyMount tests need a mount with
 * folders that fail or never answer, and REQUIRE_FAULTY_MOUNT gates them. The exit statuses
 * checked are 0 for success, 1 for a folder or output file that fails, 2 for a usage error and 130
 * after a stop signal.
 */
#include "cli/scan_options.h"
#include "cli/scan_report.h"
#include "corekit/qt_color.h"
#include "corekit/ring_palette.h"
#include "sunburstkit/sunburst_geometry.h"
#include "sunburstkit/sunburst_layout.h"
#include "support/faulty_mount.h"
#include "support/temp_dir.h"

#include <QImage>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

using namespace hollowmere;
using hollowmere::test::TempDir;

namespace {

// status stays -1 when popen fails or the process does not exit normally.
struct CommandResult {
    int status = -1;
    std::string out;
};

// Runs hollowmere-scan with its standard error folded into the output.
CommandResult runScan(const std::string& arguments) {
    CommandResult run;
    // The command goes through the shell, and "2>&1" puts error messages into out so tests can
    // match them.
    const std::string command = std::string(HOLLOWMERE_SCAN_PATH) + " " + arguments + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    size_t n = 0;
    // Reads until end of file, so the call blocks until the scan closes its output.
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        run.out.append(buffer, n);
    const int status = ::pclose(pipe);
    // WEXITSTATUS means something only for a normal exit; a process ended by a signal gives -1.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

} // namespace

TEST(ScanOptions, Parsing) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
        std::string folder;
        bool json;
        int workers;
    };
    // Each case gives the arguments, whether parsing succeeds, and the expected folder, json flag
    // and worker count, where 0 stands for no --workers given. "--" ends the options, so
    // "-odd-name" is taken as the folder. Refused cases: a missing value, zero workers, a value
    // with trailing text ("3x"), an unknown option, two folders, a negative --top and an unknown
    // kind.
    const Case cases[] = {
        {{"/srv"}, true, "/srv", false, 0},
        {{"--json", "/srv"}, true, "/srv", true, 0},
        {{"--workers", "3", "/srv"}, true, "/srv", false, 3},
        {{"--", "-odd-name"}, true, "-odd-name", false, 0},
        {{"--workers"}, false, "", false, 0},
        {{"--workers", "0", "/srv"}, false, "", false, 0},
        {{"--workers", "3x"}, false, "", false, 0},
        {{"--frobnicate"}, false, "", false, 0},
        {{"/a", "/b"}, false, "", false, 0},
        {{"--top", "-1"}, false, "", false, 0},
        {{"--kind", "videos"}, false, "", false, 0},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto options = cli::parseOptions(c.args, error);
        // The first argument is streamed out to tell which case failed.
        ASSERT_EQ(options.has_value(), c.ok) << c.args.front();
        if (!c.ok) {
            // Every refusal must come with an error message.
            EXPECT_FALSE(error.empty());
            continue;
        }
        EXPECT_EQ(options->folder, c.folder);
        EXPECT_EQ(options->json, c.json);
        EXPECT_EQ(options->workers, c.workers);
    }
}

TEST(ScanOptions, LargestFilesAndTotal) {
    std::string error;
    // An explicit --top 0 is accepted, and topGiven records that it was given rather than left as
    // the default.
    const auto options = cli::parseOptions({"--top", "0", "--kind", "diskImage", "--total", "/x"}, error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->top, 0);
    EXPECT_TRUE(options->topGiven);
    EXPECT_EQ(options->kind, "diskImage");
    EXPECT_TRUE(options->totalOnly);
}

TEST(ScanOptions, MapPicture) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
        int size;
        bool dark;
    };
    // Without --size the map is 800 px; 64 and 4096 pass while 63 and 4097 are refused, and "2e3"
    // is refused as not a plain integer. --size and --dark without --map are refused, as is an
    // empty map name, while options may come in any order.
    const Case cases[] = {
        {{"--map", "m.png", "/srv"}, true, 800, false},
        {{"--map", "m.png", "--size", "4096", "--dark", "/srv"}, true, 4096, true},
        {{"--size", "64", "--map", "m.png"}, true, 64, false},
        {{"--map"}, false, 0, false},
        {{"--map", "", "/srv"}, false, 0, false},
        {{"--map", "m.png", "--size", "63"}, false, 0, false},
        {{"--map", "m.png", "--size", "4097"}, false, 0, false},
        {{"--map", "m.png", "--size", "2e3"}, false, 0, false},
        {{"--map", "m.png", "--size"}, false, 0, false},
        {{"--size", "500", "/srv"}, false, 0, false},
        {{"--dark", "/srv"}, false, 0, false},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto options = cli::parseOptions(c.args, error);
        ASSERT_EQ(options.has_value(), c.ok) << ::testing::PrintToString(c.args);
        if (!c.ok) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        EXPECT_EQ(options->mapFile, "m.png");
        EXPECT_EQ(options->mapSize, c.size);
        EXPECT_EQ(options->mapDark, c.dark);
    }
}

TEST(ScanOptions, StallTimeout) {
    using std::chrono::milliseconds;
    const struct {
        std::string value;
        std::optional<milliseconds> timeout; // none: refused
    } cases[] = {
        {"30", milliseconds(30'000)}, {"0.25", milliseconds(250)}, {"0.0001", milliseconds(1)}, {"0", std::nullopt},
        {"-1", std::nullopt},         {"soon", std::nullopt},      {"", std::nullopt},          {"1e9", std::nullopt},
    };
    for (const auto& c : cases) {
        std::string error;
        const auto options = cli::parseOptions({"--stall-timeout", c.value, "/srv"}, error);
        ASSERT_EQ(options.has_value(), c.timeout.has_value()) << c.value;
        if (options) {
            EXPECT_EQ(options->stallTimeout, c.timeout) << c.value;
        }
    }
    std::string error;
    // Without the option there is no stall timeout.
    EXPECT_EQ(cli::parseOptions({"/srv"}, error)->stallTimeout, std::nullopt);
}

TEST(ScanReport, Formats) {
    EXPECT_EQ(cli::formatCount(0), "0");
    EXPECT_EQ(cli::formatCount(1234567), "1,234,567");
    EXPECT_EQ(cli::formatCount(100), "100");
    EXPECT_EQ(cli::jsonString("a\"b\\c\n\x01\xff"), "\"a\\\"b\\\\c\\n\\u0001\xEF\xBF\xBD\"");
}

TEST(HollowmereScan, JsonReportOfAFolder) {
    TempDir dir;
    dir.mkdir("sub");
    dir.write("sub/a", 10000);
    dir.write("b", 5000);
    const CommandResult run = runScan("--json " + dir.path());
    ASSERT_EQ(run.status, 0) << run.out;
    const uint64_t total = test::allocatedBytes(dir / "sub/a") + test::allocatedBytes(dir / "b");
    EXPECT_NE(run.out.find("\"path\":\"" + dir.path() + "\""), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\"total_bytes\":" + std::to_string(total) + ","), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\"items\":3,"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\"folders\":2,"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\"restricted\":0,"), std::string::npos) << run.out;
}

TEST(HollowmereScan, LargestFilesByKindAndTotal) {
    TempDir dir;
    dir.write("film.mkv", 30000);
    dir.write("notes.txt", 90000);
    dir.write("old.zip", 10000);
    // Only the video appears, under a "Videos" heading, even though notes.txt is larger.
    const CommandResult videos = runScan("--kind video " + dir.path());
    ASSERT_EQ(videos.status, 0) << videos.out;
    EXPECT_NE(videos.out.find("Largest files (Videos)"), std::string::npos) << videos.out;
    EXPECT_NE(videos.out.find(dir / "film.mkv"), std::string::npos) << videos.out;
    EXPECT_EQ(videos.out.find("notes.txt"), std::string::npos) << videos.out;

    // With --top 1 only the largest file, notes.txt at 90000 bytes, is listed.
    const CommandResult all = runScan("--top 1 " + dir.path());
    EXPECT_NE(all.out.find(dir / "notes.txt"), std::string::npos) << all.out;
    EXPECT_EQ(all.out.find("film.mkv"), std::string::npos) << all.out;

    const uint64_t total = test::allocatedBytes(dir / "film.mkv") + test::allocatedBytes(dir / "notes.txt") +
                           test::allocatedBytes(dir / "old.zip");
    // --total prints nothing but the total bytes and a newline.
    EXPECT_EQ(runScan("--total " + dir.path()).out, std::to_string(total) + "\n");
}

TEST(HollowmereScan, ExportsCsv) {
    TempDir dir, out;
    dir.write("a,b.txt", 5000);
    // The comma in "a,b.txt" forces the CSV row to quote its path.
    const CommandResult ok = runScan("--total --csv " + (out / "out.csv") + " " + dir.path());
    ASSERT_EQ(ok.status, 0) << ok.out;
    std::FILE* file = std::fopen((out / "out.csv").c_str(), "r");
    ASSERT_NE(file, nullptr);
    char text[4096] = {};
    const size_t n = std::fread(text, 1, sizeof text - 1, file);
    std::fclose(file);
    const std::string csv(text, n);
    // rfind at position 0 checks that the header line begins the file.
    EXPECT_EQ(csv.rfind("path,kind,allocated_bytes,items\n", 0), 0u) << csv;
    EXPECT_NE(csv.find("\"" + (dir / "a,b.txt") + "\",file,"), std::string::npos) << csv;

    // An output file that can't be created gives status 1 and a message naming it.
    const CommandResult failed = runScan("--total --csv /nonexistent/dir/out.csv " + dir.path());
    EXPECT_EQ(failed.status, 1);
    EXPECT_NE(failed.out.find("/nonexistent/dir/out.csv"), std::string::npos) << failed.out;
}

TEST(HollowmereScan, AFolderThatCannotBeReadFailsWithTheReason) {
    const CommandResult missing = runScan("/nonexistent/hollowmere");
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.out.find("couldn't read /nonexistent/hollowmere: No such file or directory"), std::string::npos)
        << missing.out;
}

TEST(HollowmereScan, AnUnknownOptionIsAUsageError) {
    EXPECT_EQ(runScan("--bogus").status, 2);
}

TEST(HollowmereScan, HelpShowsTheUsage) {
    const CommandResult help = runScan("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Usage: hollowmere-scan"), std::string::npos);
}

// The map picture of a folder holding one large and one small file: the large one's arc takes
// nearly all of ring 1, in slot 0 as a file, on the canvas of the appearance asked for.
TEST(HollowmereScan, MapPicture) {
    TempDir dir;
    dir.write("large", 200000);
    dir.write("small", 20000);
    // The geometry uses the same 200 px canvas as the pictures asked for below. The point halfway
    // across ring 1 at 0.3 lands in the large file's arc, since that file holds about 200000 of
    // 220000 bytes, roughly 91% of the ring.
    const SunburstGeometry geometry({200, 200}, SunburstLayout::standardMaxDepth, 6);
    const auto ring = geometry.ring(1);
    const auto inLargeArc = geometry.point((ring.inner + ring.outer) / 2, 0.3);
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        const std::string picture = dir / (dark ? "dark.png" : "light.png");
        const CommandResult run =
            runScan("--total --map " + picture + " --size 200 " + (dark ? "--dark " : "") + dir.path());
        ASSERT_EQ(run.status, 0) << run.out;
        const QImage image(QString::fromStdString(picture));
        ASSERT_EQ(image.size(), QSize(200, 200));
        // The pixel at (2, 2) lies outside every ring, so it shows the canvas colour of the
        // appearance asked for.
        EXPECT_EQ(image.pixelColor(2, 2), toQColor(VellicorTheme::canvas, dark));
        EXPECT_EQ(image.pixelColor(static_cast<int>(inLargeArc.x), static_cast<int>(inLargeArc.y)),
                  toQColor(RingPalette::fill(0, 1, {.isFile = true, .dark = dark})));
    }

    // The map's parent folder doesn't exist, so writing fails with status 1 and "couldn't write".
    const CommandResult unwritable = runScan("--map " + (dir / "missing/map.png") + " " + dir.path());
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_NE(unwritable.out.find("couldn't write " + (dir / "missing/map.png")), std::string::npos) << unwritable.out;
}

TEST(HollowmereScan, FailingAndSilentFoldersAreReportedAndTheRestIsExact) {
    TempDir dir;
    test::FaultyMount mount(dir.path());
    REQUIRE_FAULTY_MOUNT(mount);
    const auto start = std::chrono::steady_clock::now();
    // With a 0.3 s stall timeout the folders hang, stuck and sealed count as unanswered, broken
    // counts as restricted, and the total is exactly the healthy bytes. The elapsed time is
    // printed for information and is not asserted.
    const CommandResult json = runScan("--json --stall-timeout 0.3 " + mount.path());
    std::printf("hollowmere-scan with three silent folders, --stall-timeout 0.3: %.3f s\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    EXPECT_EQ(json.status, 0) << json.out;
    for (const std::string& part :
         {"\"total_bytes\":" + std::to_string(test::FaultyMount::healthyBytes) + ",",
          "\"restricted\":1,\"restricted_paths\":[\"" + (mount / "broken") + "\"]", std::string("\"unanswered\":3,")})
        EXPECT_NE(json.out.find(part), std::string::npos) << part << "\n" << json.out;
    for (const char* silent : {"hang", "stuck", "sealed"})
        EXPECT_NE(json.out.find("\"" + (mount / silent) + "\""), std::string::npos) << silent;

    const CommandResult text = runScan("--stall-timeout 0.3 " + mount.path());
    EXPECT_NE(text.out.find(mount / "broken" + ": Input/output error\n"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("Unanswered  3 (didn't answer, left out)\n"), std::string::npos) << text.out;
}

TEST(HollowmereScan, AStopSignalEndsItPromptlyWhileAListingHangs) {
    TempDir dir;
    test::FaultyMount mount(dir.path());
    REQUIRE_FAULTY_MOUNT(mount);
    // For each signal the scan is forked and exec'd on the hanging folder; _exit(127) ends the
    // child if exec fails, so it never goes on to run test code.
    for (const int signal : {SIGINT, SIGTERM}) {
        const pid_t scan = ::fork();
        if (scan == 0) {
            const std::string folder = mount / "hang";
            ::execl(HOLLOWMERE_SCAN_PATH, HOLLOWMERE_SCAN_PATH, "--total", folder.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ASSERT_GT(scan, 0);
        // 300 ms gives the scan time to reach the hanging listing before the signal is sent.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const auto sent = std::chrono::steady_clock::now();
        ::kill(scan, signal);
        int status = 0;
        ::waitpid(scan, &status, 0);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count();
        std::printf("signal %d to exit with a listing held: %.3f s\n", signal, seconds);
        // The scan must end within a second of the signal and exit with status 130.
        EXPECT_LT(seconds, 1.0) << signal;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 130) << signal << " " << status;
    }
}

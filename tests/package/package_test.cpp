// The Debian package on this machine: made by scripts/package.sh from this build folder,
// installed with dpkg, checked and used as installed, and removed again. The tests run in the
// order written, the removal last; they need root and skip without it.
#include "helper_process.h"
#include "system_polkit.h"

#include "helperlink/failure_words.h"
#include "helperlink/helper_connection.h"
#include "helperlink/install_layout.h"
#include "model/terms_of_use.h"
#include "scankit/scan/disk_scanner.h"
#include "support/privileges.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <thread>

using namespace hollowmere;
using namespace std::chrono_literals;

namespace {

constexpr const char* packageName = "hollowmere";
constexpr const char* desktopFile = "/usr/share/applications/org.hollowmere.Hollowmere.desktop";
constexpr const char* metainfoFile = "/usr/share/metainfo/org.hollowmere.Hollowmere.metainfo.xml";
constexpr const char* unitFolder = "/usr/lib/systemd/system/";
constexpr const char* administrateAction = "org.hollowmere.Hollowmere.helper.administrate";
// The administrator of the tests: a system account made for them, in the sudo group.
constexpr const char* administratorName = "hollowmere-test-admin";
constexpr uid_t nobody = 65534;
constexpr auto replyTimeout = 60s;
constexpr auto windowTimeout = 120s;

struct Ran {
    int status = -1;
    std::string output; // standard output and error together
};

// Runs a shell command line and collects what it printed.
Ran run(const std::string& command) {
    Ran result;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        result.output.append(buffer, n);
    const int status = ::pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

std::string read(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The value of `key=` in a unit or desktop file (the first such line).
std::string entry(const std::string& path, const std::string& key) {
    std::istringstream lines(read(path));
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
    }
    return {};
}

template <class Reply> Reply call(HelperConnection& connection, const HelperRequest& request) {
    const uint32_t id = connection.send(request);
    const std::optional<HelperReply> reply = connection.waitFor(id, replyTimeout);
    if (!reply) throw std::runtime_error("no reply in time");
    return std::get<Reply>(*reply);
}

// A home of its own for a run of the app as `uid`: the terms accepted, so that a folder
// opened at launch is scanned at once.
std::string makeHome(const test::TempDir& dir, const std::string& name, uid_t uid) {
    dir.mkdir(name);
    dir.mkdir(name + "/.config");
    dir.mkdir(name + "/.config/Hollowmere");
    std::ofstream(dir / (name + "/.config/Hollowmere/Hollowmere.conf"))
        << "[General]\ntermsAcceptedVersion=" << TermsOfUse::currentVersion << "\n";
    run("chown -R " + std::to_string(uid) + ":" + std::to_string(uid) + " " + (dir / name));
    return dir / name;
}

// Runs `arguments` as `uid` under a fresh Xvfb with the app's trace on, until its output
// contains `awaited` (after `after`, when given) or `timeout` passes; the whole process group
// is ended either way. Returns what it printed.
struct Traced {
    bool seen = false;
    std::string output;
};
Traced runUntilTraced(std::vector<std::string> arguments, const std::string& home, uid_t uid,
                      const std::string& awaited, std::chrono::seconds timeout, const std::string& after = {}) {
    std::vector<std::string> command = {"/usr/bin/xvfb-run", "-a", "-s", "-screen 0 1280x900x24"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : command)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables = {"HOME=" + home, "PATH=/usr/bin:/bin",
                                          "QT_LOGGING_RULES=hollowmere.trace=true", "QT_ANIMATIONS=0", "LANG=C.UTF-8"};
    std::vector<char*> envp;
    for (std::string& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);

    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::setsid();
        ::dup2(pipe[1], STDOUT_FILENO);
        ::dup2(pipe[1], STDERR_FILENO);
        if (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0) ::_exit(126);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(pipe[1]);
    Traced traced;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!traced.seen) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        struct pollfd watch {
            pipe[0], POLLIN, 0
        };
        if (::poll(&watch, 1, static_cast<int>(left.count())) <= 0) break;
        char buffer[4096];
        const ssize_t n = ::read(pipe[0], buffer, sizeof buffer);
        if (n <= 0) break;
        traced.output.append(buffer, static_cast<size_t>(n));
        const size_t from = traced.output.find(after);
        traced.seen = from != std::string::npos && traced.output.find(awaited, from) != std::string::npos;
    }
    ::kill(-child, SIGTERM);
    std::this_thread::sleep_for(500ms);
    ::kill(-child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(pipe[0]);
    return traced;
}

class InstalledPackage : public testing::Test {
protected:
    static void SetUpTestSuite() {
        if (::geteuid() != 0) return;
        output_ = std::make_unique<test::TempDir>();
        // The package of this build folder (the programs the tests depend on are built already).
        const Ran made = run("HOLLOWMERE_PACKAGE_BUILD=" HOLLOWMERE_BUILD_DIR " HOLLOWMERE_PACKAGE_REUSE=1 " //
                             HOLLOWMERE_SOURCE_DIR "/scripts/package.sh " +
                             output_->path());
        if (made.status != 0) {
            problem_ = "scripts/package.sh failed:\n" + made.output;
            return;
        }
        std::istringstream lines(made.output);
        for (std::string line; std::getline(lines, line);)
            if (line.ends_with(".deb")) deb_ = line;
        const Ran installed = run("dpkg -i " + deb_);
        if (installed.status != 0) {
            problem_ = "dpkg -i failed:\n" + installed.output;
            return;
        }
        std::istringstream listed(run(std::string("dpkg -L ") + packageName).output);
        for (std::string line; std::getline(listed, line);)
            if (!line.empty() && line != "/.") files_.push_back(line);
        run(std::string("useradd --system --no-create-home --shell /usr/sbin/nologin --groups sudo ") +
            administratorName);
    }

    static void TearDownTestSuite() {
        if (::geteuid() != 0) return;
        run(std::string("userdel ") + administratorName);
        // Purged, so that dpkg forgets it too (a removed package stays known for its purge).
        run(std::string("dpkg -P ") + packageName);
        output_.reset();
    }

    void SetUp() override {
        REQUIRE_ROOT("installs a package with dpkg");
        ASSERT_TRUE(problem_.empty()) << problem_;
        ASSERT_FALSE(files_.empty());
    }

    static uid_t administrator() {
        const struct passwd* user = ::getpwnam(administratorName);
        return user ? user->pw_uid : 0;
    }

    static std::unique_ptr<test::TempDir> output_;
    static std::string problem_;
    static std::string deb_;
    static std::vector<std::string> files_;
};

std::unique_ptr<test::TempDir> InstalledPackage::output_;
std::string InstalledPackage::problem_;
std::string InstalledPackage::deb_;
std::vector<std::string> InstalledPackage::files_;

TEST_F(InstalledPackage, DeclaresItsNeedsAndPassesTheDesktopChecks) {
    const std::string depends = run("dpkg-deb -f " + deb_ + " Depends").output;
    for (const char* library : {"libqt6widgets6", "libqt6dbus6", "libsystemd0", "libstdc++6", "libc6"})
        EXPECT_TRUE(contains(depends, library)) << library << " in " << depends;
    EXPECT_EQ(run("dpkg-deb -f " + deb_ + " Recommends").output, "snapper, polkitd, pkexec\n");

    const Ran lintian = run("lintian --no-tag-display-limit " + deb_);
    EXPECT_FALSE(std::regex_search(lintian.output, std::regex("^E: ", std::regex::multiline))) << lintian.output;

    const struct {
        std::string command;
        std::string says; // a part of what it prints
    } checks[] = {
        {std::string("desktop-file-validate ") + desktopFile, ""},
        {std::string("appstreamcli validate --no-net ") + metainfoFile, "Validation was successful"},
        {"MANWIDTH=80 man -P cat hollowmere-scan", "hollowmere-scan - report the disk space a folder takes"},
        {"MANWIDTH=80 man -P cat hollowmere", "--version"},
        {"QT_QPA_PLATFORM=offscreen hollowmere --version", "Hollowmere " + std::string(HOLLOWMERE_VERSION)},
        {"QT_QPA_PLATFORM=offscreen hollowmere --help", "Usage: hollowmere [options] [FOLDER|URL...]"},
        {"hollowmere-scan --help", "Usage: hollowmere-scan"},
        // The desktop, icon and AppStream caches were refreshed by the package's scripts.
        {"cat /usr/share/applications/mimeinfo.cache", "org.hollowmere.Hollowmere.desktop"},
        {"appstreamcli get org.hollowmere.Hollowmere", "Hollowmere"},
    };
    for (const auto& check : checks) {
        const Ran result = run(check.command);
        EXPECT_EQ(result.status, 0) << check.command << ":\n" << result.output;
        EXPECT_TRUE(contains(result.output, check.says)) << check.command << ":\n" << result.output;
    }
    // Installed, not enabled: the app turns the helper on when an administrator asks.
    EXPECT_EQ(run("systemctl is-enabled org.hollowmere.Hollowmere.helper.socket").output, "disabled\n");
    // The switch's action names the installed switch, so pkexec shows its words.
    EXPECT_TRUE(
        contains(read("/usr/share/polkit-1/actions/org.hollowmere.Hollowmere.helper.switch.policy"),
                 "<annotate key=\"org.freedesktop.policykit.exec.path\">/usr/libexec/hollowmere-helper-switch<"));
}

TEST_F(InstalledPackage, EveryFileIsRootsAndOnlyRootMayChangeIt) {
    // The modes by place; everything else is data, 0644.
    const std::map<std::string, mode_t> programs = {
        {"/usr/bin/hollowmere", 0755},
        {"/usr/bin/hollowmere-scan", 0755},
        {"/usr/libexec/hollowmere-helper", 0755},
        {"/usr/libexec/hollowmere-helper-switch", 0755},
    };
    size_t found = 0;
    for (const std::string& file : files_) {
        struct stat status {};
        ASSERT_EQ(::lstat(file.c_str(), &status), 0) << file;
        EXPECT_EQ(status.st_uid, 0u) << file;
        EXPECT_EQ(status.st_gid, 0u) << file;
        if (S_ISDIR(status.st_mode)) {
            EXPECT_EQ(status.st_mode & 07777, 0755u) << file;
            continue;
        }
        ASSERT_TRUE(S_ISREG(status.st_mode)) << file;
        const auto program = programs.find(file);
        found += program != programs.end();
        EXPECT_EQ(status.st_mode & 07777, program != programs.end() ? program->second : 0644u) << file;
    }
    EXPECT_EQ(found, programs.size());
    for (const char* file : {"/usr/share/icons/hicolor/scalable/apps/org.hollowmere.Hollowmere.svg",
                             "/usr/share/icons/hicolor/48x48/apps/org.hollowmere.Hollowmere.png",
                             "/usr/share/icons/hicolor/256x256/apps/org.hollowmere.Hollowmere.png",
                             "/usr/share/man/man1/hollowmere-scan.1.gz", "/usr/share/man/man1/hollowmere.1.gz",
                             "/usr/share/doc/hollowmere/copyright", "/usr/share/doc/hollowmere/changelog.gz"})
        EXPECT_NE(std::find(files_.begin(), files_.end(), file), files_.end()) << file;
    // The rule both ends of the helper's connection apply to each other.
    for (const char* file : {"/usr/bin/hollowmere", "/usr/libexec/hollowmere-helper"})
        EXPECT_EQ(InstallLayout::unsafeFile(file), std::nullopt) << file;
}

TEST_F(InstalledPackage, ScansAsTheBuildDoesAndDrawsWithItsModule) {
    const Ran installed = run("/usr/bin/hollowmere-scan --total /usr/share");
    const Ran built = run(HOLLOWMERE_BUILD_DIR "/src/cli/hollowmere-scan --total /usr/share");
    ASSERT_EQ(installed.status, 0) << installed.output;
    EXPECT_EQ(installed.output, built.output);
    EXPECT_GT(std::stoll(installed.output), 0);
    // --map finds its module through the installed layout, not the build folder.
    test::TempDir dir;
    const Ran drawn = run("cd / && hollowmere-scan --total --map " + (dir / "map.png") + " /usr/share/doc/hollowmere");
    EXPECT_EQ(drawn.status, 0) << drawn.output;
    EXPECT_GT(std::filesystem::file_size(dir / "map.png"), 1000u);
}

// The administrator road on the installed files: the helper the installed units name, started
// the way they say, asks the real polkit about the installed app.
TEST_F(InstalledPackage, HelperServesTheInstalledAppForAnAdministratorOnly) {
    const std::string service = std::string(unitFolder) + "org.hollowmere.Hollowmere.helper.service";
    const std::string socket = std::string(unitFolder) + "org.hollowmere.Hollowmere.helper.socket";
    ASSERT_NE(administrator(), 0u) << "no test administrator";
    test::SystemPolkit polkit(administrateAction, administratorName);
    test::HelperProcess helper({.identity = entry(socket, "FileDescriptorName"),
                                .installedHelper = entry(service, "ExecStart"),
                                .socketPath = entry(socket, "ListenStream"),
                                .systemBus = polkit.address()});
    EXPECT_EQ(helper.appPath(), "/usr/bin/hollowmere");

    test::TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    dir.mkdir("closed", 0700);
    dir.mkdir("closed/inside");
    dir.write("closed/inside/a", 70000);
    dir.write("closed/b", 5000);
    const std::string closed = dir / "closed";
    const std::string adminHome = makeHome(dir, "admin", administrator());
    ASSERT_FALSE(test::runUnprivileged([&] { return ::access(closed.c_str(), R_OK) == 0; }))
        << "the folder is closed to users";

    const auto app = [&](const std::string& program, uid_t uid, const std::string& home) {
        return helper.connectThenExecute(program, {}, {"QT_QPA_PLATFORM=offscreen", "HOME=" + home}, uid);
    };
    // Each app ends with its block, also when a call throws: a program left running would hold
    // the test's output open.
    struct Ended {
        pid_t pid;
        ~Ended() {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    };

    // The administrator's app: polkit says yes, and the tree is what root sees. Its connection
    // stays open to the end: the helper ends when its last connection closes, and nothing here
    // starts it again.
    auto [connection, pid] = app("/usr/bin/hollowmere", administrator(), adminHome);
    const Ended ended{pid};
    EXPECT_TRUE(call<HelloReply>(connection, HelloRequest{}).callerIsAdministrator) << helper.log();
    const auto scanned = call<ScanReply>(connection, ScanRequest{closed});
    ASSERT_TRUE(scanned.tree) << scanned.error.value_or("") << "\n" << helper.log() << polkit.log();
    FileTree received(*scanned.tree);
    const FileTree local = DiskScanner(closed, std::nullopt, {.workers = 2}).scan();
    received.setScannedAt(local.scannedAt());
    EXPECT_EQ(received, local);
    EXPECT_EQ(received.count(), 4);

    // Another user's app: nobody types a password, polkit refuses.
    {
        const std::string nobodyHome = makeHome(dir, "nobody", nobody);
        auto [other, otherPid] = app("/usr/bin/hollowmere", nobody, nobodyHome);
        const Ended otherEnded{otherPid};
        EXPECT_FALSE(call<HelloReply>(other, HelloRequest{}).callerIsAdministrator);
        EXPECT_EQ(call<ScanReply>(other, ScanRequest{closed}),
                  (ScanReply{std::nullopt, std::string(FailureWords::notAnAdministrator)}));
    }

    // A copy of the app elsewhere, root's as well: not this installation's app.
    dir.mkdir("elsewhere");
    test::install("/usr/bin/hollowmere", dir / "elsewhere/hollowmere", 0755);
    auto [copy, copyPid] = app(dir / "elsewhere/hollowmere", administrator(), adminHome);
    const Ended copyEnded{copyPid};
    // Closed without a word: the hello may already find the connection closed.
    EXPECT_THROW(
        {
            copy.send(HelloRequest{});
            copy.receive(replyTimeout);
        },
        HelperConnection::Error);
    EXPECT_TRUE(contains(helper.log(), "it is not the app of this installation")) << helper.log();
}

// The same road in the window: the administrator opens a folder with a folder inside that only
// root may read, chooses Scan as Administrator in the File menu (with the keyboard, as xdotool
// types), and the report comes again with the closed folder read by the helper.
TEST_F(InstalledPackage, ScansAClosedFolderAsAdministratorFromTheWindow) {
    const std::string service = std::string(unitFolder) + "org.hollowmere.Hollowmere.helper.service";
    const std::string socket = std::string(unitFolder) + "org.hollowmere.Hollowmere.helper.socket";
    ASSERT_NE(administrator(), 0u) << "no test administrator";
    test::SystemPolkit polkit(administrateAction, administratorName);
    test::HelperProcess helper({.identity = entry(socket, "FileDescriptorName"),
                                .installedHelper = entry(service, "ExecStart"),
                                .socketPath = entry(socket, "ListenStream"),
                                .systemBus = polkit.address()});
    helper.restartInBackground();
    // Switched on as the switch does it, without starting it: the fixture serves the socket.
    const Ran enabled = run("systemctl enable org.hollowmere.Hollowmere.helper.socket");
    ASSERT_EQ(run("systemctl is-enabled org.hollowmere.Hollowmere.helper.socket").output, "enabled\n")
        << enabled.output;
    struct Disable {
        ~Disable() { run("systemctl disable org.hollowmere.Hollowmere.helper.socket"); }
    } disable;

    test::TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    dir.mkdir("folder");
    dir.write("folder/open", 3000);
    dir.mkdir("folder/closed", 0700);
    dir.write("folder/closed/a", 70000);
    const std::string folder = dir / "folder";
    const std::string home = makeHome(dir, "admin", administrator());
    const std::string drive = dir / "drive.sh";
    std::ofstream(drive) << "#!/bin/sh\n"
                            "# The app on a folder; once its first screen has settled, the File menu's\n"
                            "# Scan as Administrator, chosen with the keyboard: the fifth entry, after Scan\n"
                            "# Folder, Open Scan, Rescan This Folder and Rescan Everything.\n"
                            "trace=$1; shift\n"
                            "\"$@\" 2>&1 | tee \"$trace\" &\n"
                            "for i in $(seq 300); do\n"
                            "  grep -q 'report shown' \"$trace\" 2>/dev/null && break; sleep 0.2\n"
                            "done\n"
                            "sleep 1\n"
                            "window=$(xdotool search --onlyvisible --classname hollowmere | head -n 1)\n"
                            "xdotool windowfocus --sync \"$window\"\n"
                            "xdotool key --clearmodifiers alt+f Down Down Down Down Return\n"
                            "echo 'keys sent' >&2\n"
                            "wait\n";
    ::chmod(drive.c_str(), 0755);

    const Traced traced = runUntilTraced({drive, home + "/trace", "/usr/bin/hollowmere", folder}, home, administrator(),
                                         "report shown: " + folder, windowTimeout, "keys sent");
    EXPECT_TRUE(traced.seen) << traced.output << "\n" << helper.log();
    EXPECT_TRUE(contains(helper.log(), "scan of <private> for uid " + std::to_string(administrator()))) << helper.log();
}

TEST_F(InstalledPackage, StartsFromItsDesktopFileOnAFolder) {
    test::TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    dir.mkdir("folder");
    dir.write("folder/a", 20000);
    const std::string home = makeHome(dir, "home", nobody);
    // The Exec line as a launcher runs it for a folder opened with the app: %U becomes its URL.
    std::string exec = entry(desktopFile, "Exec");
    const size_t field = exec.find("%U");
    ASSERT_NE(field, std::string::npos) << exec;
    exec.replace(field, 2, "file://" + (dir / "folder"));
    std::vector<std::string> arguments;
    std::istringstream words(exec);
    for (std::string word; words >> word;)
        arguments.push_back(word);
    arguments[0] = "/usr/bin/" + arguments[0]; // found through PATH by the launcher

    const Traced traced = runUntilTraced(arguments, home, nobody, "report shown: " + (dir / "folder"), windowTimeout);
    EXPECT_TRUE(traced.seen) << traced.output;
}

TEST_F(InstalledPackage, RemovingTakesEveryFileItInstalled) {
    const Ran removed = run(std::string("dpkg -r ") + packageName);
    ASSERT_EQ(removed.status, 0) << removed.output;
    for (const std::string& file : files_) {
        struct stat status {};
        const bool left = ::lstat(file.c_str(), &status) == 0;
        // Folders the system shares (/usr/share/...) stay; ours go.
        const bool shared = left && S_ISDIR(status.st_mode) && !contains(file, "hollowmere");
        EXPECT_TRUE(!left || shared) << file << " is left";
    }
    EXPECT_FALSE(contains(read("/usr/share/applications/mimeinfo.cache"), "org.hollowmere.Hollowmere"))
        << "the desktop database forgot the app";
}

} // namespace

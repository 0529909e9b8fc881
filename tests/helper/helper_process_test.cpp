// The real helper, started the way systemd starts it, serving its test installation's app.
#include "helper_process.h"

#include "fake_authority.h"
#include "helper/listener.h"
#include "helper/polkit_authority.h"
#include "helperlink/build_string.h"
#include "helperlink/failure_words.h"
#include "helperlink/helper_connection.h"
#include "scankit/scan/disk_scanner.h"
#include "scankit/trash/file_identity.h"
#include "support/faulty_mount.h"
#include "support/privileges.h"
#include "support/scratch_volume.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <span>
#include <thread>

using hollowmere::test::ScratchVolume;
using namespace hollowmere;
using namespace std::chrono_literals;
using test::HelperProcess;
using test::HelperStart;

namespace {

constexpr uid_t nobody = 65534;
constexpr auto replyTimeout = 60s;
constexpr auto exitTimeout = 30s;
// Folders large enough that a scan of them is still running when the test acts on it; the
// larger one for a scan that must outlast another's.
constexpr const char* largeFolder = "/usr";
constexpr const char* largerFolder = "/";

template <class Reply> Reply call(HelperConnection& connection, const HelperRequest& request) {
    const uint32_t id = connection.send(request);
    const std::optional<HelperReply> reply = connection.waitFor(id, replyTimeout);
    if (!reply) throw std::runtime_error("no reply in time");
    return std::get<Reply>(*reply);
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Polls progress until the scan on `connection` has listed something, so that it is known
// to be running. Replies to other requests that come meanwhile are kept by the connection.
ScanProgressReply waitUntilScanning(HelperConnection& connection) {
    const auto deadline = std::chrono::steady_clock::now() + replyTimeout;
    for (;;) {
        const auto progress = call<ScanProgressReply>(connection, ScanProgressRequest{});
        if (progress.items > 0 && !progress.currentFolder.empty()) return progress;
        if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("the scan never started");
        std::this_thread::yield();
    }
}

// The connection was closed by the helper: the end comes, and no reply before it.
void expectClosedWithoutReply(HelperConnection& connection) {
    try {
        const std::optional<HelperConnection::Response> response = connection.receive(replyTimeout);
        ADD_FAILURE() << (response ? "a reply came" : "the connection stayed open");
    } catch (const HelperConnection::Error& error) {
        EXPECT_TRUE(contains(error.message(), "closed the connection")) << error.message();
    }
}

// How many of the sockets are still open at the helper's end.
size_t stillOpen(std::span<const UniqueFd> sockets) {
    size_t open = 0;
    for (const UniqueFd& socket : sockets) {
        struct pollfd watch {
            socket.get(), POLLRDHUP, 0
        };
        if (::poll(&watch, 1, 0) == 0) ++open;
    }
    return open;
}

size_t descriptorsOf(pid_t pid) {
    const std::filesystem::path folder = "/proc/" + std::to_string(pid) + "/fd";
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

// Lets this test program hold many connections.
void raiseDescriptorLimit(rlim_t wanted) {
    struct rlimit limit {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    if (limit.rlim_cur >= wanted) return;
    limit.rlim_cur = wanted;
    if (limit.rlim_max < wanted) limit.rlim_max = wanted;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
}

// A tmpfs in a mount namespace of this process's own (the helper, started afterwards, shares
// it): a volume of its own for the Trash tests, seen by nobody else, gone with the process.

} // namespace

TEST(HelperProcess, RefusesToStartWithoutItsIdentityOrATrustedInstallation) {
    struct Case {
        const char* what;
        HelperStart start;
        const char* line;
        bool needsRoot; // the identity checks come first and need no trusted installation
    };
    const Case cases[] = {
        {"the app identifier without .helper",
         {.identity = "org.hollowmere.Hollowmere"},
         "no bundle identifier: exiting",
         false},
        {"another app's helper", {.identity = "org.example.Other.helper"}, "no bundle identifier: exiting", false},
        {"no socket name", {.identity = ""}, "no bundle identifier: exiting", false},
        {"no socket at all", {.handsOverSocket = false}, "no bundle identifier: exiting", false},
        {"identity first", {.identity = "Hollowmere", .helperMode = 0775}, "no bundle identifier: exiting", false},
        {"a helper others may write", {.helperMode = 0775}, "not signed by a team: exiting", false},
        {"a socket that does not listen", {.listens = false}, "no listening socket: exiting", true},
    };
    for (const Case& c : cases) {
        if (c.needsRoot && ::geteuid() != 0) continue;
        HelperProcess helper(c.start);
        EXPECT_EQ(helper.waitForExit(exitTimeout), 1) << c.what;
        const std::string log = helper.log();
        EXPECT_TRUE(contains(log, c.line)) << c.what << ":\n" << log;
        EXPECT_FALSE(contains(log, "started as uid")) << c.what;
    }
}

TEST(HelperProcess, ServesAnAdministratorEveryMessage) {
    REQUIRE_ROOT("the helper admits only a root-owned app");
    test::TempDir data;
    data.mkdir("tree");
    data.mkdir("tree/docs");
    data.mkdir("tree/docs/deep");
    data.mkdir("tree/empty");
    data.write("tree/docs/a", 5000);
    data.write("tree/docs/deep/b", 70000);
    data.write("tree/c", 100);
    data.link("tree/c", "tree/docs/c-again");
    data.symlink("docs", "tree/link");
    const std::string tree = data / "tree";
    // The helper must start inside the namespace that has the scratch volume.
    data.mkdir("volume");
    ScratchVolume volume(data / "volume");

    HelperProcess helper;
    HelperConnection connection = helper.connectAsApp();
    HelperConnection second = helper.connectAsApp();

    const auto hello = call<HelloReply>(connection, HelloRequest{});
    EXPECT_EQ(hello, (HelloReply{BuildString::of(helper.helperPath()), true, true}));
    EXPECT_TRUE(contains(helper.log(), "started as uid 0, build " + hello.build)) << helper.log();
    EXPECT_TRUE(contains(helper.log(), "connection from uid 0, administrator true")) << helper.log();
    EXPECT_EQ(call<ScanProgressReply>(connection, ScanProgressRequest{}), ScanProgressReply{});

    // The tree that comes back is the one an in-process scan makes of the same folder.
    const auto scanned = call<ScanReply>(connection, ScanRequest{tree});
    ASSERT_TRUE(scanned.tree) << scanned.error.value_or("");
    EXPECT_FALSE(scanned.error);
    FileTree received(*scanned.tree);
    const FileTree local = DiskScanner(tree, std::nullopt, {.workers = 2}).scan();
    received.setScannedAt(local.scannedAt());
    EXPECT_EQ(received, local);
    EXPECT_EQ(received.count(), 9);
    EXPECT_FALSE(contains(helper.log(), tree)) << "paths stay out of the log";
    EXPECT_TRUE(contains(helper.log(), "scan of <private> for uid 0")) << helper.log();

    // A long scan: progress while it runs, one scan per connection, cancel per connection.
    const uint32_t longScan = connection.send(ScanRequest{largeFolder});
    const uint32_t refused = connection.send(ScanRequest{tree});
    const uint32_t otherScan = second.send(ScanRequest{largerFolder});
    EXPECT_EQ(connection.waitFor(refused, replyTimeout),
              HelperReply(ScanReply{std::nullopt, std::string(FailureWords::anotherScanIsRunning)}));
    const ScanProgressReply progress = waitUntilScanning(connection);
    EXPECT_TRUE(progress.currentFolder.starts_with(largeFolder)) << progress.currentFolder;
    waitUntilScanning(second);
    connection.send(CancelScanRequest{});
    EXPECT_EQ(connection.waitFor(longScan, replyTimeout),
              HelperReply(ScanReply{std::nullopt, std::string(FailureWords::cancelled)}));
    EXPECT_EQ(call<ScanProgressReply>(connection, ScanProgressRequest{}), ScanProgressReply{});
    EXPECT_GT(call<ScanProgressReply>(second, ScanProgressRequest{}).items, 0) << "the other scan runs on";
    second.send(CancelScanRequest{});
    EXPECT_EQ(second.waitFor(otherScan, replyTimeout),
              HelperReply(ScanReply{std::nullopt, std::string(FailureWords::cancelled)}));
    // After its reply the slot is free again.
    EXPECT_TRUE(call<ScanReply>(connection, ScanRequest{tree}).tree);

    // The Trash: another user's item, on a volume of its own, to the administrator's Trash
    // there and back.
    if (!volume.unavailable().empty()) GTEST_SKIP() << volume.unavailable();
    data.mkdir("volume/work");
    data.write("volume/work/item", 3000);
    const std::string item = data / "volume/work/item";
    ASSERT_EQ(::chown(item.c_str(), nobody, nobody), 0);
    const std::optional<FileIdentity> identity = FileIdentity::fromPath(item);
    ASSERT_TRUE(identity);

    EXPECT_EQ(call<TrashOwnerReply>(connection, TrashOwnerRequest{item}), (TrashOwnerReply{.uid = 0, .name = "root"}));
    const double future = static_cast<double>(::time(nullptr)) + 3600.0;
    const auto moved = call<MoveToTrashReply>(connection, MoveToTrashRequest{item, future});
    const std::string landed = data / "volume/.Trash-0/files/item";
    EXPECT_EQ(moved,
              (MoveToTrashReply{.path = landed, .owner = 0, .device = identity->device, .inode = identity->inode}));
    EXPECT_EQ(FileIdentity::fromPath(landed), identity);
    EXPECT_TRUE(contains(helper.log(), "moved <private> to the Trash of uid 0 for uid 0")) << helper.log();

    EXPECT_EQ(call<PutBackReply>(connection, PutBackRequest{landed, item, identity->device, identity->inode + 1}),
              PutBackReply{std::string(FailureWords::replaced)});
    EXPECT_EQ(call<PutBackReply>(connection, PutBackRequest{landed, item, identity->device, identity->inode}),
              PutBackReply{});
    EXPECT_EQ(FileIdentity::fromPath(item), identity);
    EXPECT_TRUE(contains(helper.log(), "put back <private> for uid 0")) << helper.log();

    // Failures come back as their words; a "." piece passes the scan's check but not these.
    const std::string dotted = data / "volume/./work/item";
    EXPECT_EQ(call<TrashOwnerReply>(connection, TrashOwnerRequest{dotted}),
              (TrashOwnerReply{.error = std::string(FailureWords::notAnAbsolutePath)}));
    EXPECT_EQ(call<MoveToTrashReply>(connection, MoveToTrashRequest{item, 0.0}),
              (MoveToTrashReply{.error = std::string(FailureWords::changedSinceScan)}));
    EXPECT_TRUE(contains(helper.log(), "refused to move <private>: made after the scan began")) << helper.log();
    EXPECT_FALSE(contains(helper.log(), item));

    // Every request had exactly one reply, and nothing else comes.
    EXPECT_EQ(connection.outstanding(), 0u);
    EXPECT_FALSE(connection.receive(100ms));
}

TEST(HelperProcess, AScanHeldByAFolderThatDoesNotAnswerHoldsNothingElse) {
    REQUIRE_ROOT("the helper admits only a root-owned app");
    test::TempDir data;
    data.mkdir("mount");
    test::FaultyMount mount(data / "mount");
    REQUIRE_FAULTY_MOUNT(mount);
    const auto since = [](std::chrono::steady_clock::time_point start) {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };

    HelperProcess helper;
    std::optional<HelperConnection> scanning(helper.connectAsApp());
    uint32_t scan = scanning->send(ScanRequest{mount / "hang"});
    std::this_thread::sleep_for(300ms); // its listing is held now

    // Another client is answered.
    std::optional<HelperConnection> other(helper.connectAsApp());
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(call<HelloReply>(*other, HelloRequest{}).build, BuildString::of(helper.helperPath()));
    EXPECT_LT(since(start), 1.0);

    // The cancel is answered at once.
    start = std::chrono::steady_clock::now();
    scanning->send(CancelScanRequest{});
    EXPECT_EQ(scanning->waitFor(scan, replyTimeout),
              HelperReply(ScanReply{std::nullopt, std::string(FailureWords::cancelled)}));
    EXPECT_LT(since(start), 1.0);
    std::printf("helper: cancel to its reply with a listing held: %.3f s\n", since(start));

    // With a scan held again, the last connection's end still ends the helper.
    scan = scanning->send(ScanRequest{mount / "hang"});
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(call<ScanProgressReply>(*other, ScanProgressRequest{}), ScanProgressReply{});
    other.reset();
    start = std::chrono::steady_clock::now();
    scanning.reset();
    EXPECT_EQ(helper.waitForExit(2s), 0);
    std::printf("helper: last connection closed to exit with a listing held: %.3f s\n", since(start));
}

TEST(HelperProcess, AnswersOnlyTheOpenMessagesToCallersPolkitRefuses) {
    REQUIRE_ROOT("the helper admits only a root-owned app");
    test::FakeAuthority authority;
    authority.answer(nobody, test::FakeAuthority::Answer::no);
    HelperProcess helper({.authority = &authority});
    HelperConnection administrator = helper.connectAsApp();
    HelperConnection user = helper.connectAsApp(nobody);
    EXPECT_TRUE(contains(helper.log(), "connection from uid 65534, administrator false")) << helper.log();

    const std::string word(FailureWords::notAnAdministrator);
    EXPECT_EQ(call<HelloReply>(user, HelloRequest{}), (HelloReply{BuildString::of(helper.helperPath()), false, true}));
    EXPECT_EQ(call<ScanReply>(user, ScanRequest{"/"}), (ScanReply{std::nullopt, word}));
    EXPECT_EQ(call<TrashOwnerReply>(user, TrashOwnerRequest{helper.appPath()}), (TrashOwnerReply{.error = word}));
    EXPECT_EQ(call<MoveToTrashReply>(user, MoveToTrashRequest{helper.appPath(), 0.0}),
              (MoveToTrashReply{.error = word}));
    EXPECT_EQ(call<PutBackReply>(user, PutBackRequest{helper.appPath(), "/x", 1, 2}), PutBackReply{word});
    user.send(CancelScanRequest{});
    EXPECT_EQ(call<ScanProgressReply>(user, ScanProgressRequest{}), ScanProgressReply{});
    EXPECT_TRUE(std::filesystem::exists(helper.appPath())) << "nothing was moved";

    // quit from a caller polkit refuses, or only challenges (a password would be needed), while
    // an administrator scans: only the caller's connection closes, and the scan runs on.
    const uint32_t scan = administrator.send(ScanRequest{largerFolder});
    waitUntilScanning(administrator);
    EXPECT_EQ(call<QuitReply>(user, QuitRequest{}), QuitReply{});
    EXPECT_TRUE(contains(helper.log(), "asked to quit by uid 65534")) << helper.log();
    expectClosedWithoutReply(user);
    authority.answer(nobody, test::FakeAuthority::Answer::challenge);
    HelperConnection challenged = helper.connectAsApp(nobody);
    EXPECT_TRUE(call<HelloReply>(challenged, HelloRequest{}).callerIsAdministrator) << "asking is worth it";
    EXPECT_EQ(call<ScanReply>(challenged, ScanRequest{"/"}), (ScanReply{std::nullopt, word}));
    EXPECT_EQ(call<QuitReply>(challenged, QuitRequest{}), QuitReply{});
    expectClosedWithoutReply(challenged);
    EXPECT_FALSE(helper.waitForExit(1s));
    // The scan runs on: it ends with its tree, or as cancelled when it is still running now (a
    // warm disk may take less than the second above).
    administrator.send(CancelScanRequest{});
    const std::optional<HelperReply> ended = administrator.waitFor(scan, replyTimeout);
    ASSERT_TRUE(ended) << "the helper answers the scan";
    const auto* reply = std::get_if<ScanReply>(&*ended);
    ASSERT_NE(reply, nullptr);
    EXPECT_TRUE(reply->tree || reply->error == std::string(FailureWords::cancelled)) << "the scan runs on";

    // Alone, the same caller ends the helper once it has its reply (at the latest 0.2 s later;
    // sooner when its connection closes first, as it may under a slow sanitizer).
    HelperConnection alone = helper.connectAsApp(nobody);
    { HelperConnection leaving = std::move(administrator); }
    EXPECT_EQ(call<QuitReply>(alone, QuitRequest{}), QuitReply{});
    EXPECT_EQ(helper.waitForExit(exitTimeout), 0);
}

TEST(HelperProcess, AsksPolkitAboutThePeerProcessForEveryPrivilegedRequest) {
    REQUIRE_ROOT("the helper admits only a root-owned app");
    using Answer = test::FakeAuthority::Answer;
    test::TempDir data;
    data.write("item", 10);
    const std::string item = data / "item";
    test::FakeAuthority authority(Answer::no);
    HelperProcess helper({.authority = &authority});
    // The app connects and hands its socket to this test, another program; the peer the
    // helper asks about is the process that connected, not whoever holds the socket now.
    HelperProcess::Outcome outcome = helper.connectThrough(helper.appPath());
    ASSERT_EQ(outcome.status, 'A');
    HelperConnection connection(std::move(*outcome.socket));

    const std::string word(FailureWords::notAnAdministrator);
    struct Case {
        Answer answer;
        bool administrator; // what hello reports
        bool served;        // privileged requests
    };
    const Case cases[] = {
        {Answer::no, false, false},
        {Answer::challenge, true, false}, // could be after a password, but polkit has not said yes
        {Answer::yes, true, true},
    };
    for (const Case& c : cases) {
        authority.answer(c.answer);
        authority.forget();
        EXPECT_EQ(call<HelloReply>(connection, HelloRequest{}).callerIsAdministrator, c.administrator);
        const auto scanned = call<ScanReply>(connection, ScanRequest{data.path()});
        EXPECT_EQ(scanned.tree.has_value(), c.served);
        EXPECT_EQ(scanned.error == word, !c.served);
        const auto owner = call<TrashOwnerReply>(connection, TrashOwnerRequest{item});
        EXPECT_EQ(owner.error == word, !c.served);
        if (!c.served) {
            EXPECT_EQ(call<MoveToTrashReply>(connection, MoveToTrashRequest{item, 1e12}).error, word);
            EXPECT_EQ(call<PutBackReply>(connection, PutBackRequest{item, item + "2", 1, 2}).error, word);
            EXPECT_TRUE(std::filesystem::exists(item)) << "nothing was moved";
        }

        // One question per privileged request, about the process that connected; hello's may be
        // answered from the one a moment before (the client's own, in the first round).
        const std::vector<test::FakeAuthority::Question> questions = authority.questions();
        const size_t quiet = static_cast<size_t>(std::count_if(
            questions.begin(), questions.end(), [](const test::FakeAuthority::Question& q) { return q.flags == 0; }));
        EXPECT_LE(quiet, 1u);
        ASSERT_EQ(questions.size() - quiet, c.served ? 2u : 4u);
        for (size_t i = 0; i < questions.size(); ++i) {
            const test::FakeAuthority::Question& q = questions[i];
            EXPECT_EQ(q.kind, "unix-process");
            EXPECT_EQ(q.action, PolkitAuthority::action);
            EXPECT_EQ(q.flags, i < quiet ? 0u : 1u) << "interaction only for privileged requests";
            EXPECT_EQ(q.pid, static_cast<uint32_t>(outcome.pid));
            EXPECT_EQ(q.uid, 0);
            EXPECT_GT(q.startTime.value_or(0), 0u);
            // The kernel's pidfd of the peer: it ended after handing the socket on.
            EXPECT_EQ(q.pidfdPid, -1);
        }
    }

    // Every question comes on the helper's one bus connection, whichever client asks.
    HelperConnection other = helper.connectAsApp();
    EXPECT_TRUE(call<HelloReply>(other, HelloRequest{}).callerIsAdministrator);
    EXPECT_TRUE(call<ScanReply>(connection, ScanRequest{data.path()}).tree);
    std::set<std::string> senders;
    for (const test::FakeAuthority::Question& question : authority.questions())
        senders.insert(question.sender);
    EXPECT_EQ(senders.size(), 1u);
    EXPECT_GE(authority.questions().size(), 3u);
}

TEST(HelperProcess, GivesAProcessThatBecameTheAppNothingWithoutPolkit) {
    REQUIRE_ROOT("the helper admits only a root-owned app");
    // The installation check sees the app, since the process runs it by the time the helper
    // looks; polkit, asked about that process, is what keeps it out.
    test::FakeAuthority authority(test::FakeAuthority::Answer::no);
    HelperProcess helper({.authority = &authority});
    HelperProcess::Outcome outcome = helper.connectThenBecomeApp();
    ASSERT_EQ(outcome.status, 'A') << helper.log();
    HelperConnection connection(std::move(*outcome.socket));
    const std::string word(FailureWords::notAnAdministrator);
    EXPECT_FALSE(call<HelloReply>(connection, HelloRequest{}).callerIsAdministrator);
    EXPECT_EQ(call<ScanReply>(connection, ScanRequest{"/root"}).error, word);
    EXPECT_EQ(call<MoveToTrashReply>(connection, MoveToTrashRequest{helper.appPath(), 1e12}).error, word);
    EXPECT_TRUE(std::filesystem::exists(helper.appPath()));
    for (const test::FakeAuthority::Question& question : authority.questions())
        EXPECT_EQ(question.pid, static_cast<uint32_t>(outcome.pid));
    // The client's hello, and the two privileged requests; the second hello reuses the answer.
    EXPECT_EQ(authority.questions().size(), 3u);
}

TEST(HelperProcess, PutsBackOnlyWhatItMovedToWhereItCameFrom) {
    REQUIRE_ROOT("the helper admits only a root-owned app");
    test::TempDir data;
    data.mkdir("volume");
    ScratchVolume volume(data / "volume");
    if (!volume.unavailable().empty()) GTEST_SKIP() << volume.unavailable();
    HelperProcess helper;
    HelperConnection connection = helper.connectAsApp();
    data.mkdir("volume/work");
    data.write("volume/work/item", 100);
    const std::string item = data / "volume/work/item";
    ASSERT_EQ(::chown(item.c_str(), nobody, nobody), 0);
    const auto moved = call<MoveToTrashReply>(connection, MoveToTrashRequest{item, 1e12});
    ASSERT_TRUE(moved.path) << moved.error.value_or("");
    const std::string landed = *moved.path;
    auto markOf = [](const std::string& path) {
        char value[4096];
        const ssize_t n = ::lgetxattr(path.c_str(), "trusted.org.hollowmere.original", value, sizeof value);
        return n < 0 ? std::string() : std::string(value, static_cast<size_t>(n));
    };
    EXPECT_EQ(markOf(landed), item);

    // An item the helper did not move, laid into the same Trash by hand.
    data.write("volume/.Trash-0/files/planted", 100);
    const std::string planted = data / "volume/.Trash-0/files/planted";
    const std::optional<FileIdentity> plantedIdentity = FileIdentity::fromPath(planted);
    ASSERT_TRUE(plantedIdentity);
    const std::string refused(FailureWords::replaced);
    struct Case {
        const char* what;
        std::string inTrash;
        std::string original;
        FileIdentity identity;
    };
    const Case cases[] = {
        {"another original", landed, data / "volume/work/elsewhere", FileIdentity(moved.device, moved.inode)},
        {"an item it did not move", planted, data / "volume/work/planted", *plantedIdentity},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            call<PutBackReply>(connection, PutBackRequest{c.inTrash, c.original, c.identity.device, c.identity.inode}),
            PutBackReply{refused})
            << c.what;
        EXPECT_TRUE(std::filesystem::exists(c.inTrash)) << c.what;
        EXPECT_FALSE(std::filesystem::exists(c.original)) << c.what;
    }

    // The moved item goes back where it was, without the mark.
    EXPECT_EQ(call<PutBackReply>(connection, PutBackRequest{landed, item, moved.device, moved.inode}), PutBackReply{});
    EXPECT_EQ(FileIdentity::fromPath(item), FileIdentity(moved.device, moved.inode));
    EXPECT_EQ(markOf(item), "");
}

TEST(HelperProcess, RefusesEveryClientButItsApp) {
    REQUIRE_ROOT("the helper admits only a root-owned app");
    HelperProcess helper;
    const std::string elsewhere = helper.dir() / "elsewhere/hollowmere";
    test::install(helper.appPath(), elsewhere, 0755);

    // This test program itself. The helper may close the connection before the request goes out.
    {
        HelperConnection stranger = HelperConnection::connect(helper.socketPath());
        try {
            stranger.send(HelloRequest{});
        } catch (const HelperConnection::Error&) {
        }
        expectClosedWithoutReply(stranger);
    }
    // The same program at another place, and the app itself once others may change it.
    EXPECT_EQ(helper.connectThrough(elsewhere).status, 'R');
    ASSERT_EQ(::chmod(helper.appPath().c_str(), 0775), 0);
    EXPECT_EQ(helper.connectThrough(helper.appPath()).status, 'R');
    ASSERT_EQ(::chmod(helper.appPath().c_str(), 0755), 0);

    const std::string log = helper.log();
    size_t refusals = 0;
    for (size_t at = log.find("refused a connection"); at != std::string::npos;
         at = log.find("refused a connection", at + 1)) {
        ++refusals;
    }
    EXPECT_EQ(refusals, 3u) << log;
    EXPECT_TRUE(contains(log, "refused a connection from uid 0: it is not the app of this installation")) << log;
    EXPECT_TRUE(
        contains(log, "refused a connection from uid 0: the app of this installation: it is writable by others"))
        << log;
    EXPECT_FALSE(contains(log, helper.dir().path())) << "paths stay out of the log";

    // Refused connections were never counted: the helper still serves its app.
    HelperConnection app = helper.connectAsApp();
    EXPECT_TRUE(call<HelloReply>(app, HelloRequest{}).callerIsAdministrator);
}

TEST(HelperProcess, EndsWhenNoConnectionItAdmitsComes) {
    REQUIRE_ROOT("the helper admits only a root-owned app");
    HelperProcess helper;
    // Strangers come every two seconds; each is refused, and none restarts the idle wait.
    const auto started = std::chrono::steady_clock::now();
    std::optional<int> status;
    while (!(status = helper.waitForExit(2s)) && std::chrono::steady_clock::now() - started < 40s) {
        HelperConnection stranger = HelperConnection::connect(helper.socketPath());
        try {
            stranger.send(HelloRequest{});
        } catch (const HelperConnection::Error&) {
            // refused before the request went out
        }
    }
    const auto elapsed = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(status, 0);
    EXPECT_GE(elapsed, 9s) << "it waits a while for its app";
    EXPECT_LT(elapsed, 20s);
    EXPECT_TRUE(contains(helper.log(), "no connection for 10 seconds: exiting")) << helper.log();
    EXPECT_TRUE(contains(helper.log(), "refused a connection from uid 0")) << helper.log();
}

TEST(HelperProcess, EndsWhenTheLastConnectionCloses) {
    REQUIRE_ROOT("the helper admits only a root-owned app");
    HelperProcess helper;
    std::optional<HelperConnection> first = helper.connectAsApp();
    HelperConnection second = helper.connectAsApp();
    first.reset();
    EXPECT_FALSE(helper.waitForExit(500ms)) << "one connection is still open";
    EXPECT_TRUE(call<HelloReply>(second, HelloRequest{}).callerIsAdministrator);
    { HelperConnection closing = std::move(second); }
    EXPECT_EQ(helper.waitForExit(exitTimeout), 0);
    EXPECT_TRUE(contains(helper.log(), "no connections left: exiting")) << helper.log();
}

TEST(HelperProcess, DropsHostileConnectionsAndServesTheOthers) {
    REQUIRE_ROOT("the helper admits only a root-owned app");
    HelperProcess helper;
    HelperConnection keeper = helper.connectAsApp();

    auto frame = [](uint32_t length, uint8_t message, const std::vector<uint8_t>& fields) {
        std::vector<uint8_t> bytes(9 + fields.size());
        std::memcpy(bytes.data(), &length, 4);
        bytes[4] = 7; // request id
        bytes[8] = message;
        if (!fields.empty()) std::memcpy(bytes.data() + 9, fields.data(), fields.size());
        return bytes;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool thenClose; // the client stops writing after the bytes
        const char* logged;
    };
    const Case cases[] = {
        {"a truncated frame", frame(30, 3, {1, 20, 0, 0, 0, '/'}), true, "the connection ended inside a frame"},
        {"an oversized length", frame(0xffffffffu, 3, {}), false, "over the limit of 65536"},
        {"an unknown message", frame(5, 11, {}), false, "no message numbered 11"},
        {"a number where a path belongs", frame(10, 3, {4, 1, 0, 0, 0}), false, "field 1 is int32, not string"},
        {"a boolean where a path belongs", frame(7, 6, {3, 1}), false, "field 1 is boolean, not string"},
        {"a length below the header", frame(2, 1, {}), false, "a frame of 2 bytes"},
    };
    for (const Case& c : cases) {
        HelperConnection hostile = helper.connectAsApp();
        ASSERT_EQ(::send(hostile.descriptor(), c.bytes.data(), c.bytes.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(c.bytes.size()));
        if (c.thenClose) ::shutdown(hostile.descriptor(), SHUT_WR);
        expectClosedWithoutReply(hostile);
        EXPECT_TRUE(contains(helper.log(), c.logged)) << c.what << ":\n" << helper.log();
        EXPECT_TRUE(call<HelloReply>(keeper, HelloRequest{}).callerIsAdministrator) << c.what;
    }

    // A good request followed by garbage in one write: the good one is answered once, then the
    // connection is dropped.
    HelperConnection mixed = helper.connectAsApp();
    const struct timeval patience { 60, 0 };
    ASSERT_EQ(::setsockopt(mixed.descriptor(), SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience), 0);
    std::vector<uint8_t> bytes = encodeRequest(41, HelloRequest{}).encoded();
    const std::vector<uint8_t> garbage = frame(5, 0, {});
    bytes.insert(bytes.end(), garbage.begin(), garbage.end());
    ASSERT_EQ(::send(mixed.descriptor(), bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
    FrameReader reader(HelperFrame::maxReplyLength);
    std::vector<uint8_t> chunk(4096);
    ssize_t n;
    while ((n = ::recv(mixed.descriptor(), chunk.data(), chunk.size(), 0)) > 0) {
        reader.feed(std::span<const uint8_t>(chunk.data(), static_cast<size_t>(n)));
    }
    const std::optional<HelperFrame> answer = reader.next();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->requestId, 41u);
    EXPECT_TRUE(std::get<HelloReply>(decodeReply(*answer)).callerIsAdministrator);
    EXPECT_FALSE(reader.next());
    EXPECT_FALSE(reader.midFrame());

    {
        HelperConnection last = std::move(keeper);
        EXPECT_TRUE(call<HelloReply>(last, HelloRequest{}).callerIsAdministrator);
    }
    EXPECT_EQ(helper.waitForExit(exitTimeout), 0) << "the helper did not crash";
}

TEST(HelperProcess, StopsTheScanOfAClientThatLeaves) {
    REQUIRE_ROOT("the helper admits only a root-owned app");
    HelperProcess helper;
    HelperConnection staying = helper.connectAsApp();
    {
        HelperConnection leaving = helper.connectAsApp();
        leaving.send(ScanRequest{largeFolder});
        waitUntilScanning(leaving);
    }
    // The scanner's threads end although nobody cancelled the scan.
    auto scanning = [&] {
        const std::vector<std::string> names = helper.threadNames();
        return std::any_of(names.begin(), names.end(),
                           [](const std::string& n) { return n.starts_with("Hollowmere"); });
    };
    const auto deadline = std::chrono::steady_clock::now() + replyTimeout;
    while (scanning() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    EXPECT_FALSE(scanning());
    EXPECT_TRUE(call<HelloReply>(staying, HelloRequest{}).callerIsAdministrator);
    { HelperConnection last = std::move(staying); }
    EXPECT_EQ(helper.waitForExit(exitTimeout), 0);
}

TEST(HelperProcess, KeepsOneUsersCrowdFromLockingOthersOut) {
    REQUIRE_ROOT("the helper admits only a root-owned app");
    HelperProcess helper;
    HelperConnection administrator = helper.connectAsApp();
    // One user's process, running as the app, opens a thousand connections and begins a frame
    // on each the helper answers.
    const auto started = std::chrono::steady_clock::now();
    HelperProcess::Outcome crowd = helper.crowdThrough(1000, nobody);
    const auto elapsed = std::chrono::steady_clock::now() - started;
    ASSERT_EQ(crowd.status, 'C');
    // Never more than a handful open at once. (A begun frame times out after 30 seconds and
    // makes room, which a slow build may reach.)
    const auto rounds = 1 + std::chrono::duration_cast<std::chrono::seconds>(elapsed).count() / 30;
    const size_t perUser = hollowmere::Listener::connectionsPerUser;
    size_t openNow = 0;
    for (const UniqueFd& socket : crowd.crowd) {
        struct pollfd watch {
            socket.get(), POLLRDHUP, 0
        };
        if (::poll(&watch, 1, 0) == 0) ++openNow;
    }
    EXPECT_LE(openNow, perUser);
    EXPECT_GE(openNow, 1u);
    EXPECT_LE(crowd.crowd.size(), perUser * static_cast<size_t>(rounds));

    // Another user and the administrator are served all the same.
    HelperConnection other = helper.connectAsApp(nobody - 1);
    EXPECT_EQ(call<HelloReply>(other, HelloRequest{}).build, BuildString::of(helper.helperPath()));
    EXPECT_TRUE(call<HelloReply>(administrator, HelloRequest{}).callerIsAdministrator);

    // Threads and memory stay small, and the refusals take a few log lines, not a thousand.
    EXPECT_LE(helper.threadNames().size(), 12u);
    std::ifstream status("/proc/" + std::to_string(helper.pid()) + "/status");
    long residentKB = 0;
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmRSS:")) residentKB = std::stol(line.substr(6));
    }
    EXPECT_GT(residentKB, 0);
    EXPECT_LT(residentKB, 64 * 1024);
    const std::string log = helper.log();
    size_t lines = 0;
    for (size_t at = log.find("too many connections"); at != std::string::npos;
         at = log.find("too many connections", at + 1)) {
        ++lines;
    }
    EXPECT_GE(lines, 1u);
    EXPECT_LE(lines, 1 + static_cast<size_t>(std::chrono::duration_cast<std::chrono::seconds>(elapsed).count() / 10));
    std::printf("1000 connections of one user in %.1f s: %zu admitted, helper %zu threads, %ld KB resident\n",
                std::chrono::duration<double>(elapsed).count(), crowd.crowd.size(), helper.threadNames().size(),
                residentKB);
}

TEST(HelperProcess, DropsConnectionsWhileOutOfDescriptorsAndSaysSoOnce) {
    REQUIRE_ROOT("the helper admits only a root-owned app");
    HelperProcess helper;
    HelperConnection administrator = helper.connectAsApp();
    // Leave the helper no descriptor beyond those it holds: the limit is on the number a new
    // descriptor would get, the lowest free one.
    std::set<int> numbers;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(helper.pid()) + "/fd"))
        numbers.insert(std::stoi(entry.path().filename()));
    int lowestFree = 0;
    while (numbers.count(lowestFree))
        ++lowestFree;
    struct rlimit usual {};
    ASSERT_EQ(::prlimit(helper.pid(), RLIMIT_NOFILE, nullptr, &usual), 0);
    struct rlimit tight = usual;
    tight.rlim_cur = static_cast<rlim_t>(lowestFree);
    ASSERT_EQ(::prlimit(helper.pid(), RLIMIT_NOFILE, &tight, nullptr), 0);

    // Each is taken and dropped at once, not left waiting in the backlog.
    for (int i = 0; i < 20; ++i) {
        HelperConnection waiting = HelperConnection::connect(helper.socketPath());
        try {
            waiting.send(HelloRequest{});
        } catch (const HelperConnection::Error&) {
            continue; // dropped before the request went out
        }
        expectClosedWithoutReply(waiting);
    }
    const std::string log = helper.log();
    size_t lines = 0;
    for (size_t at = log.find("accept: Too many open files"); at != std::string::npos;
         at = log.find("accept: Too many open files", at + 1)) {
        ++lines;
    }
    EXPECT_EQ(lines, 1u) << log;

    ASSERT_EQ(::prlimit(helper.pid(), RLIMIT_NOFILE, &usual, nullptr), 0);
    HelperConnection again = helper.connectAsApp();
    EXPECT_TRUE(call<HelloReply>(again, HelloRequest{}).callerIsAdministrator);
}

TEST(HelperProcess, ServesAClientThatConnectsAsTheLastOneLeaves) {
    REQUIRE_ROOT("the helper admits only a root-owned app");
    HelperProcess helper({.restartsOnDemand = true});
    for (int round = 0; round < 20; ++round) {
        std::optional<HelperConnection> leaving = helper.connectAsApp();
        std::thread closer([&leaving, round] {
            std::this_thread::sleep_for(std::chrono::microseconds(100 * round));
            leaving.reset();
        });
        const HelperProcess::Outcome next = helper.connectThrough(helper.appPath());
        closer.join();
        EXPECT_EQ(next.status, 'A') << "round " << round << ":\n" << helper.log();
    }
}

TEST(HelperProcess, LeavesClientsThatComeAfterAQuitToTheNextHelper) {
    REQUIRE_ROOT("the helper admits only a root-owned app");
    HelperProcess helper({.restartsOnDemand = true});
    HelperConnection stale = helper.connectAsApp();
    EXPECT_EQ(call<QuitReply>(stale, QuitRequest{}), QuitReply{});
    // The app reconnects at once, as it does to replace a stale helper.
    HelperConnection fresh = helper.connectAsApp();
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(call<HelloReply>(fresh, HelloRequest{}).callerIsAdministrator) << "served past the old one's end";
    EXPECT_EQ(helper.launches(), 2);
}

TEST(HelperProcess, ClosesIdleConnectionsButNotOnesAtWork) {
    REQUIRE_ROOT("the helper admits only a root-owned app");
    constexpr auto idle = 1s;
    HelperProcess helper({.idleConnection = idle});
    HelperConnection resting = helper.connectAsApp();
    HelperConnection working = helper.connectAsApp();
    const uint32_t scan = working.send(ScanRequest{largerFolder});
    waitUntilScanning(working);
    const auto started = std::chrono::steady_clock::now();
    expectClosedWithoutReply(resting);
    const auto waited = std::chrono::steady_clock::now() - started;
    EXPECT_GE(waited, idle - 200ms);
    EXPECT_LT(waited, idle + 10s);
    // The scan's connection stays open while the scan runs, however long that takes.
    const ScanProgressReply progress = call<ScanProgressReply>(working, ScanProgressRequest{});
    working.send(CancelScanRequest{});
    const std::optional<HelperReply> ended = working.waitFor(scan, replyTimeout);
    ASSERT_TRUE(ended) << "the connection stayed open for the scan's reply";
    if (progress.items > 0) {
        EXPECT_EQ(*ended, HelperReply(ScanReply{std::nullopt, std::string(FailureWords::cancelled)}));
    }
    // Then it rests too, is closed, and with it gone the helper ends.
    expectClosedWithoutReply(working);
    EXPECT_EQ(helper.waitForExit(exitTimeout), 0);
    EXPECT_TRUE(contains(helper.log(), "closed the connection from uid 0: idle for 1000 ms")) << helper.log();
}

TEST(HelperProcess, ChargesTheConnectionsOfSubordinateUidsToTheirOwner) {
    REQUIRE_ROOT("the test makes user namespaces for another user and maps them");
    test::FakeAuthority authority(test::FakeAuthority::Answer::no);
    HelperProcess helper({.authority = &authority});
    constexpr uid_t owner = 4242;
    constexpr uid_t firstSubordinate = 300000;
    std::vector<UniqueFd> kept;
    for (uid_t i = 0; i < 6; ++i) {
        HelperProcess::Outcome crowd = helper.crowdThrough(Listener::connectionsPerUser, owner, firstSubordinate + i);
        ASSERT_EQ(crowd.status, 'C') << helper.log();
        for (UniqueFd& socket : crowd.crowd)
            kept.push_back(std::move(socket));
    }
    // Six uids the socket reports, one owner: one user's allowance.
    EXPECT_GE(stillOpen(kept), 1u);
    EXPECT_LE(stillOpen(kept), static_cast<size_t>(Listener::connectionsPerUser));
    EXPECT_TRUE(contains(helper.log(), "too many connections")) << helper.log();
}

TEST(HelperProcess, KeepsAnAdministratorReachableWhateverManyUsersOpen) {
    REQUIRE_ROOT("the test runs clients as many users");
    using Answer = test::FakeAuthority::Answer;
    test::FakeAuthority authority(Answer::no);
    authority.answer(0, Answer::yes);
    HelperProcess helper({.authority = &authority});
    test::TempDir data;
    data.write("item", 10);
    raiseDescriptorLimit(8192);

    // Users one after another, each opening more connections than its allowance and keeping
    // them idle, until every cap has been met several times over.
    constexpr uid_t firstUser = 100000;
    constexpr uid_t users = 160;
    const auto started = std::chrono::steady_clock::now();
    std::vector<UniqueFd> kept;
    for (uid_t uid = firstUser; uid < firstUser + users && std::chrono::steady_clock::now() - started < 90s; ++uid) {
        HelperProcess::Outcome crowd = helper.crowdThrough(Listener::connectionsPerUser + 1, uid);
        ASSERT_EQ(crowd.status, 'C') << "uid " << uid << ":\n" << helper.log();
        EXPECT_LE(crowd.crowd.size(), static_cast<size_t>(Listener::connectionsPerUser));
        for (UniqueFd& socket : crowd.crowd)
            kept.push_back(std::move(socket));
    }
    ASSERT_GT(kept.size(), static_cast<size_t>(Listener::unauthorisedConnections)) << "the caps were met";
    // The oldest idle strangers gave way: the newest are open, and no more than the cap.
    const size_t open = stillOpen(kept);
    EXPECT_LE(open, static_cast<size_t>(Listener::unauthorisedConnections));
    EXPECT_GE(open, static_cast<size_t>(Listener::unauthorisedConnections - Listener::connectionsPerUser));
    EXPECT_EQ(stillOpen(std::span<const UniqueFd>(kept).last(4)), 4u) << "the newest were admitted";

    // An administrator connects, says hello and scans within a second.
    const auto asked = std::chrono::steady_clock::now();
    HelperConnection administrator = helper.connectAsApp();
    EXPECT_TRUE(call<HelloReply>(administrator, HelloRequest{}).callerIsAdministrator);
    EXPECT_TRUE(call<ScanReply>(administrator, ScanRequest{data.path()}).tree);
    const auto served = std::chrono::steady_clock::now() - asked;
    EXPECT_LT(served, 1s);

    // Authorised, the administrator's connection does not give way to more strangers.
    for (uid_t uid = firstUser + users; uid < firstUser + users + 40; ++uid)
        helper.crowdThrough(Listener::connectionsPerUser, uid);
    EXPECT_TRUE(call<HelloReply>(administrator, HelloRequest{}).callerIsAdministrator);

    const size_t descriptors = descriptorsOf(helper.pid());
    const size_t threads = helper.threadNames().size();
    EXPECT_LE(descriptors, 2u * Listener::unauthorisedConnections + 2u * Listener::connectionsForRoot + 16u);
    EXPECT_LE(threads, static_cast<size_t>(Listener::unauthorisedConnections) + Listener::connectionsForRoot + 8u);
    std::printf("%zu connections kept by %u users in %.1f s: %zu open; administrator served in %.0f ms; helper "
                "%zu descriptors, %zu threads\n",
                kept.size(), users, std::chrono::duration<double>(asked - started).count(), open,
                std::chrono::duration<double, std::milli>(served).count(), descriptors, threads);
}

// HelperService in process: the replies of every message, without a socket or root.
#include "helper/helper_service.h"
#include "helper/polkit_authority.h"
#include "helper/scan_time.h"

#include "helperlink/failure_words.h"
#include "scankit/scan/disk_scanner.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <iterator>
#include <limits>
#include <mutex>

using namespace hollowmere;
using namespace std::chrono_literals;
using Kind = TrashMover::Failure::Kind;

namespace {

// Collects what a service sends, from whichever thread sends it.
class Replies {
public:
    // The service may call this sink from a scan's thread as well as from the test's, so each
    // reply is queued under the mutex and any waiting next() is woken.
    HelperService::Send sink() {
        return [this](uint32_t id, const HelperReply& reply) {
            std::lock_guard lock(mutex_);
            replies_.emplace_back(id, reply);
            arrived_.notify_all();
        };
    }

    // The next reply, waiting up to a minute for one from a scan's thread.
    std::pair<uint32_t, HelperReply> next() {
        std::unique_lock lock(mutex_);
        // The predicate guards against spurious wake-ups and makes the wait return false only if
        // the queue is still empty after a minute; throwing then fails the test instead of leaving
        // it hanging.
        if (!arrived_.wait_for(lock, 60s, [&] { return !replies_.empty(); })) throw std::runtime_error("no reply");
        // Replies come out in the order they arrived.
        auto reply = std::move(replies_.front());
        replies_.pop_front();
        return reply;
    }

    // Tests use this to show that a handled message produced no reply at all.
    size_t waiting() {
        std::lock_guard lock(mutex_);
        return replies_.size();
    }

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<std::pair<uint32_t, HelperReply>> replies_;
};

// The lines a log writes, in memory.
class LogLines {
public:
    // open_memstream keeps data_ and size_ pointing at a growing buffer of everything written;
    // both are declared, and so initialised, before stream_.
    LogLines()
        : stream_(::open_memstream(&data_, &size_)) {}
    // The stream is closed before the buffer is freed, because closing flushes into data_ and may
    // move it. Copying is deleted because two copies would close one stream twice.
    ~LogLines() {
        std::fclose(stream_);
        std::free(data_);
    }
    LogLines(const LogLines&) = delete;
    LogLines& operator=(const LogLines&) = delete;

    std::FILE* stream() const { return stream_; }
    // fflush brings data_ and size_ up to date with the latest writes. The text is everything
    // written since construction, so counts taken from it grow over a test.
    std::string text() {
        std::fflush(stream_);
        return std::string(data_, size_);
    }

private:
    char* data_ = nullptr;
    size_t size_ = 0;
    std::FILE* stream_;
};

using Answer = PolkitAuthority::Answer;

// Bundles a HelperService with recording fakes. Member order matters: lines precedes log, which
// writes into its stream, and service is declared last, so it is destroyed first and its scan
// thread is gone before the members it uses.
struct Service {
    // true maps to an authorised answer and false to a refused one; a challenge can only be set
    // through the other constructor.
    explicit Service(bool administrator)
        : Service(administrator ? Answer::authorised : Answer::refused) {}
    explicit Service(Answer answer) {
        // The fake authority returns the fixed answer and records whether a password dialog was
        // allowed. The lock lets it be called from a thread other than the test's.
        auto authorise = [this, answer](bool interactive) {
            std::lock_guard lock(asked);
            questions.push_back(interactive);
            return answer;
        };
        // The string given here comes back as the first field of every HelloReply. The quit
        // callback records whether the quitting caller was authorised.
        service.emplace(4242, std::move(authorise), "12-34.5-6", replies.sink(), log,
                        [this](bool authorised) { quits.push_back(authorised); });
    }

    // Handles one request and returns its one reply.
    HelperReply ask(const HelperRequest& request) {
        // Ids count up from 1 so each reply can be matched to its request. ask assumes exactly one
        // reply: for a message that sends none, next() would throw after a minute.
        service->handle(++lastId, request);
        auto [id, reply] = replies.next();
        EXPECT_EQ(id, lastId);
        return reply;
    }

    LogLines lines;
    HelperLog log{"test", lines.stream()};
    Replies replies;
    std::mutex asked;
    std::vector<bool> questions; // each authorisation asked for: interactive or not
    std::vector<bool> quits;     // each quit: whether its caller was authorised
    // Tests that call handle directly pick their own ids and leave this counter alone.
    uint32_t lastId = 0;
    std::optional<HelperService> service; // last: its scan thread uses the members above
};

// A failed scan: no tree, only the failure word.
HelperReply scanError(std::string_view word) {
    return ScanReply{std::nullopt, std::string(word)};
}

} // namespace

// Without authorisation, hello reports a non-administrator and progress reports an empty slot.
// Every privileged request gets the notAnAdministrator word, and quit still replies but tells its
// callback the caller was not authorised.
TEST(HelperService, AnswersOtherUsersOnlyTheOpenMessages) {
    Service user(false);
    const std::string word(FailureWords::notAnAdministrator);
    EXPECT_EQ(user.ask(HelloRequest{}), HelperReply(HelloReply{"12-34.5-6", false, true}));
    EXPECT_EQ(user.ask(ScanProgressRequest{}), HelperReply(ScanProgressReply{0, 0, ""}));
    EXPECT_EQ(user.ask(ScanRequest{"/"}), scanError(word));
    EXPECT_EQ(user.ask(TrashOwnerRequest{"/etc/hostname"}), HelperReply(TrashOwnerReply{.error = word}));
    EXPECT_EQ(user.ask(MoveToTrashRequest{"/etc/hostname", 0}), HelperReply(MoveToTrashReply{.error = word}));
    EXPECT_EQ(user.ask(PutBackRequest{"/a", "/b", 1, 2}), HelperReply(PutBackReply{word}));
    // The id is arbitrary; since cancelScan sends nothing, the next ask's id check is unaffected.
    user.service->handle(99, CancelScanRequest{});
    EXPECT_EQ(user.replies.waiting(), 0u) << "cancelScan has no reply";
    EXPECT_EQ(user.ask(QuitRequest{}), HelperReply(QuitReply{}));
    EXPECT_EQ(user.quits, std::vector<bool>{false});
}

// The recorded questions depend only on the kind of request, never on the answer. Relative paths
// still show one interactive question, so authorisation is asked before the path is checked.
TEST(HelperService, AuthorisesEveryPrivilegedRequestAndAsksQuietlyForTheRest) {
    // Each privileged request asks again, with a password dialog allowed; hello and quit only
    // ask whether the caller could be an administrator; the open messages do not ask.
    struct Case {
        HelperRequest request;
        std::vector<bool> questions;
    };
    const Case cases[] = {
        {HelloRequest{}, {false}},
        {QuitRequest{}, {false}},
        {ScanRequest{"relative"}, {true}},
        {TrashOwnerRequest{"relative"}, {true}},
        {MoveToTrashRequest{"relative", 0}, {true}},
        {PutBackRequest{"relative", "relative", 1, 2}, {true}},
        {ScanProgressRequest{}, {}},
    };
    for (const bool administrator : {false, true}) {
        for (const Case& c : cases) {
            // A fresh service for each case, so questions holds only that request's asks.
            Service service(administrator);
            service.ask(c.request);
            EXPECT_EQ(service.questions, c.questions) << c.request.index() << " " << administrator;
        }
    }
    Service administrator(true);
    administrator.ask(QuitRequest{});
    EXPECT_EQ(administrator.quits, std::vector<bool>{true});
}

// A challenge makes hello report an administrator, yet scans, trash-owner requests and quit are
// all treated as unauthorised, exactly as with a refusal.
TEST(HelperService, LetsOnlyPolkitsYesThrough) {
    // A challenge (a password would be needed) is no authorisation, for quit least of all: the
    // helper would end for everyone. hello still tells the app that asking is worth it.
    test::TempDir dir;
    dir.write("item");
    const std::string word(FailureWords::notAnAdministrator);
    struct Case {
        Answer answer;
        bool reportedAdministrator;
        bool authorised;
    };
    const Case cases[] = {
        {Answer::refused, false, false},
        {Answer::challenge, true, false},
        {Answer::authorised, true, true},
    };
    for (const Case& c : cases) {
        Service service(c.answer);
        // The answer as a number, printed alongside any failed expectation.
        const int shown = static_cast<int>(c.answer);
        EXPECT_EQ(std::get<HelloReply>(service.ask(HelloRequest{})).callerIsAdministrator, c.reportedAdministrator)
            << shown;
        EXPECT_EQ(std::get<ScanReply>(service.ask(ScanRequest{dir.path()})).tree.has_value(), c.authorised) << shown;
        EXPECT_EQ(std::get<TrashOwnerReply>(service.ask(TrashOwnerRequest{dir / "item"})).error == word, !c.authorised)
            << shown;
        if (!c.authorised) {
            EXPECT_EQ(service.ask(MoveToTrashRequest{dir / "item", 1e12}), HelperReply(MoveToTrashReply{.error = word}))
                << shown;
            EXPECT_EQ(service.ask(PutBackRequest{dir / "item", dir / "back", 1, 2}), HelperReply(PutBackReply{word}))
                << shown;
        }
        EXPECT_EQ(service.ask(QuitRequest{}), HelperReply(QuitReply{}));
        EXPECT_EQ(service.quits, std::vector<bool>{c.authorised}) << shown;
    }
}

// Malformed paths (empty, relative, containing a ".." piece or an embedded NUL) get
// notAnAbsolutePath. Well-formed ones fail with errno text from the filesystem: a link at the root
// gives errno 40 and is not followed, and a file gives errno 20.
TEST(HelperService, ChecksScanPathsAndReportsScanFailures) {
    test::TempDir dir;
    dir.mkdir("folder");
    dir.symlink("folder", "link");
    dir.write("file");
    Service administrator(true);
    const std::string refused(FailureWords::notAnAbsolutePath);
    struct Case {
        std::string path;
        HelperReply reply;
    };
    const Case cases[] = {
        {"", scanError(refused)},
        {"relative/path", scanError(refused)},
        {"/a/../b", scanError(refused)},
        {"/a/..", scanError(refused)},
        {std::string("/tmp\0/x", 7), scanError(refused)},
        {dir / "missing", scanError(FailureWords::unreadable(ENOENT))},
        {dir / "link", scanError("errno 40: Too many levels of symbolic links")},
        {dir / "file", scanError("errno 20: Not a directory")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(administrator.ask(ScanRequest{c.path}), c.reply) << c.path;

    // Only ".." is refused: a "." piece is scanned.
    const auto dotted = std::get<ScanReply>(administrator.ask(ScanRequest{dir / "./folder"}));
    ASSERT_TRUE(dotted.tree) << dotted.error.value_or("");
    // The root path is kept as given, with its "." piece, rather than normalised.
    EXPECT_EQ(FileTree(*dotted.tree).rootPath(), dir / "./folder");
}

// Two rounds show that a finished scan frees the slot, so a second scan is accepted on the same
// service.
TEST(HelperService, RepliesWithTheTreeAndFreesTheSlot) {
    test::TempDir dir;
    dir.mkdir("sub");
    dir.write("sub/file", 9000);
    dir.write("top", 10);
    Service administrator(true);
    for (int round = 0; round < 2; ++round) {
        const auto reply = std::get<ScanReply>(administrator.ask(ScanRequest{dir.path()}));
        ASSERT_TRUE(reply.tree) << reply.error.value_or("");
        EXPECT_FALSE(reply.error);
        FileTree received(*reply.tree);
        // A local one-worker scan of the same folder is the expected tree. Copying its scannedAt
        // into the received tree leaves only content to compare.
        const FileTree local = DiskScanner(dir.path(), std::nullopt, {.workers = 1}).scan();
        received.setScannedAt(local.scannedAt());
        EXPECT_EQ(received, local);
        // The slot is empty by the time the reply is out.
        EXPECT_EQ(administrator.ask(ScanProgressRequest{}), HelperReply(ScanProgressReply{}));
    }
}

// /usr is scanned because it takes long enough to be caught while running. Progress is polled
// until items are counted; if the scan's own reply (id 1) came first, the assertion reports that.
TEST(HelperService, StopsItsScanWhenItsConnectionGoes) {
    Service administrator(true);
    administrator.service->handle(1, ScanRequest{"/usr"});
    // Once progress shows the scan at work, the connection goes away.
    for (;;) {
        administrator.service->handle(2, ScanProgressRequest{});
        auto [id, reply] = administrator.replies.next();
        ASSERT_EQ(id, 2u) << "the scan ended before the test could act";
        if (std::get<ScanProgressReply>(reply).items > 0) break;
    }
    // Destroying the service stands for the connection going away: it must stop the scan and still
    // deliver the scan's reply, id 1, with the cancelled word.
    administrator.service.reset();
    const auto [id, reply] = administrator.replies.next();
    EXPECT_EQ(id, 1u);
    EXPECT_EQ(reply, scanError(FailureWords::cancelled));
}

// Each failure kind maps to its own word. A system failure reads as its context, then "errno N",
// then the system's message in parentheses.
TEST(HelperService, SendsTheWordOfEachTrashFailure) {
    struct Case {
        TrashMover::Failure failure;
        std::string_view word;
    };
    const Case cases[] = {
        {TrashMover::Failure(Kind::badPath), FailureWords::notAnAbsolutePath},
        {TrashMover::Failure(Kind::vital), FailureWords::vital},
        {TrashMover::Failure(Kind::notInTrash), FailureWords::notInTrash},
        {TrashMover::Failure(Kind::replaced), FailureWords::replaced},
        {TrashMover::Failure(Kind::taken), FailureWords::taken},
        {TrashMover::Failure(Kind::folderGone), FailureWords::folderGone},
        {TrashMover::Failure(Kind::pathChanged), FailureWords::pathChanged},
        {TrashMover::Failure(Kind::unsafeTrash), FailureWords::unsafeTrash},
        {TrashMover::Failure(Kind::changedSinceScan), FailureWords::changedSinceScan},
        {TrashMover::Failure::system("rename", 13), "rename: errno 13 (Permission denied)"},
        {TrashMover::Failure::system("no account for uid 1234", 2),
         "no account for uid 1234: errno 2 (No such file or directory)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HelperService::failureText(c.failure), c.word);
}

// All three trash messages share the mover's checks. Unlike a scan path, "folder/./item" is
// refused, a missing parent gives folderGone, a link in place of a folder gives pathChanged, and a
// missing item reports the failing lstat.
TEST(HelperService, AnswersTrashRequestsWithTheMoversFailures) {
    test::TempDir dir;
    dir.mkdir("folder");
    dir.symlink("folder", "link");
    dir.write("folder/item");
    Service administrator(true);
    struct Case {
        std::string path;
        std::string word;
    };
    const Case cases[] = {
        {"relative", std::string(FailureWords::notAnAbsolutePath)},
        {dir / "folder/./item", std::string(FailureWords::notAnAbsolutePath)},
        {dir / "gone/item", std::string(FailureWords::folderGone)},
        {dir / "link/item", std::string(FailureWords::pathChanged)},
        {dir / "folder/missing", "lstat: errno 2 (No such file or directory)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(administrator.ask(TrashOwnerRequest{c.path}), HelperReply(TrashOwnerReply{.error = c.word}))
            << c.path;
        EXPECT_EQ(administrator.ask(MoveToTrashRequest{c.path, 1e12}), HelperReply(MoveToTrashReply{.error = c.word}))
            << c.path;
        EXPECT_EQ(administrator.ask(PutBackRequest{c.path, dir / "folder/back", 1, 2}),
                  HelperReply(PutBackReply{c.word}))
            << c.path;
    }
    // Refusals are logged with the reason and without the path.
    const std::string log = administrator.lines.text();
    // Refusal lines keep the reason but show <private> where the path was.
    EXPECT_NE(log.find("refused to move <private>: a link where its folder was"), std::string::npos) << log;
    EXPECT_NE(log.find("refused to put back <private>: its folder is gone"), std::string::npos) << log;
    // The temporary folder's path appears nowhere in the log.
    EXPECT_EQ(log.find(dir.path()), std::string::npos) << log;
}

// Times are passed in explicitly, so the window and allowances are tested without waiting. Each
// loop step is 1 ms, so all 2000 lines fall in the first second of one window.
TEST(HelperLog, RationsWhatAnyCallerCanCauseAndCountsWhatItLeftOut) {
    LogLines lines;
    HelperLog log("test", lines.stream());
    using Caused = HelperLog::Caused;
    auto count = [&](const std::string& part) {
        const std::string text = lines.text();
        size_t n = 0;
        // Searching again from at + 1 counts every occurrence, including overlapping ones, in the
        // cumulative text.
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    };
    const auto start = HelperLog::Clock::now();
    for (int i = 0; i < 1000; ++i) {
        log.caused(Caused::refused, {"refused ", HelperLog::privately("/secret")}, start + i * 1ms);
        log.caused(Caused::acceptFailure, {"accept failed"}, start + i * 1ms);
    }
    // Each kind has an allowance of its own; what the rest left out is told once the window ends.
    EXPECT_EQ(count("refused <private>"), 10u);
    EXPECT_EQ(count("accept failed"), 1u);
    // Before the window ends, summarise writes nothing and returns the window's end, start +
    // window.
    EXPECT_EQ(log.summarise(start + 5s), start + HelperLog::window);
    EXPECT_EQ(count("left out"), 0u);
    log.notice({"privileged work is never rationed"});
    // At the window's end both counts are written and nothing is left pending, so it returns
    // nullopt. The notice in between is written regardless of the allowances.
    EXPECT_EQ(log.summarise(start + HelperLog::window), std::nullopt);
    EXPECT_EQ(count("left out 990 lines about refused callers in 10 seconds"), 1u) << lines.text();
    EXPECT_EQ(count("left out 999 lines about failed accepts in 10 seconds"), 1u) << lines.text();
    EXPECT_EQ(count("privileged work"), 1u);
    // A new window: lines come again, and a quiet one leaves nothing to count.
    log.caused(Caused::refused, {"refused again"}, start + HelperLog::window + 1s);
    EXPECT_EQ(count("refused again"), 1u);
    // The new window left nothing out, so summarise writes no further "left out" line and the
    // count stays at 2.
    EXPECT_EQ(log.summarise(start + 30s), std::nullopt);
    EXPECT_EQ(count("left out"), 2u);
    // privately() kept "/secret" out of every line written.
    EXPECT_EQ(lines.text().find("/secret"), std::string::npos);
}

TEST(PolkitAuthority, TheInstalledActionIsTheOneTheHelperAsksAbout) {
    // The policy file's path comes from a build-time macro. A missing file reads as empty and
    // stops the test at the assertion.
    std::ifstream in(HOLLOWMERE_POLKIT_POLICY);
    const std::string policy((std::istreambuf_iterator<char>(in)), {});
    ASSERT_FALSE(policy.empty());
    EXPECT_NE(policy.find("<action id=\"" + std::string(PolkitAuthority::action) + "\">"), std::string::npos);
    // A password for active local sessions, kept a few minutes; nothing for the others.
    EXPECT_NE(policy.find("<allow_active>auth_admin_keep</allow_active>"), std::string::npos);
    EXPECT_NE(policy.find("<allow_inactive>no</allow_inactive>"), std::string::npos);
    EXPECT_NE(policy.find("<allow_any>no</allow_any>"), std::string::npos);
}

// fromSeconds floors to whole seconds and keeps nanoseconds between 0 and 999999999: -1.25 becomes
// -2 s plus 750000000 ns. Values beyond int64 clamp, +1e300 and infinity to INT64_MAX with
// 999999999 ns, and -1e300 and NaN to INT64_MIN with 0.
TEST(ScanTime, SplitsSecondsAsTheMoverComparesThem) {
    struct Case {
        double seconds;
        int64_t whole;
        long nanoseconds;
    };
    const Case cases[] = {
        {1700000000.25, 1700000000, 250000000},
        {0.5, 0, 500000000},
        {-1.25, -2, 750000000},
        {42.0, 42, 0},
        {1e300, INT64_MAX, 999999999},
        {-1e300, INT64_MIN, 0},
        {std::numeric_limits<double>::infinity(), INT64_MAX, 999999999},
        {std::numeric_limits<double>::quiet_NaN(), INT64_MIN, 0},
    };
    for (const Case& c : cases) {
        const struct timespec time = ScanTime::fromSeconds(c.seconds);
        EXPECT_EQ(time.tv_sec, c.whole) << c.seconds;
        EXPECT_EQ(time.tv_nsec, c.nanoseconds) << c.seconds;
    }
}

/*
 * Unit tests for HelperClient against FakeHelper and FakeRegistration, inside a temporary
 * installation whose owner and mode decide whether the client may use a helper at all. makeClient
 * wires each client to the fixture's shared registration record and settings store. A test changes
 * that record between calls to steer the registration status, and reads back how often enabling
 * ran. Calls run through runTask, and failureOf turns an expected throw into a Failure to compare.
 * The tests cover the state, held and batched replies, destroying the client with calls
 * outstanding, word-to-sentence mapping, reply conversion, cancellation, reconnection and
 * replacing a stale helper.
 */
#include "fake_helper.h"
#include "run_task.h"

#include "helperlink/build_string.h"
#include "helperlink/failure_words.h"
#include "model/helper_client.h"
#include "model/settings_keys.h"
#include "platform/settings_store.h"
#include "scankit/base/cancellation.h"
#include "support/privileges.h"
#include "support/temp_dir.h"
#include "support/tree_builder.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <coroutine>
#include <fstream>

namespace hollowmere {
namespace {

using namespace std::chrono_literals;
using State = HelperClient::State;
using Failure = HelperClient::Failure;
using Status = HelperRegistration::Status;
using test::FakeHelper;
using test::runTask;

class FakeRegistration : public HelperRegistration {
public:
    // A status query the test answers when it likes.
    struct Held {
        // The status() coroutine suspended in Answer, waiting for answerWith.
        std::coroutine_handle<> asker;
        Status answer = Status::notRegistered;
        void answerWith(Status status) {
            answer = status;
            // The handle is cleared before it is resumed. The resume runs the waiting caller right
            // away, inside the test's call to answerWith.
            std::exchange(asker, nullptr).resume();
        }
    };
    struct Answer {
        std::shared_ptr<Held> held;
        // Always suspends, so the query stays pending until the test answers it.
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiting) { held->asker = waiting; }
        Status await_resume() const { return held->answer; }
    };
    struct Record {
        Status status = Status::enabled;
        std::optional<QString> enableError; // else enabling makes the status enabled
        int enables = 0;
        bool hold = false; // status queries wait in `held` until answered
        std::vector<std::shared_ptr<Held>> held;
    };
    explicit FakeRegistration(std::shared_ptr<Record> record)
        : record_(std::move(record)) {}
    QCoro::Task<Status> status() override {
        if (!record_->hold) co_return record_->status;
        // Each held query gets its own Held, appended in order of asking, so tests refer to
        // queries as held[0], held[1] and so on.
        Answer answer{record_->held.emplace_back(std::make_shared<Held>())};
        co_return co_await answer;
    }
    QCoro::Task<std::optional<QString>> enable() override {
        // Every attempt is counted, including those that return an error.
        ++record_->enables;
        if (!record_->enableError) record_->status = Status::enabled;
        co_return record_->enableError;
    }

private:
    std::shared_ptr<Record> record_;
};

// An installation of the app with its helper beside it, in a temporary folder: root's, so
// that the client may use a helper.
class Installation {
public:
    // The folder is made 0755 so that only its owner may write it. The first test shows the client
    // rejects a group-writable app or one that root does not own.
    Installation() {
        ::chmod(dir_.path().c_str(), 0755);
        dir_.mkdir("bin");
        dir_.mkdir("libexec");
        place("bin/hollowmere", "app");
        place("libexec/hollowmere-helper", "helper");
    }
    // Unlinking first replaces the file rather than rewriting it in place. The file is then made
    // 0755.
    void place(const char* relative, const char* content) const {
        const std::string path = dir_ / relative;
        ::unlink(path.c_str());
        std::ofstream(path) << content;
        ::chmod(path.c_str(), 0755);
    }
    std::string app() const { return dir_ / "bin/hollowmere"; }
    std::string helper() const { return dir_ / "libexec/hollowmere-helper"; }
    const test::TempDir& dir() const { return dir_; }

private:
    test::TempDir dir_;
};

class HelperClientTest : public ::testing::Test {
protected:
    // The app defaults to the installation's app. socketPath names a file that does not exist, so
    // a client without a connect function finds nothing listening. A 1ms restart pause keeps
    // stale-helper retries quick.
    std::unique_ptr<HelperClient> makeClient(FakeHelper* helper = nullptr, std::string app = {}) {
        HelperClient::Options options;
        options.appExecutable = app.empty() ? installation.app() : app;
        options.socketPath = installation.dir() / "no-helper-here.socket";
        // Without a FakeHelper, connect keeps its default and the client goes to socketPath.
        if (helper) options.connect = [helper] { return helper->connect(); };
        options.restartPause = 1ms;
        return std::make_unique<HelperClient>(std::make_unique<FakeRegistration>(registration), settings, options);
    }

    Installation installation;
    std::shared_ptr<FakeRegistration::Record> registration = std::make_shared<FakeRegistration::Record>();
    test::TempDir settingsDir;
    SettingsStore settings{QString::fromStdString(settingsDir / "settings.conf")};
};

// Runs a call that must fail; its Failure.
template <typename T> Failure failureOf(QCoro::Task<T> task) {
    try {
        runTask(std::move(task));
    } catch (const Failure& failure) {
        return failure;
    }
    ADD_FAILURE() << "the call did not fail";
    return Failure::refused("(did not fail)");
}

// A single reply to the request itself, with no hang-up.
FakeHelper::Action reply(uint32_t id, HelperReply answer) {
    return {{{id, std::move(answer)}}, false};
}

TEST_F(HelperClientTest, ACopyThatCannotHaveAHelperIsUnavailable) {
    // Not root's, group-writable, or without the helper beside it.
    std::vector<std::pair<std::string, std::function<void()>>> cases = {
        {"no helper", [&] { ::unlink(installation.helper().c_str()); }},
        {"app writable by its group", [&] { ::chmod(installation.app().c_str(), 0775); }},
        {"app not root's", [&] { ::chown(installation.app().c_str(), 65534, 65534); }},
    };
    // Each pass first restores a usable installation (helper present, app 0755 and root-owned) and
    // then spoils one thing, so every case tests one condition on its own.
    for (auto& [what, spoil] : cases) {
        installation.place("libexec/hollowmere-helper", "helper");
        ::chmod(installation.app().c_str(), 0755);
        ::chown(installation.app().c_str(), 0, 0);
        spoil();
        FakeHelper helper([](uint32_t id, const HelperRequest&) { return reply(id, HelloReply{}); });
        auto client = makeClient(&helper);
        EXPECT_EQ(client->state(), State::unavailable) << what;
        // Registering an unavailable copy never asks the registration to enable.
        runTask(client->registerHelper());
        EXPECT_EQ(registration->enables, 0) << what;
        const Failure failure = failureOf(client->hello());
        EXPECT_EQ(failure, Failure::unavailable()) << what;
        EXPECT_EQ(failure.description().toStdString(), "This copy of Hollowmere can't scan as an administrator.");
        EXPECT_THROW(runTask(client->scan("/")), Failure);
        // None of these calls even tried to connect.
        EXPECT_EQ(helper.connections(), 0) << what;
    }
}

TEST_F(HelperClientTest, StateFollowsTheRegistration) {
    REQUIRE_ROOT("only a root-owned app may use the helper");
    FakeHelper helper([](uint32_t id, const HelperRequest&) { return reply(id, HelloReply{"b", true, true}); });
    registration->status = Status::notRegistered;
    auto client = makeClient(&helper);
    EXPECT_EQ(client->state(), State::notRegistered);
    // The client reads its installation from the app's location: the embedded helper is the file
    // placed in libexec.
    EXPECT_TRUE(client->installPrefix());
    EXPECT_EQ(client->embeddedHelper(), installation.helper());
    EXPECT_EQ(client->appIdentifier(), "org.hollowmere.Hollowmere");
    EXPECT_EQ(client->helperName(), QStringLiteral("Hollowmere Helper"));
    QSignalSpy changes(client.get(), &HelperClient::stateChanged);

    registration->status = Status::requiresApproval;
    // Two refreshes with the same new status give only one stateChanged signal.
    runTask(client->refreshState());
    runTask(client->refreshState());
    EXPECT_EQ(client->state(), State::requiresApproval);
    EXPECT_EQ(changes.count(), 1) << "notifies only a real change";
    // A call while not enabled fails with notEnabled before any connection is made.
    const Failure failure = failureOf(client->trashOwner("/x"));
    EXPECT_EQ(failure, Failure::notEnabled());
    EXPECT_EQ(failure.description().toStdString(), "Hollowmere isn't allowed to work as an administrator yet.");
    EXPECT_EQ(helper.connections(), 0) << "no connection while not enabled";

    // A registration that fails changes nothing; one that works enables the client.
    registration->enableError = QStringLiteral("not authorised");
    // With enableError set, enable returns the error and leaves the status alone, so the client's
    // state does not change.
    runTask(client->registerHelper());
    EXPECT_EQ(client->state(), State::requiresApproval);
    registration->enableError.reset();
    runTask(client->registerHelper());
    // Both attempts were counted, the failed one and the one that worked.
    EXPECT_EQ(registration->enables, 2);
    EXPECT_EQ(client->state(), State::enabled);
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(runTask(client->hello()), (HelperClient::Hello{"b", true, true}));
    // The first call after enabling made the only connection.
    EXPECT_EQ(helper.connections(), 1);
}

TEST_F(HelperClientTest, AsksForTheStateWithoutWaitingForTheAnswer) {
    REQUIRE_ROOT("only a root-owned app may use the helper");
    registration->hold = true;
    auto client = makeClient();
    QSignalSpy changes(client.get(), &HelperClient::stateChanged);
    // The constructor asked for the status without waiting. Until the answer arrives the state
    // reads as unavailable.
    ASSERT_EQ(registration->held.size(), 1u) << "the construction asked";
    EXPECT_EQ(client->state(), State::unavailable) << "not known yet";

    // Two refreshes under way: the answer to the older one, arriving last, is dropped.
    QCoro::Task<> refresh = client->refreshState();
    ASSERT_EQ(registration->held.size(), 2u);
    // held[1] is the newer refresh and is answered first. The older held[0] answers afterwards and
    // is dropped, so the state stays requiresApproval with a single change.
    registration->held[1]->answerWith(Status::requiresApproval);
    registration->held[0]->answerWith(Status::enabled);
    runTask(std::move(refresh));
    EXPECT_EQ(client->state(), State::requiresApproval);
    EXPECT_EQ(changes.count(), 1);

    // An answer that comes after the client has gone touches nothing.
    QCoro::Task<> late = client->refreshState();
    client.reset();
    registration->held[2]->answerWith(Status::enabled);
    // The late answer resumes the refresh after the client is destroyed, and the refresh must
    // still run to its end.
    runTask(std::move(late));
}

TEST_F(HelperClientTest, ACallWaitsForTheFirstAnswerAboutTheState) {
    REQUIRE_ROOT("only a root-owned app may use the helper");
    FakeHelper helper([](uint32_t id, const HelperRequest&) { return reply(id, HelloReply{"b", true, false}); });
    registration->hold = true;
    auto client = makeClient(&helper);
    // hello is asked before any status answer. It waits for the first answer instead of failing
    // because the state still reads unavailable.
    QCoro::Task<HelperClient::Hello> hello = client->hello();
    QCoro::Task<> registering = client->registerHelper();
    EXPECT_FALSE(hello.isReady()) << "not failed as unavailable";
    // held[0] is the constructor's query. With hold cleared, later queries such as the refresh
    // after registering answer immediately.
    registration->hold = false; // the refresh after registering answers at once
    registration->held[0]->answerWith(Status::enabled);
    EXPECT_EQ(runTask(std::move(hello)).build, "b");
    runTask(std::move(registering));
    EXPECT_EQ(registration->enables, 1);

    // A client that goes first fails the call that waits.
    registration->hold = true;
    auto gone = makeClient(&helper);
    // A call waiting for the first status answer fails as a connection failure when its client is
    // destroyed.
    QCoro::Task<DiskScanner::Progress> progress = gone->progress();
    gone.reset();
    EXPECT_EQ(failureOf(std::move(progress)).kind(), Failure::Case::connection);
    // held[1] is the second client's constructor query, answered only after that client is gone.
    ASSERT_EQ(registration->held.size(), 2u);
    registration->held[1]->answerWith(Status::enabled); // and its refresh ends quietly
}

// Resumes after the first call and destroys the client there.
QCoro::Task<> progressThenDestroy(std::unique_ptr<HelperClient>* client) {
    QCoro::Task<DiskScanner::Progress> progress = (*client)->progress();
    co_await progress;
    client->reset();
}

TEST_F(HelperClientTest, CallersStillWaitingFailWhenTheClientGoes) {
    REQUIRE_ROOT("only a root-owned app may use the helper");
    // This helper never replies, so both calls stay pending until the client is reset.
    FakeHelper silent([](uint32_t, const HelperRequest&) { return FakeHelper::Action{}; });
    auto client = makeClient(&silent);
    QCoro::Task<HelperClient::Hello> hello = client->hello();
    QCoro::Task<FileTree> scan = client->scan("/x");
    client.reset();
    // Destroying the client fails each pending call with the same connection failure.
    EXPECT_EQ(failureOf(std::move(hello)), Failure::connection("the connection was closed"));
    EXPECT_EQ(failureOf(std::move(scan)), Failure::connection("the connection was closed"));
}

TEST_F(HelperClientTest, ACallerMayDestroyTheClientWhenItResumes) {
    REQUIRE_ROOT("only a root-owned app may use the helper");
    // Two replies read at once: the first caller destroys the client, and with it the
    // connection, while the second reply is still to be handed out.
    std::optional<uint32_t> held;
    // The first request is held without a reply. The second produces both replies, and FakeHelper
    // writes them in one send so the client reads them together.
    FakeHelper helper([&held](uint32_t id, const HelperRequest&) -> FakeHelper::Action {
        if (!held) {
            held = id;
            return {};
        }
        return {{{*held, ScanProgressReply{1, 0, "/a"}}, {id, ScanProgressReply{2, 0, "/b"}}}, false};
    });
    auto client = makeClient(&helper);
    // first starts first, so its progress request is the one held.
    QCoro::Task<> first = progressThenDestroy(&client);
    QCoro::Task<DiskScanner::Progress> second = client->progress();
    // Resuming first with its reply destroys the client. second's reply was already read and must
    // still reach it.
    runTask(std::move(first));
    EXPECT_FALSE(client);
    EXPECT_EQ(runTask(std::move(second)), (DiskScanner::Progress{2, 0, "/b"})) << "its reply had come";
}

// Words with a known errno become the user's own sentence. Anything else, including an errno
// without its text, differently cased words or an empty word, falls back to "The helper couldn't
// do it: " plus the word.
TEST_F(HelperClientTest, TurnsEveryWordIntoItsSentence) {
    REQUIRE_ROOT("only a root-owned app may use the helper");
    const struct {
        std::string_view word;
        const char* sentence;
    } cases[] = {
        {FailureWords::notAnAdministrator,
         "Only an administrator of this computer can use Hollowmere as an administrator."},
        {FailureWords::vital, "The system needs this folder: it stays where it is."},
        {FailureWords::taken, "Something else is in its place now."},
        {FailureWords::folderGone, "The folder it was in is gone."},
        {FailureWords::pathChanged, "Its folder has changed since the scan: rescan it and try again."},
        {FailureWords::unsafeTrash, "The Trash it would go to isn't an ordinary folder: it stays where it is."},
        {FailureWords::replaced, "Another item has its name in the Trash now: it stays there."},
        {FailureWords::changedSinceScan, "It was made after the scan began: rescan, then try again."},
        {FailureWords::anotherScanIsRunning, "The helper couldn't do it: another scan is running"},
        {FailureWords::notInTrash, "The helper couldn't do it: not in a Trash"},
        // A failed system call, in the user's words.
        {"rename: errno 13 (Permission denied)", "It couldn't be moved into the Trash: you don't have permission."},
        {"lstat: errno 2 (No such file or directory)", "It is no longer there: it was moved or deleted."},
        {"mkdir files: errno 28 (No space left on device)", "The Trash folder couldn't be made: the disk is full."},
        {"rename: errno 13", "The helper couldn't do it: rename: errno 13"},
        {"Not An Administrator", "The helper couldn't do it: Not An Administrator"},
        {"", "The helper couldn't do it: "},
    };
    // The answer function reads the word when it answers, so changing it each iteration changes
    // every reply.
    std::string word;
    FakeHelper helper([&word](uint32_t id, const HelperRequest& request) {
        // Each of the four kinds of call gets the word as its error. A scan gets it through the
        // default branch, with no tree.
        switch (messageOf(request)) {
        case HelperMessage::trashOwner:
            return reply(id, TrashOwnerReply{.error = word});
        case HelperMessage::moveToTrash:
            return reply(id, MoveToTrashReply{.error = word});
        case HelperMessage::putBack:
            return reply(id, PutBackReply{word});
        default:
            return reply(id, ScanReply{std::nullopt, word});
        }
    });
    auto client = makeClient(&helper);
    for (const auto& c : cases) {
        word = c.word;
        const Failure failures[] = {
            failureOf(client->trashOwner("/a")),
            failureOf(client->moveToTrash("/a", Clock::now())),
            failureOf(client->putBack("/t/a", "/a", FileIdentity(1, 2))),
            failureOf(client->scan("/a")),
        };
        for (const Failure& failure : failures) {
            // The Failure keeps the raw word, while description and what() both give the sentence.
            EXPECT_EQ(failure, Failure::refused(word));
            EXPECT_EQ(failure.description().toStdString(), c.sentence);
            EXPECT_STREQ(failure.what(), c.sentence);
        }
    }
    // Every call in every iteration went over a single connection.
    EXPECT_EQ(helper.connections(), 1) << "one connection for every call";
}

TEST_F(HelperClientTest, ConvertsEachReply) {
    REQUIRE_ROOT("only a root-owned app may use the helper");
    test::TreeBuilder builder("/data");
    builder.add(0, {{"a", FileTree::Kind::file, 4096}, {"b", FileTree::Kind::folder}});
    const FileTree tree = builder.build();
    MoveToTrashRequest moveAsked;
    PutBackRequest putBackAsked;
    // When set, scan replies carry bytes that are not a transferred tree.
    bool garbled = false;
    FakeHelper helper([&](uint32_t id, const HelperRequest& request) {
        if (const auto* move = std::get_if<MoveToTrashRequest>(&request)) moveAsked = *move;
        if (const auto* back = std::get_if<PutBackRequest>(&request)) putBackAsked = *back;
        switch (messageOf(request)) {
        case HelperMessage::scanProgress:
            return reply(id, ScanProgressReply{12, 3456, "/data/b"});
        case HelperMessage::trashOwner:
            // The uid is sent as -2, which checks the conversion to an unsigned uid.
            return reply(id, TrashOwnerReply{.uid = -2, .name = "nobody", .systemItem = true});
        case HelperMessage::moveToTrash:
            return reply(id,
                         MoveToTrashReply{.path = "/data/.Trash-0/files/a", .owner = 1000, .device = 7, .inode = 99});
        case HelperMessage::putBack:
            return reply(id, PutBackReply{});
        case HelperMessage::scan:
            if (garbled) return reply(id, ScanReply{std::vector<uint8_t>{1, 2, 3}, std::nullopt});
            // A tree comes with an error text too: the tree wins.
            return reply(id, ScanReply{tree.transferData(), "ignored"});
        default:
            return reply(id, HelloReply{"build", false, true});
        }
    });
    auto client = makeClient(&helper);

    EXPECT_EQ(runTask(client->progress()), (DiskScanner::Progress{12, 3456, "/data/b"}));
    // -2 read as an unsigned 32-bit uid is 2^32 − 2 = 4294967294.
    EXPECT_EQ(runTask(client->trashOwner("/data/a")),
              (HelperClient::TrashOwner{.uid = 4294967294u, .name = "nobody", .systemItem = true}));
    const Date scanDate = Clock::from_time_t(1700000000) + 250ms;
    EXPECT_EQ(runTask(client->moveToTrash("/data/a", scanDate)),
              (HelperClient::Moved{"/data/.Trash-0/files/a", 1000, FileIdentity(7, 99)}));
    // The date goes to the helper as seconds since the epoch with a fraction: 1700000000 s + 250
    // ms = 1700000000.25.
    EXPECT_EQ(moveAsked, (MoveToTrashRequest{"/data/a", 1700000000.25}));
    runTask(client->putBack("/data/.Trash-0/files/a", "/data/a", FileIdentity(7, 99)));
    // The FileIdentity passed to putBack goes out as its device 7 and inode 99.
    EXPECT_EQ(putBackAsked, (PutBackRequest{"/data/.Trash-0/files/a", "/data/a", 7, 99}));

    // The tree is dated when it was asked for, not when it arrived.
    const Date before = Clock::now();
    FileTree received = runTask(client->scan("/data"));
    // The date must fall between the call and its result. It is then overwritten so the rest of
    // the tree can be compared.
    EXPECT_GE(received.scannedAt(), before);
    EXPECT_LE(received.scannedAt(), Clock::now());
    received.setScannedAt(tree.scannedAt());
    EXPECT_EQ(received, tree);
    garbled = true;
    // Undecodable tree bytes surface as FileTree::TransferError, not as a Failure.
    EXPECT_THROW(runTask(client->scan("/data")), FileTree::TransferError);
}

TEST_F(HelperClientTest, ForwardsAStopAsCancelScanWhileProgressIsAnswered) {
    REQUIRE_ROOT("only a root-owned app may use the helper");
    std::optional<uint32_t> held;
    FakeHelper helper([&held](uint32_t id, const HelperRequest& request) -> FakeHelper::Action {
        switch (messageOf(request)) {
        case HelperMessage::scan:
            // The scan is held until a cancelScan arrives, and is then answered with a "cancelled"
            // error.
            held = id; // answered when cancelled
            return {};
        case HelperMessage::cancelScan:
            if (!held) return {};
            return reply(*std::exchange(held, std::nullopt), ScanReply{std::nullopt, "cancelled"});
        default:
            // Progress reports 5 items while a scan is held and 0 otherwise, so 5 proves the scan
            // was outstanding.
            return reply(id, ScanProgressReply{held ? 5 : 0, 0, held ? "/x" : ""});
        }
    });
    auto client = makeClient(&helper);
    // With no scan running, cancelScan sends nothing and does not connect.
    client->cancelScan();
    EXPECT_TRUE(helper.received().empty()) << "cancelScan makes no connection";

    std::stop_source stop;
    QCoro::Task<FileTree> scan = client->scan("/x", stop.get_token());
    // Two calls outstanding on the one connection: the progress poll is answered meanwhile.
    EXPECT_EQ(runTask(client->progress()).items, 5);
    stop.request_stop();
    // The stop became a cancelScan request, and the scan's "cancelled" reply reached the caller as
    // CancellationError.
    EXPECT_THROW(runTask(std::move(scan)), CancellationError);
    EXPECT_EQ(helper.received(), (std::vector<HelperMessage>{HelperMessage::scan, HelperMessage::scanProgress,
                                                             HelperMessage::cancelScan}));
    // A stop asked for before the scan begins still reaches the helper after the scan.
    std::stop_source early;
    early.request_stop();
    // A token already stopped still sends the scan, followed by a cancelScan: two cancelScan
    // requests in all.
    EXPECT_THROW(runTask(client->scan("/x", early.get_token())), CancellationError);
    EXPECT_EQ(helper.count(HelperMessage::cancelScan), 2u);
}

TEST_F(HelperClientTest, AHelperThatCannotBeReachedIsAConnectionFailure) {
    REQUIRE_ROOT("only a root-owned app may use the helper");
    // Nothing listens at the socket.
    auto unreachable = makeClient();
    const Failure failure = failureOf(unreachable->hello());
    EXPECT_EQ(failure.kind(), Failure::Case::connection);
    // The description carries the connect error: the socket file does not exist.
    EXPECT_EQ(failure.description().toStdString(),
              "Hollowmere couldn't reach its helper: connect: No such file or directory");

    // A helper that goes away mid-call fails every call waiting on it; the next call connects
    // afresh.
    int hangUps = 1;
    FakeHelper helper([&hangUps](uint32_t id, const HelperRequest& request) -> FakeHelper::Action {
        // The scan is left unanswered so that it is still waiting when the hang-up comes.
        if (messageOf(request) == HelperMessage::scan) return {};
        // Only the first trashOwner hangs up. Later requests are answered normally.
        if (hangUps > 0 && messageOf(request) == HelperMessage::trashOwner) {
            --hangUps;
            return {{}, true};
        }
        return reply(id, HelloReply{"b", true, false});
    });
    auto client = makeClient(&helper);
    QCoro::Task<FileTree> scan = client->scan("/x");
    EXPECT_EQ(failureOf(client->trashOwner("/x")), Failure::connection("the helper closed the connection"));
    // The hang-up fails the trashOwner and also the scan that was waiting on the same connection.
    EXPECT_EQ(failureOf(std::move(scan)), Failure::connection("the helper closed the connection"));
    EXPECT_FALSE(client->isConnected());
    // The next call reconnects, making a second connection.
    EXPECT_EQ(runTask(client->hello()).build, "b");
    EXPECT_EQ(helper.connections(), 2);
}

TEST_F(HelperClientTest, ReplacesAStaleHelper) {
    REQUIRE_ROOT("only a root-owned app may use the helper");
    // The expected build is derived from the helper file in the installation.
    const std::string expected = BuildString::of(installation.helper());
    const struct {
        const char* what;
        int staleHellos; // hellos answered with an old build before the right one
        size_t hellos;
        size_t quits;
        bool matches;
    } cases[] = {
        {"up to date", 0, 1, 0, true},
        {"back on the third try after the quit", 3, 4, 1, true},
        {"never back", 1000, 32, 1, false},
    };
    for (const auto& c : cases) {
        int stale = c.staleHellos;
        FakeHelper helper([&stale, &expected](uint32_t id, const HelperRequest& request) {
            if (messageOf(request) == HelperMessage::quit) return reply(id, QuitReply{});
            // Each hello counts down the stale answers. An old answer also reports no full disk
            // access.
            const bool old = stale-- > 0;
            return reply(id, HelloReply{old ? "old" : expected, true, !old});
        });
        auto client = makeClient(&helper);
        const HelperClient::Hello answer = runTask(client->checkHelper());
        // With 3 stale answers the first hello is old, so the client sends one quit and retries:
        // hellos 2 and 3 are old and the fourth matches, 4 hellos in all. With 1000 stale answers
        // the client stops after 32 hellos and one quit and returns the last, old answer.
        EXPECT_EQ(answer.build == expected, c.matches) << c.what;
        EXPECT_EQ(helper.count(HelperMessage::hello), c.hellos) << c.what;
        EXPECT_EQ(helper.count(HelperMessage::quit), c.quits) << c.what;
        // The full disk access the client reports follows the final hello it received.
        EXPECT_EQ(client->fullDiskAccess().helper(), answer.hasFullDiskAccess) << c.what;
    }
}

TEST_F(HelperClientTest, AStopCutsTheWaitsForAStaleHelperShort) {
    REQUIRE_ROOT("only a root-owned app may use the helper");
    FakeHelper helper([](uint32_t id, const HelperRequest& request) {
        if (messageOf(request) == HelperMessage::quit) return reply(id, QuitReply{});
        return reply(id, HelloReply{"old", true, true});
    });
    HelperClient::Options options;
    options.appExecutable = installation.app();
    options.connect = [&helper] { return helper.connect(); };
    // A one-hour pause would stall every retry, unless the stop skips the pauses.
    options.restartPause = 1h;
    HelperClient client(std::make_unique<FakeRegistration>(registration), settings, options);
    std::stop_source stop;
    stop.request_stop();
    // The stop is requested before the call, and all the waits must end within the 20s passed to
    // runTask.
    EXPECT_EQ(runTask(client.checkHelper(stop.get_token()), 20s).build, "old");
    // The stop shortens the waits but not the tries: all 32 hellos are still sent.
    EXPECT_EQ(helper.count(HelperMessage::hello), 32u);
}

TEST_F(HelperClientTest, RemembersFullDiskAccessAcrossRestarts) {
    REQUIRE_ROOT("only a root-owned app may use the helper");
    bool access = true;
    const std::string build = BuildString::of(installation.helper());
    FakeHelper helper([&](uint32_t id, const HelperRequest&) { return reply(id, HelloReply{build, true, access}); });
    {
        auto client = makeClient(&helper);
        // There is no stored value yet and no hello has been received, so this is unknown.
        EXPECT_EQ(client->fullDiskAccess().helper(), std::nullopt) << "never learnt";
        QSignalSpy changes(&client->fullDiskAccess(), &FullDiskAccess::helperChanged);
        runTask(client->checkHelper());
        runTask(client->checkHelper());
        EXPECT_EQ(client->fullDiskAccess().helper(), true);
        // Two checks with the same answer give a single helperChanged signal.
        EXPECT_EQ(changes.count(), 1);
    }
    const QString key = SettingsKeys::key(SettingsKeys::helperHadFullDiskAccess);
    // The learnt value is stored under this key in the settings.
    EXPECT_EQ(settings.boolean(key), true);
    access = false;
    auto later = makeClient(&helper);
    // A new client reads the stored value before it talks to any helper.
    EXPECT_EQ(later->fullDiskAccess().helper(), true) << "known before any handshake";
    runTask(later->checkHelper());
    // later's hello reported false, and that is what the next client reads.
    EXPECT_EQ(makeClient(&helper)->fullDiskAccess().helper(), false);
    settings.setValue(key, QStringLiteral("perhaps"));
    // A stored value that is not a boolean reads as unknown.
    EXPECT_EQ(makeClient(&helper)->fullDiskAccess().helper(), std::nullopt) << "not a boolean";
}

TEST_F(HelperClientTest, OnlyAHelperThatMayBeUsedIsBlamedForLackingFullDiskAccess) {
    // A stored false makes the helper's usability the only thing that decides.
    settings.setBoolean(SettingsKeys::key(SettingsKeys::helperHadFullDiskAccess), false);
    EXPECT_FALSE(FullDiskAccess::lackedBy(nullptr)) << "no helper";
    // An app in a folder that does not exist cannot have a helper, so this copy is unavailable
    // whatever user runs the test.
    const auto copy = makeClient(nullptr, settingsDir / "nowhere/bin/hollowmere");
    EXPECT_EQ(copy->state(), State::unavailable);
    EXPECT_FALSE(FullDiskAccess::lackedBy(copy.get())) << "a copy that cannot have a helper";

    // The checks above run even without root. Only the rest needs it.
    REQUIRE_ROOT("only a root-owned app may use the helper");
    const auto client = makeClient();
    ASSERT_EQ(client->state(), State::enabled);
    // Before any handshake the stored false is taken as the helper's last answer.
    EXPECT_TRUE(FullDiskAccess::lackedBy(client.get())) << "its last answer, before any handshake";
    // A fresh answer replaces the stored one.
    client->fullDiskAccess().helperAnswered(true);
    EXPECT_FALSE(FullDiskAccess::lackedBy(client.get()));
}

} // namespace
} // namespace hollowmere

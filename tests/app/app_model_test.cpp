/*
 * Tests AppModel end to end: scans that end in reports, errors or cancels, the administrator
 * set-up, scans read through a fake helper, volume listings, file work that keeps reports alive,
 * and the duration and progress texts. The fixture builds a fake installation and a small folder
 * tree in temporary folders. makeModel wires every service to a fixture field through lambdas, so
 * a test can change answers, access flags, volumes or gates before or after the model exists.
 * Gates are picked by the order in which scanners are made and block a scanner's worker inside its
 * read hook until the test releases them. Unprivileged drops to another user around a scan when
 * the tests run as root, so only the fake helper can reach the closed folders.
 */
#include "fake_desktop.h"
#include "fake_helper.h"
#include "run_task.h"

#include "helperlink/build_string.h"
#include "model/app_model.h"
#include "model/pause.h"
#include "model/settings_keys.h"
#include "model/size_format.h"
#include "model/task_launcher.h"
#include "model/terms_of_use.h"
#include "platform/settings_store.h"
#include "support/faulty_mount.h"
#include "support/privileges.h"
#include "support/temp_dir.h"
#include "support/tree_builder.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <mutex>

namespace hollowmere {
namespace {

using namespace std::chrono_literals;
using Kind = Screen::Kind;
using Status = HelperRegistration::Status;
using test::FakeHelper;

// A registration the test puts in any state.
class FakeRegistration : public HelperRegistration {
public:
    // Shared by the test and the registration, so the test can set the status and the enable error
    // and count enables after the HelperClient has taken ownership of the registration.
    struct Record {
        Status status = Status::enabled;
        std::optional<QString> enableError; // else enabling makes the status enabled
        int enables = 0;
    };
    explicit FakeRegistration(std::shared_ptr<Record> record)
        : record_(std::move(record)) {}
    // Reads the record at each call, so a status the test sets after makeModel is what the model
    // sees next.
    QCoro::Task<Status> status() override { co_return record_->status; }
    // Counts every call. With no error set, the status becomes enabled and no error is returned;
    // with an error, the status stays as it was and that error is returned.
    QCoro::Task<std::optional<QString>> enable() override {
        ++record_->enables;
        if (!record_->enableError) record_->status = Status::enabled;
        co_return record_->enableError;
    }

private:
    // The same record as the fixture's registration field, which is how assertions read enables
    // made through the model's own copy.
    std::shared_ptr<Record> record_;
};

// While it lives, and only when the tests run as root, this process acts as the user 65534, so
// that permission bits keep the app's own scanner out of closed folders.
class Unprivileged {
public:
    // Only an effective root may switch ids. The group goes first because once the user is no
    // longer root, setegid would be refused.
    Unprivileged()
        : active_(::geteuid() == 0) {
        if (active_) {
            EXPECT_TRUE(::setegid(65534) == 0 && ::seteuid(65534) == 0);
        }
    }
    // The order is the reverse of the constructor: the user must be root again before the group
    // can be set back.
    ~Unprivileged() {
        if (active_) {
            EXPECT_TRUE(::seteuid(0) == 0 && ::setegid(0) == 0);
        }
    }
    // Not copyable, so only one object restores the ids, and only once.
    Unprivileged(const Unprivileged&) = delete;
    Unprivileged& operator=(const Unprivileged&) = delete;

private:
    bool active_;
};

// Holds workers until release().
class Gate {
public:
    // The predicate form covers spurious wakeups and a release that came before the wait. open_
    // never goes back to false, so every later wait returns at once.
    void wait() {
        std::unique_lock lock(mutex_);
        opened_.wait(lock, [this] { return open_; });
    }
    // Holds the scanner before it reads its first folder, or the one after `pass` folders.
    void hold(DiskScanner& scanner, int pass = 0) {
        // One counter per held scanner, shared by every copy of the hook. With pass 1, the first
        // read sees 0 and goes on, while the second sees 1, which is at least 1, so it and every
        // later read block until release.
        auto reads = std::make_shared<std::atomic<int>>(0);
        // Replaces the scanner's read hook, so the wait blocks the thread doing the read and
        // leaves the test's own thread free to assert and release.
        scanner.willRead = [this, reads, pass](const std::string&) {
            if (reads->fetch_add(1) >= pass) wait();
        };
    }
    void release() {
        {
            // Setting open_ under the mutex means a waiter cannot check the predicate between the
            // change and the notification and so miss the wakeup.
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        opened_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
};

// Runs until *flag turns false.
QCoro::Task<> whileTrue(std::shared_ptr<bool> flag) {
    // Each round awaits a 10 ms pause, so the task ends about one pause after the shared flag
    // turns false.
    while (*flag) {
        QCoro::Task<> waiting = pause(10ms, {});
        co_await waiting;
    }
}

// One reply to the request with this id. The false flag keeps the connection open, unlike the {{},
// true} actions the tests use to hang up without answering.
FakeHelper::Action reply(uint32_t id, HelperReply answer) {
    return {{{id, std::move(answer)}}, false};
}

std::vector<uint8_t> treeAt(const std::string& path, uint64_t size) {
    // The root is named after the last path component: "/tmp/x/locked" gives "locked", and a path
    // with no slash gives the whole path, because npos + 1 wraps to 0.
    test::TreeBuilder builder(path, path.substr(path.rfind('/') + 1));
    builder.add(0, {{"read-by-helper.bin", FileTree::Kind::file, size}});
    // The bytes of a one-file tree under the given path, which is what a ScanReply carries back to
    // the model.
    return builder.build().transferData();
}

// Whether the current terms of use count as accepted when the app starts.
enum class Terms { accepted, notAccepted };

// Every test gets a new fixture: new temporary folders, a new settings file, a new fake helper and
// a fresh scan count.
class AppModelTest : public ::testing::Test {
protected:
    // Both temporary roots are opened to 0755 so that the user taken by Unprivileged can still
    // walk into them. The tests compare sizes with allocated bytes, never with the 40000, 9000 and
    // 120000 bytes written here.
    AppModelTest() {
        // An installation of the app with its helper, and a fixture folder others may enter.
        ::chmod(install.path().c_str(), 0755);
        install.mkdir("bin");
        install.mkdir("libexec");
        // Both installed files are made executable. The administrator cases flip the app's mode to
        // check how the installation is judged.
        for (const char* file : {"bin/hollowmere", "libexec/hollowmere-helper"}) {
            std::ofstream(install / file) << file;
            ::chmod((install / file).c_str(), 0755);
        }
        ::chmod(files.path().c_str(), 0755);
        files.mkdir("photos");
        files.write("photos/a.jpg", 40000);
        files.write("photos/b.jpg", 9000);
        files.mkdir("music");
        files.write("music/c.flac", 120000);
    }

    // The model goes first so that its sessions stop. The pool wait and the event pass let stray
    // workers and queued events finish while the folders still exist. The closed folders are
    // opened again before the TempDir members are destroyed after this body.
    ~AppModelTest() override {
        model.reset();
        // Let tasks that outlived their scan end before the fixture folders go.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        for (const std::string& closed : closedFolders)
            ::chmod(closed.c_str(), 0755);
    }

    // Calling this again replaces the previous model. The lambdas capture this and read the fields
    // at call time, so later changes to the access flags, readVolume, stallTimeout or gates reach
    // the running model.
    AppModel& makeModel(Terms terms = Terms::accepted) {
        HelperClient::Options options;
        options.appExecutable = install / "bin/hollowmere";
        // No socket is created at this path: every connection goes through the connect option to
        // the FakeHelper.
        options.socketPath = install / "no-helper-here.socket";
        options.connect = [this] { return helper.connect(); };
        options.restartPause = 1ms;
        AppModel::Services services;
        services.settings = &settings;
        services.notifications = &notices;
        services.mountWatcher = &mounts;
        // The registration shares the fixture's record, so both see the same status and enable
        // count.
        services.helper =
            std::make_unique<HelperClient>(std::make_unique<FakeRegistration>(registration), settings, options);
        services.fullDiskAccessProbe = [this] { return appHasFullDiskAccess; };
        services.isApplicationActive = [this] { return appIsActive; };
        // Each listing bumps the count and names its volume after it, so the tests can tell how
        // many listings ran. While listingGate is set, each listing blocks in it until release.
        services.listVolumes = [this] {
            Volume volume;
            volume.url = "/";
            volume.name = std::to_string(++listings);
            if (listingGate) listingGate->wait();
            return Volumes{volume};
        };
        services.readVolume = [this](const std::string& mountPoint) { return readVolume(mountPoint); };
        // Runs once for each scanner the model makes. The scan count picks the gate, so gates
        // {nullptr, gate} leave the first scan free and hold only the second; a missing or null
        // entry holds nothing, and gatePass applies to every held scanner.
        services.willScan = [this](DiskScanner& scanner) {
            scanner.setStallTimeout(stallTimeout);
            if (gates.size() > scans && gates[scans]) gates[scans]->hold(scanner, gatePass);
            ++scans;
        };
        // Only the accepted case writes the current terms version. Otherwise the new settings file
        // holds no accepted version.
        if (terms == Terms::accepted)
            settings.setValue(SettingsKeys::key(SettingsKeys::termsAcceptedVersion), TermsOfUse::currentVersion);
        model = std::make_unique<AppModel>(std::move(services));
        // Runs to completion, so the helper state is settled before the test acts.
        test::runTask(model->helper().refreshState());
        return *model;
    }

    // The lookup passed in finds nothing for any path. The notice test expects such a folder
    // target to have no progress fraction.
    ScanTarget target(const std::string& relative) const {
        return ScanTarget::from(QUrl::fromLocalFile(QString::fromStdString(files / relative)),
                                [](const std::string&) { return std::nullopt; });
    }

    // A folder of the fixture that only root may read.
    std::string closedFolder(const std::string& relative) {
        // The content is written while the folder is still open, and the mode is set to 0 only
        // after that. It is recorded so the destructor can open it again.
        files.mkdir(relative, 0755);
        files.write(relative + "/secret.bin", 5000);
        ::chmod((files / relative).c_str(), 0);
        closedFolders.push_back(files / relative);
        return files / relative;
    }

    // Polls for up to 20 s and returns false on timeout, which the tests turn into a failed
    // ASSERT.
    bool waitForScreen(Kind kind) {
        return QTest::qWaitFor([&] { return model->screen().kind == kind; }, 20000);
    }

    // Every value the running session's closedFolders takes.
    static void recordClosedFolders(AppModel& app, std::vector<OptionalClosedFolders>& seen) {
        // Each time the screen changes to one with a session, that session's closedFolders values
        // are appended. Both connections use the app or the session as context, so they end with
        // those objects. seen is held by reference and must outlive the model's emissions.
        QObject::connect(&app, &AppModel::screenChanged, &app, [&app, &seen] {
            ScanSession* session = app.screen().session;
            if (!session) return;
            QObject::connect(session, &ScanSession::closedFoldersChanged, session,
                             [session, &seen] { seen.push_back(session->closedFolders()); });
        });
    }

    // The helper checks its peer when the connection is made: make it as root.
    static void connectHelper(AppModel& app) { test::runTask(app.helper().progress()); }

    // The build string of the installed helper file, which the fake hello replies send back as the
    // helper's build.
    std::string helperBuild() const { return BuildString::of(install / "libexec/hollowmere-helper"); }

    test::TempDir install;
    test::TempDir files;
    test::TempDir settingsDir;
    SettingsStore settings{QString::fromStdString(settingsDir / "settings.conf")};
    test::RecordingNotifications notices;
    MountWatcher mounts;
    std::shared_ptr<FakeRegistration::Record> registration = std::make_shared<FakeRegistration::Record>();
    // By default every request gets a ScanReply with no tree and an error text. A test that
    // reaches the helper without setting its own answer then gets an error rather than a hang.
    std::function<FakeHelper::Action(uint32_t, const HelperRequest&)> answer = [](uint32_t id, const HelperRequest&) {
        return reply(id, ScanReply{std::nullopt, std::string("unexpected")});
    };
    // Calls answer at each request, so a test may reassign answer after the fixture is built.
    FakeHelper helper{[this](uint32_t id, const HelperRequest& request) { return answer(id, request); }};
    bool appHasFullDiskAccess = true;
    bool appIsActive = true;
    // Atomic because the listing lambda may run on a worker while the test reads the count.
    std::atomic<int> listings{0};
    std::vector<std::unique_ptr<Gate>> gates;
    std::unique_ptr<Gate> listingGate;
    int gatePass = 0; // folders a held scanner may read first
    // Read when each scanner is made, so a change affects only the scans started after it.
    std::chrono::milliseconds stallTimeout = DiskScanner::defaultStallTimeout;
    // By default no volume is found again after a scan.
    std::function<std::optional<Volume>(const std::string&)> readVolume = [](const std::string&) {
        return std::optional<Volume>();
    };
    // The index into gates for the next scanner the model makes.
    size_t scans = 0;
    std::vector<std::string> closedFolders;
    std::unique_ptr<AppModel> model;
};

// Without accepted terms, every way of starting a scan must be a no-op.
TEST_F(AppModelTest, WithoutAcceptedTermsNothingStarts) {
    AppModel& app = makeModel(Terms::notAccepted);
    // Waits for the first volume listing before the spies are set up, so startup work is settled
    // first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.volumesLoaded(); }, 5000));
    EXPECT_FALSE(app.termsAccepted());
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (auto signal :
         {&AppModel::screenChanged, &AppModel::lastReportChanged, &AppModel::scanErrorChanged,
          &AppModel::pendingStartupScanChanged, &AppModel::adminStepChanged, &AppModel::termsAcceptedChanged}) {
        spies.push_back(std::make_unique<QSignalSpy>(&app, signal));
    }
    // Full disk access signals come from a separate object, so it gets its own spy.
    spies.push_back(std::make_unique<QSignalSpy>(&app.fullDiskAccess(), &FullDiskAccess::appChanged));
    const ScanTarget photos = target("photos");
    const std::pair<const char*, std::function<void()>> calls[] = {
        {"scan", [&] { app.scan(photos); }},
        {"startScan", [&] { app.startScan(photos, false); }},
        {"startScan as administrator", [&] { app.startScan(photos, true); }},
        {"scanAsAdministrator", [&] { app.scanAsAdministrator(photos); }},
        {"rescanEverything", [&] { app.rescanEverything(); }},
    };
    // After each call, 50 ms gives queued work time to show. The screen must stay on start, no
    // administrator target may be set, and willScan must never have run.
    for (const auto& [what, call] : calls) {
        call();
        QTest::qWait(50);
        EXPECT_EQ(app.screen().kind, Kind::start) << what;
        EXPECT_FALSE(app.adminTarget()) << what;
        EXPECT_EQ(scans, 0u) << what;
    }
    // None of the watched signals fired for any call.
    for (const auto& spy : spies)
        EXPECT_EQ(spy->count(), 0);

    // Accepting stores the terms and lets scans start.
    app.acceptTerms();
    EXPECT_TRUE(app.termsAccepted());
    EXPECT_EQ(settings.value(SettingsKeys::key(SettingsKeys::termsAcceptedVersion)).toString(),
              TermsOfUse::currentVersion);
    // Once the terms are accepted, the screen switches to scanning within the same call.
    app.scan(photos);
    EXPECT_EQ(app.screen().kind, Kind::scanning);
}

// A notice is posted only while the app is inactive and the setting is not false. The first case
// shows that the registered default, used when the setting is absent, posts.
TEST_F(AppModelTest, AScanEndsInAReportAndTheNoticeFollowsActivityAndTheSetting) {
    const struct {
        bool active;
        std::optional<bool> notifyWhenDone; // absent: the registered default
        bool posted;
    } cases[] = {
        {false, std::nullopt, true},
        {false, true, true},
        {false, false, false},
        {true, std::nullopt, false},
    };
    for (const auto& c : cases) {
        notices.posted.clear();
        appIsActive = c.active;
        // The value, or its absence, is written before the defaults are registered, and the test
        // expects the absent case to fall back to that default.
        settings.setBoolean(SettingsKeys::key(SettingsKeys::notifyWhenDone), c.notifyWhenDone);
        SettingsKeys::registerAppDefaults(settings);
        // Each case makes a new model, so the gates and the scan count start over and gates[0]
        // holds this case's scan.
        gates.clear();
        scans = 0;
        gates.push_back(std::make_unique<Gate>());
        AppModel& app = makeModel();
        QSignalSpy screens(&app, &AppModel::screenChanged);
        app.scan(target("photos"));
        ASSERT_EQ(app.screen().kind, Kind::scanning);
        ASSERT_TRUE(app.screen().session);
        // While it is held, the scan has no fraction, because a plain folder target carries no
        // volume to compare with.
        EXPECT_EQ(app.screen().session->progressFraction(), std::nullopt) << "a folder has no volume";
        gates[0]->release();
        ASSERT_TRUE(waitForScreen(Kind::report));
        // Two changes: to scanning, and then to the report.
        EXPECT_EQ(screens.count(), 2);
        ReportModel* report = app.screen().report;
        ASSERT_TRUE(report);
        EXPECT_EQ(app.lastReport(), report);
        EXPECT_FALSE(app.scanError());
        EXPECT_FALSE(report->scannedAsAdministrator());
        const uint64_t size = report->storage().size(FileTree::root());
        EXPECT_EQ(size, test::allocatedBytes(files / "photos/a.jpg") + test::allocatedBytes(files / "photos/b.jpg"));
        ASSERT_EQ(notices.posted.size(), c.posted ? 1u : 0u) << c.active;
        if (c.posted) {
            EXPECT_EQ(notices.posted[0].first, QStringLiteral("Scan finished"));
            // The text is the name in curly quotes, the size in decimal units, " in ", and a
            // duration. The regular expression checks that the rest is whole seconds only, such as
            // "3s", since a fixture scan takes under a minute.
            const QString prefix = QStringLiteral("“photos”: ") + SizeFormat{SizeUnits::decimal}.format(size) + " in ";
            EXPECT_TRUE(notices.posted[0].second.startsWith(prefix)) << notices.posted[0].second.toStdString();
            EXPECT_TRUE(notices.posted[0].second.mid(prefix.size()).contains(QRegularExpression("^\\d+s$")));
        }
        // The report gets its administrator title from a callable. With the helper not set up, the
        // title keeps its ellipsis.
        ASSERT_TRUE(report->administratorScanTitle);
        EXPECT_EQ(report->administratorScanTitle(), QStringLiteral("Scan as Administrator…"));
    }
}

// Only the first scan finds a gate. The second scan is made when gates holds one entry, so it runs
// freely and its report arrives while the first is still held.
TEST_F(AppModelTest, ASecondScanCancelsTheFirstWhichChangesNothingAfterwards) {
    gates.push_back(std::make_unique<Gate>());
    AppModel& app = makeModel();
    std::vector<Screen> screens;
    QObject::connect(&app, &AppModel::screenChanged, [&] { screens.push_back(app.screen()); });
    QSignalSpy lastReports(&app, &AppModel::lastReportChanged);

    // The first scan stays held, so it cannot finish before the second replaces it.
    app.scan(target("photos")); // held before its first folder
    QPointer<ScanSession> first = app.screen().session;
    app.scan(target("music"));
    ASSERT_TRUE(waitForScreen(Kind::report));
    ReportModel* second = app.lastReport();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->target().name, QStringLiteral("music"));

    // The first scanner is freed only after the second report shows, so anything late from the
    // first session would appear in the checks below.
    gates[0]->release();
    QThreadPool::globalInstance()->waitForDone();
    // Long enough for any progress update from the replaced session to land.
    QTest::qWait(300); // two progress intervals
    EXPECT_TRUE(first.isNull()) << "the replaced session is gone";
    // Three screens: scanning photos, scanning music, and music's report. The released scan adds
    // none.
    ASSERT_EQ(screens.size(), 3u);
    EXPECT_EQ(screens[0].kind, Kind::scanning);
    EXPECT_EQ(screens[1].kind, Kind::scanning);
    EXPECT_EQ(screens[2], Screen::showing(second));
    EXPECT_EQ(app.screen(), Screen::showing(second));
    EXPECT_EQ(app.lastReport(), second);
    EXPECT_EQ(lastReports.count(), 1);
    EXPECT_FALSE(app.scanError());

    // Cancelling goes back to the start screen and keeps the last result.
    gates.push_back(std::make_unique<Gate>());
    gates.push_back(std::make_unique<Gate>());
    // This scan is cancelled while it is held: the start screen comes at once, the last report is
    // kept, and no error is set.
    app.scan(target("photos"));
    app.cancelScan();
    EXPECT_EQ(app.screen().kind, Kind::start);
    EXPECT_TRUE(app.showsLastResult());
    gates[1]->release();
    QThreadPool::globalInstance()->waitForDone();
    QTest::qWait(300);
    EXPECT_EQ(app.screen().kind, Kind::start);
    EXPECT_EQ(app.lastReport(), second);
    EXPECT_FALSE(app.scanError());
}

TEST_F(AppModelTest, ProgressFollowsTheScannerWhileItRuns) {
    gates.push_back(std::make_unique<Gate>());
    // Every read after the first blocks, so the top folder is listed while its subfolders wait.
    gatePass = 1; // the fixture's top folder is read, its subfolders wait
    AppModel& app = makeModel();
    // The target is the fixture root itself, so photos and music are its children.
    app.scan(ScanTarget::from(QUrl::fromLocalFile(QString::fromStdString(files.path())),
                              [](const std::string&) { return std::nullopt; }));
    QPointer<ScanSession> session = app.screen().session;
    ASSERT_TRUE(session);
    // Progress is at its default before any folder is read.
    EXPECT_EQ(session->progress(), DiskScanner::Progress{});
    ASSERT_TRUE(QTest::qWaitFor([&] { return session->progress().items >= 2; }, 5000))
        << "photos and music are counted while their contents wait";
    // A scan that is not run as administrator reports no closed-folder progress.
    EXPECT_FALSE(session->closedFolders());
    gates[0]->release();
    ASSERT_TRUE(waitForScreen(Kind::report));
    // The full total arrives only after the release, once both subfolders are read.
    EXPECT_EQ(app.lastReport()->storage().size(FileTree::root()), test::allocatedBytes(files / "photos/a.jpg") +
                                                                      test::allocatedBytes(files / "photos/b.jpg") +
                                                                      test::allocatedBytes(files / "music/c.flac"));
}

TEST_F(AppModelTest, AFolderTheAppCannotOpenEndsOnTheStartScreenWithItsReason) {
    const std::string locked = closedFolder("locked");
    AppModel& app = makeModel();
    {
        // The folder has mode 0. As user 65534, or as a non-root test user, the read is refused
        // with EACCES.
        const Unprivileged unprivileged;
        app.scan(target("locked"));
        ASSERT_TRUE(waitForScreen(Kind::start));
    }
    ASSERT_TRUE(app.scanError());
    // The message names the folder in curly quotes and ends with the system's text for the error.
    EXPECT_EQ(*app.scanError(), QStringLiteral("Hollowmere couldn't read “locked”: Permission denied."));
    EXPECT_EQ(app.lastReport(), nullptr);
    // An ordinary scan never opens a connection to the helper.
    EXPECT_EQ(helper.connections(), 0) << "not as administrator: no helper";
}

TEST_F(AppModelTest, AsAdministratorTheHelperReadsWhatTheAppCouldNot) {
    REQUIRE_ROOT("only a root-owned app may use the helper, and only root can drop to another user");
    const std::string locked = closedFolder("locked");
    // Each scan request gets a one-file tree of 7000 bytes; any other request gets a progress
    // reply.
    answer = [&](uint32_t id, const HelperRequest& request) {
        if (const auto* scan = std::get_if<ScanRequest>(&request)) {
            return reply(id, ScanReply{treeAt(scan->path, 7000), std::nullopt});
        }
        return reply(id, ScanProgressReply{1, 2, "x"});
    };
    AppModel& app = makeModel();
    std::vector<OptionalClosedFolders> seen;
    recordClosedFolders(app, seen);
    // Connects while still root, before Unprivileged switches user.
    connectHelper(app);
    {
        const Unprivileged unprivileged;
        app.startScan(target("locked"), true);
        ASSERT_TRUE(waitForScreen(Kind::report)) << app.scanError().value_or("").toStdString();
    }
    ReportModel* report = app.lastReport();
    ASSERT_TRUE(report);
    EXPECT_TRUE(report->scannedAsAdministrator());
    EXPECT_TRUE(report->storage().isReadAsAdministrator(FileTree::root()));
    // 7000, not the 5000 bytes written, so the size comes from the helper's tree and not from the
    // disk.
    EXPECT_EQ(report->storage().size(FileTree::root()), 7000u);
    // One closed folder: the values go from {0, 1} to {1, 1} as the helper answers, then to {0,
    // 0}.
    EXPECT_EQ(seen,
              (std::vector<OptionalClosedFolders>{ClosedFolders{0, 1}, ClosedFolders{1, 1}, ClosedFolders{0, 0}}));
    EXPECT_FALSE(app.scanError());
}

TEST_F(AppModelTest, ClosedFoldersAreReadOneByOneAndAConnectionFailureDiscardsTheScan) {
    REQUIRE_ROOT("only a root-owned app may use the helper, and only root can drop to another user");
    files.mkdir("mixed");
    const std::string a = closedFolder("mixed/a");
    // Three closed folders in one open parent. The helper reads a and b at 3000 bytes each and
    // refuses c.
    const std::string b = closedFolder("mixed/b");
    const std::string c = closedFolder("mixed/c");
    const struct {
        const char* what;
        bool hangUpOnB;
    } cases[] = {{"helper reads two of three", false}, {"connection lost on the second", true}};
    for (const auto& testCase : cases) {
        // Captures testCase by reference, which is valid during this round of the loop, the only
        // time the model runs.
        answer = [&](uint32_t id, const HelperRequest& request) -> FakeHelper::Action {
            const auto* scan = std::get_if<ScanRequest>(&request);
            if (!scan) return reply(id, ScanProgressReply{});
            // No reply and a hang-up, on the second of the three folders.
            if (scan->path == b && testCase.hangUpOnB) return {{}, true};
            // c gets an error reply, so it stays restricted while the scan goes on.
            if (scan->path == c) return reply(id, ScanReply{std::nullopt, std::string("errno 13 (Permission denied)")});
            return reply(id, ScanReply{treeAt(scan->path, 3000), std::nullopt});
        };
        AppModel& app = makeModel();
        std::vector<OptionalClosedFolders> seen;
        recordClosedFolders(app, seen);
        connectHelper(app);
        {
            const Unprivileged unprivileged;
            app.startScan(target("mixed"), true);
            ASSERT_TRUE(QTest::qWaitFor([&] { return app.screen().kind != Kind::scanning; }, 20000));
        }
        if (!testCase.hangUpOnB) {
            // One value per helper answer, from 0 of 3 up to 3 of 3.
            EXPECT_EQ(seen, (std::vector<OptionalClosedFolders>{ClosedFolders{0, 3}, ClosedFolders{1, 3},
                                                                ClosedFolders{2, 3}, ClosedFolders{3, 3}}));
            ASSERT_EQ(app.screen().kind, Kind::report) << app.scanError().value_or("").toStdString();
            const FileTree& tree = app.lastReport()->storage();
            int grafted = 0;
            std::vector<std::string> restricted;
            // Counts the children the helper's trees were grafted into.
            for (const NodeID id : tree.children(FileTree::root())) {
                if (tree.isReadAsAdministrator(id)) ++grafted;
            }
            for (const NodeID id : tree.restrictedFolders())
                restricted.push_back(tree.path(id));
            EXPECT_EQ(grafted, 2);
            EXPECT_EQ(restricted, std::vector<std::string>{c});
            // 6000 is a and b at 3000 each; c adds nothing.
            EXPECT_EQ(tree.size(FileTree::root()), 6000u);
        } else {
            EXPECT_EQ(app.screen().kind, Kind::start) << testCase.what;
            // One lost connection throws away the whole result, including the folders already
            // grafted.
            EXPECT_EQ(app.lastReport(), nullptr) << "the whole result is discarded";
            ASSERT_TRUE(app.scanError());
            EXPECT_TRUE(app.scanError()->startsWith(QStringLiteral("Hollowmere couldn't reach its helper: ")))
                << app.scanError()->toStdString();
        }
    }
}

// Starts from the worst state: not registered and no full disk access for the app. Every step must
// be passed in turn.
TEST_F(AppModelTest, AdministratorSetUpWalksThroughEveryStep) {
    REQUIRE_ROOT("only a root-owned app may use the helper");
    registration->status = Status::notRegistered;
    appHasFullDiskAccess = false;
    answer = [&](uint32_t id, const HelperRequest& request) -> FakeHelper::Action {
        // Hello answers with the installed helper's build. The other two fields are set true and
        // false here, and the not-administrator case below flips them.
        if (std::holds_alternative<HelloRequest>(request)) return reply(id, HelloReply{helperBuild(), true, false});
        return reply(id, ScanProgressReply{});
    };
    AppModel& app = makeModel();
    QSignalSpy steps(&app, &AppModel::adminStepChanged);
    const auto stepIs = [&](OptionalAdminStep step) {
        return QTest::qWaitFor([&] { return app.adminStep() == step; }, 5000);
    };
    const ScanTarget photos = target("photos");
    EXPECT_EQ(app.administratorScanTitle(false), QStringLiteral("Scan as Administrator…"));

    app.scanAsAdministrator(photos);
    EXPECT_EQ(app.adminStep(), AdminStep::intro);
    EXPECT_EQ(app.adminTarget(), photos);
    EXPECT_EQ(registration->enables, 0) << "the intro comes before the password";

    // Continuing from the intro enables the registration once, and the app-access step follows.
    app.advanceAdministratorSteps(); // Continue: registers, then the helper check
    ASSERT_TRUE(stepIs(AdminStep::appAccess));
    EXPECT_EQ(registration->enables, 1);

    app.appGainedFullDiskAccess();
    EXPECT_TRUE(app.fullDiskAccess().app());
    ASSERT_TRUE(stepIs(AdminStep::fullDiskAccess));

    // Going on without the helper's full disk access starts the scan as administrator.
    settings.setBoolean(SettingsKeys::key(SettingsKeys::helperFullDiskAccessSkipped), true);
    EXPECT_EQ(app.administratorScanTitle(false), QStringLiteral("Scan as Administrator"));
    EXPECT_EQ(app.administratorScanTitle(true), QStringLiteral("Rescan as Administrator"));
    // This is the model's first scan, so gates[0] holds it and its scanning screen can be checked.
    gates.push_back(std::make_unique<Gate>()); // holds the scan as administrator
    app.continueAdministratorSteps();
    ASSERT_TRUE(stepIs(std::nullopt));
    EXPECT_FALSE(app.adminTarget());
    // Four step changes: intro, app access, full disk access, and none.
    EXPECT_EQ(steps.count(), 4);
    ASSERT_EQ(app.screen().kind, Kind::scanning);
    EXPECT_TRUE(app.screen().session->asAdministrator());
    gates[0]->release();
    ASSERT_TRUE(waitForScreen(Kind::report));
    EXPECT_TRUE(app.lastReport()->scannedAsAdministrator());
    EXPECT_FALSE(app.scanError());

    // giveHelperAccess aims at the report shown and forgets the skip.
    app.giveHelperAccess();
    EXPECT_EQ(app.adminTarget(), app.lastReport()->target());
    EXPECT_FALSE(settings.boolean(SettingsKeys::key(SettingsKeys::helperFullDiskAccessSkipped)));
    ASSERT_TRUE(stepIs(AdminStep::fullDiskAccess));
    app.cancelAdministratorSteps();
    EXPECT_FALSE(app.adminStep());
    EXPECT_FALSE(app.adminTarget());
}

// Each case sets the registration, the installation and the hello answer, runs the set-up from the
// intro, and waits until the step and the presence of an error both match.
TEST_F(AppModelTest, AdministratorSetUpStopsWhereTheHelperCannotGoOn) {
    REQUIRE_ROOT("only a root-owned app may use the helper");
    const struct {
        const char* what;
        Status status;
        std::optional<QString> enableError;
        std::function<FakeHelper::Action(uint32_t)> hello;
        bool spoilInstallation;
        OptionalAdminStep step;
        const char* error; // prefix; nullptr: none
    } cases[] = {
        {"waiting for approval", Status::requiresApproval, std::nullopt, nullptr, false, AdminStep::approve, nullptr},
        {"registration refused", Status::notRegistered, QStringLiteral("dismissed"), nullptr, false, std::nullopt,
         "Hollowmere isn't allowed to work as an administrator yet."},
        {"caller is no administrator", Status::enabled, std::nullopt,
         [this](uint32_t id) {
             return reply(id, HelloReply{helperBuild(), false, true});
         },
         false, AdminStep::notAdministrator, nullptr},
        {"helper unreachable", Status::enabled, std::nullopt,
         [](uint32_t) {
             return FakeHelper::Action{{}, true};
         },
         false, std::nullopt, "Hollowmere couldn't reach its helper: "},
        {"copy without a helper", Status::enabled, std::nullopt, nullptr, true, std::nullopt,
         "This copy of Hollowmere can't scan as an administrator."},
    };
    for (const auto& c : cases) {
        registration->status = c.status;
        registration->enableError = c.enableError;
        ::chmod((install / "bin/hollowmere").c_str(), c.spoilInstallation ? 0775 : 0755);
        // c is captured by reference and stays valid for this round, the only time this model
        // runs.
        answer = [&](uint32_t id, const HelperRequest& request) -> FakeHelper::Action {
            if (std::holds_alternative<HelloRequest>(request) && c.hello) return c.hello(id);
            return reply(id, ScanProgressReply{});
        };
        AppModel& app = makeModel();
        app.scanAsAdministrator(target("photos"));
        // Continues only where the intro is shown; a case may move on without it.
        if (app.adminStep() == AdminStep::intro) app.advanceAdministratorSteps();
        const bool settled = QTest::qWaitFor(
            [&] { return app.adminStep() == c.step && app.scanError().has_value() == (c.error != nullptr); }, 5000);
        EXPECT_TRUE(settled) << c.what;
        EXPECT_EQ(app.adminStep(), c.step) << c.what;
        EXPECT_EQ(app.scanError().has_value(), c.error != nullptr) << c.what;
        if (c.error && app.scanError()) {
            EXPECT_TRUE(app.scanError()->startsWith(QString::fromUtf8(c.error))) << app.scanError()->toStdString();
        }
        // No case reaches a scan: every one ends on the start screen.
        EXPECT_EQ(app.screen().kind, Kind::start) << c.what;
    }
}

// A report with file work in progress blocks rescans and stays alive after it is forgotten, until
// its work ends.
TEST_F(AppModelTest, FileWorkBlocksRescansAndKeepsAForgottenReportAlive) {
    AppModel& app = makeModel();
    app.scan(target("photos"));
    ASSERT_TRUE(waitForScreen(Kind::report));
    QPointer<ReportModel> report = app.lastReport();

    // Moves run until the test lets them end.
    auto moving = std::make_shared<bool>(true);
    // Each file move is a task that runs until the shared flag turns false.
    auto work = [moving] { return whileTrue(moving); };
    launchTask(report->performFileWork(work), "moves in the test");
    ASSERT_EQ(report->pendingFileWork(), 1);
    EXPECT_TRUE(app.hasPendingFileWork());

    // Both are refused while a move runs: the report stays shown and no administrator target is
    // set.
    app.rescanEverything();
    app.scanAsAdministrator(report->target());
    EXPECT_EQ(app.screen(), Screen::showing(report)) << "no rescan while items move";
    EXPECT_FALSE(app.adminTarget());

    // The report leaves the screen and goes into the replaced list, still counted as pending work.
    app.forgetLastResult();
    EXPECT_EQ(app.screen().kind, Kind::start);
    EXPECT_EQ(app.lastReport(), nullptr);
    EXPECT_FALSE(app.showsLastResult());
    ASSERT_EQ(app.replacedReports().size(), 1u);
    EXPECT_EQ(app.replacedReports()[0], report);
    EXPECT_TRUE(app.hasPendingFileWork()) << "quitting now must ask";

    *moving = false;
    // Ending the moves frees the replaced report, and the list empties.
    ASSERT_TRUE(QTest::qWaitFor([&] { return report.isNull(); }, 5000)) << "gone once its moves end";
    EXPECT_FALSE(app.hasPendingFileWork());
    EXPECT_TRUE(app.replacedReports().empty());
}

TEST_F(AppModelTest, RescanEverythingScansTheShownTargetAgainUnlessItRescans) {
    // The first scan runs freely. The gate holds the scan started by rescanEverything below.
    gates.push_back(nullptr);
    gates.push_back(std::make_unique<Gate>()); // holds the rescan of everything
    AppModel& app = makeModel();
    app.scan(target("photos"));
    ASSERT_TRUE(waitForScreen(Kind::report));
    ReportModel* first = app.lastReport();
    // Asked the moment the report's own rescan begins.
    std::optional<Screen> whileRescanning;
    // Calls rescanEverything the moment the report starts its own rescan, and records the screen
    // right after.
    QObject::connect(first, &ReportModel::isRescanningChanged, &app, [&] {
        if (!first->isRescanning()) return;
        app.rescanEverything();
        whileRescanning = app.screen();
    });
    first->rescan();
    EXPECT_EQ(whileRescanning, Screen::showing(first)) << "not while the report rescans";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !first->isRescanning(); }, 10000));
    // Once the report's rescan is done, rescanEverything starts a new ordinary scan of the same
    // target.
    app.rescanEverything();
    ASSERT_EQ(app.screen().kind, Kind::scanning);
    EXPECT_FALSE(app.screen().session->asAdministrator());
    EXPECT_EQ(app.screen().session->target(), first->target());
    gates[1]->release();
    ASSERT_TRUE(waitForScreen(Kind::report));
    // The new scan's report replaces the first.
    EXPECT_NE(app.lastReport(), first);
}

TEST_F(AppModelTest, ABurstOfMountChangesLeavesOneListingAndActivationListsAgain) {
    AppModel& app = makeModel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.volumesLoaded(); }, 5000));
    QSignalSpy changes(&app, &AppModel::volumesChanged);
    const int before = listings;
    listingGate = std::make_unique<Gate>();
    // Five changes while listings are held. Every one starts a listing, but only one
    // volumesChanged is expected.
    for (int i = 0; i < 5; ++i)
        Q_EMIT mounts.mountsChanged();
    EXPECT_TRUE(app.isListingVolumes());
    listingGate->release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !app.isListingVolumes(); }, 5000));
    // Lets late listings and queued events finish before counting, so a stray change would show.
    QThreadPool::globalInstance()->waitForDone();
    QTest::qWait(50);
    // All five listings ran, even though only the last landed.
    EXPECT_EQ(listings - before, 5);
    EXPECT_EQ(changes.count(), 1) << "only the last listing lands";
    ASSERT_EQ(app.volumes().size(), 1u);

    // Coming back to the front probes access again and lists the volumes again.
    QSignalSpy access(&app.fullDiskAccess(), &FullDiskAccess::appChanged);
    appHasFullDiskAccess = false;
    // Called twice. Access goes from true to false only once, so one signal, but each activation
    // lists again, 5 + 2 = 7.
    app.applicationBecameActive();
    app.applicationBecameActive();
    EXPECT_FALSE(app.fullDiskAccess().app());
    EXPECT_EQ(access.count(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !app.isListingVolumes(); }, 5000));
    EXPECT_EQ(listings - before, 7);
}

// A startup-disk target waits for full disk access before scanning, and the report takes the
// volume read after the scan.
TEST_F(AppModelTest, TheStartupDiskWaitsForFullDiskAccessAndTheReportGetsTheVolumeAfterTheScan) {
    Volume before;
    before.url = files / "photos";
    before.name = "Startup";
    before.isStartupDisk = true;
    before.total = 1000000;
    before.available = 400000;
    before.availableForImportantUsage = 400000;
    Volume after = before;
    after.available = 350000;
    std::vector<std::string> reread;
    readVolume = [&](const std::string& mountPoint) -> std::optional<Volume> {
        reread.push_back(mountPoint);
        return after;
    };
    appHasFullDiskAccess = false;
    // The first scan runs freely; the second is held and released at the end.
    gates.push_back(nullptr);
    gates.push_back(std::make_unique<Gate>());
    AppModel& app = makeModel();
    EXPECT_FALSE(app.fullDiskAccess().app());

    // A target built with a volume marked as the startup disk, so the access check applies.
    const ScanTarget startup{QUrl::fromLocalFile(QString::fromStdString(files / "photos")), "Startup", before};
    app.scan(startup);
    // Without app access the scan is put on hold as pending, and the screen stays on start.
    EXPECT_EQ(app.pendingStartupScan(), startup) << "asks first";
    EXPECT_EQ(app.screen().kind, Kind::start);

    app.setPendingStartupScan(std::nullopt); // the alert closes with "Scan Anyway"
    app.startScan(startup, false);
    ASSERT_TRUE(waitForScreen(Kind::report));
    // Exactly one re-read after the scan, at the volume's URL, and the report keeps the result
    // with 350000 available.
    EXPECT_EQ(reread, std::vector<std::string>{before.url});
    EXPECT_EQ(app.lastReport()->target().volume, after) << "the space left after the scan";

    // With access, the startup disk is scanned at once.
    appHasFullDiskAccess = true;
    app.scan(startup);
    EXPECT_TRUE(app.fullDiskAccess().app());
    EXPECT_FALSE(app.pendingStartupScan());
    // With access the scan starts at once. The release lets the held scanner end before the
    // fixture is torn down.
    EXPECT_EQ(app.screen().kind, Kind::scanning);
    gates[1]->release();
}

// A mount with a healthy folder, one that fails with an I/O error and one whose listing hangs.
// Cancel and quitting must not wait for the hang.
TEST_F(AppModelTest, CancelAndQuitDoNotWaitForAFolderThatDoesNotAnswer) {
    test::TempDir mountDir;
    test::FaultyMount mount(mountDir.path());
    REQUIRE_FAULTY_MOUNT(mount);
    files.mkdir("next");
    files.write("next/a.bin", 6000);
    AppModel& app = makeModel();
    const auto onMount = [&](const std::string& relative) {
        return ScanTarget::from(QUrl::fromLocalFile(QString::fromStdString(mount / relative)),
                                [](const std::string&) { return std::nullopt; });
    };
    const auto since = [](std::chrono::steady_clock::time_point start) {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    };

    // Cancel while the listing is held in the kernel: at once, and the pool's thread comes back.
    app.startScan(onMount("hang"), false);
    // Gives the scan time to reach the hanging listing.
    QTest::qWait(300);
    ASSERT_EQ(app.screen().kind, Kind::scanning);
    auto start = std::chrono::steady_clock::now();
    app.cancelScan();
    const double cancelMs = since(start);
    EXPECT_EQ(app.screen().kind, Kind::start);
    EXPECT_LT(cancelMs, 100.0);
    // The pool thread is back within a second even though the listing in the kernel never
    // returned.
    EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(1000));
    std::printf("cancel to the start screen with a listing held: %.1f ms\n", cancelMs);

    // The next scan of another folder ends in its report.
    app.startScan(target("next"), false);
    ASSERT_TRUE(waitForScreen(Kind::report));
    EXPECT_EQ(app.lastReport()->storage().size(FileTree::root()), test::allocatedBytes(files / "next/a.bin"));

    // A scan of the whole mount leaves the silent folders out with their reason.
    stallTimeout = 300ms;
    app.startScan(onMount(""), false);
    ASSERT_TRUE(waitForScreen(Kind::report));
    // Restored so later scanners get the default again.
    stallTimeout = DiskScanner::defaultStallTimeout;
    const ReportModel& report = *app.lastReport();
    EXPECT_EQ(report.storage().size(FileTree::root()), test::FaultyMount::healthyBytes);
    const struct {
        const char* folder;
        QString reason;
    } cases[] = {
        {"healthy", QString()},
        {"broken", QStringLiteral("Input/output error")},
        {"hang", QStringLiteral("This folder didn't answer, so the scan left it out.")},
    };
    for (const auto& c : cases) {
        const auto paths = report.closedFolderPaths(-1);
        // Node 0 is the root, so an index still 0 after the search means the folder was not found.
        NodeID id{0};
        for (int32_t i = 0; i < report.storage().count(); ++i)
            if (report.storage().path(NodeID{i}) == mount / c.folder) id = NodeID{i};
        ASSERT_NE(id.index, 0) << c.folder;
        EXPECT_EQ(report.closedReasonText(id), c.reason) << c.folder;
        // Only folders with a reason appear in the closed paths list, and each appears once.
        EXPECT_EQ(std::count(paths.begin(), paths.end(), mount / c.folder), c.reason.isEmpty() ? 0 : 1) << c.folder;
    }

    // Quitting while a worker is held: the model goes at once and no pool thread is kept.
    app.startScan(onMount("hang"), false);
    QTest::qWait(300);
    start = std::chrono::steady_clock::now();
    // Destroying the model while a worker is held must free the pool within the second.
    model.reset();
    EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(1000));
    const double quitMs = since(start);
    EXPECT_LT(quitMs, 1000.0);
    std::printf("quit with a listing held, until the thread pool is idle: %.1f ms\n", quitMs);
}

TEST(AppModelTextTest, DurationsAndProgress) {
    const struct {
        std::chrono::milliseconds elapsed;
        const char* text;
    } durations[] = {{0ms, "0s"}, {4400ms, "4s"}, {59600ms, "1m"}, {65000ms, "1m 5s"}, {3723000ms, "62m 3s"}};
    for (const auto& d : durations)
        EXPECT_EQ(AppModel::abbreviatedDuration(d.elapsed), QString::fromLatin1(d.text));

    Volume volume;
    volume.url = "/data";
    volume.name = "Data";
    volume.total = 1000;
    volume.available = 300;
    volume.availableForImportantUsage = 400; // 100 purgeable: used is 600
    ScanSession session(ScanTarget{QUrl::fromLocalFile("/data"), "Data", volume}, false);
    // With a volume, the fraction starts at 0 rather than none.
    EXPECT_EQ(session.progressFraction(), 0.0);
    session.setProgress({1, 300, "/data/x"});
    // 300 of 600 used bytes gives 0.5.
    EXPECT_DOUBLE_EQ(*session.progressFraction(), 0.5);
    session.setProgress({2, 6000, "/data/y"});
    // 6000 bytes is more than the used space, and the fraction is capped at 1.0.
    EXPECT_DOUBLE_EQ(*session.progressFraction(), 1.0);
    // The file system's reserve is not used space either: 1000 - 300 - 200 - 100 leaves 400.
    volume.reserved = 200;
    ScanSession reserved(ScanTarget{QUrl::fromLocalFile("/data"), "Data", volume}, false);
    reserved.setProgress({1, 300, "/data/x"});
    // 300 of 400 gives 0.75.
    EXPECT_DOUBLE_EQ(*reserved.progressFraction(), 0.75);
    volume.reserved = 0;
    volume.total = 0; // nothing used: the divisor is 1
    ScanSession empty(ScanTarget{QUrl::fromLocalFile("/data"), "Data", volume}, false);
    // With the divisor at 1 and no bytes yet counted, the fraction is 0.
    EXPECT_EQ(empty.progressFraction(), 0.0);
}

} // namespace
} // namespace hollowmere

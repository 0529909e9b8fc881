/*
 * Drives the app's windows end to end under GoogleTest and Qt Test. A fixture builds an
 * AppDelegate with recording fakes for the file manager, URL opener and clipboard, a settings file
 * of its own and a volume list the test sets, then opens a MainWindow and works it through
 * commands, keys and mouse clicks. Most tests call start() and then scanFixture(), which scans a
 * small temporary folder into the report screen, and read the resulting ReportModel through
 * model().screen().report. Derived fixtures add a quit sequence with file work held open, an
 * imported scan file and the settings window, while MapTest drives a map over a built tree. Tests
 * that move files point XDG_DATA_HOME at a temporary folder, so the Trash they fill is a throwaway
 * one.
 */
#include "app/fake_desktop.h"
#include "app/run_task.h"
#include "model/app_translation.h"
#include "model/app_version.h"
#include "model/helper_registration.h"
#include "model/local_path.h"
#include "model/pause.h"
#include "model/problem_report.h"
#include "model/product_site.h"
#include "model/settings_keys.h"
#include "model/termination.h"
#include "model/terms_of_use.h"
#include "model/tip_jar.h"
#include "platform/settings_store.h"
#include "screens/about_dialog.h"
#include "screens/admin_steps_sheet.h"
#include "screens/app_commands.h"
#include "screens/app_delegate.h"
#include "screens/center_label.h"
#include "screens/cleanup_bar.h"
#include "screens/csv_export.h"
#include "screens/item_menu.h"
#include "screens/main_view.h"
#include "screens/main_window.h"
#include "screens/map_view.h"
#include "screens/notice_view.h"
#include "screens/path_bar.h"
#include "screens/preview_window.h"
#include "screens/problem_report_alert.h"
#include "screens/report_list_model.h"
#include "screens/report_view.h"
#include "screens/scanning_view.h"
#include "screens/settings_window.h"
#include "screens/start_view.h"
#include "screens/terms_view.h"
#include "screens/theme.h"
#include "screens/tip_prompt_view.h"
#include "screens/volume_card.h"
#include "sunburstkit/sunburst_geometry.h"
#include "sunburstkit/sunburst_view.h"
#include "support/privileges.h"
#include "support/temp_dir.h"
#include "support/tree_builder.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoro/QCoroSignal>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListWidget>
#include <QLoggingCategory>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <stop_token>
#include <utility>
#include <vector>

namespace hollowmere {
namespace {

using Kind = Screen::Kind;
using test::NoEjector;
using test::RecordingFileManager;
using test::RecordingUrlOpener;

// Reports the helper as not registered. Asked to enable it, it answers with a text, where
// SwitchedRegistration's success answers with nothing, so the default fixture never reaches a
// turned-on helper.
class NoRegistration : public HelperRegistration {
public:
    QCoro::Task<Status> status() override { co_return Status::notRegistered; }
    QCoro::Task<std::optional<QString>> enable() override { co_return QString("not here"); }
};

// Whether the current terms of use count as accepted when the app starts.
enum class Terms { accepted, notAccepted };

// The app as the desktop starts it, with fake desktop services, a settings file of its own and
// a fixed list of volumes.
class WindowsTest : public ::testing::Test {
protected:
    // Builds the app in the order a real launch needs. The settings come first, with the terms
    // marked accepted unless the test asks otherwise. Next comes the helper client, which takes a
    // test's registration when one was given; the move empties that member, so a second start() in
    // one test falls back to NoRegistration. Then come the desktop fakes, with raw pointers kept
    // for later assertions, and only then the window.
    void start(Terms terms = Terms::accepted) {
        // Drops a translation left by an earlier start(); an Italian one is installed again below
        // only when the test asks for it.
        translation.reset();
        if (terms == Terms::accepted)
            settings.setValue(SettingsKeys::key(SettingsKeys::termsAcceptedVersion), TermsOfUse::currentVersion);
        AppModel::Services services;
        services.settings = &settings;
        HelperClient::Options options;
        // The socket lives in this test's own temporary folder, so each test has its own path and
        // none shares one with another run.
        options.socketPath = settingsDir / "no-helper.socket";
        options.appExecutable = appExecutable;
        services.helper = std::make_unique<HelperClient>(
            registration ? std::move(registration) : std::make_unique<NoRegistration>(), settings, options);
        // Captures this rather than a copy, so the volumes member is read each time the model
        // lists volumes. That is why a test fills volumes before calling start().
        services.listVolumes = [this] { return volumes; };
        services.readVolume = [](const std::string&) { return std::optional<Volume>(); };
        AppDelegate::Desktop desktop;
        auto fm = std::make_unique<RecordingFileManager>();
        // Kept as a plain pointer for assertions: the delegate owns the fake after the move, and
        // the delegate lives until the fixture's destructor, so the pointer holds for the whole
        // test body.
        fileManager = fm.get();
        desktop.fileManager = std::move(fm);
        desktop.urlOpener = std::make_unique<RecordingUrlOpener>();
        desktop.ejector = std::make_unique<NoEjector>();
        auto board = std::make_unique<test::RecordingClipboard>();
        clipboard = board.get();
        desktop.clipboard = std::move(board);
        delegate = std::make_unique<AppDelegate>(std::move(services), std::move(desktop));
        // The app's own start: the language the settings pin, before any window exists.
        if (italian) {
            translation.emplace();
            // The language the settings pin picks the catalogue before any widget takes its texts.
            // install's answer becomes runningLanguage, which the settings window compares with
            // the stored choice to decide whether it shows the relaunch row.
            delegate->runningLanguage = translation->install(delegate->languageChoice().launchLocalization());
        }
        window = std::make_unique<MainWindow>(*delegate);
        window->show();
        // Inside a void helper, a failed ASSERT returns only from start(); the test goes on unless
        // it checks for fatal failures itself.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // Tears down in the reverse of start(): the window before the delegate it was built from. The
    // default locale goes back to US English after an Italian test, so later tests still format
    // numbers as "1,234 items". Waiting on the global thread pool lets background work such as a
    // CSV export end before the temporary folders, members destroyed after this body, are removed.
    // processEvents then delivers what that work posted.
    ~WindowsTest() override {
        window.reset();
        delegate.reset();
        if (translation) {
            translation.reset();
            QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        }
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }

    // The model behind the delegate; only valid after start().
    AppModel& model() { return delegate->model(); }
    // Commands are found by their object name in the window's command set, so tests trigger and
    // inspect the same QAction the menus, toolbars and shortcuts share.
    QAction* command(const char* name) { return window->commands().action(QString::fromLatin1(name)); }
    // The widget the main view currently shows, cast to View, or nullptr when another kind of
    // screen is up; tests use the null result to tell which screen is showing.
    template <class View> View* shown() { return qobject_cast<View*>(window->mainView().screenWidget()); }

    // Opens the fixture folder the way a drop or the command line hands it over, then waits up to
    // 20 s for the report screen. A timeout ends only this helper, as in start().
    void scanFixture() {
        delegate->openUrls({QUrl::fromLocalFile(QString::fromStdString(files.path()))});
        ASSERT_TRUE(QTest::qWaitFor([&] { return model().screen().kind == Kind::report; }, 20000));
    }

    // Each test gets its own settings folder and its own folder of files to scan.
    test::TempDir settingsDir;
    test::TempDir files;
    // Declared after settingsDir, so the folder already exists when the store is built from a path
    // inside it.
    SettingsStore settings{QString::fromStdString(settingsDir / "settings.conf")};
    // Empty by default: the start screen then lists no disks, which the menu test relies on for
    // its "enabled and does nothing" case.
    Volumes volumes;
    // Point into fakes the delegate owns; both stay null until start() runs.
    RecordingFileManager* fileManager = nullptr;
    test::RecordingClipboard* clipboard = nullptr;
    // The helper's registration and the app it belongs to, when a test gives them.
    std::unique_ptr<HelperRegistration> registration;
    // Empty unless a test installs an executable for the helper client to find its helper beside.
    std::string appExecutable;
    // Whether the app starts in the language the settings pin, as the real one does.
    bool italian = false;
    // Engaged only for a test run in Italian; the destructor takes its presence as the sign that
    // the default locale must be restored.
    std::optional<AppTranslation> translation;
    // Declared before window, so even without the explicit resets the window, built from the
    // delegate, would be destroyed first.
    std::unique_ptr<AppDelegate> delegate;
    std::unique_ptr<MainWindow> window;
};

// A fixture folder: photos (two files) is the largest folder, then music; an empty folder.
void makeFixture(test::TempDir& files) {
    // photos holds 490,000 bytes in two files, music 120,000 in one, so photos leads every list
    // and the map's first ring.
    files.mkdir("photos");
    files.write("photos/a.jpg", 400000);
    files.write("photos/b.jpg", 90000);
    files.mkdir("music");
    files.write("music/c.flac", 120000);
    // A folder with nothing in it, the case in which the open-folder command stays off.
    files.mkdir("empty");
    // A file at the top level, which makes four rows at the root: photos, music, empty and
    // notes.txt.
    files.write("notes.txt", 5000);
}

// Before acceptance the terms view is the only screen, the scan commands are off, and a URL handed
// to the app is dropped rather than queued for later.
TEST_F(WindowsTest, TheWindowStartsWithTheTermsAndScansNothingBeforeAcceptance) {
    makeFixture(files);
    start(Terms::notAccepted);
    // The first window takes defaultSize for the screen's free area, and the main view never gets
    // narrower than the smallest window allowed.
    EXPECT_EQ(window->size(), MainWindow::defaultSize(window->screen()->availableGeometry().size()));
    EXPECT_EQ(window->mainView().minimumWidth(), MainWindow::minimumWindowSize.width());
    auto* terms = window->findChild<TermsView*>("termsView");
    ASSERT_NE(terms, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Terms of Use"));
    // Both ways to start a scan from the menus stay off while the terms wait.
    EXPECT_FALSE(command("scanFolder")->isEnabled());
    EXPECT_FALSE(command("administratorScan")->isEnabled());
    // A folder handed over as at launch is not scanned; after the short wait the model is still on
    // the start screen.
    delegate->openUrls({QUrl::fromLocalFile(QString::fromStdString(files.path()))});
    QTest::qWait(50);
    EXPECT_EQ(model().screen().kind, Kind::start);

    // The link opens the English page of the terms in the browser.
    auto* opener = static_cast<RecordingUrlOpener*>(&delegate->urlOpener());
    // The read button hands one URL to the desktop; its path names the English page, since the
    // tests run in English.
    QTest::mouseClick(window->findChild<QPushButton*>("readTerms"), Qt::LeftButton);
    ASSERT_EQ(opener->opened.size(), 1u);
    EXPECT_EQ(opener->opened.front().path(), QStringLiteral("/en/terms"));

    // Accept, and Return, need both boxes.
    auto* accept = window->findChild<QPushButton*>("acceptTerms");
    auto* acceptsTerms = window->findChild<QCheckBox*>("acceptsTerms");
    auto* approvesLiability = window->findChild<QCheckBox*>("approvesLiability");
    // Each box alone: the button stays off, and Return on the view does not accept either, so the
    // keyboard has no way round the two boxes.
    for (const auto& [first, second] : {std::pair{true, false}, std::pair{false, true}}) {
        acceptsTerms->setChecked(first);
        approvesLiability->setChecked(second);
        EXPECT_FALSE(accept->isEnabled());
        QTest::keyClick(terms, Qt::Key_Return);
        EXPECT_FALSE(model().termsAccepted());
    }
    acceptsTerms->setChecked(true);
    EXPECT_TRUE(accept->isEnabled());
    // One second back, so a stored time that keeps only whole seconds still falls inside the
    // expected span.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    // With both boxes ticked, Return accepts: the start screen replaces the terms, and the
    // accepted version and the moment in UTC are stored.
    QTest::keyClick(terms, Qt::Key_Return);
    ASSERT_NE(shown<StartView>(), nullptr);
    EXPECT_EQ(settings.value(SettingsKeys::key(SettingsKeys::termsAcceptedVersion)).toString(),
              QString::fromLatin1(TermsOfUse::currentVersion));
    const QDateTime at = settings.value(SettingsKeys::key(SettingsKeys::termsAcceptedAt)).toDateTime();
    EXPECT_TRUE(at >= before && at <= QDateTime::currentDateTimeUtc()) << at.toString().toStdString();
    EXPECT_TRUE(command("scanFolder")->isEnabled());
    // The title changes with the screen; an em dash joins the app's part and the screen's part.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Disks — Choose a disk or a folder"));
}

// Escape on the terms view closes the window and leaves the terms unaccepted, so the app ends
// without letting the user scan.
TEST_F(WindowsTest, EscapeOnTheTermsQuits) {
    start(Terms::notAccepted);
    auto* terms = window->findChild<TermsView*>("termsView");
    ASSERT_NE(terms, nullptr);
    QTest::keyClick(terms, Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(model().termsAccepted());
}

// Each command's enabled state follows the report: what is selected, whether there is history to
// go back or forward, and whether a report is on screen at all.
TEST_F(WindowsTest, MenuCommandsFollowTheReportsState) {
    makeFixture(files);
    start();
    // On the start screen with no startup disk listed: enabled, and it does nothing.
    EXPECT_TRUE(command("administratorScan")->isEnabled());
    command("administratorScan")->trigger();
    EXPECT_EQ(model().screen().kind, Kind::start);
    // Before any scan there is nothing to rescan, export, go back in, go up from or open.
    for (const char* name : {"rescanFolder", "exportCsv", "back", "enclosingFolder", "openSelectedFolder"})
        EXPECT_FALSE(command(name)->isEnabled()) << name;

    scanFixture();
    ReportModel& report = *model().screen().report;
    const FileTree& tree = report.storage();
    // Finds a root child by name. A missing name fails the test but still answers the root, so the
    // case table below can be built.
    auto child = [&](const char* name) {
        for (NodeID id : tree.children(FileTree::root()))
            if (tree.name(id) == name) return id;
        ADD_FAILURE() << name;
        return FileTree::root();
    };
    struct Case {
        const char* what;
        std::vector<NodeID> selection;
        bool opensFolder;
    };
    // Only a single folder with items in it can be opened; Quick Look takes any selection that is
    // not empty. Two items, a file or an empty folder all leave opening off.
    const Case cases[] = {
        {"nothing selected", {}, false},
        {"one folder with items", {child("photos")}, true},
        {"two items", {child("photos"), child("music")}, false},
        {"one file", {child("notes.txt")}, false},
        {"one empty folder", {child("empty")}, false},
    };
    for (const Case& c : cases) {
        // The selection is a set, built here from the case's vector.
        report.setSelection({c.selection.begin(), c.selection.end()});
        EXPECT_EQ(command("openSelectedFolder")->isEnabled(), c.opensFolder) << c.what;
        EXPECT_EQ(command("quickLook")->isEnabled(), !c.selection.empty()) << c.what;
    }
    // At the root with no history yet: rescanning and exporting work, while going up or back has
    // nowhere to go.
    EXPECT_TRUE(command("rescanFolder")->isEnabled());
    EXPECT_TRUE(command("exportCsv")->isEnabled());
    EXPECT_FALSE(command("enclosingFolder")->isEnabled());
    EXPECT_FALSE(command("back")->isEnabled());

    report.setSelection({child("photos")});
    // Opening photos focuses it and records history: going up and going back become possible,
    // going forward not until back is used.
    command("openSelectedFolder")->trigger();
    EXPECT_EQ(report.focus(), child("photos"));
    EXPECT_TRUE(command("enclosingFolder")->isEnabled());
    EXPECT_TRUE(command("back")->isEnabled());
    EXPECT_FALSE(command("forward")->isEnabled());
    // Going back returns to the root and turns the step round: forward is now possible and back is
    // not.
    command("back")->trigger();
    EXPECT_TRUE(command("forward")->isEnabled());
    EXPECT_FALSE(command("back")->isEnabled());

    // Show in File Manager: the selection, else the focus.
    report.setSelection({});
    command("showInFileManager")->trigger();
    report.setSelection({child("music")});
    command("showInFileManager")->trigger();
    ASSERT_EQ(fileManager->revealed.size(), 2u);
    // With no selection the focused folder, here the root, is revealed; each reveal is one call
    // carrying a list of paths as bytes.
    EXPECT_EQ(fileManager->revealed[0], std::vector<std::string>{tree.pathBytes(FileTree::root())});
    EXPECT_EQ(fileManager->revealed[1], std::vector<std::string>{tree.pathBytes(child("music"))});
    // Nothing on the desktop could show it: the user is told, not left waiting.
    fileManager->fails = true;
    command("showInFileManager")->trigger();
    auto* failed = window->findChild<QMessageBox*>(QStringLiteral("revealFailed"));
    ASSERT_NE(failed, nullptr);
    // The failure alert names the item it tried to show; the selection is still music.
    EXPECT_EQ(failed->text(), QStringLiteral("No file manager could show “music”."));
    failed->close();
    fileManager->fails = false;

    // Back on the disks, the last report stays reachable through the lastResult command and its
    // card, while export needs a report on screen.
    command("disks")->trigger();
    EXPECT_NE(shown<StartView>(), nullptr);
    EXPECT_TRUE(command("lastResult")->isEnabled());
    EXPECT_FALSE(command("exportCsv")->isEnabled());
    EXPECT_NE(window->findChild<QWidget*>("lastResultCard"), nullptr);
}

// folderToScan is tested on its own, with no window: it chooses which folder a drop on the start
// screen scans.
TEST(StartViewTest, ADropScansTheFirstFolderElseTheFolderOfTheFirstItem) {
    test::TempDir dir;
    dir.mkdir("a");
    dir.mkdir("b");
    dir.write("a/file.txt", 10);
    auto url = [&](const char* relative) { return QUrl::fromLocalFile(QString::fromStdString(dir / relative)); };
    struct Case {
        const char* what;
        QList<QUrl> dropped;
        QUrl scanned;
    };
    // A folder in the drop wins over a file even when it comes later, and among folders the first
    // one wins; a file alone scans its parent folder; an empty drop or one with no local file
    // gives an empty URL.
    const Case cases[] = {
        {"a file", {url("a/file.txt")}, url("a")},
        {"a file and a folder", {url("a/file.txt"), url("b")}, url("b")},
        {"two folders", {url("b"), url("a")}, url("b")},
        {"nothing", {}, QUrl()},
        {"no file URL", {QUrl("https://example.org/x")}, QUrl()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StartView::folderToScan(c.dropped), c.scanned) << c.what;
}

// The card's kind line joins the kind and the format with a middle dot, or shows the kind alone
// when the format is unknown. The startup disk comes before internal or external, and a volume
// that is not local counts as a network disk.
TEST(VolumeCardTest, KindLabelsAndTheScanControl) {
    struct Case {
        bool startup, local, internal;
        std::optional<std::string> format;
        const char* label;
    };
    const Case cases[] = {
        {true, true, true, "ext4", "Startup disk · ext4"},
        {false, true, true, std::nullopt, "Internal disk"},
        {false, true, false, "FAT", "External disk · FAT"},
        {false, false, false, "NFS", "Network disk · NFS"},
    };
    for (const Case& c : cases) {
        Volume volume;
        volume.url = "/";
        volume.name = "Disk";
        volume.isStartupDisk = c.startup;
        volume.isLocal = c.local;
        volume.isInternal = c.internal;
        // Here ejectability follows "not internal", so the external and the network cases expect
        // an Eject item after Show in File Manager.
        volume.isEjectable = !c.internal;
        volume.format = c.format;
        EXPECT_EQ(VolumeCard::kindLabel(volume), QString::fromUtf8(c.label));
        // Only a local volume's scan button carries a menu, which holds the administrator scan
        // named by this title; a network volume gets a plain button.
        VolumeCard card(volume, "Scan as Administrator…", {});
        // Network volumes get a plain Scan button; ejectable ones an Eject item.
        EXPECT_EQ(card.findChild<QToolButton*>("scanButton")->menu() != nullptr, c.local) << c.label;
        // The caller owns the context menu, hence the unique_ptr.
        std::unique_ptr<QMenu> menu(card.contextMenu());
        QStringList items;
        for (QAction* action : menu->actions())
            items.push_back(action->text());
        QStringList expected{"Show in File Manager"};
        if (!c.internal) expected.push_back("Eject “Disk”");
        EXPECT_EQ(items, expected) << c.label;
    }
}

// The loading bar is shown until the first listing arrives, then hidden; one card per listed
// volume follows, here a single network share.
TEST_F(WindowsTest, TheVolumeListShowsItsProgressUntilTheFirstListing) {
    Volume network;
    network.url = "/";
    network.name = "Share";
    network.isLocal = false;
    volumes = {network};
    start();
    // Looked up before the listing arrives, so the same bar is checked again after the wait.
    auto* loading = window->findChild<QProgressBar*>("volumesLoading");
    ASSERT_TRUE(QTest::qWaitFor([&] { return model().volumesLoaded(); }, 10000));
    EXPECT_TRUE(loading->isHidden());
    ASSERT_EQ(window->findChildren<VolumeCard*>().size(), 1);
}

// The scanning screen's count line, its progress bar, the elided current folder and Escape as
// cancel, driven by setting progress on the session directly.
TEST(ScanningViewTest, CountsBarAndCancel) {
    ScanSession session(ScanTarget{QUrl::fromLocalFile("/tmp"), "tmp", std::nullopt}, false);
    int cancels = 0;
    ScanningView view(session, SizeFormat{}, [&] { ++cancels; });
    view.resize(900, 600);
    view.show();
    // A folder that is not a volume root has no fraction: no bar.
    EXPECT_TRUE(view.findChild<QProgressBar*>("scanProgress")->isHidden());
    const SizeFormat size;
    // The count line reads "N items · size", built from the same SizeFormat the view uses, so the
    // test does not depend on how zero bytes is spelled.
    EXPECT_EQ(view.countLine(), "0 items · " + size.format(uint64_t(0)));
    session.setProgress({1, 4000, "/tmp"});
    // One item takes the singular, and the counts label shows the same text countLine() returns.
    EXPECT_EQ(view.findChild<QLabel*>("scanCounts")->text(), "1 item · " + size.format(uint64_t(4000)));
    session.setProgress({1234, 4000, "/tmp"});
    // Thousands get a group separator, from the US English locale the tests run in.
    EXPECT_TRUE(view.countLine().startsWith(QStringLiteral("1,234 items")));
    const QString start = "/home/someone/a-rather-long-beginning";
    const QString end = "and-its-end-folder";
    // A path of over 300 characters, with a distinct beginning and end around a long run of x.
    session.setProgress({1234, 4000, (start + QString(300, 'x') + end).toStdString()});
    // Eliding keeps the start of the path and the final folder and puts the ellipsis character
    // U+2026 in between, so the user still sees where the scan is.
    const QString elided = view.currentFolderText(300);
    EXPECT_TRUE(elided.startsWith(start.left(10)));
    EXPECT_TRUE(elided.endsWith(end));
    EXPECT_TRUE(elided.contains(QChar(0x2026)));
    // Escape reaches the view only once it is the active window; a single press calls the cancel
    // callback exactly once.
    QApplication::setActiveWindow(&view);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_EQ(cancels, 1);
}

// The centre of an arc of ring 1 in the view's own coordinates.
QPoint arcMiddle(const SunburstView& view, const SunburstSegment& segment) {
    const SunburstGeometry geometry = view.mapGeometry();
    const auto radii = geometry.ring(1);
    const auto point = geometry.point((radii.inner + radii.outer) / 2, (segment.start + segment.end) / 2);
    return QPoint(static_cast<int>(std::lround(point.x)), static_cast<int>(std::lround(point.y)));
}

// A full trip through one scan: hovering and clicking the largest arc, going back, then exporting
// CSV and comparing it with the tree's own writer.
TEST_F(WindowsTest, EndToEndScanOpenTheLargestArcGoBackAndExport) {
    makeFixture(files);
    start();
    scanFixture();
    auto* reportView = shown<ReportView>();
    ASSERT_NE(reportView, nullptr);
    ReportModel& report = reportView->report();
    const FileTree& tree = report.storage();
    // The title's part before " — " is the scanned folder's name.
    EXPECT_EQ(window->windowTitle().section(QStringLiteral(" — "), 0, 0), report.target().name);
    EXPECT_EQ(reportView->list().model()->rowCount(), 4);
    // At the root the centre label's last line is the item count; inside a folder it becomes the
    // way up.
    EXPECT_EQ(reportView->map().centerLabel().lines().last(), CountPhrase::items(tree.itemCount(FileTree::root())));

    SunburstView& map = reportView->map().sunburst();
    // Pixel positions need the map's real size, so the test waits until layout has given it more
    // than 300 pixels.
    ASSERT_TRUE(QTest::qWaitFor([&] { return map.width() > 300; }, 2000));
    // Layout ring 0 is what the geometry calls ring 1, the same offset the keyboard test uses; the
    // assertion below checks that the first segment of that ring is photos.
    const SunburstSegment largest = report.layout().rings().at(0).at(0);
    ASSERT_EQ(tree.name(NodeID{*largest.item()}), "photos");
    const QPoint middle = arcMiddle(map, largest);
    // The computed point must hit an arc before the mouse is moved there, so a wrong geometry
    // fails here and not later as a wrong focus.
    ASSERT_TRUE(map.hitAt(middle).has_value());
    QTest::mouseMove(&map, middle);
    QTest::qWait(20);
    // Hovering sets the report's pointed item and the centre label's first line, and makes the map
    // offer drag data for the item.
    EXPECT_EQ(report.pointed(), std::optional<Pointed>(largest.content));
    EXPECT_EQ(reportView->map().centerLabel().lines().first(), QStringLiteral("photos"));
    ASSERT_NE(reportView->map().dragData(), nullptr);
    // A click opens the folder: the title starts with its name, the list shows its two files, and
    // the centre offers the way up.
    QTest::mouseClick(&map, Qt::LeftButton, {}, middle);
    EXPECT_EQ(tree.name(report.focus()), "photos");
    EXPECT_TRUE(window->windowTitle().startsWith(QStringLiteral("photos — ")));
    EXPECT_EQ(reportView->list().model()->rowCount(), 2);
    EXPECT_EQ(reportView->map().centerLabel().lines().last(), QStringLiteral("↑ Click to go up"));
    EXPECT_TRUE(reportView->toolbarAction("enclosingFolder")->isEnabled());

    // The toolbar's back goes to the root, where going up is off again.
    reportView->toolbarAction("back")->trigger();
    EXPECT_EQ(report.focus(), FileTree::root());
    EXPECT_FALSE(reportView->toolbarAction("enclosingFolder")->isEnabled());

    QString proposed;
    const std::string exported = settingsDir / "export.csv";
    // Stands in for the save dialog: it records the name proposed, which must be the target's name
    // plus .csv, and answers a path in the settings folder.
    window->commands().chooseCsvFile = [&](QWidget*, const QString& name) {
        proposed = name;
        return QString::fromStdString(exported);
    };
    window->commands().exportCsv();
    EXPECT_EQ(proposed, report.target().name + ".csv");
    // The file can exist before its writer has finished, so the test also waits for the thread
    // pool before reading it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(QString::fromStdString(exported)); }, 5000));
    QThreadPool::globalInstance()->waitForDone();
    const std::string expected = settingsDir / "expected.csv";
    // The tree writes the expected CSV itself; the check that it is not empty keeps two empty
    // files from passing as equal.
    tree.writeCSV(FileTree::root(), expected);
    auto read = [](const std::string& path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_EQ(read(exported), read(expected));
    EXPECT_FALSE(read(expected).empty());
}

// Binary mode keeps the bytes exactly as written, so content checks compare files byte for byte.
std::string contentsOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Points the user's Trash into a temporary folder while it lives.
struct TemporaryDataHome {
    test::TempDir folder;
    // Members initialise before the constructor body, so the previous value is saved before it is
    // replaced.
    QByteArray saved = qgetenv("XDG_DATA_HOME");
    bool was = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    TemporaryDataHome() { qputenv("XDG_DATA_HOME", QByteArray::fromStdString(folder.path())); }
    // Puts the earlier value back, or removes the variable when there was none, instead of leaving
    // it set to an empty string.
    ~TemporaryDataHome() { was ? qputenv("XDG_DATA_HOME", saved) : qunsetenv("XDG_DATA_HOME"); }
};

// Selects two files and a folder in the list, previews them, moves them to the Trash through the
// menu and the confirmation, checks the Trash folders, then undoes with Ctrl+Z and compares every
// file's bytes with those read before.
TEST_F(WindowsTest, EndToEndTrashTwoFilesAndAFolderFromTheListThenUndo) {
    // The user's Trash is a temporary one.
    TemporaryDataHome home;
    const test::TempDir& dataHome = home.folder;
    makeFixture(files);
    // A second top-level file, so that two files and a folder go together.
    files.write("todo.txt", 7000);
    // What is expected back after the undo. The folder itself has no bytes to compare, so only its
    // file is read, through the folder's path.
    const std::vector<std::string> moved = {"notes.txt", "todo.txt", "music", "music/c.flac"};
    std::map<std::string, std::string> before;
    for (const std::string& name : moved)
        if (name != "music") before[name] = contentsOf(files / name);
    start();
    scanFixture();
    auto* reportView = shown<ReportView>();
    ASSERT_NE(reportView, nullptr);
    ReportModel& report = reportView->report();
    // The report pushes onto the window's undo stack, which is why Ctrl+Z in the window reaches
    // it.
    EXPECT_EQ(report.undoStack(), &window->undoStack());

    // Select two files and a folder in the list by their names, and add them with the shortcut.
    QTreeView& list = reportView->list();
    QItemSelectionModel* selection = list.selectionModel();
    // Rows are found by their shown names, as a user picks them, and the list's selection model
    // passes the choice on to the report.
    for (int row = 0; row < list.model()->rowCount(); ++row) {
        const QModelIndex index = list.model()->index(row, 0);
        const QString name = index.data(Qt::DisplayRole).toString();
        if (name == "notes.txt" || name == "todo.txt" || name == "music")
            selection->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    ASSERT_EQ(report.selection().size(), 3u);

    // Quick Look shows the three in our own preview window (no previewer on this desktop).
    command("quickLook")->trigger();
    // A reference cast, which throws if the delegate's previewer is not the app's own window
    // previewer.
    PreviewWindow& preview = dynamic_cast<WindowPreviewer&>(delegate->previewer()).window();
    EXPECT_TRUE(preview.isVisible());
    EXPECT_EQ(preview.items().size(), 3);
    // The preview shows the report's current preview URL, one of the three selected items.
    EXPECT_EQ(preview.current(), report.previewURL());
    // Escape closes the preview and clears the report's preview URL.
    QTest::keyClick(&preview, Qt::Key_Escape);
    EXPECT_TRUE(report.previewURL().isEmpty());

    // Window shortcuts reach the window only while it is active, so it is made active again after
    // the preview window.
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // Ctrl+Backspace adds the selection to the cleanup tray: three chips, one per item.
    QTest::keyClick(window.get(), Qt::Key_Backspace, Qt::ControlModifier);
    ASSERT_EQ(report.cleanup().size(), 3u);
    CleanupBar& bar = reportView->cleanupBar();
    EXPECT_EQ(bar.chips().size(), 3);

    // The Edit menu's "Move to Trash…", then the confirmation's "Move to Trash".
    ASSERT_TRUE(command("moveToTrash")->isEnabled());
    // The menu command only opens the confirmation in the tray; nothing moves until the
    // confirmation's button is clicked.
    command("moveToTrash")->trigger();
    ASSERT_NE(bar.confirmation(), nullptr);
    EXPECT_EQ(bar.confirmation()->text(), QStringLiteral("Move 3 items to the Trash?"));
    bar.confirmation()->findChild<QPushButton*>("confirmMove")->click();
    // The move runs as file work; it is over when a notice exists and no file work is pending.
    ASSERT_TRUE(QTest::qWaitFor([&] { return report.notice().has_value() && report.pendingFileWork() == 0; }, 20000));
    ASSERT_TRUE(std::holds_alternative<Notice::Trashed>(report.notice()->value));
    ASSERT_NE(bar.noticeView(), nullptr);
    EXPECT_TRUE(bar.noticeView()->headline().startsWith(QStringLiteral("Moved ")));
    EXPECT_TRUE(report.cleanup().empty());
    // The Trash under XDG_DATA_HOME follows the freedesktop.org layout: files/ holds the moved
    // items and info/ holds one .trashinfo record per item, named after the item.
    const std::string trash = dataHome / "Trash";
    for (const char* name : {"notes.txt", "todo.txt", "music"}) {
        EXPECT_FALSE(std::filesystem::exists(files / name)) << name;
        EXPECT_TRUE(std::filesystem::exists(trash + "/files/" + name)) << name;
        EXPECT_TRUE(std::filesystem::exists(trash + "/info/" + name + ".trashinfo")) << name;
    }
    EXPECT_TRUE(command("undo")->isEnabled());

    // Ctrl+Z puts everything back.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return report.pendingFileWork() == 0 && report.notice() &&
                   std::holds_alternative<Notice::PutBack>(report.notice()->value);
        },
        20000));
    // Every file is back with the bytes it had before the move, and the notice now reads as a
    // put-back.
    for (const auto& [name, contents] : before)
        EXPECT_EQ(contentsOf(files / name), contents) << name;
    EXPECT_TRUE(bar.noticeView()->headline().startsWith(QStringLiteral("Put back ")));
    EXPECT_FALSE(std::filesystem::exists(trash + "/files/notes.txt"));
    EXPECT_FALSE(command("undo")->isEnabled());
}

// What the user's shell (bash, which reads $'...' as ls writes it) makes of the text.
QByteArray shellReads(const QString& text) {
    QProcess shell;
    shell.start(QStringLiteral("/bin/bash"), {QStringLiteral("-c"), QStringLiteral("printf %s ") + text});
    shell.waitForFinished(5000);
    return shell.readAllStandardOutput();
}

// Names are bytes: every way out of the app reaches the very file, whatever its name holds.
TEST_F(WindowsTest, NamesThatAreNotPlainTextReachTheirFilesEverywhere) {
    TemporaryDataHome home;
    std::string longName;
    for (int i = 0; i < 85; ++i)
        longName += "\xe6\x97\xa5"; // 255 bytes
    // Names the app cannot take as plain text: bytes that are not UTF-8, a line break, a leading
    // dash a command could read as an option, a backslash, and a name at the byte limit.
    const std::vector<std::string> names = {"bad\xff\xfeutf8.bin", "two\nlines", "-dash", "back\\slash", longName};
    for (size_t i = 0; i < names.size(); ++i)
        std::ofstream(files / names[i]) << "contents " << i << "\n";
    start();
    scanFixture();
    auto* reportView = shown<ReportView>();
    ASSERT_NE(reportView, nullptr);
    ReportModel& report = reportView->report();
    const FileTree& tree = report.storage();
    // Compares names as raw bytes, not as shown text. A missing name answers index -1, which the
    // ASSERT_GE below catches.
    const auto nodeNamed = [&](const std::string& name) {
        for (const NodeID child : tree.children(FileTree::root()))
            if (tree.nameBytes(child) == name) return child;
        return NodeID{-1};
    };

    const std::string exported = settingsDir / "names.csv";
    // The export is run to its end; an empty text as its result means it wrote without error.
    ASSERT_EQ(CsvExport::write(report, QString::fromStdString(exported)).result(), QString());
    const std::string csv = contentsOf(exported);
    PreviewWindow& preview = dynamic_cast<WindowPreviewer&>(delegate->previewer()).window();
    ReportModel::NodeList all;
    for (const std::string& name : names) {
        const NodeID node = nodeNamed(name);
        ASSERT_GE(node.index, 0) << name;
        all.push_back(node);
        const std::string path = files / name;
        const std::string contents = contentsOf(path);

        // Shown on one line, a visible stand-in for each control character.
        EXPECT_FALSE(report.displayName(node).contains(QLatin1Char('\n'))) << name;

        // Copy Path: text a shell reads back as the path, and the bytes as a file URL.
        std::unique_ptr<QMenu> menu(ItemMenu::build(report, {node}, false, {fileManager, nullptr, clipboard}));
        // Copy Path puts both a shell-quoted text and a URI list on the clipboard; each is checked
        // against the path's bytes.
        menu->findChild<QAction*>("copyPath")->trigger();
        ASSERT_FALSE(clipboard->texts.empty());
        EXPECT_EQ(shellReads(clipboard->texts.back()).toStdString(), path) << name;
        // A URI list entry ends in CR LF; the two characters are cut off before the URL is parsed
        // back into a local path.
        EXPECT_EQ(LocalPath::fromUrl(QUrl::fromEncoded(clipboard->uriLists.back().chopped(2))), path) << name;

        // Show in File Manager.
        menu->findChild<QAction*>("showInFileManager")->trigger();
        // Each reveal carries exactly one path, byte for byte the file's own.
        EXPECT_EQ(fileManager->revealed.back(), std::vector<std::string>{path}) << name;

        // Quick Look reads the file itself: its text, or for a file of no known kind its size.
        report.showPreview({node});
        const QLabel* facts = preview.findChild<QLabel*>(QStringLiteral("previewFacts"));
        // Either the preview shows the text itself, or, for a file of unknown kind, its facts
        // start with the byte count: "contents 0\n" is 11 bytes, so "11 bytes".
        EXPECT_TRUE(preview.shownText().toStdString() == contents ||
                    facts->text().startsWith(QStringLiteral("%1 bytes").arg(contents.size())))
            << name << ": " << preview.shownText().toStdString() << " / " << facts->text().toStdString();
        QTest::keyClick(&preview, Qt::Key_Escape);

        // The CSV row names the file by its bytes (quoted where the name needs it).
        const bool quoted = name.find('\n') != std::string::npos;
        EXPECT_NE(csv.find((quoted ? "\"" + path + "\"" : path) + ",file,"), std::string::npos) << name;
    }

    // Into the tray, to the Trash, and back.
    report.addToCleanup(all);
    ASSERT_EQ(report.cleanup().size(), names.size());
    // Runs the confirmed move to its end, so the notice can be checked at once.
    test::runTask(report.confirmMoveToTrash());
    ASSERT_TRUE(report.notice().has_value());
    EXPECT_TRUE(std::holds_alternative<Notice::Trashed>(report.notice()->value))
        << report.notice()->headline({}).toStdString() << ": " << report.notice()->detail().toStdString();
    for (const std::string& name : names)
        EXPECT_FALSE(std::filesystem::exists(files / name)) << name;
    // The longest name is cut to leave room for its record's ".trashinfo".
    const auto inTrash = std::distance(std::filesystem::directory_iterator(home.folder / "Trash/files"),
                                       std::filesystem::directory_iterator());
    // One entry per moved name, including the long one under its shortened name.
    EXPECT_EQ(inTrash, static_cast<std::ptrdiff_t>(names.size()));
    // Undo runs as file work; the wait ends when none is pending, and then every file must hold
    // its own contents again.
    report.undo();
    ASSERT_TRUE(QTest::qWaitFor([&] { return report.pendingFileWork() == 0; }, 20000));
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(contentsOf(files / names[i]), "contents " + std::to_string(i) + "\n") << names[i];
}

// What the trace lines "report shown" saw: the line, and how often the map had drawn its rings
// by then (-1: no report screen yet).
std::vector<std::pair<QString, int>> reportsShown;
// Filled in by the test: a message handler is a plain function and cannot capture the fixture, so
// the fixture's state is reached through this global.
std::function<int()> ringsDrawn;

// Keeps only lines of the trace category that start with "report shown:", each with the ring count
// at that moment; every other message is dropped, not passed on to the earlier handler.
void recordReportShown(QtMsgType, const QMessageLogContext& context, const QString& message) {
    if (context.category && QLatin1String(context.category) == QLatin1String("hollowmere.trace") &&
        message.startsWith(QStringLiteral("report shown:")))
        reportsShown.emplace_back(message, ringsDrawn());
}

// The "report shown" trace comes once per report and only after the map has drawn its rings at
// least once.
TEST_F(WindowsTest, TheReportIsTracedAsShownOnceAfterTheMapIsOnTheScreen) {
    makeFixture(files);
    start();
    reportsShown.clear();
    // Reads the map's count of ring renders when a report view is up, and -1 before there is one.
    ringsDrawn = [this] {
        auto* view = shown<ReportView>();
        return view ? view->map().sunburst().ringRenderCount() : -1;
    };
    // The trace category's debug lines are off by default; they are turned on only while this test
    // listens.
    QLoggingCategory::setFilterRules(QStringLiteral("hollowmere.trace.debug=true"));
    const QtMessageHandler previous = qInstallMessageHandler(recordReportShown);
    scanFixture();
    EXPECT_TRUE(QTest::qWaitFor([] { return !reportsShown.empty(); }, 5000));
    // Forces another paint after the first trace line, so a trace sent on every paint would show
    // up as a second entry.
    shown<ReportView>()->map().sunburst().repaint();
    QTest::qWait(50);
    // The earlier handler and the filter rules are put back before the assertions, so a failing
    // check does not leave the recorder installed.
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());

    ASSERT_EQ(reportsShown.size(), 1u);
    EXPECT_EQ(reportsShown[0].first, QStringLiteral("report shown: ") + QString::fromStdString(files.path()));
    EXPECT_GT(reportsShown[0].second, 0);
}

// A report built by hand is put on screen for a local and then a network volume. The rescan
// button's menu gains a separator and the administrator scan only for the local one, and the menu
// command follows the same rule.
TEST_F(WindowsTest, TheRescanMenuOffersTheAdministratorScanOnlyForLocalVolumes) {
    start();
    for (const bool local : {true, false}) {
        Volume volume;
        volume.url = "/data";
        volume.name = "Data";
        volume.isLocal = local;
        test::TreeBuilder builder("/data", "data");
        builder.add(0, {{"a.bin", FileTree::Kind::file, 100}});
        // The report lives inside the loop body, so the screen goes back to the start screen
        // before the report is destroyed at the end of each turn.
        ReportModel report(builder.build(), ScanTarget{QUrl::fromLocalFile("/data"), "Data", volume}, volume, nullptr,
                           false, settings);
        report.administratorScanTitle = [] { return QStringLiteral("Scan as Administrator…"); };
        report.scanAsAdministrator = [] {};
        model().setScreen(Screen::showing(&report));
        auto* view = shown<ReportView>();
        ASSERT_NE(view, nullptr);
        QMenu* menu = view->toolbarAction("rescan")->menu();
        QStringList items;
        for (QAction* action : menu->actions())
            items.push_back(action->isSeparator() ? QStringLiteral("-") : action->text());
        QStringList expected{"Rescan Everything", "Rescan This Folder"};
        if (local)
            expected << "-"
                     << "Scan as Administrator…";
        EXPECT_EQ(items, expected) << (local ? "local" : "network");
        EXPECT_EQ(command("administratorScan")->isEnabled(), local);
        model().setScreen(Screen::start());
        QCoreApplication::processEvents();
    }
}

// An export to a folder that does not exist ends in an alert; the report's revision and the screen
// stay as they were.
TEST_F(WindowsTest, AFailedExportShowsAnAlertAndChangesNothing) {
    makeFixture(files);
    start();
    scanFixture();
    ReportModel& report = *model().screen().report;
    const int64_t revision = report.revision();
    window->commands().chooseCsvFile = [&](QWidget*, const QString&) {
        // The parent folder is never created, so writing the file must fail.
        return QString::fromStdString(settingsDir / "no-such-folder/out.csv");
    };
    window->commands().exportCsv();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->findChild<QMessageBox*>("exportError") != nullptr; }, 5000));
    EXPECT_EQ(report.revision(), revision);
    EXPECT_EQ(model().screen().kind, Kind::report);
}

// Setting a scan error shows an alert with the error as its detail; its OK button clears the error
// from the model.
TEST_F(WindowsTest, TheScanErrorAlertClearsTheErrorWhenDismissed) {
    start();
    model().setScanError(QStringLiteral("Hollowmere couldn't read “x”."));
    auto* alert = window->findChild<QMessageBox*>("scanErrorAlert");
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->informativeText(), QStringLiteral("Hollowmere couldn't read “x”."));
    alert->button(QMessageBox::Ok)->click();
    EXPECT_FALSE(model().scanError().has_value());
}

// With no file work pending and nothing moved in this session, closing the window asks nothing:
// neither the quit alert nor the tip is shown.
TEST_F(WindowsTest, ClosingTheWindowWithNothingMovingQuitsWithoutAnyPrompt) {
    start();
    int prompts = 0;
    delegate->askQuitDuringFileWork = [&](QWidget*) {
        ++prompts;
        return false;
    };
    delegate->askForTip = [&](QWidget*, uint64_t) {
        ++prompts;
        return false;
    };
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(prompts, 0);
}

// Quitting after items went to the Trash: the window's close and the system never offer the
// tip; the Quit command offers it each time until the tip page was opened for this version, and
// declining records nothing. While items move, the quit alert comes first and alone.
class QuitTest : public WindowsTest {
protected:
    // Set before reportAfterAMove calls start(), so the move lands in this test's own Trash.
    QuitTest() { qputenv("XDG_DATA_HOME", QByteArray::fromStdString(data.path())); }
    ~QuitTest() override { qunsetenv("XDG_DATA_HOME"); }

    // A report after one real move to the Trash, so that space was freed in this session.
    ReportModel& reportAfterAMove() {
        // Builds the app, scans the fixture and moves notes.txt to the Trash for real, so this
        // session has freed space.
        makeFixture(files);
        start();
        scanFixture();
        ReportModel& report = *model().screen().report;
        const FileTree& tree = report.storage();
        for (const NodeID child : tree.children(FileTree::root()))
            if (tree.name(child) == "notes.txt") report.addToCleanup({child});
        EXPECT_EQ(report.cleanup().size(), 1u);
        // Runs the move to its end; no file work is left pending afterwards.
        test::runTask(report.confirmMoveToTrash());
        EXPECT_EQ(report.pendingFileWork(), 0);
        // A reference into the model's current screen; tests use it while that report is still on
        // screen.
        return report;
    }
    // File work that lasts until the gate opens.
    QCoro::Task<> holdFileWork(ReportModel& report) {
        // Not qCoro(timer, &QTimer::timeout): QCoro binds the timer's private signal argument
        // as a null reference, which the undefined-behaviour checker reports.
        return report.performFileWork(
            [token = gate.get_token()]() -> QCoro::Task<> { co_await pause(std::chrono::hours(1), token); });
    }
    // How the quit sequence's prompts are answered; by default the user stays and leaves no tip.
    struct Answers {
        // Answer to the quit alert that appears while items move; false keeps the app running.
        bool quitAnyway = false; // while items move
        // Answer to the tip prompt; true stands for the user opening the tip page.
        bool leaveTip = false;
    };
    // The quit sequence's prompts, answered as asked; what each was shown.
    void recordPrompts(Answers answers) {
        // Each prompt appends its name to prompts, the tip with the byte count it showed, so tests
        // compare the whole sequence of prompts.
        delegate->askQuitDuringFileWork = [this, answers](QWidget*) {
            prompts.push_back(QStringLiteral("quit alert"));
            return answers.quitAnyway;
        };
        delegate->askForTip = [this, answers](QWidget*, uint64_t freed) {
            prompts.push_back(QStringLiteral("tip %1").arg(freed));
            return answers.leaveTip;
        };
    }
    // Runs shouldTerminate inside Termination's menu-quit scope, which tells the Quit command
    // apart from a window close or a system end; the answer is whether the app would terminate.
    bool quitFromMenu() {
        bool quits = false;
        Termination::quitFromMenu([&] { quits = delegate->shouldTerminate(window.get()); });
        return quits;
    }

    test::TempDir data;
    // Stopping it releases holdFileWork's hour-long pause; each test that holds work requests the
    // stop and runs the task out before it ends.
    std::stop_source gate;
    // Every prompt the recorded callbacks saw, in order.
    QStringList prompts;
};

// Outside the menu scope nothing is asked. Each Quit command asks for the tip again while the user
// declines, and declining stores nothing. Once the page was opened, Quit asks no more for this
// version.
TEST_F(QuitTest, TheTipIsOfferedOnlyToTheQuitCommandUntilTheTipPageIsOpened) {
    reportAfterAMove();
    const uint64_t freed = ReportModel::sessionFreedBytes();
    ASSERT_GT(freed, 0u);
    const QString tip = QStringLiteral("tip %1").arg(freed);
    auto* opener = static_cast<RecordingUrlOpener*>(&delegate->urlOpener());

    recordPrompts({});
    // A call outside quitFromMenu stands for the window's close or the system ending the app: it
    // terminates and prompts nothing.
    EXPECT_TRUE(delegate->shouldTerminate(window.get())) << "the window closed, or the system ends the app";
    EXPECT_TRUE(quitFromMenu());
    EXPECT_TRUE(quitFromMenu());
    EXPECT_EQ(prompts, QStringList({tip, tip}));
    EXPECT_FALSE(TipJar::tipPageOpened(model().settings(), AppVersion::text()));
    EXPECT_TRUE(opener->opened.empty());

    // Leaving a tip opens one URL and records the page as opened for this app version, so the next
    // Quit adds no fourth prompt.
    recordPrompts({.leaveTip = true});
    EXPECT_TRUE(quitFromMenu());
    ASSERT_EQ(opener->opened.size(), 1u);
    EXPECT_TRUE(TipJar::tipPageOpened(model().settings(), AppVersion::text()));
    EXPECT_TRUE(quitFromMenu());
    EXPECT_EQ(prompts, QStringList({tip, tip, tip}));
    // The menu-quit scope ends with the call, so nothing afterwards counts as quitting from the
    // menu.
    EXPECT_FALSE(Termination::quittingFromMenu());
}

TEST_F(QuitTest, OneQuitQuestionAtATimeAndTheTipNamesWhatIsStillInTheTrash) {
    ReportModel& report = reportAfterAMove();
    const uint64_t freed = ReportModel::sessionFreedBytes();
    recordPrompts({});
    // Ctrl+Q again while the prompt is up: refused, and no second prompt.
    bool nestedQuits = true;
    // A second Quit from inside the tip prompt is refused and asks nothing, so only one tip prompt
    // is recorded.
    delegate->askForTip = [&](QWidget*, uint64_t shown) {
        prompts.push_back(QStringLiteral("tip %1").arg(shown));
        nestedQuits = quitFromMenu();
        return false;
    };
    EXPECT_TRUE(quitFromMenu());
    EXPECT_FALSE(nestedQuits);
    EXPECT_EQ(prompts, QStringList({QStringLiteral("tip %1").arg(freed)}));

    // After Undo the prompt names only what is still in the Trash (moves of earlier tests in
    // this process count too), and none when nothing is.
    report.undo();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return report.pendingFileWork() == 0 && report.notice() &&
                   std::holds_alternative<Notice::PutBack>(report.notice()->value);
        },
        20000));
    const uint64_t remaining = ReportModel::sessionFreedBytes();
    // Undo takes this test's move back out of the Trash, so the freed total drops.
    EXPECT_LT(remaining, freed);
    EXPECT_TRUE(quitFromMenu());
    QStringList expected{QStringLiteral("tip %1").arg(freed)};
    // When nothing moved in this process is still in the Trash, the second Quit asks nothing, and
    // only the first tip is recorded.
    if (remaining > 0) expected << QStringLiteral("tip %1").arg(remaining);
    EXPECT_EQ(prompts, expected);
}

// While file work is pending, Quit shows its own alert first. Escape and Keep Going keep the app
// running, Quit Anyway ends it, and no tip prompt follows any answer.
TEST_F(QuitTest, QuittingWhileItemsMoveAsksFirstAndNeverOffersTheTip) {
    ReportModel& report = reportAfterAMove();
    ASSERT_GT(ReportModel::sessionFreedBytes(), 0u);
    // Any tip prompt during this test is a failure.
    delegate->askForTip = [](QWidget*, uint64_t) {
        ADD_FAILURE() << "no tip prompt while items move";
        return false;
    };
    // Work that stays pending until the gate is stopped, so the model has file work during every
    // quit below.
    QCoro::Task<> work = holdFileWork(report);
    ASSERT_GT(report.pendingFileWork(), 0);
    ASSERT_TRUE(model().hasPendingFileWork());

    // The alert itself: its texts and buttons; Escape and "Keep Going" keep the app.
    const auto answerAlert = [](const QString& button, QString* seen) {
        QTimer::singleShot(0, [button, seen] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            *seen = box->text() + QStringLiteral(" / ") + box->informativeText();
            QStringList buttons;
            for (QAbstractButton* b : box->buttons())
                buttons << b->text();
            buttons.sort();
            *seen += QStringLiteral(" / ") + buttons.join(QStringLiteral(", "));
            EXPECT_EQ(box->defaultButton()->text(), QStringLiteral("Keep Going"));
            if (button.isEmpty()) {
                QTest::keyClick(box, Qt::Key_Escape);
                return;
            }
            for (QAbstractButton* b : box->buttons())
                if (b->text() == button) b->click();
        });
    };
    // Escape, Keep Going and Quit Anyway in turn; only the last one lets the app quit.
    for (const QString& answer : {QString(), QStringLiteral("Keep Going"), QStringLiteral("Quit Anyway")}) {
        SCOPED_TRACE(answer.isEmpty() ? "Escape" : answer.toStdString());
        QString seen;
        answerAlert(answer, &seen);
        EXPECT_EQ(quitFromMenu(), answer == QStringLiteral("Quit Anyway"));
        EXPECT_EQ(seen, QStringLiteral("Items are being moved to the Trash / If you quit now, some of them stay where "
                                       "they are. / Keep Going, Quit Anyway"));
        EXPECT_FALSE(Termination::quittingFromMenu());
    }

    // Whatever the answer, no tip prompt follows, even with space freed before.
    recordPrompts({.quitAnyway = true, .leaveTip = true});
    EXPECT_TRUE(quitFromMenu());
    EXPECT_EQ(prompts, QStringList({QStringLiteral("quit alert")}));
    // Releases the held work and runs it to its end, so no file work is left when the fixture is
    // torn down.
    gate.request_stop();
    test::runTask(std::move(work));
    EXPECT_EQ(report.pendingFileWork(), 0);
}

// The tip prompt's title, its message with the moved size, its button's accessible name and icon
// height, and Return as accept and Escape as reject.
TEST(TipPromptViewTest, SaysWhatWasMovedAndAnswersReturnAndEscape) {
    for (const bool leave : {true, false}) {
        TipPromptView prompt(1'500'000, SizeFormat{});
        EXPECT_EQ(prompt.windowTitle(), QStringLiteral("Thank you for using Hollowmere"));
        EXPECT_EQ(prompt.message(), QStringLiteral("You moved %1 to the Trash. Hollowmere is free: if it helped, you "
                                                   "can support the project by buying me a coffee.")
                                        .arg(SizeFormat{}.format(uint64_t{1'500'000})));
        EXPECT_EQ(prompt.tipButton()->accessibleName(), QStringLiteral("Buy me a coffee: leave a tip on Ko-fi"));
        EXPECT_EQ(prompt.tipButton()->iconSize().height(), 44);
        // The key is queued so that it arrives inside exec's event loop: Return accepts, Escape
        // rejects.
        QTimer::singleShot(0, [&prompt, leave] { QTest::keyClick(&prompt, leave ? Qt::Key_Return : Qt::Key_Escape); });
        EXPECT_EQ(prompt.exec(), leave ? QDialog::Accepted : QDialog::Rejected);
    }
}

// About opens one window that is not modal, with the version and the credits; triggering the
// command again shows the same window instead of a second one.
TEST_F(WindowsTest, AboutShowsTheVersionAndTheNoticesInOneWindow) {
    start();
    command("about")->trigger();
    AboutDialog* about = window->commands().aboutDialog();
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->isVisible());
    EXPECT_FALSE(about->isModal());
    EXPECT_EQ(about->windowTitle(), QStringLiteral("About Hollowmere"));
    EXPECT_EQ(about->versionText(), QStringLiteral("Version ") + AppVersion::text());
    EXPECT_TRUE(about->credits().startsWith(QStringLiteral("Hollowmere is distributed for free")));
    EXPECT_TRUE(about->credits().contains(QStringLiteral("Hollowmere includes the following open source software.")));
    EXPECT_TRUE(about->credits().contains(QStringLiteral("QCoro")));
    command("about")->trigger();
    EXPECT_EQ(window->findChildren<AboutDialog*>().size(), 1);
}

// The administrator steps sheet, step by step: its title, its buttons (the default last), the
// steps that wait for the outside and poll; Escape closes it and stops the polling; Skip stores
// the skip. (Here the helper is unavailable, so the model itself never gets past the first
// check: the sheet is shown directly.)
TEST_F(WindowsTest, TheAdministratorStepsSheetShowsEachStep) {
    start();
    const QString helper = model().helper().helperName();
    struct Case {
        AdminStep step;
        QString title;
        QStringList buttons;
        bool polls;
    };
    // Both Full Disk Access steps share these three buttons, with the default button last.
    const QStringList access{"Skip", "Cancel", "Open Full Disk Access"};
    const std::vector<Case> cases = {
        {AdminStep::intro, "Scan as Administrator", {"Cancel", "Continue"}, false},
        {AdminStep::notAdministrator, "An Administrator Is Needed", {"OK"}, false},
        {AdminStep::approve, "Turn On Hollowmere", {"Cancel", "Turn On"}, true},
        {AdminStep::appAccess, "First, Full Disk Access for Hollowmere", access, false},
        {AdminStep::fullDiskAccess, "Last Step: Full Disk Access for " + helper, access, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        // A fresh sheet per step, shown with open(), which makes it window-modal over the main
        // window as a sheet.
        AdminStepsSheet sheet(model(), c.step, window.get());
        sheet.open();
        EXPECT_EQ(sheet.windowModality(), Qt::WindowModal);
        EXPECT_EQ(sheet.title(), c.title);
        EXPECT_EQ(sheet.buttonTexts(), c.buttons);
        // The last button in each row is the default, the one Return presses.
        EXPECT_TRUE(sheet.button(c.buttons.last())->isDefault());
        EXPECT_EQ(sheet.isPolling(), c.polls);
        // Escape closes the sheet and also stops any polling it had started.
        QTest::keyClick(&sheet, Qt::Key_Escape);
        EXPECT_FALSE(sheet.isVisible());
        EXPECT_FALSE(sheet.isPolling());
    }
    // The skip is stored only by the Skip button, not by Escape on the same step above.
    const QString skipped = SettingsKeys::key(SettingsKeys::helperFullDiskAccessSkipped);
    EXPECT_FALSE(settings.boolean(skipped).value_or(false));
    AdminStepsSheet sheet(model(), AdminStep::appAccess, window.get());
    sheet.button("Skip")->click();
    EXPECT_TRUE(settings.boolean(skipped).value_or(false));
}

// The start and scanning screens lie on the theme's canvas in both appearances.
TEST_F(WindowsTest, TheStartAndScanningScreensLieOnTheCanvas) {
    makeFixture(files);
    start();
    const QPalette original = QApplication::palette();
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        QPalette palette = original;
        if (dark) {
            // A dark palette only needs its window and text colours; the theme derives its canvas
            // from the palette it is given.
            palette.setColor(QPalette::Window, QColor(0x2b, 0x2f, 0x36));
            palette.setColor(QPalette::WindowText, QColor(0xe8, 0xe6, 0xe3));
        }
        QApplication::setPalette(palette);
        QCoreApplication::processEvents();
        const QColor canvas = Theme::color(VellicorTheme::canvas, palette);
        auto* startView = shown<StartView>();
        ASSERT_NE(startView, nullptr);
        const QImage start = startView->grab().toImage();
        // Sampled near the lower left corner and at the right edge halfway down, places where the
        // screen's content does not reach.
        EXPECT_EQ(start.pixelColor(4, start.height() - 4), canvas);
        EXPECT_EQ(start.pixelColor(start.width() - 30, start.height() / 2), canvas);

        ScanSession session(ScanTarget{QUrl::fromLocalFile("/tmp"), "tmp", std::nullopt}, false);
        ScanningView scanning(session, SizeFormat{}, [] {});
        scanning.resize(900, 600);
        const QImage scanningShown = scanning.grab().toImage();
        EXPECT_EQ(scanningShown.pixelColor(4, 4), canvas);
    }
    // Puts the application palette back, so later tests draw with the palette they started with.
    QApplication::setPalette(original);
}

// A chain of folders eight levels deep under the root, each with a file beside the next folder.
class MapTest : public ::testing::Test {
protected:
    // Builds the chain with a TreeBuilder. Each add returns the index of the first node it adds,
    // the level folder, which becomes the next parent; files grow by 1000 bytes a level, so
    // file3.bin is 3000 bytes. last.bin, at 50,000 bytes, sits in level8.
    MapTest() {
        test::TreeBuilder builder("/data", "data");
        int32_t parent = 0;
        for (int level = 1; level <= 8; ++level) {
            const std::string folder = "level" + std::to_string(level);
            const std::string file = "file" + std::to_string(level) + ".bin";
            const int32_t first = builder.add(
                parent, {{folder, FileTree::Kind::folder, 0}, {file, FileTree::Kind::file, uint64_t(1000 * level)}});
            parent = first;
        }
        builder.add(parent, {{"last.bin", FileTree::Kind::file, 50000}});
        ScanTarget target{QUrl::fromLocalFile("/data"), QStringLiteral("Data"), std::nullopt};
        report = std::make_unique<ReportModel>(builder.build(), target, std::nullopt, nullptr, false, settings);
        // The map view gets the recording file manager and no other desktop services.
        map = std::make_unique<MapView>(*report, SizeFormat{}, ItemMenu::Services{&fileManager, nullptr, nullptr});
        map->resize(700, 700);
        map->show();
    }

    // Follows child 0 from the root depth times; at each level that is the level folder, which was
    // added first and holds more than the file beside it.
    NodeID atDepth(int depth) const {
        NodeID node = FileTree::root();
        for (int i = 0; i < depth; ++i)
            node = report->storage().child(0, node);
        return node;
    }

    test::TempDir settingsDir;
    SettingsStore settings{QString::fromStdString(settingsDir / "settings.conf")};
    RecordingFileManager fileManager;
    std::unique_ptr<ReportModel> report;
    std::unique_ptr<MapView> map;
};

// The path bar and the centre label follow the focused folder and the pointed item.
TEST_F(MapTest, PathBarAndCentreLabelFollowTheFocusAndThePointer) {
    // At the root: one crumb, and the item count instead of "Click to go up".
    EXPECT_EQ(map->pathBar().crumbs().size(), 1u);
    QStringList lines = map->centerLabel().lines();
    EXPECT_EQ(lines.first(), QStringLiteral("Data"));
    EXPECT_EQ(lines.last(), CountPhrase::items(report->storage().itemCount(FileTree::root())));

    // Opening level7 gives eight crumbs, from Data down to level7, and the centre offers the way
    // up instead of the item count.
    report->open(atDepth(7));
    const std::vector<PathBar::Crumb>& crumbs = map->pathBar().crumbs();
    ASSERT_EQ(crumbs.size(), 8u);
    EXPECT_EQ(crumbs.front().name, QStringLiteral("Data"));
    EXPECT_EQ(crumbs.back().name, QStringLiteral("level7"));
    EXPECT_EQ(map->centerLabel().lines().last(), QStringLiteral("↑ Click to go up"));
    // A crumb opens its folder.
    Q_EMIT map->pathBar().opened(atDepth(2).index);
    EXPECT_EQ(report->focus(), atDepth(2));

    struct Case {
        const char* what;
        std::optional<Pointed> pointed;
        QStringList lines;
    };
    const SizeFormat size;
    const NodeID folder = atDepth(3);
    // Inside level2, child 1 is file3.bin, the file beside the level3 folder.
    const NodeID file = report->storage().child(1, atDepth(2));
    // A folder shows its name, size and item count; a file its name and size; a group of small
    // items its count and total, here "1 small item" of 4096 bytes.
    const Case cases[] = {
        {"a folder",
         SunburstSegment::Item{folder.index},
         {"level3", size.format(report->storage().size(folder)),
          CountPhrase::items(report->storage().itemCount(folder))}},
        {"a file", SunburstSegment::Item{file.index}, {"file3.bin", size.format(uint64_t(3000))}},
        {"small items",
         SunburstSegment::SmallItems{folder.index, 1, 4096},
         {"1 small item", size.format(uint64_t(4096))}},
    };
    for (const Case& c : cases) {
        report->setPointed(c.pointed);
        EXPECT_EQ(map->centerLabel().lines(), c.lines) << c.what;
    }
}

// Hovering the same arc twice changes the pointed item once; hovering the centre clears it, and
// leaving the map after that changes nothing more, so two changes in all.
TEST_F(MapTest, HoverClickMenuAndDragFollowThePointedArc) {
    QSignalSpy pointedChanges(report.get(), &ReportModel::pointedChanged);
    const SunburstSegment first = report->layout().rings().at(0).at(0);
    const SunburstHit hit{first};
    map->hover(hit);
    map->hover(hit);
    EXPECT_EQ(pointedChanges.count(), 1);
    EXPECT_EQ(report->pointed(), std::optional<Pointed>(first.content));
    map->hover(SunburstHit{SunburstHit::Center{}});
    EXPECT_FALSE(report->pointed().has_value());
    map->hover(std::nullopt);
    EXPECT_EQ(pointedChanges.count(), 2);

    // Small items: no menu, nothing to drag.
    report->setPointed(SunburstSegment::SmallItems{0, 2, 10});
    EXPECT_EQ(map->contextMenu(), nullptr);
    EXPECT_EQ(map->dragData(), nullptr);
    report->setPointed(first.content);
    std::unique_ptr<QMenu> menu(map->contextMenu());
    ASSERT_NE(menu, nullptr);
    EXPECT_NE(map->dragData(), nullptr);

    // A click on a folder's arc opens it; on the centre, goes up again.
    map->tap(hit);
    EXPECT_EQ(report->focus(), NodeID{*first.item()});
    map->tap(SunburstHit{SunburstHit::Center{}});
    EXPECT_EQ(report->focus(), FileTree::root());
}

// defaultSize caps the window at 1180 × 760, fits it into a smaller screen, and never goes below
// the minimum size; a null size, with no screen known, gets the cap.
TEST(MainWindowSize, TheDefaultSizeFitsTheScreen) {
    struct Case {
        QSize available;
        QSize expected;
    };
    const Case cases[] = {
        {QSize(), QSize(1180, 760)},
        {QSize(2560, 1400), QSize(1180, 760)},
        {QSize(1093, 582), QSize(1061, 520)}, // 1366 × 768 at 125 %, less a panel
        {QSize(640, 480), MainWindow::minimumWindowSize},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MainWindow::defaultSize(c.available), c.expected)
            << c.available.width() << "×" << c.available.height();
}

// At the smallest window size, with one item in the tray, the tray's buttons and chips and the map
// are visible, inside the window and wider than zero.
TEST_F(WindowsTest, TheSmallestWindowKeepsEveryControlOfTheReportReachable) {
    makeFixture(files);
    start();
    const QSize smallest = MainWindow::minimumWindowSize;
    EXPECT_LE(window->minimumSizeHint().width(), smallest.width());
    EXPECT_LE(window->minimumSizeHint().height(), smallest.height());
    scanFixture();
    ReportModel& report = *model().screen().report;
    // One item in the tray, so the tray's buttons and chips are on screen to be checked.
    report.addToCleanup({report.storage().child(0, FileTree::root())});
    window->resize(smallest);
    QCoreApplication::processEvents();
    EXPECT_EQ(window->size(), smallest);
    const QRect inside = window->rect();
    // Each control's rectangle is mapped into window coordinates before it is checked against the
    // window's rectangle.
    for (const char* name : {"moveToTrash", "removeAll", "sunburst", "cleanupChips"}) {
        auto* control = window->findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_NE(control, nullptr) << name;
        EXPECT_TRUE(control->isVisible()) << name;
        const QRect at(control->mapTo(window.get(), QPoint(0, 0)), control->size());
        EXPECT_TRUE(inside.contains(at)) << name;
        EXPECT_GT(at.width(), 0) << name;
    }
}

// Each command carries its desktop key, and the window itself holds the action, so the keys still
// work with the menu bar hidden.
TEST_F(WindowsTest, TheDesktopsKeysReachTheCommandsEvenWithoutTheMenuBar) {
    makeFixture(files);
    start();
    struct Case {
        QKeySequence keys;
        const char* command;
    };
    const Case cases[] = {
        {QKeySequence(Qt::ALT | Qt::Key_Left), "back"},
        {QKeySequence(Qt::ALT | Qt::Key_Right), "forward"},
        {QKeySequence(Qt::ALT | Qt::Key_Up), "enclosingFolder"},
        {QKeySequence(Qt::ALT | Qt::Key_Down), "openSelectedFolder"},
        {QKeySequence(Qt::CTRL | Qt::Key_Q), "quit"},
        {QKeySequence(Qt::CTRL | Qt::Key_O), "scanFolder"},
        {QKeySequence(Qt::CTRL | Qt::Key_Z), "undo"},
        {QKeySequence(Qt::Key_F1), "help"},
        {QKeySequence(Qt::CTRL | Qt::Key_Backspace), "addToCleanup"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(command(c.command)->shortcuts().contains(c.keys)) << c.command;
        // On the window itself, so a menu bar that lost its shortcuts loses nothing.
        EXPECT_TRUE(window->actions().contains(command(c.command))) << c.command;
    }

    scanFixture();
    ReportModel& report = *model().screen().report;
    const NodeID photos = report.storage().child(0, FileTree::root());
    // The menu bar is hidden, so only the window's own actions can answer the keys below.
    window->menuBar()->hide();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    report.open(photos);
    QTest::keyClick(window.get(), Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(report.focus(), FileTree::root());
    QTest::keyClick(window.get(), Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(report.focus(), photos);
    QTest::keyClick(window.get(), Qt::Key_Up, Qt::AltModifier);
    // Going up with Alt+Up also selects the folder just left, photos.
    EXPECT_EQ(report.focus(), FileTree::root());
    EXPECT_EQ(report.selection(), ReportModel::NodeSet{photos});

    // Delete: the selection joins the tray and the confirmation asks; nothing moves yet.
    QTest::keyClick(window.get(), Qt::Key_Delete);
    EXPECT_EQ(report.cleanup(), ReportModel::NodeList{photos});
    EXPECT_TRUE(report.isConfirmingTrash());
    EXPECT_TRUE(std::filesystem::exists(files / "photos"));
    report.setIsConfirmingTrash(false);
}

// With the scanned folder itself selected, adding to the tray is off, and the reason is given as
// both status tip and What's This; for a child the action turns on and the reason is cleared.
TEST_F(WindowsTest, AddToCleanupSaysWhyItIsDisabled) {
    makeFixture(files);
    start();
    scanFixture();
    ReportModel& report = *model().screen().report;
    QAction* add = command("addToCleanup");
    report.setSelection({FileTree::root()});
    EXPECT_FALSE(add->isEnabled());
    const QString why =
        QStringLiteral("This is the folder you scanned. To clean it up, scan the folder that holds it.");
    EXPECT_EQ(add->statusTip(), why);
    EXPECT_EQ(add->whatsThis(), why);
    report.setSelection({report.storage().child(0, FileTree::root())});
    EXPECT_TRUE(add->isEnabled());
    EXPECT_TRUE(add->statusTip().isEmpty());
}

// When no program takes a link, an alert shows the address with a button that copies it; a mail
// link's address is its path, a web link's is the whole URL.
TEST_F(WindowsTest, ALinkNoProgramTakesIsShownWithItsAddressToCopy) {
    start();
    auto* opener = static_cast<RecordingUrlOpener*>(&delegate->urlOpener());
    // The opener now answers that nothing took the link, the case in which the alert is shown.
    opener->refuses = true;
    struct Case {
        const char* command;
        const char* title;
        bool mail;
    };
    const Case cases[] = {
        {"help", "No web browser is set up", false},
        {"privacy", "No web browser is set up", false},
        {"terms", "No web browser is set up", false},
        {"reportProblem", "No mail program is set up", true},
    };
    // The problem report asks first; its Write Email is what hands the mail to the desktop.
    const auto writeEmail = [] {
        if (auto* alert = qobject_cast<ProblemReportAlert*>(QApplication::activeModalWidget()))
            alert->findChild<QAbstractButton*>(QStringLiteral("writeEmail"))->click();
    };
    for (const Case& c : cases) {
        clipboard->texts.clear();
        // The problem report runs modally, so the click on Write Email is queued before the
        // command is triggered.
        if (c.mail) QTimer::singleShot(0, writeEmail);
        command(c.command)->trigger();
        QMessageBox* box = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (box = window->findChild<QMessageBox*>("linkAlert")) != nullptr; }))
            << c.command;
        EXPECT_EQ(box->text(), QString::fromUtf8(c.title)) << c.command;
        const QUrl url = opener->opened.back();
        const QString address = c.mail ? url.path() : url.toString();
        // The alert's detail ends with a line holding just the address.
        EXPECT_TRUE(box->informativeText().endsWith(QStringLiteral("\n") + address)) << c.command;
        box->findChild<QPushButton*>("copyLinkButton")->click();
        EXPECT_EQ(clipboard->texts, std::vector<QString>{address}) << c.command;
        box->close();
        // The closed alert is deleted later, so the test waits until it is gone before the next
        // case looks for one.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->findChild<QMessageBox*>("linkAlert") == nullptr; }));
    }
    // A desktop that takes the link shows nothing.
    opener->refuses = false;
    // With the opener taking links again, no alert appears.
    command("help")->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(window->findChild<QMessageBox*>("linkAlert"), nullptr);
}

// Tab focus on the map points its first arc. The arrow keys walk along a ring and wrap round, Down
// enters the pointed folder's ring and Up leaves it. The accessible focus child reads each arc's
// description, and Return opens the folder the keyboard is on.
TEST_F(MapTest, TheKeyboardWalksTheArcsReadsThemOutAndOpensAFolder) {
    SunburstView& view = map->sunburst();
    EXPECT_TRUE(view.focusPolicy() & Qt::TabFocus);
    map->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(map.get()));
    view.clearFocus();
    view.setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.hasFocus(); }));
    const auto& rings = report->layout().rings();
    ASSERT_GE(rings.at(0).size(), 2u);
    ASSERT_GE(rings.size(), 2u);
    EXPECT_EQ(report->pointed(), std::optional<Pointed>(rings[0][0].content));

    struct Step {
        Qt::Key key;
        int ring;
        int index;
    };
    const Step steps[] = {
        {Qt::Key_Right, 1, 1}, {Qt::Key_Right, 1, 0},                       // wraps round the ring
        {Qt::Key_Left, 1, 1},  {Qt::Key_Left, 1, 0},  {Qt::Key_Down, 2, 0}, // inside level1
        {Qt::Key_Up, 1, 0},
    };
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&view);
    for (const Step& s : steps) {
        QTest::keyClick(&view, s.key);
        // A step's ring counts from 1, as arcDescription does, while the layout's rings count from
        // 0.
        const SunburstSegment& arc = rings[static_cast<size_t>(s.ring - 1)][static_cast<size_t>(s.index)];
        EXPECT_EQ(report->pointed(), std::optional<Pointed>(arc.content)) << s.key;
        QAccessibleInterface* focused = accessible->focusChild();
        ASSERT_NE(focused, nullptr);
        EXPECT_EQ(focused->text(QAccessible::Name), view.arcDescription(s.ring, s.index)) << s.key;
        EXPECT_TRUE(focused->state().focused);
    }
    // Return opens the folder the keyboard is on.
    QTest::keyClick(&view, Qt::Key_Return);
    EXPECT_EQ(report->focus(), atDepth(1));
}

// A scan of a server as ncdu writes it: a folder it could not read, a name with a comma.
constexpr char serverExport[] = "[1,2,{\"progname\":\"ncdu\",\"progver\":\"1.18\",\"timestamp\":1797146419},\n"
                                "[{\"name\":\"/srv/data\"},\n"
                                "[{\"name\":\"www\"},{\"name\":\"index.html\",\"dsize\":8192},\n"
                                "{\"name\":\"a,b.log\",\"dsize\":40960}],\n"
                                "[{\"name\":\"closed\",\"read_error\":true}],\n"
                                "{\"name\":\"backup.tar\",\"dsize\":1048576}]]\n";

// Writes the server export into the settings folder before the app starts, then opens it as a
// report that only reads what the file holds.
class OpenedScanTest : public WindowsTest {
protected:
    void SetUp() override {
        std::ofstream(file) << serverExport;
        start();
    }

    // The report on screen, but only when the screen shows a report that came from a file;
    // otherwise nullptr, which the waits use as "not open yet".
    ReportModel* openedReport() {
        const Screen& screen = model().screen();
        return screen.kind == Kind::report && screen.report && screen.report->imported() ? screen.report.data()
                                                                                         : nullptr;
    }

    void openFromCommandLine() {
        delegate->openUrls({QUrl::fromLocalFile(QString::fromStdString(file))});
        ASSERT_TRUE(QTest::qWaitFor([&] { return openedReport() != nullptr; }, 10000));
    }

    // Finds a top-level child of the opened report by name; a missing name fails the test and
    // answers the root.
    NodeID child(const char* name) {
        const FileTree& tree = openedReport()->storage();
        for (NodeID id : tree.children(FileTree::root()))
            if (tree.name(id) == name) return id;
        ADD_FAILURE() << name;
        return FileTree::root();
    }

    // settingsDir belongs to the base class, so it exists before this member takes a path inside
    // it.
    const std::string file = settingsDir / "server.json";
};

// Both the menu command and the command line open the file as a report, and a banner names the
// program, its version, the scanned path, the file and why the report cannot touch files.
TEST_F(OpenedScanTest, TheMenuAndTheCommandLineOpenAScanAsAReportThatSaysWhereItCameFrom) {
    const std::pair<const char*, std::function<void()>> roads[] = {
        {"File > Open Scan…",
         [&] {
             // Stands in for the open dialog: it always answers the server file.
             window->commands().chooseScanFile = [&](QWidget*) { return QString::fromStdString(file); };
             command("openScan")->trigger();
         }},
        {"the command line", [&] { delegate->openUrls({QUrl::fromLocalFile(QString::fromStdString(file))}); }},
    };
    for (const auto& [what, open] : roads) {
        SCOPED_TRACE(what);
        // Back to the start screen before each road, so each road has to open the report by
        // itself.
        model().setScreen(Screen::start());
        open();
        ASSERT_TRUE(QTest::qWaitFor([&] { return openedReport() != nullptr; }, 10000));
        const ReportModel& report = *openedReport();
        EXPECT_EQ(report.storage().rootPath(), "/srv/data");
        // The root's size is the sum of the files' sizes, 8192 + 40960 + 1048576 = 1097728; the
        // closed folder has none to add.
        EXPECT_EQ(report.storage().size(FileTree::root()), 8192u + 40960 + 1048576);
        EXPECT_EQ(report.imported()->origin.program, "ncdu");
        auto* view = shown<ReportView>();
        ASSERT_NE(view, nullptr);
        auto* banner = view->findChild<QLabel*>(QStringLiteral("importedOrigin"));
        ASSERT_NE(banner, nullptr);
        for (const char* part : {"Scanned by ncdu 1.18 on ", "/srv/data", "server.json"})
            EXPECT_TRUE(banner->text().contains(QString::fromUtf8(part))) << banner->text().toStdString();
        EXPECT_TRUE(banner->text().contains(ReportModel::importedReason()));
        // -1 means no file is being opened any more.
        EXPECT_EQ(model().openingProgress(), -1);
    }
}

// Commands that would touch files are off and give the import as their reason, while browsing,
// Quick Look and CSV export still work.
TEST_F(OpenedScanTest, WhatWouldTouchFilesIsOffAndSaysWhyWhileTheListsAndCsvWork) {
    openFromCommandLine();
    ReportModel& report = *openedReport();
    report.setSelection({child("www")});
    const QString why = ReportModel::importedReason();
    for (const char* name : {"rescanFolder", "rescanEverything", "administratorScan", "showInFileManager",
                             "addToCleanup", "moveToTrash"}) {
        EXPECT_FALSE(command(name)->isEnabled()) << name;
        EXPECT_EQ(command(name)->statusTip(), why) << name;
    }
    for (const char* name : {"exportCsv", "quickLook", "openSelectedFolder", "largestMode"})
        EXPECT_TRUE(command(name)->isEnabled()) << name;
    auto* view = shown<ReportView>();
    for (const char* name : {"rescan", "showInFileManager"}) {
        EXPECT_FALSE(view->toolbarAction(QString::fromLatin1(name))->isEnabled()) << name;
        EXPECT_EQ(view->toolbarAction(QString::fromLatin1(name))->toolTip(), why) << name;
    }
    auto* tray = view->findChild<CleanupBar*>();
    ASSERT_NE(tray, nullptr);
    EXPECT_FALSE(tray->isEnabled());
    EXPECT_EQ(tray->accessibleDescription(), why);

    std::unique_ptr<QMenu> menu(ItemMenu::build(report, {child("www")}, false, {}, nullptr));
    for (const char* name : {"showInFileManager", "openInTerminal", "addToCleanup"}) {
        auto* action = menu->findChild<QAction*>(QString::fromLatin1(name));
        ASSERT_NE(action, nullptr) << name;
        EXPECT_FALSE(action->isEnabled()) << name;
        EXPECT_EQ(action->statusTip(), why) << name;
    }
    EXPECT_TRUE(menu->findChild<QAction*>(QStringLiteral("copyPath"))->isEnabled());
    // An imported report has no rescan, and no closed folders to scan again as administrator.
    EXPECT_EQ(report.rescan(), nullptr);
    EXPECT_TRUE(report.closedFolderPaths(3).empty());
    // Adding to the tray is refused without a word; the tray stays empty.
    report.addToCleanup({child("backup.tar")});
    EXPECT_TRUE(report.cleanup().empty());

    const std::string exported = settingsDir / "server.csv";
    window->commands().chooseCsvFile = [&](QWidget*, const QString&) { return QString::fromStdString(exported); };
    window->commands().exportCsv();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(QString::fromStdString(exported)); }, 5000));
    QThreadPool::globalInstance()->waitForDone();
    // The root holds 1097728 bytes in 5 items: www and its two files, the closed folder and
    // backup.tar. www holds 8192 + 40960 = 49152. The name with a comma is quoted.
    EXPECT_EQ(contentsOf(exported), "path,kind,allocated_bytes,items\n"
                                    "/srv/data,folder,1097728,5\n"
                                    "/srv/data/closed,folder,0,0\n"
                                    "/srv/data/www,folder,49152,2\n"
                                    "/srv/data/www/index.html,file,8192,0\n"
                                    "\"/srv/data/www/a,b.log\",file,40960,0\n"
                                    "/srv/data/backup.tar,file,1048576,0\n");
}

// The export cut after 100 bytes: the alert names the file and the byte where it ends, the start
// screen stays, and the open command is still there for another try.
TEST_F(OpenedScanTest, ABrokenFileIsAnAlertAndChangesNothing) {
    std::ofstream(file, std::ios::trunc) << std::string(serverExport).substr(0, 100);
    delegate->openUrls({QUrl::fromLocalFile(QString::fromStdString(file))});
    QMessageBox* alert = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (alert = window->findChild<QMessageBox*>(QStringLiteral("openScanFailed"))) != nullptr; }, 5000));
    EXPECT_TRUE(
        alert->text().startsWith(QStringLiteral("Hollowmere couldn't open “server.json”: the file ends at byte 100 ")))
        << alert->text().toStdString();
    EXPECT_EQ(model().screen().kind, Kind::start);

    EXPECT_TRUE(command("openScan")->isEnabled());
}

// Settings

// A registration switched on and off by the settings, noting each switch.
class SwitchedRegistration : public HelperRegistration {
public:
    // Keeps a reference to the test's list, so the list must outlive the registration.
    explicit SwitchedRegistration(QStringList& calls)
        : calls_(calls) {}
    QCoro::Task<Status> status() override { co_return status_; }
    // Notes the call and turns the helper on; answering nothing means success.
    QCoro::Task<std::optional<QString>> enable() override {
        calls_ << QStringLiteral("enable");
        status_ = Status::enabled;
        co_return std::nullopt;
    }
    // Notes the call and goes back to the state the helper starts in.
    QCoro::Task<std::optional<QString>> disable() override {
        calls_ << QStringLiteral("disable");
        status_ = Status::requiresApproval;
        co_return std::nullopt;
    }

private:
    QStringList& calls_;
    // The helper starts switched off, waiting for approval.
    Status status_ = Status::requiresApproval;
};

class SettingsTest : public WindowsTest {
protected:
    // Triggers the settings command and answers the window it opened; a failed lookup is reported,
    // but the reference is still returned.
    SettingsWindow& openSettings() {
        command("settings")->trigger();
        SettingsWindow* shownWindow = window->commands().settingsWindow();
        EXPECT_NE(shownWindow, nullptr);
        return *shownWindow;
    }
    // The headers of a pane's sections, in order.
    static QStringList sectionsOf(QWidget* pane) {
        // Collects the accessible names of the pane's formSection children in the order
        // findChildren returns them.
        QStringList headers;
        for (QWidget* section : pane->findChildren<QWidget*>(QStringLiteral("formSection")))
            headers << section->accessibleName();
        return headers;
    }
    template <class T> static T* child(QWidget& in, const char* name) {
        // Looks a child up by object name; a missing one is reported, and nullptr is returned.
        T* found = in.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
};

// Ctrl+, and the desktop's own Preferences key open one settings window that is not modal;
// triggering again raises the same window, and the section last shown is stored and opened again
// next time.
TEST_F(SettingsTest, TheEditMenuOpensOneWindowBesideTheMainOneAtTheSectionShownLast) {
    start();
    EXPECT_TRUE(command("settings")->shortcuts().contains(QKeySequence(QStringLiteral("Ctrl+,"))));
    // The desktop's Preferences binding when it has one, else Ctrl+, again.
    EXPECT_TRUE(
        command("settings")
            ->shortcuts()
            .contains(
                QKeySequence::keyBindings(QKeySequence::Preferences).value(0, QKeySequence(QStringLiteral("Ctrl+,")))));
    SettingsWindow& settingsWindow = openSettings();
    EXPECT_TRUE(settingsWindow.isWindow());
    EXPECT_FALSE(settingsWindow.isModal());
    EXPECT_EQ(&openSettings(), &settingsWindow) << "one window, raised again";
    EXPECT_EQ(settingsWindow.section(), SettingsWindow::Section::general);
    // No update component in this build: five sections, no "Updates".
    EXPECT_EQ(sectionsOf(child<QWidget>(settingsWindow, "generalPane")),
              QStringList({"Language", "Sizes", "Notifications", "Space Freed", "Application"}));
    EXPECT_EQ(sectionsOf(child<QWidget>(settingsWindow, "permissionsPane")),
              QStringList({"Scanning as an Administrator"}));

    // Choosing a row in the section list stores its name at once under the window's section key.
    child<QListWidget>(settingsWindow, "settingsSections")->setCurrentRow(1);
    EXPECT_EQ(settings.value(QString::fromLatin1(SettingsWindow::sectionKey)).toString(),
              QStringLiteral("permissions"));
    settingsWindow.close();
    // Closing deletes the window later; sending the deferred deletes now lets the command set see
    // that it is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window->commands().settingsWindow(), nullptr);
    EXPECT_EQ(openSettings().section(), SettingsWindow::Section::permissions);
}

// Changing units rewrites the freed-space line in the settings and the main window's list and map
// centre at once, and stores the choice.
TEST_F(SettingsTest, SizesRewriteTheFreedSpaceAndTheMainWindowAtOnce) {
    makeFixture(files);
    start();
    scanFixture();
    const FileTree& tree = model().screen().report->storage();
    const uint64_t total = tree.size(FileTree::root());
    SettingsWindow& settingsWindow = openSettings();
    auto* moved = child<QLabel>(settingsWindow, "movedToTrash");
    auto* sizes = child<QComboBox>(settingsWindow, "sizesPicker");
    EXPECT_EQ(moved->text(), QStringLiteral("Zero KB"));

    // 1,500,000 bytes are 1.50 MB in decimal units and 1,500,000 / 1,048,576 ≈ 1.43 in binary
    // ones, shown with the same MB label; zero reads "Zero KB" in either.
    const struct {
        SizeUnits units;
        int64_t moved;
        const char* shown;
    } cases[] = {
        {SizeUnits::binary, 0, "Zero KB"},
        {SizeUnits::decimal, 1'500'000, "1.50 MB"},
        {SizeUnits::binary, 1'500'000, "1.43 MB"},
    };
    for (const auto& c : cases) {
        settings.setValue(SettingsKeys::key(SettingsKeys::movedToTrashBytes), static_cast<qlonglong>(c.moved));
        sizes->setCurrentIndex(sizes->findData(static_cast<int>(c.units)));
        EXPECT_EQ(moved->text(), QString::fromUtf8(c.shown));
        EXPECT_EQ(SizeUnitsInfo::stored(settings), c.units);
        // The main window's list and map centre, made again in the new units.
        auto* report = shown<ReportView>();
        ASSERT_NE(report, nullptr);
        auto* rows = qobject_cast<ReportListModel*>(report->list().model());
        ASSERT_NE(rows, nullptr);
        // The list's rows take the new units from their size format.
        EXPECT_EQ(rows->size().units, c.units);
        EXPECT_TRUE(report->map().centerLabel().lines().contains(SizeFormat{c.units}.format(total)))
            << report->map().centerLabel().lines().join(QStringLiteral(" | ")).toStdString();
    }
}

// The relaunch row shows only while the stored language differs from the running one, English
// here. A warning that the shown result will be lost appears only once a report is on screen, and
// the system choice removes the pinned language from the settings.
TEST_F(SettingsTest, TheRelaunchRowShowsWhileTheChoiceDiffersFromTheRunningLanguage) {
    makeFixture(files);
    start();
    SettingsWindow& settingsWindow = openSettings();
    auto* picker = child<QComboBox>(settingsWindow, "languagePicker");
    auto* row = child<QWidget>(settingsWindow, "relaunchRow");
    auto* lost = child<QWidget>(settingsWindow, "resultLost");
    const QString running = delegate->languageChoice().launchLocalization().value_or(QString());
    ASSERT_EQ(running, QStringLiteral("en")) << "the tests run in English";
    EXPECT_EQ(picker->currentIndex(), 0);
    EXPECT_FALSE(row->isVisibleTo(&settingsWindow));
    const struct {
        AppLanguage choice;
        bool relaunch;
    } steps[] = {{AppLanguage::english, false}, {AppLanguage::italian, true}, {AppLanguage::english, false}};
    for (const auto& step : steps) {
        picker->setCurrentIndex(picker->findData(AppLanguages::rawValue(step.choice)));
        EXPECT_EQ(delegate->languageChoice().stored(), step.choice);
        EXPECT_EQ(row->isVisibleTo(&settingsWindow), step.relaunch)
            << AppLanguages::rawValue(step.choice).toStdString();
    }
    picker->setCurrentIndex(picker->findData(AppLanguages::rawValue(AppLanguage::italian)));
    EXPECT_FALSE(lost->isVisibleTo(&settingsWindow)) << "nothing on show yet";
    scanFixture();
    EXPECT_TRUE(lost->isVisibleTo(&settingsWindow));
    picker->setCurrentIndex(picker->findData(AppLanguages::rawValue(AppLanguage::system)));
    // Choosing the system language removes the pinned key altogether instead of storing an empty
    // list.
    EXPECT_FALSE(settings.value(SettingsKeys::key(SettingsKeys::appleLanguages)).isValid());
}

// Only a root-owned installation gets a helper, so this test needs root. It builds one, with an
// executable in bin and the helper in libexec, and turns the helper on and off through the
// settings' buttons, which call the registration once each.
TEST_F(SettingsTest, PermissionsTurnTheHelperOnAndOffThroughItsRegistration) {
    REQUIRE_ROOT("only a root-owned installation of the app has a helper");
    test::TempDir installation;
    ::chmod(installation.path().c_str(), 0755);
    installation.mkdir("bin");
    installation.mkdir("libexec");
    for (const char* file : {"bin/hollowmere", "libexec/hollowmere-helper"}) {
        std::ofstream(installation / file) << file;
        ::chmod((installation / file).c_str(), 0755);
    }
    QStringList calls;
    registration = std::make_unique<SwitchedRegistration>(calls);
    appExecutable = installation / "bin/hollowmere";
    start();
    HelperClient& helper = model().helper();
    // The helper client learns its state from the registration in the background, so the test
    // waits for it to leave unavailable.
    ASSERT_TRUE(QTest::qWaitFor([&] { return helper.state() != HelperClient::State::unavailable; }));
    SettingsWindow& settingsWindow = openSettings();
    settingsWindow.setSection(SettingsWindow::Section::permissions);
    auto* state = child<QLabel>(settingsWindow, "helperState");
    auto* turnOn = child<QPushButton>(settingsWindow, "turnOnHelper");
    auto* turnOff = child<QPushButton>(settingsWindow, "turnOffHelper");
    EXPECT_EQ(state->text(), QStringLiteral("Turned off"));
    EXPECT_TRUE(turnOn->isVisibleTo(&settingsWindow));
    EXPECT_FALSE(turnOff->isVisibleTo(&settingsWindow));

    QTest::mouseClick(turnOn, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return helper.state() == HelperClient::State::enabled; }));
    EXPECT_EQ(state->text(), QStringLiteral("Turned on"));
    EXPECT_FALSE(turnOn->isVisibleTo(&settingsWindow));
    EXPECT_TRUE(turnOff->isVisibleTo(&settingsWindow));

    QTest::mouseClick(turnOff, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return helper.state() == HelperClient::State::requiresApproval; }));
    EXPECT_EQ(state->text(), QStringLiteral("Turned off"));
    // Exactly one call per button press, in order.
    EXPECT_EQ(calls, QStringList({"enable", "disable"}));
}

// Relaunch Now while items move marks the relaunch, then asks the quit question once; declining
// clears the mark and leaves both windows open.
TEST_F(QuitTest, RelaunchNowWhileItemsMoveAsksFirstAndARefusalKeepsTheAppRunning) {
    ReportModel& report = reportAfterAMove();
    QCoro::Task<> work = holdFileWork(report);
    ASSERT_TRUE(model().hasPendingFileWork());
    bool flagDuringQuestion = false;
    int asked = 0;
    delegate->askQuitDuringFileWork = [&](QWidget*) {
        ++asked;
        // Read during the question: the relaunch is marked before the app asks.
        flagDuringQuestion = Termination::relaunchRequested();
        return false;
    };
    command("settings")->trigger();
    SettingsWindow* settingsWindow = window->commands().settingsWindow();
    ASSERT_NE(settingsWindow, nullptr);
    auto* relaunchNow = settingsWindow->findChild<QPushButton*>(QStringLiteral("relaunchNow"));
    ASSERT_NE(relaunchNow, nullptr);
    relaunchNow->click();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(flagDuringQuestion);
    EXPECT_FALSE(Termination::relaunchRequested());
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(settingsWindow->isVisible());
    gate.request_stop();
    test::runTask(std::move(work));
}

// Report a Problem

TEST_F(WindowsTest, TheProblemReportWritesTheMailOrCopiesTheAddress) {
    start();
    auto* opener = static_cast<RecordingUrlOpener*>(&delegate->urlOpener());
    const QString summary = ProblemReport::systemSummary(model().fullDiskAccess().app());
    const struct {
        const char* button; // empty: Escape
        size_t mails;
        size_t copies;
    } cases[] = {{"writeEmail", 1, 0}, {"copyAddress", 0, 1}, {"cancelReport", 0, 0}, {"", 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        opener->opened.clear();
        clipboard->texts.clear();
        QString shownSummary;
        // Queued so it runs inside the alert's modal loop; it reads the summary the alert shows,
        // then presses the case's button or Escape.
        QTimer::singleShot(0, [&] {
            auto* alert = qobject_cast<ProblemReportAlert*>(QApplication::activeModalWidget());
            ASSERT_NE(alert, nullptr);
            EXPECT_TRUE(alert->summaryLabel()->isVisible());
            shownSummary = alert->summaryLabel()->text();
            // An empty button name stands for Escape.
            if (*c.button == '\0')
                QTest::keyClick(alert, Qt::Key_Escape);
            else
                alert->findChild<QAbstractButton*>(QString::fromLatin1(c.button))->click();
        });
        command("reportProblem")->trigger();
        EXPECT_EQ(shownSummary, summary);
        ASSERT_EQ(opener->opened.size(), c.mails);
        if (c.mails) {
            EXPECT_EQ(opener->opened.front(), ProblemReport::mailUrl(AppVersion::text(), summary));
        }
        ASSERT_EQ(clipboard->texts.size(), c.copies);
        if (c.copies) {
            EXPECT_EQ(clipboard->texts.front(), QString::fromLatin1(ProductSite::supportAddress));
        }
    }
}

// Back and Forward answer the desktop's keys.
TEST_F(WindowsTest, BackAndForwardAnswerTheDesktopsKeys) {
    // Every key the desktop binds to Back and Forward reaches the commands; the last check makes
    // sure the desktop binds at least one, so the loop did not pass empty.
    start();
    for (const auto& [name, key] : {std::pair{"back", QKeySequence::Back}, std::pair{"forward", QKeySequence::Forward}})
        for (const QKeySequence& sequence : QKeySequence::keyBindings(key))
            EXPECT_TRUE(command(name)->shortcuts().contains(sequence)) << name;
    EXPECT_FALSE(QKeySequence::keyBindings(QKeySequence::Back).isEmpty());
}

// Italian

// The catalogue's texts as patterns: a placeholder stands for any text.
struct CatalogueTexts {
    // Only sources whose translation differs, since text the same in both languages cannot tell
    // them apart.
    std::vector<QRegularExpression> english; // sources whose Italian differs
    std::vector<QRegularExpression> italian;

    // Turns a catalogue text into an anchored pattern. Each placeholder such as %1, %L1 or %n
    // becomes (.+) and the rest is escaped, so "Move %1 items" matches any "Move … items".
    static QRegularExpression pattern(const QString& text) {
        static const QRegularExpression placeholder(QStringLiteral("%L?[0-9n]"));
        QStringList pieces;
        for (const QString& piece : text.split(placeholder))
            pieces << QRegularExpression::escape(piece);
        return QRegularExpression(QStringLiteral("^") + pieces.join(QStringLiteral("(.+)")) + QStringLiteral("$"),
                                  QRegularExpression::DotMatchesEverythingOption);
    }
    // Texts whose words are mostly placeholders ("%1s", "%1 KB") match too much to tell.
    static bool telling(const QString& text) {
        QString words = text;
        words.remove(QRegularExpression(QStringLiteral("%L?[0-9n]")));
        return words.count(QRegularExpression(QStringLiteral("[A-Za-z]"))) >= 4;
    }

    // Reads the catalogue's XML message by message. At each message's end, the translations,
    // singular and plural forms alike, become Italian patterns; the source becomes an English
    // pattern only when it is telling and no translation equals it.
    explicit CatalogueTexts(const QString& path) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        QXmlStreamReader xml(&file);
        QString source;
        QStringList translations;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("source")) source = xml.readElementText();
            if (xml.isStartElement() &&
                (xml.name() == QLatin1String("numerusform") ||
                 (xml.name() == QLatin1String("translation") && !xml.attributes().hasAttribute("numerus")))) {
                // A plural form sits in numerusform elements; a plain translation is read only
                // when it has no numerus attribute, so no message is counted twice. Empty,
                // untranslated entries are skipped.
                const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                if (!text.isEmpty()) translations << text;
            }
            if (xml.isEndElement() && xml.name() == QLatin1String("message")) {
                for (const QString& t : translations)
                    if (telling(t)) italian.push_back(pattern(t));
                if (telling(source) && !translations.contains(source)) english.push_back(pattern(source));
                translations.clear();
            }
        }
        EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    }

    // True when any one pattern matches the whole text, the patterns being anchored at both ends.
    static bool anyMatches(const std::vector<QRegularExpression>& patterns, const QString& text) {
        return std::any_of(patterns.begin(), patterns.end(),
                           [&](const QRegularExpression& p) { return p.match(text).hasMatch(); });
    }
};

// Every text a widget shows or says.
QStringList textsOf(QWidget& root) {
    // The root's own title is taken as well, since it is not one of its children.
    QStringList texts{root.windowTitle()};
    auto widgetTexts = [&texts](QWidget* w) {
        if (auto* label = qobject_cast<QLabel*>(w)) texts << label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(w)) texts << button->text();
        if (auto* picker = qobject_cast<QComboBox*>(w))
            for (int i = 0; i < picker->count(); ++i)
                texts << picker->itemText(i);
        // A view's first column is read in the roles a user sees or hears: the shown text, the
        // tooltip and the accessible text.
        if (auto* view = qobject_cast<QAbstractItemView*>(w); view && view->model())
            for (int row = 0; row < view->model()->rowCount(); ++row)
                for (int role : {int(Qt::DisplayRole), int(Qt::ToolTipRole), int(Qt::AccessibleTextRole)})
                    texts << view->model()->index(row, 0).data(role).toString();
        texts << w->toolTip() << w->accessibleName();
        for (QAction* action : w->actions())
            texts << action->text() << action->toolTip();
    };
    // Only widgets visible within root are read, so hidden panes and controls do not count.
    for (QWidget* w : root.findChildren<QWidget*>())
        if (w->isVisibleTo(&root)) widgetTexts(w);
    QStringList shown;
    for (QString text : texts) {
        // An ampersand marks a mnemonic, not text, and is removed before matching.
        text.remove(QLatin1Char('&'));
        text = text.trimmed();
        if (!text.isEmpty()) shown << text;
    }
    return shown;
}

// Pinned to Italian at launch, the main window, its menus, the largest files and the move
// confirmation show no English text from the catalogue, and enough Italian ones that the check
// cannot pass on a nearly empty window.
TEST_F(WindowsTest, PinnedToItalianEveryTextOfTheRoadFromScanToTrashIsItalian) {
    // Stored before start(), which reads the pinned language and installs its catalogue before the
    // window exists.
    settings.setValue(SettingsKeys::key(SettingsKeys::appleLanguages), QStringList{QStringLiteral("it")});
    makeFixture(files);
    italian = true;
    start();
    ASSERT_EQ(delegate->runningLanguage, QStringLiteral("it"));
    scanFixture();
    ReportModel& report = *model().screen().report;
    const FileTree& tree = report.storage();
    for (const NodeID child : tree.children(FileTree::root()))
        if (tree.name(child) == "notes.txt" || tree.name(child) == "music") report.addToCleanup({child});
    ASSERT_EQ(report.cleanup().size(), 2u);
    QCoreApplication::processEvents();

    const CatalogueTexts catalogue(QStringLiteral(HOLLOWMERE_CATALOGUE));
    // A sanity check that the catalogue was found and read, so an empty pattern list cannot make
    // every check pass.
    ASSERT_GT(catalogue.english.size(), 200u);
    // A text fails only when it matches an English source and no Italian translation; it answers
    // how many texts matched a translation.
    auto check = [&](QWidget& root, const char* where) {
        int italianTexts = 0;
        for (const QString& text : textsOf(root)) {
            const bool isItalian = CatalogueTexts::anyMatches(catalogue.italian, text);
            italianTexts += isItalian;
            EXPECT_TRUE(isItalian || !CatalogueTexts::anyMatches(catalogue.english, text))
                << where << ": English text “" << text.toStdString() << "”";
        }
        return italianTexts;
    };
    EXPECT_GT(check(*window, "main window"), 15);
    QStringList menus;
    for (QAction* menu : window->menuBar()->actions()) {
        menus << menu->text();
        // Each menu item must be a separator, not an English text, or an Italian one once its
        // mnemonic ampersand is removed.
        for (QAction* action : menu->menu()->actions())
            EXPECT_TRUE(action->isSeparator() || !CatalogueTexts::anyMatches(catalogue.english, action->text()) ||
                        CatalogueTexts::anyMatches(catalogue.italian, action->text().remove(QLatin1Char('&'))))
                << "menu: " << action->text().toStdString();
    }
    // File keeps its English name in Italian; the other menu titles change.
    EXPECT_EQ(menus, QStringList({"&File", "&Modifica", "&Visualizza", "&Vai", "&Aiuto"}));

    // The largest files, then the confirmation of the move.
    command("largestMode")->trigger();
    EXPECT_GT(check(*window, "largest files"), 15);
    report.setIsConfirmingTrash(true);
    QCoreApplication::processEvents();
    auto* bar = window->findChild<CleanupBar*>();
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->confirmation(), nullptr);
    EXPECT_GT(check(*bar->confirmation(), "confirmation"), 2);
    EXPECT_EQ(bar->confirmation()->text(), QStringLiteral("Spostare 2 elementi nel Cestino?"));
    report.setIsConfirmingTrash(false);
}

} // namespace
} // namespace hollowmere

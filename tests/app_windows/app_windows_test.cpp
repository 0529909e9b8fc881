#include "app/fake_desktop.h"
#include "app/run_task.h"
#include "model/app_version.h"
#include "model/helper_registration.h"
#include "model/local_path.h"
#include "model/pause.h"
#include "model/settings_keys.h"
#include "model/termination.h"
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
#include "screens/report_view.h"
#include "screens/scanning_view.h"
#include "screens/start_view.h"
#include "screens/theme.h"
#include "screens/tip_prompt_view.h"
#include "screens/volume_card.h"
#include "sunburstkit/sunburst_geometry.h"
#include "sunburstkit/sunburst_view.h"
#include "support/temp_dir.h"
#include "support/tree_builder.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCoro/QCoroSignal>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLoggingCategory>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <stop_token>
#include <utility>
#include <vector>

namespace hollowmere {
namespace {

using Kind = Screen::Kind;
using test::NoEjector;
using test::RecordingFileManager;
using test::RecordingUrlOpener;

class NoRegistration : public HelperRegistration {
public:
    QCoro::Task<Status> status() override { co_return Status::notRegistered; }
    QCoro::Task<std::optional<QString>> enable() override { co_return QString("not here"); }
};

// The app as the desktop starts it, with fake desktop services, a settings file of its own and
// a fixed list of volumes.
class WindowsTest : public ::testing::Test {
protected:
    void start(bool acceptTerms = true) {
        if (acceptTerms) settings.setValue(SettingsKeys::key(SettingsKeys::termsAcceptedVersion), "2026-12-02");
        AppModel::Services services;
        services.settings = &settings;
        HelperClient::Options options;
        options.socketPath = settingsDir / "no-helper.socket";
        services.helper = std::make_unique<HelperClient>(std::make_unique<NoRegistration>(), settings, options);
        services.listVolumes = [this] { return volumes; };
        services.readVolume = [](const std::string&) { return std::optional<Volume>(); };
        AppDelegate::Desktop desktop;
        auto fm = std::make_unique<RecordingFileManager>();
        fileManager = fm.get();
        desktop.fileManager = std::move(fm);
        desktop.urlOpener = std::make_unique<RecordingUrlOpener>();
        desktop.ejector = std::make_unique<NoEjector>();
        auto board = std::make_unique<test::RecordingClipboard>();
        clipboard = board.get();
        desktop.clipboard = std::move(board);
        delegate = std::make_unique<AppDelegate>(std::move(services), std::move(desktop));
        window = std::make_unique<MainWindow>(*delegate);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    ~WindowsTest() override {
        window.reset();
        delegate.reset();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }

    AppModel& model() { return delegate->model(); }
    QAction* command(const char* name) { return window->commands().action(QString::fromLatin1(name)); }
    template <class View> View* shown() { return qobject_cast<View*>(window->mainView().screenWidget()); }

    void scanFixture() {
        delegate->openUrls({QUrl::fromLocalFile(QString::fromStdString(files.path()))});
        ASSERT_TRUE(QTest::qWaitFor([&] { return model().screen().kind == Kind::report; }, 20000));
    }

    test::TempDir settingsDir;
    test::TempDir files;
    SettingsStore settings{QString::fromStdString(settingsDir / "settings.conf")};
    Volumes volumes;
    RecordingFileManager* fileManager = nullptr;
    test::RecordingClipboard* clipboard = nullptr;
    std::unique_ptr<AppDelegate> delegate;
    std::unique_ptr<MainWindow> window;
};

// A fixture folder: photos (two files) is the largest folder, then music; an empty folder.
void makeFixture(test::TempDir& files) {
    files.mkdir("photos");
    files.write("photos/a.jpg", 400000);
    files.write("photos/b.jpg", 90000);
    files.mkdir("music");
    files.write("music/c.flac", 120000);
    files.mkdir("empty");
    files.write("notes.txt", 5000);
}

TEST_F(WindowsTest, TheWindowStartsWithTheTermsAndScansNothingBeforeAcceptance) {
    makeFixture(files);
    start(false);
    EXPECT_EQ(window->size(), QSize(1180, 760));
    EXPECT_EQ(window->mainView().minimumSize(), QSize(900, 600));
    ASSERT_NE(window->findChild<QWidget*>("termsView"), nullptr);
    EXPECT_FALSE(command("scanFolder")->isEnabled());
    EXPECT_FALSE(command("administratorScan")->isEnabled());
    delegate->openUrls({QUrl::fromLocalFile(QString::fromStdString(files.path()))});
    QTest::qWait(50);
    EXPECT_EQ(model().screen().kind, Kind::start);

    auto* accept = window->findChild<QPushButton*>("acceptTerms");
    EXPECT_FALSE(accept->isEnabled());
    window->findChild<QCheckBox*>("termsRead")->setChecked(true);
    window->findChild<QCheckBox*>("termsAgree")->setChecked(true);
    QTest::mouseClick(accept, Qt::LeftButton);
    ASSERT_NE(shown<StartView>(), nullptr);
    EXPECT_TRUE(command("scanFolder")->isEnabled());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Disks — Choose a disk or a folder"));
}

TEST_F(WindowsTest, MenuCommandsFollowTheReportsState) {
    makeFixture(files);
    start();
    // On the start screen with no startup disk listed: enabled, and it does nothing.
    EXPECT_TRUE(command("administratorScan")->isEnabled());
    command("administratorScan")->trigger();
    EXPECT_EQ(model().screen().kind, Kind::start);
    for (const char* name : {"rescanFolder", "exportCsv", "back", "enclosingFolder", "openSelectedFolder"})
        EXPECT_FALSE(command(name)->isEnabled()) << name;

    scanFixture();
    ReportModel& report = *model().screen().report;
    const FileTree& tree = report.storage();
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
    const Case cases[] = {
        {"nothing selected", {}, false},
        {"one folder with items", {child("photos")}, true},
        {"two items", {child("photos"), child("music")}, false},
        {"one file", {child("notes.txt")}, false},
        {"one empty folder", {child("empty")}, false},
    };
    for (const Case& c : cases) {
        report.setSelection({c.selection.begin(), c.selection.end()});
        EXPECT_EQ(command("openSelectedFolder")->isEnabled(), c.opensFolder) << c.what;
        EXPECT_EQ(command("quickLook")->isEnabled(), !c.selection.empty()) << c.what;
    }
    EXPECT_TRUE(command("rescanFolder")->isEnabled());
    EXPECT_TRUE(command("exportCsv")->isEnabled());
    EXPECT_FALSE(command("enclosingFolder")->isEnabled());
    EXPECT_FALSE(command("back")->isEnabled());

    report.setSelection({child("photos")});
    command("openSelectedFolder")->trigger();
    EXPECT_EQ(report.focus(), child("photos"));
    EXPECT_TRUE(command("enclosingFolder")->isEnabled());
    EXPECT_TRUE(command("back")->isEnabled());
    EXPECT_FALSE(command("forward")->isEnabled());
    command("back")->trigger();
    EXPECT_TRUE(command("forward")->isEnabled());
    EXPECT_FALSE(command("back")->isEnabled());

    // Show in File Manager: the selection, else the focus.
    report.setSelection({});
    command("showInFileManager")->trigger();
    report.setSelection({child("music")});
    command("showInFileManager")->trigger();
    ASSERT_EQ(fileManager->revealed.size(), 2u);
    EXPECT_EQ(fileManager->revealed[0], std::vector<std::string>{tree.pathBytes(FileTree::root())});
    EXPECT_EQ(fileManager->revealed[1], std::vector<std::string>{tree.pathBytes(child("music"))});
    // Nothing on the desktop could show it: the user is told, not left waiting.
    fileManager->fails = true;
    command("showInFileManager")->trigger();
    auto* failed = window->findChild<QMessageBox*>(QStringLiteral("revealFailed"));
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->text(), QStringLiteral("No file manager could show “music”."));
    failed->close();
    fileManager->fails = false;

    command("disks")->trigger();
    EXPECT_NE(shown<StartView>(), nullptr);
    EXPECT_TRUE(command("lastResult")->isEnabled());
    EXPECT_FALSE(command("exportCsv")->isEnabled());
    EXPECT_NE(window->findChild<QWidget*>("lastResultCard"), nullptr);
}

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
        volume.isEjectable = !c.internal;
        volume.format = c.format;
        EXPECT_EQ(VolumeCard::kindLabel(volume), QString::fromUtf8(c.label));
        VolumeCard card(volume, "Scan as Administrator…", {});
        // Network volumes get a plain Scan button; ejectable ones an Eject item.
        EXPECT_EQ(card.findChild<QToolButton*>("scanButton")->menu() != nullptr, c.local) << c.label;
        std::unique_ptr<QMenu> menu(card.contextMenu());
        QStringList items;
        for (QAction* action : menu->actions())
            items.push_back(action->text());
        QStringList expected{"Show in File Manager"};
        if (!c.internal) expected.push_back("Eject “Disk”");
        EXPECT_EQ(items, expected) << c.label;
    }
}

TEST_F(WindowsTest, TheVolumeListShowsItsProgressUntilTheFirstListing) {
    Volume network;
    network.url = "/";
    network.name = "Share";
    network.isLocal = false;
    volumes = {network};
    start();
    auto* loading = window->findChild<QProgressBar*>("volumesLoading");
    ASSERT_TRUE(QTest::qWaitFor([&] { return model().volumesLoaded(); }, 10000));
    EXPECT_TRUE(loading->isHidden());
    ASSERT_EQ(window->findChildren<VolumeCard*>().size(), 1);
}

TEST(ScanningViewTest, CountsBarAndCancel) {
    ScanSession session(ScanTarget{QUrl::fromLocalFile("/tmp"), "tmp", std::nullopt}, false);
    int cancels = 0;
    ScanningView view(session, SizeFormat{}, [&] { ++cancels; });
    view.resize(900, 600);
    view.show();
    // A folder that is not a volume root has no fraction: no bar.
    EXPECT_TRUE(view.findChild<QProgressBar*>("scanProgress")->isHidden());
    const SizeFormat size;
    EXPECT_EQ(view.countLine(), "0 items · " + size.format(uint64_t(0)));
    session.setProgress({1, 4000, "/tmp"});
    EXPECT_EQ(view.findChild<QLabel*>("scanCounts")->text(), "1 item · " + size.format(uint64_t(4000)));
    session.setProgress({1234, 4000, "/tmp"});
    EXPECT_TRUE(view.countLine().startsWith(QStringLiteral("1,234 items")));
    const QString start = "/home/someone/a-rather-long-beginning";
    const QString end = "and-its-end-folder";
    session.setProgress({1234, 4000, (start + QString(300, 'x') + end).toStdString()});
    const QString elided = view.currentFolderText(300);
    EXPECT_TRUE(elided.startsWith(start.left(10)));
    EXPECT_TRUE(elided.endsWith(end));
    EXPECT_TRUE(elided.contains(QChar(0x2026)));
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

TEST_F(WindowsTest, EndToEndScanOpenTheLargestArcGoBackAndExport) {
    makeFixture(files);
    start();
    scanFixture();
    auto* reportView = shown<ReportView>();
    ASSERT_NE(reportView, nullptr);
    ReportModel& report = reportView->report();
    const FileTree& tree = report.storage();
    EXPECT_EQ(window->windowTitle().section(QStringLiteral(" — "), 0, 0), report.target().name);
    EXPECT_EQ(reportView->list().model()->rowCount(), 4);
    EXPECT_EQ(reportView->map().centerLabel().lines().last(), CountPhrase::items(tree.itemCount(FileTree::root())));

    SunburstView& map = reportView->map().sunburst();
    ASSERT_TRUE(QTest::qWaitFor([&] { return map.width() > 300; }, 2000));
    const SunburstSegment largest = report.layout().rings().at(0).at(0);
    ASSERT_EQ(tree.name(NodeID{*largest.item()}), "photos");
    const QPoint middle = arcMiddle(map, largest);
    ASSERT_TRUE(map.hitAt(middle).has_value());
    QTest::mouseMove(&map, middle);
    QTest::qWait(20);
    EXPECT_EQ(report.pointed(), std::optional<Pointed>(largest.content));
    EXPECT_EQ(reportView->map().centerLabel().lines().first(), QStringLiteral("photos"));
    ASSERT_NE(reportView->map().dragData(), nullptr);
    QTest::mouseClick(&map, Qt::LeftButton, {}, middle);
    EXPECT_EQ(tree.name(report.focus()), "photos");
    EXPECT_TRUE(window->windowTitle().startsWith(QStringLiteral("photos — ")));
    EXPECT_EQ(reportView->list().model()->rowCount(), 2);
    EXPECT_EQ(reportView->map().centerLabel().lines().last(), QStringLiteral("↑ Click to go up"));
    EXPECT_TRUE(reportView->toolbarAction("enclosingFolder")->isEnabled());

    reportView->toolbarAction("back")->trigger();
    EXPECT_EQ(report.focus(), FileTree::root());
    EXPECT_FALSE(reportView->toolbarAction("enclosingFolder")->isEnabled());

    QString proposed;
    const std::string exported = settingsDir / "export.csv";
    window->commands().chooseCsvFile = [&](QWidget*, const QString& name) {
        proposed = name;
        return QString::fromStdString(exported);
    };
    window->commands().exportCsv();
    EXPECT_EQ(proposed, report.target().name + ".csv");
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(QString::fromStdString(exported)); }, 5000));
    QThreadPool::globalInstance()->waitForDone();
    const std::string expected = settingsDir / "expected.csv";
    tree.writeCSV(FileTree::root(), expected);
    auto read = [](const std::string& path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_EQ(read(exported), read(expected));
    EXPECT_FALSE(read(expected).empty());
}

std::string contentsOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Points the user's Trash into a temporary folder while it lives.
struct TemporaryDataHome {
    test::TempDir folder;
    QByteArray saved = qgetenv("XDG_DATA_HOME");
    bool was = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    TemporaryDataHome() { qputenv("XDG_DATA_HOME", QByteArray::fromStdString(folder.path())); }
    ~TemporaryDataHome() { was ? qputenv("XDG_DATA_HOME", saved) : qunsetenv("XDG_DATA_HOME"); }
};

TEST_F(WindowsTest, EndToEndTrashTwoFilesAndAFolderFromTheListThenUndo) {
    // The user's Trash is a temporary one.
    TemporaryDataHome home;
    const test::TempDir& dataHome = home.folder;
    makeFixture(files);
    files.write("todo.txt", 7000);
    const std::vector<std::string> moved = {"notes.txt", "todo.txt", "music", "music/c.flac"};
    std::map<std::string, std::string> before;
    for (const std::string& name : moved)
        if (name != "music") before[name] = contentsOf(files / name);
    start();
    scanFixture();
    auto* reportView = shown<ReportView>();
    ASSERT_NE(reportView, nullptr);
    ReportModel& report = reportView->report();
    EXPECT_EQ(report.undoStack(), &window->undoStack());

    // Select two files and a folder in the list by their names, and add them with the shortcut.
    QTreeView& list = reportView->list();
    QItemSelectionModel* selection = list.selectionModel();
    for (int row = 0; row < list.model()->rowCount(); ++row) {
        const QModelIndex index = list.model()->index(row, 0);
        const QString name = index.data(Qt::DisplayRole).toString();
        if (name == "notes.txt" || name == "todo.txt" || name == "music")
            selection->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    ASSERT_EQ(report.selection().size(), 3u);

    // Quick Look shows the three in our own preview window (no previewer on this desktop).
    command("quickLook")->trigger();
    PreviewWindow& preview = dynamic_cast<WindowPreviewer&>(delegate->previewer()).window();
    EXPECT_TRUE(preview.isVisible());
    EXPECT_EQ(preview.items().size(), 3);
    EXPECT_EQ(preview.current(), report.previewURL());
    QTest::keyClick(&preview, Qt::Key_Escape);
    EXPECT_TRUE(report.previewURL().isEmpty());

    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(window.get(), Qt::Key_Backspace, Qt::ControlModifier);
    ASSERT_EQ(report.cleanup().size(), 3u);
    CleanupBar& bar = reportView->cleanupBar();
    EXPECT_EQ(bar.chips().size(), 3);

    // The Edit menu's "Move to Trash…", then the confirmation's "Move to Trash".
    ASSERT_TRUE(command("moveToTrash")->isEnabled());
    command("moveToTrash")->trigger();
    ASSERT_NE(bar.confirmation(), nullptr);
    EXPECT_EQ(bar.confirmation()->text(), QStringLiteral("Move 3 items to the Trash?"));
    bar.confirmation()->findChild<QPushButton*>("confirmMove")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return report.notice().has_value() && report.pendingFileWork() == 0; }, 20000));
    ASSERT_TRUE(std::holds_alternative<Notice::Trashed>(report.notice()->value));
    ASSERT_NE(bar.noticeView(), nullptr);
    EXPECT_TRUE(bar.noticeView()->headline().startsWith(QStringLiteral("Moved ")));
    EXPECT_TRUE(report.cleanup().empty());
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
    const std::vector<std::string> names = {"bad\xff\xfeutf8.bin", "two\nlines", "-dash", "back\\slash", longName};
    for (size_t i = 0; i < names.size(); ++i)
        std::ofstream(files / names[i]) << "contents " << i << "\n";
    start();
    scanFixture();
    auto* reportView = shown<ReportView>();
    ASSERT_NE(reportView, nullptr);
    ReportModel& report = reportView->report();
    const FileTree& tree = report.storage();
    const auto nodeNamed = [&](const std::string& name) {
        for (const NodeID child : tree.children(FileTree::root()))
            if (tree.nameBytes(child) == name) return child;
        return NodeID{-1};
    };

    const std::string exported = settingsDir / "names.csv";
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
        menu->findChild<QAction*>("copyPath")->trigger();
        ASSERT_FALSE(clipboard->texts.empty());
        EXPECT_EQ(shellReads(clipboard->texts.back()).toStdString(), path) << name;
        EXPECT_EQ(LocalPath::fromUrl(QUrl::fromEncoded(clipboard->uriLists.back().chopped(2))), path) << name;

        // Show in File Manager.
        menu->findChild<QAction*>("showInFileManager")->trigger();
        EXPECT_EQ(fileManager->revealed.back(), std::vector<std::string>{path}) << name;

        // Quick Look reads the file itself: its text, or for a file of no known kind its size.
        report.showPreview({node});
        const QLabel* facts = preview.findChild<QLabel*>(QStringLiteral("previewFacts"));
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
    test::runTask(report.confirmMoveToTrash());
    ASSERT_TRUE(report.notice().has_value());
    EXPECT_TRUE(std::holds_alternative<Notice::Trashed>(report.notice()->value))
        << report.notice()->headline({}).toStdString() << ": " << report.notice()->detail().toStdString();
    for (const std::string& name : names)
        EXPECT_FALSE(std::filesystem::exists(files / name)) << name;
    // The longest name is cut to leave room for its record's ".trashinfo".
    const auto inTrash = std::distance(std::filesystem::directory_iterator(home.folder / "Trash/files"),
                                       std::filesystem::directory_iterator());
    EXPECT_EQ(inTrash, static_cast<std::ptrdiff_t>(names.size()));
    report.undo();
    ASSERT_TRUE(QTest::qWaitFor([&] { return report.pendingFileWork() == 0; }, 20000));
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(contentsOf(files / names[i]), "contents " + std::to_string(i) + "\n") << names[i];
}

// What the trace lines "report shown" saw: the line, and how often the map had drawn its rings
// by then (-1: no report screen yet).
std::vector<std::pair<QString, int>> reportsShown;
std::function<int()> ringsDrawn;

void recordReportShown(QtMsgType, const QMessageLogContext& context, const QString& message) {
    if (context.category && QLatin1String(context.category) == QLatin1String("hollowmere.trace") &&
        message.startsWith(QStringLiteral("report shown:")))
        reportsShown.emplace_back(message, ringsDrawn());
}

TEST_F(WindowsTest, TheReportIsTracedAsShownOnceAfterTheMapIsOnTheScreen) {
    makeFixture(files);
    start();
    reportsShown.clear();
    ringsDrawn = [this] {
        auto* view = shown<ReportView>();
        return view ? view->map().sunburst().ringRenderCount() : -1;
    };
    QLoggingCategory::setFilterRules(QStringLiteral("hollowmere.trace.debug=true"));
    const QtMessageHandler previous = qInstallMessageHandler(recordReportShown);
    scanFixture();
    EXPECT_TRUE(QTest::qWaitFor([] { return !reportsShown.empty(); }, 5000));
    shown<ReportView>()->map().sunburst().repaint();
    QTest::qWait(50);
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());

    ASSERT_EQ(reportsShown.size(), 1u);
    EXPECT_EQ(reportsShown[0].first, QStringLiteral("report shown: ") + QString::fromStdString(files.path()));
    EXPECT_GT(reportsShown[0].second, 0);
}

TEST_F(WindowsTest, TheRescanMenuOffersTheAdministratorScanOnlyForLocalVolumes) {
    start();
    for (const bool local : {true, false}) {
        Volume volume;
        volume.url = "/data";
        volume.name = "Data";
        volume.isLocal = local;
        test::TreeBuilder builder("/data", "data");
        builder.add(0, {{"a.bin", FileTree::Kind::file, 100}});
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

TEST_F(WindowsTest, AFailedExportShowsAnAlertAndChangesNothing) {
    makeFixture(files);
    start();
    scanFixture();
    ReportModel& report = *model().screen().report;
    const int64_t revision = report.revision();
    window->commands().chooseCsvFile = [&](QWidget*, const QString&) {
        return QString::fromStdString(settingsDir / "no-such-folder/out.csv");
    };
    window->commands().exportCsv();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->findChild<QMessageBox*>("exportError") != nullptr; }, 5000));
    EXPECT_EQ(report.revision(), revision);
    EXPECT_EQ(model().screen().kind, Kind::report);
}

TEST_F(WindowsTest, TheScanErrorAlertClearsTheErrorWhenDismissed) {
    start();
    model().setScanError(QStringLiteral("Hollowmere couldn't read “x”."));
    auto* alert = window->findChild<QMessageBox*>("scanErrorAlert");
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->informativeText(), QStringLiteral("Hollowmere couldn't read “x”."));
    alert->button(QMessageBox::Ok)->click();
    EXPECT_FALSE(model().scanError().has_value());
}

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
    QuitTest() { qputenv("XDG_DATA_HOME", QByteArray::fromStdString(data.path())); }
    ~QuitTest() override { qunsetenv("XDG_DATA_HOME"); }

    // A report after one real move to the Trash, so that space was freed in this session.
    ReportModel& reportAfterAMove() {
        makeFixture(files);
        start();
        scanFixture();
        ReportModel& report = *model().screen().report;
        const FileTree& tree = report.storage();
        for (const NodeID child : tree.children(FileTree::root()))
            if (tree.name(child) == "notes.txt") report.addToCleanup({child});
        EXPECT_EQ(report.cleanup().size(), 1u);
        test::runTask(report.confirmMoveToTrash());
        EXPECT_EQ(report.pendingFileWork(), 0);
        return report;
    }
    // File work that lasts until the gate opens.
    QCoro::Task<> holdFileWork(ReportModel& report) {
        // Not qCoro(timer, &QTimer::timeout): QCoro binds the timer's private signal argument
        // as a null reference, which the undefined-behaviour checker reports.
        return report.performFileWork(
            [token = gate.get_token()]() -> QCoro::Task<> { co_await pause(std::chrono::hours(1), token); });
    }
    // The quit sequence's prompts, answered as asked; what each was shown.
    void recordPrompts(bool quitAnyway, bool leaveTip) {
        delegate->askQuitDuringFileWork = [this, quitAnyway](QWidget*) {
            prompts.push_back(QStringLiteral("quit alert"));
            return quitAnyway;
        };
        delegate->askForTip = [this, leaveTip](QWidget*, uint64_t freed) {
            prompts.push_back(QStringLiteral("tip %1").arg(freed));
            return leaveTip;
        };
    }
    bool quitFromMenu() {
        bool quits = false;
        Termination::quitFromMenu([&] { quits = delegate->shouldTerminate(window.get()); });
        return quits;
    }

    test::TempDir data;
    std::stop_source gate;
    QStringList prompts;
};

TEST_F(QuitTest, TheTipIsOfferedOnlyToTheQuitCommandUntilTheTipPageIsOpened) {
    reportAfterAMove();
    const uint64_t freed = ReportModel::sessionFreedBytes();
    ASSERT_GT(freed, 0u);
    const QString tip = QStringLiteral("tip %1").arg(freed);
    auto* opener = static_cast<RecordingUrlOpener*>(&delegate->urlOpener());

    recordPrompts(false, false);
    EXPECT_TRUE(delegate->shouldTerminate(window.get())) << "the window closed, or the system ends the app";
    EXPECT_TRUE(quitFromMenu());
    EXPECT_TRUE(quitFromMenu());
    EXPECT_EQ(prompts, QStringList({tip, tip}));
    EXPECT_FALSE(TipJar::tipPageOpened(model().settings(), AppVersion::text()));
    EXPECT_TRUE(opener->opened.empty());

    recordPrompts(false, true);
    EXPECT_TRUE(quitFromMenu());
    ASSERT_EQ(opener->opened.size(), 1u);
    EXPECT_TRUE(TipJar::tipPageOpened(model().settings(), AppVersion::text()));
    EXPECT_TRUE(quitFromMenu());
    EXPECT_EQ(prompts, QStringList({tip, tip, tip}));
    EXPECT_FALSE(Termination::quittingFromMenu());
}

TEST_F(QuitTest, QuittingWhileItemsMoveAsksFirstAndNeverOffersTheTip) {
    ReportModel& report = reportAfterAMove();
    ASSERT_GT(ReportModel::sessionFreedBytes(), 0u);
    delegate->askForTip = [](QWidget*, uint64_t) {
        ADD_FAILURE() << "no tip prompt while items move";
        return false;
    };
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
    recordPrompts(true, true);
    EXPECT_TRUE(quitFromMenu());
    EXPECT_EQ(prompts, QStringList({QStringLiteral("quit alert")}));
    gate.request_stop();
    test::runTask(std::move(work));
    EXPECT_EQ(report.pendingFileWork(), 0);
}

TEST(TipPromptViewTest, SaysWhatWasMovedAndAnswersReturnAndEscape) {
    for (const bool leave : {true, false}) {
        TipPromptView prompt(1'500'000, SizeFormat{});
        EXPECT_EQ(prompt.windowTitle(), QStringLiteral("Thank you for using Hollowmere"));
        EXPECT_EQ(prompt.message(), QStringLiteral("You moved %1 to the Trash. Hollowmere is free: if it helped, you "
                                                   "can support the project by buying me a coffee.")
                                        .arg(SizeFormat{}.format(uint64_t{1'500'000})));
        EXPECT_EQ(prompt.tipButton()->accessibleName(), QStringLiteral("Buy me a coffee: leave a tip on Ko-fi"));
        EXPECT_EQ(prompt.tipButton()->iconSize().height(), 44);
        QTimer::singleShot(0, [&prompt, leave] { QTest::keyClick(&prompt, leave ? Qt::Key_Return : Qt::Key_Escape); });
        EXPECT_EQ(prompt.exec(), leave ? QDialog::Accepted : QDialog::Rejected);
    }
}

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
        AdminStepsSheet sheet(model(), c.step, window.get());
        sheet.open();
        EXPECT_EQ(sheet.windowModality(), Qt::WindowModal);
        EXPECT_EQ(sheet.title(), c.title);
        EXPECT_EQ(sheet.buttonTexts(), c.buttons);
        EXPECT_TRUE(sheet.button(c.buttons.last())->isDefault());
        EXPECT_EQ(sheet.isPolling(), c.polls);
        QTest::keyClick(&sheet, Qt::Key_Escape);
        EXPECT_FALSE(sheet.isVisible());
        EXPECT_FALSE(sheet.isPolling());
    }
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
            palette.setColor(QPalette::Window, QColor(0x2b, 0x2f, 0x36));
            palette.setColor(QPalette::WindowText, QColor(0xe8, 0xe6, 0xe3));
        }
        QApplication::setPalette(palette);
        QCoreApplication::processEvents();
        const QColor canvas = Theme::color(VellicorTheme::canvas, palette);
        auto* startView = shown<StartView>();
        ASSERT_NE(startView, nullptr);
        const QImage start = startView->grab().toImage();
        EXPECT_EQ(start.pixelColor(4, start.height() - 4), canvas);
        EXPECT_EQ(start.pixelColor(start.width() - 30, start.height() / 2), canvas);

        ScanSession session(ScanTarget{QUrl::fromLocalFile("/tmp"), "tmp", std::nullopt}, false);
        ScanningView scanning(session, SizeFormat{}, [] {});
        scanning.resize(900, 600);
        const QImage scanningShown = scanning.grab().toImage();
        EXPECT_EQ(scanningShown.pixelColor(4, 4), canvas);
    }
    QApplication::setPalette(original);
}

// A chain of folders eight levels deep under the root, each with a file beside the next folder.
class MapTest : public ::testing::Test {
protected:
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
        map = std::make_unique<MapView>(*report, SizeFormat{}, ItemMenu::Services{&fileManager, nullptr, nullptr});
        map->resize(700, 700);
        map->show();
    }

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

TEST_F(MapTest, PathBarAndCentreLabelFollowTheFocusAndThePointer) {
    // At the root: one crumb, and the item count instead of "Click to go up".
    EXPECT_EQ(map->pathBar().crumbs().size(), 1u);
    QStringList lines = map->centerLabel().lines();
    EXPECT_EQ(lines.first(), QStringLiteral("Data"));
    EXPECT_EQ(lines.last(), CountPhrase::items(report->storage().itemCount(FileTree::root())));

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
    const NodeID file = report->storage().child(1, atDepth(2));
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

} // namespace
} // namespace hollowmere

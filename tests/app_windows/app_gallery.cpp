// Renders the main window's start screen, the scanning screen, a report (its folder list, then
// its largest files), the report with three items in its cleanup tray, the confirmation of their
// move and the notice after it, a report of odd cases (folders that could not be read, names
// with line breaks, bytes that are not UTF-8, long names, a move that went halfway), the About
// window, the tip prompt and the administrator steps sheet, light and dark, at pixel ratio 1 and 2, into a folder:
// app_gallery DIRECTORY. The app runs with fixed volumes and scans a small generated folder, so that every run draws
// the same pictures.
#include "../support/gallery.h"
#include "model/app_translation.h"
#include "model/app_version.h"
#include "model/helper_registration.h"
#include "model/problem_report.h"
#include "model/report_model.h"
#include "model/settings_keys.h"
#include "model/terms_of_use.h"
#include "platform/settings_store.h"
#include "screens/about_dialog.h"
#include "screens/admin_steps_sheet.h"
#include "screens/app_commands.h"
#include "screens/app_delegate.h"
#include "screens/main_window.h"
#include "screens/problem_report_alert.h"
#include "screens/report_view.h"
#include "screens/scanning_view.h"
#include "screens/settings_window.h"
#include "screens/snapshots_sheet.h"
#include "screens/terms_view.h"
#include "screens/theme.h"
#include "screens/tip_prompt_view.h"
#include "support/tree_builder.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

using namespace hollowmere;

namespace {

class NoRegistration : public HelperRegistration {
public:
    QCoro::Task<Status> status() override { co_return Status::notRegistered; }
    QCoro::Task<std::optional<QString>> enable() override { co_return QString(); }
};

class NoDesktop : public FileManager, public UrlOpener, public Ejector {
public:
    void reveal(const std::vector<std::string>&, Failed) override {}
    bool open(const QUrl&) override { return false; }
    QCoro::Task<std::optional<QString>> eject(QString) override { co_return std::nullopt; }
};

void write(const QString& path, size_t bytes) {
    std::ofstream(path.toStdString()) << std::string(bytes, 'x');
}

// A project folder with a few levels and sizes spread over several orders.
void makeFolder(const QDir& root) {
    const char* folders[] = {"Photos", "Photos/2025", "Photos/2026", "Music",    "Music/Live",
                             "Videos", "Code",        "Code/build",  "Code/src", "Documents"};
    for (const char* folder : folders)
        root.mkpath(QString::fromLatin1(folder));
    size_t size = 3'000'000;
    int n = 0;
    for (const char* folder : folders) {
        for (int i = 0; i < 4; ++i) {
            write(root.filePath(QStringLiteral("%1/item-%2.bin").arg(QString::fromLatin1(folder)).arg(++n)), size);
            size = size * 7 / 10 + 40'000;
        }
    }
    // A few small files, which the folder list sums up in one row.
    for (int i = 0; i < 6; ++i)
        write(root.filePath(QStringLiteral("note-%1.txt").arg(i + 1)), 200);
}

// A home folder of odd cases: two folders that could not be read, names with a line break,
// with bytes that are not UTF-8 and far longer than a row, and a deep path of long names.
FileTree oddTree() {
    using Kind = FileTree::Kind;
    test::TreeBuilder b("/home/someone", "someone");
    const int32_t top =
        b.add(0, {{"Videos", Kind::folder},
                  {"dir\nwith\nnewlines", Kind::folder},
                  {"holiday recording from the summer of 2025, uncut and not yet sorted, camera two.mkv", Kind::file,
                   1'900'000'000},
                  {"bad\xff\xfeutf8.bin", Kind::file, 420'000'000},
                  {"Private", Kind::folder, 0, FileTree::Flags::restricted},
                  {"rules.d", Kind::folder, 0, FileTree::Flags::restricted},
                  {".bashrc", Kind::file, 4'000},
                  {".profile", Kind::file, 1'000}});
    b.add(top, {{"Trip to the mountains with the whole family and friends", Kind::folder}});
    b.add(top + 1, {{"tab\there.txt", Kind::file, 250'000'000}, {"plain.txt", Kind::file, 90'000'000}});
    const int32_t deep = b.add(top + 8, {{"Day three: the long walk up to the lake above the village", Kind::folder}});
    b.add(deep, {{"Raw footage from the second camera, not colour graded", Kind::folder}});
    b.add(deep + 1, {{"clip-0001.mov", Kind::file, 2'400'000'000}, {"clip-0002.mov", Kind::file, 1'300'000'000}});
    return b.build();
}

// Snapper with two snapshots its cleanup deletes and the one the system boots from, sizes known.
class FixedSnapper : public SnapshotTool {
public:
    QCoro::Task<Configs> listConfigs() override { co_return Configs{{{"root", "/"}}, std::nullopt}; }
    QCoro::Task<ListSnapshotsReply> listSnapshots(std::string) override {
        co_return ListSnapshotsReply{{{1, 1'765'000'000, "first root filesystem", "", 16'384, true},
                                      {41, 1'765'500'000, "zypp(zypper) before update", "number", 1'450'000'000, false},
                                      {47, 1'765'620'000, "timeline", "timeline", 312'000'000, false}},
                                     std::nullopt};
    }
    QCoro::Task<DeleteSnapshotReply> deleteSnapshot(std::string, uint32_t) override { co_return {}; }
};

// `sheet`, a window-modal dialog, is drawn over the window where a desktop shows it: centred,
// below the title.
// An export as ncdu writes it for a small web server's /srv, with fixed sizes and date.
void writeServerScan(const QString& path) {
    std::string text = "[1,2,{\"progname\":\"ncdu\",\"progver\":\"1.18\",\"timestamp\":1797140000},\n"
                       "[{\"name\":\"/srv\",\"dsize\":4096}";
    const std::pair<const char*, std::vector<std::pair<const char*, uint64_t>>> folders[] = {
        {"backups",
         {{"db-2026-12-01.sql.gz", 18'400'000'000},
          {"db-2026-12-08.sql.gz", 18'900'000'000},
          {"site-2026-12.tar.zst", 6'200'000'000}}},
        {"www", {{"video-intro.mp4", 2'300'000'000}, {"assets.tar", 900'000'000}, {"index.html", 16384}}},
        {"postgres", {{"base.1", 9'800'000'000}, {"base.2", 7'100'000'000}, {"pg_wal", 1'600'000'000}}},
        {"logs", {{"access.log", 3'400'000'000}, {"access.log.1", 2'900'000'000}, {"error.log", 120'000'000}}},
        {"home", {{"deploy.tar", 1'100'000'000}, {"notes.txt", 8192}}},
    };
    for (const auto& [folder, files] : folders) {
        text += ",\n[{\"name\":\"" + std::string(folder) + "\",\"dsize\":4096}";
        for (const auto& [name, size] : files)
            text += ",\n{\"name\":\"" + std::string(name) + "\",\"dsize\":" + std::to_string(size) + "}";
        text += "]";
    }
    text += ",\n[{\"name\":\"lost+found\",\"read_error\":true}]]]\n";
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(text.data(), static_cast<qint64>(text.size()));
}

bool save(QWidget& window, const QDir& out, const QString& screen, bool dark, QWidget* sheet = nullptr) {
    if (!sheet) return gallery::save(window, out, screen, dark);
    return gallery::save(window, out, screen, dark, [&](QImage& image) {
        QPainter painter(&image);
        painter.fillRect(QRect(QPoint(), window.size()), QColor(0, 0, 0, 60));
        const QPoint at((window.width() - sheet->width()) / 2, 40);
        painter.setPen(QColor(0, 0, 0, 90));
        painter.drawRect(QRect(at, sheet->size()).adjusted(-1, -1, 0, 0));
        painter.end();
        sheet->render(&image, at);
    });
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    AppTranslation translation;
    translation.install(std::nullopt);
    if (argc < 2) {
        std::fprintf(stderr, "usage: app_gallery DIRECTORY\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    const QPalette light = gallery::useFixedLook();
    QTemporaryDir scratch;
    const QDir folder(scratch.filePath(QStringLiteral("Projects")));
    QDir(scratch.path()).mkdir(QStringLiteral("Projects"));
    makeFolder(folder);

    int failures = 0;
    // Everything in English, light and dark; then the new screens and the report in Italian.
    for (int pass = 0; pass < 4; ++pass) {
        const bool italian = pass >= 2;
        const bool dark = pass % 2 == 1;
        if (italian) translation.install(QStringLiteral("it"));
        QApplication::setPalette(dark ? gallery::darkPalette() : light);
        const QString language = italian ? QStringLiteral("-it") : QString();
        // The pictures of this pass: in Italian only those of the screens that carry most text.
        const auto save = [&](QWidget& shown, const QString& screen, QWidget* sheet = nullptr) {
            static const QStringList inItalian = {"report",         "confirmation",     "terms",
                                                  "problem-report", "settings-general", "settings-permissions"};
            if (italian && !inItalian.contains(screen)) return true;
            return ::save(shown, out, screen + language, dark, sheet);
        };
        SettingsStore settings(scratch.filePath(QStringLiteral("%1%2.conf").arg(dark ? "dark" : "light", language)));
        settings.setValue(SettingsKeys::key(SettingsKeys::termsAcceptedVersion), TermsOfUse::currentVersion);
        if (italian) settings.setValue(SettingsKeys::key(SettingsKeys::appleLanguages), QStringList{"it"});
        AppModel::Services services;
        services.settings = &settings;
        HelperClient::Options options;
        options.socketPath = scratch.filePath(QStringLiteral("no.socket")).toStdString();
        services.helper = std::make_unique<HelperClient>(std::make_unique<NoRegistration>(), settings, options);
        services.listVolumes = [] {
            Volume disk{"/",   "System", 512'000'000'000, 203'000'000'000, 203'000'000'000, 0, true, true, false,
                        false, true,     "ext4"};
            Volume stick{"/media/stick", "Photos Backup", 64'000'000'000, 12'500'000'000, 12'500'000'000, 0,
                         false,          false,           true,           false,          true,           "exFAT"};
            return Volumes{disk, stick};
        };
        services.readVolume = [](const std::string&) { return std::optional<Volume>(); };
        AppDelegate::Desktop services2;
        services2.fileManager = std::make_unique<NoDesktop>();
        services2.urlOpener = std::make_unique<NoDesktop>();
        services2.ejector = std::make_unique<NoDesktop>();
        AppDelegate delegate(std::move(services), std::move(services2));
        if (italian) delegate.runningLanguage = QStringLiteral("it");
        MainWindow window(delegate);
        window.show();
        (void)QTest::qWaitForWindowExposed(&window);
        (void)QTest::qWaitFor([&] { return delegate.model().volumesLoaded(); }, 5000);
        QTest::qWait(100);
        if (!save(window, QStringLiteral("start"))) ++failures;
        delegate.openUrls({QUrl::fromLocalFile(folder.path())});
        if (!QTest::qWaitFor([&] { return delegate.model().screen().kind == Screen::Kind::report; }, 10000)) {
            std::fprintf(stderr, "the scan did not end\n");
            return 1;
        }
        QTest::qWait(100);
        if (!save(window, QStringLiteral("report"))) ++failures;
        // The largest files of the same scan, the largest one selected.
        ReportModel& report = *delegate.model().screen().report;
        report.setListMode(ReportModel::ListMode::largest);
        if (!report.largestList().empty()) report.setSelection({report.largestList().front()});
        QTest::qWait(50);
        if (!save(window, QStringLiteral("report-largest"))) ++failures;
        report.setListMode(ReportModel::ListMode::folder);
        report.setSelection({});
        // The smallest window, as on a small screen.
        const QSize usual = window.size();
        window.resize(MainWindow::minimumWindowSize);
        QTest::qWait(150);
        if (!save(window, QStringLiteral("report-small"))) ++failures;
        window.resize(usual);
        QTest::qWait(100);

        // The cleanup tray with three items, the confirmation, and the notice after a move.
        const FileTree& tree = report.storage();
        ReportModel::NodeList tray;
        for (const NodeID top : tree.children(FileTree::root())) {
            if (tray.size() == 3) break;
            const std::string name = tree.name(top);
            if (name == "Videos" || name == "Code") tray.push_back(top);
            if (name == "Photos") tray.push_back(tree.child(0, top));
        }
        report.addToCleanup(tray);
        QTest::qWait(100);
        if (!save(window, QStringLiteral("cleanup"))) ++failures;
        report.setIsConfirmingTrash(true);
        QTest::qWait(100);
        auto* confirmation = window.findChild<QMessageBox*>(QStringLiteral("trashConfirmation"));
        if (!confirmation) {
            std::fprintf(stderr, "no confirmation\n");
            return 1;
        }
        if (!save(window, QStringLiteral("confirmation"), confirmation)) ++failures;
        report.setIsConfirmingTrash(false);
        uint64_t bytes = 0;
        for (const NodeID node : report.cleanup())
            bytes += tree.size(node);
        // As after the move: the tray is empty and the notice tells what went.
        report.removeAllFromCleanup();
        report.setNotice(Notice{Notice::Trashed{bytes, HelperMoves{{}, 3, 0}, 0, true}});
        QTest::qWait(100);
        if (!save(window, QStringLiteral("notice"))) ++failures;

        // A server's scan written by ncdu and opened here.
        const QString serverScan = scratch.filePath(QStringLiteral("server.json"));
        writeServerScan(serverScan);
        delegate.model().openScan(serverScan);
        if (!QTest::qWaitFor(
                [&] {
                    const Screen& screen = delegate.model().screen();
                    return screen.kind == Screen::Kind::report && screen.report && screen.report->imported();
                },
                10000)) {
            std::fprintf(stderr, "the server scan did not open\n");
            return 1;
        }
        QTest::qWait(100);
        if (!save(window, QStringLiteral("opened-scan"))) ++failures;

        // Odd cases, shown at the top and deep down, with a move that went halfway.
        {
            ReportModel odd(oddTree(),
                            ScanTarget{QUrl::fromLocalFile(QStringLiteral("/home/someone")), QStringLiteral("someone"),
                                       std::nullopt},
                            std::nullopt, nullptr, false, settings);
            odd.scanAsAdministrator = [] {};
            // Node 4 is the file whose name is not UTF-8.
            odd.setNotice(Notice{
                Notice::NotMoved{1, QStringLiteral("It couldn't be moved into the Trash: you don't have permission."),
                                 odd.displayName(NodeID{4}), 2, 2'320'000'000}});
            delegate.model().setScreen(Screen::showing(&odd));
            QTest::qWait(150);
            if (!save(window, QStringLiteral("report-odd-names"))) ++failures;
            NodeID deepest = FileTree::root();
            while (odd.storage().childCount(deepest) > 0)
                deepest = odd.storage().children(deepest).front();
            odd.open(*odd.storage().parent(deepest));
            QTest::qWait(150);
            if (!save(window, QStringLiteral("report-long-path"))) ++failures;
            delegate.model().setScreen(Screen::start());
            QTest::qWait(50);
        }

        ScanSession session(ScanTarget{QUrl::fromLocalFile(folder.path()), QStringLiteral("Projects"), std::nullopt},
                            false);
        // A fixed folder, so that every run draws the same picture.
        session.setProgress({12'345, 1'234'567'890, "/home/someone/Projects/Photos/2026"});
        ScanningView scanning(session, SizeFormat{}, [] {});
        scanning.resize(window.size());
        if (!save(scanning, QStringLiteral("scanning"))) ++failures;

        window.commands().showAbout();
        QTest::qWait(50);
        if (!save(*window.commands().aboutDialog(), QStringLiteral("about"))) ++failures;
        window.commands().aboutDialog()->close();

        TipPromptView tip(2'340'000'000, SizeFormat{});
        tip.adjustSize();
        if (!save(tip, QStringLiteral("tip-prompt"))) ++failures;

        AdminStepsSheet sheet(delegate.model(), AdminStep::approve, &window);
        sheet.adjustSize();
        if (!save(sheet, QStringLiteral("admin-steps"))) ++failures;

        // The terms, as a new user meets them.
        NoDesktop nowhere;
        TermsView terms(delegate.model(), nowhere, delegate.runningLanguage);
        terms.resize(window.size());
        terms.show();
        QTest::qWait(50);
        if (!save(terms, QStringLiteral("terms"))) ++failures;
        terms.hide();

        // The problem report with a fixed summary.
        const QString summary = ProblemReport::systemSummary(
            AppVersion::text(), QByteArray("PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"),
            QByteArray("6.1.0-18-amd64"), true);
        ProblemReportAlert problem(AppVersion::text(), summary, nowhere, nullptr, &window);
        problem.show();
        QTest::qWait(50);
        if (!save(problem, QStringLiteral("problem-report"))) ++failures;
        problem.hide();

        // Both panes of the settings, a language change pending and some space freed.
        settings.setValue(SettingsKeys::key(SettingsKeys::movedToTrashBytes), qlonglong(4'250'000'000));
        window.commands().showSettings();
        SettingsWindow* settingsWindow = window.commands().settingsWindow();
        settingsWindow->findChild<QComboBox*>(QStringLiteral("languagePicker"))->setCurrentIndex(italian ? 1 : 2);
        QTest::qWait(50);
        if (!save(*settingsWindow, QStringLiteral("settings-general"))) ++failures;
        settingsWindow->setSection(SettingsWindow::Section::permissions);
        QTest::qWait(50);
        if (!save(*settingsWindow, QStringLiteral("settings-permissions"))) ++failures;
        settingsWindow->close();

        FixedSnapper snapper;
        Volume root{"/",   "System", 512'000'000'000, 203'000'000'000, 203'000'000'000, 0, true, true, false,
                    false, true,     "btrfs"};
        MountEntry mount;
        mount.mountPoint = "/";
        mount.fsType = "btrfs";
        SnapshotList::Environment environment;
        environment.isAdministrator = [] { return true; };
        environment.mounts = [] { return std::optional<MountTable>(MountTable()); };
        SnapshotList snapshots(root, mount, snapper, nullptr, environment);
        QCoro::waitFor(snapshots.refresh());
        snapshots.setOutcome(SnapshotList::Outcome{SnapshotList::Outcome::Kind::deleted,
                                                   QStringLiteral("Thursday 4 December, 09:20"),
                                                   2'140'000'000,
                                                   200'860'000'000,
                                                   203'000'000'000,
                                                   {}});
        SnapshotsSheet snapshotsSheet(
            snapshots, SizeFormat{}, [] {}, &window);
        snapshotsSheet.show();
        QTest::qWait(100);
        if (!save(window, QStringLiteral("snapshots"), &snapshotsSheet)) ++failures;
        snapshotsSheet.close();
    }
    return failures == 0 ? 0 : 1;
}

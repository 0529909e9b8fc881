// Renders the main window's start screen, the scanning screen, a report (its folder list, then
// its largest files), the report with three items in its cleanup tray, the confirmation of their
// move and the notice after it, the About window, the tip prompt and the administrator steps
// sheet, light and dark, at pixel ratio 1 and 2, into a folder: app_gallery DIRECTORY. The app
// runs with fixed volumes and scans a small generated folder, so that every run draws the same
// pictures.
#include "../support/gallery.h"
#include "model/helper_registration.h"
#include "model/report_model.h"
#include "model/settings_keys.h"
#include "platform/settings_store.h"
#include "screens/about_dialog.h"
#include "screens/admin_steps_sheet.h"
#include "screens/app_commands.h"
#include "screens/app_delegate.h"
#include "screens/main_window.h"
#include "screens/report_view.h"
#include "screens/scanning_view.h"
#include "screens/snapshots_sheet.h"
#include "screens/theme.h"
#include "screens/tip_prompt_view.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <fstream>

using namespace hollowmere;

namespace {

class NoRegistration : public HelperRegistration {
public:
    QCoro::Task<Status> status() override { co_return Status::notRegistered; }
    QCoro::Task<std::optional<QString>> enable() override { co_return QString(); }
};

class NoDesktop : public FileManager, public UrlOpener, public Ejector {
public:
    void reveal(const QStringList&) override {}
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
    for (const bool dark : {false, true}) {
        QApplication::setPalette(dark ? gallery::darkPalette() : light);
        SettingsStore settings(scratch.filePath(dark ? QStringLiteral("dark.conf") : QStringLiteral("light.conf")));
        settings.setValue(SettingsKeys::key(SettingsKeys::termsAcceptedVersion), QStringLiteral("2026-12-02"));
        AppModel::Services services;
        services.settings = &settings;
        HelperClient::Options options;
        options.socketPath = scratch.filePath(QStringLiteral("no.socket")).toStdString();
        services.helper = std::make_unique<HelperClient>(std::make_unique<NoRegistration>(), settings, options);
        services.listVolumes = [] {
            Volume disk{"/",   "System", 512'000'000'000, 203'000'000'000, 203'000'000'000, true, true, false,
                        false, true,     "ext4"};
            Volume stick{"/media/stick", "Photos Backup", 64'000'000'000, 12'500'000'000, 12'500'000'000, false, false,
                         true,           false,           true,           "exFAT"};
            return Volumes{disk, stick};
        };
        services.readVolume = [](const std::string&) { return std::optional<Volume>(); };
        AppDelegate::Desktop services2;
        services2.fileManager = std::make_unique<NoDesktop>();
        services2.urlOpener = std::make_unique<NoDesktop>();
        services2.ejector = std::make_unique<NoDesktop>();
        AppDelegate delegate(std::move(services), std::move(services2));
        MainWindow window(delegate);
        window.show();
        (void)QTest::qWaitForWindowExposed(&window);
        (void)QTest::qWaitFor([&] { return delegate.model().volumesLoaded(); }, 5000);
        QTest::qWait(100);
        if (!save(window, out, QStringLiteral("start"), dark)) ++failures;
        delegate.openUrls({QUrl::fromLocalFile(folder.path())});
        if (!QTest::qWaitFor([&] { return delegate.model().screen().kind == Screen::Kind::report; }, 10000)) {
            std::fprintf(stderr, "the scan did not end\n");
            return 1;
        }
        QTest::qWait(100);
        if (!save(window, out, QStringLiteral("report"), dark)) ++failures;
        // The largest files of the same scan, the largest one selected.
        ReportModel& report = *delegate.model().screen().report;
        report.setListMode(ReportModel::ListMode::largest);
        if (!report.largestList().empty()) report.setSelection({report.largestList().front()});
        QTest::qWait(50);
        if (!save(window, out, QStringLiteral("report-largest"), dark)) ++failures;
        report.setListMode(ReportModel::ListMode::folder);
        report.setSelection({});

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
        if (!save(window, out, QStringLiteral("cleanup"), dark)) ++failures;
        report.setIsConfirmingTrash(true);
        QTest::qWait(100);
        auto* confirmation = window.findChild<QMessageBox*>(QStringLiteral("trashConfirmation"));
        if (!confirmation) {
            std::fprintf(stderr, "no confirmation\n");
            return 1;
        }
        if (!save(window, out, QStringLiteral("confirmation"), dark, confirmation)) ++failures;
        report.setIsConfirmingTrash(false);
        uint64_t bytes = 0;
        for (const NodeID node : report.cleanup())
            bytes += tree.size(node);
        // As after the move: the tray is empty and the notice tells what went.
        report.removeAllFromCleanup();
        report.setNotice(Notice{Notice::Trashed{bytes, HelperMoves{{}, 3, 0}, 0, true}});
        QTest::qWait(100);
        if (!save(window, out, QStringLiteral("notice"), dark)) ++failures;

        ScanSession session(ScanTarget{QUrl::fromLocalFile(folder.path()), QStringLiteral("Projects"), std::nullopt},
                            false);
        // A fixed folder, so that every run draws the same picture.
        session.setProgress({12'345, 1'234'567'890, "/home/someone/Projects/Photos/2026"});
        ScanningView scanning(session, SizeFormat{}, [] {});
        scanning.resize(window.size());
        if (!save(scanning, out, QStringLiteral("scanning"), dark)) ++failures;

        window.commands().showAbout();
        QTest::qWait(50);
        if (!save(*window.commands().aboutDialog(), out, QStringLiteral("about"), dark)) ++failures;
        window.commands().aboutDialog()->close();

        TipPromptView tip(2'340'000'000, SizeFormat{});
        tip.adjustSize();
        if (!save(tip, out, QStringLiteral("tip-prompt"), dark)) ++failures;

        AdminStepsSheet sheet(delegate.model(), AdminStep::approve, &window);
        sheet.adjustSize();
        if (!save(sheet, out, QStringLiteral("admin-steps"), dark)) ++failures;
        sheet.close();

        FixedSnapper snapper;
        Volume root{"/",   "System", 512'000'000'000, 203'000'000'000, 203'000'000'000, true, true, false,
                    false, true,     "Btrfs"};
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
        if (!save(window, out, QStringLiteral("snapshots"), dark, &snapshotsSheet)) ++failures;
        snapshotsSheet.close();
    }
    return failures == 0 ? 0 : 1;
}

#include "screens/app_commands.h"

#include "model/app_model.h"
#include "model/app_version.h"
#include "model/problem_report.h"
#include "model/product_site.h"
#include "model/termination.h"
#include "model/tip_jar.h"
#include "screens/about_dialog.h"
#include "screens/app_delegate.h"
#include "screens/csv_export.h"
#include "screens/reveal_items.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QUndoStack>

namespace hollowmere {

namespace {

QString folderPanel(QWidget* parent) {
    QFileDialog panel(parent, AppCommands::tr("Choose a folder or a disk to scan."));
    panel.setFileMode(QFileDialog::Directory);
    panel.setOption(QFileDialog::ShowDirsOnly);
    panel.setLabelText(QFileDialog::Accept, AppCommands::tr("Scan"));
    if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty()) return {};
    return panel.selectedFiles().constFirst();
}

QString csvPanel(QWidget* parent, const QString& proposedName) {
    return QFileDialog::getSaveFileName(parent, AppCommands::tr("Export as CSV…"), proposedName,
                                        AppCommands::tr("Comma-separated values (*.csv)"));
}

} // namespace

AppCommands::AppCommands(AppDelegate& delegate, QMainWindow& window, QUndoStack& undoStack)
    : QObject(&window)
    , delegate_(delegate)
    , model_(delegate.model())
    , window_(window)
    , undoStack_(undoStack) {
    chooseFolder = folderPanel;
    chooseCsvFile = csvPanel;
    QMenuBar* bar = window.menuBar();
    AppModel& model = model_;

    QMenu* file = bar->addMenu(tr("&File"));
    add(file, QStringLiteral("scanFolder"), tr("Scan Folder…"), [this] {
        scanFolder();
    })->setShortcut(QKeySequence::Open);
    file->addSeparator();
    add(file, QStringLiteral("rescanFolder"), tr("Rescan This Folder"), [this] {
        if (ReportModel* r = shownReport()) r->rescan();
    })->setShortcut(QKeySequence(tr("Ctrl+R")));
    add(file, QStringLiteral("rescanEverything"), tr("Rescan Everything"), [&model] {
        model.rescanEverything();
    })->setShortcut(QKeySequence(tr("Ctrl+Shift+R")));
    administratorScan_ = add(file, QStringLiteral("administratorScan"), QString(), [this, &model] {
        if (ReportModel* r = shownReport()) {
            model.scanAsAdministrator(r->target());
            return;
        }
        for (const Volume& volume : model.volumes()) {
            if (!volume.isStartupDisk) continue;
            model.scanAsAdministrator(ScanTarget{QUrl::fromLocalFile(QString::fromStdString(volume.url)),
                                                 QString::fromStdString(volume.name), volume});
            return;
        }
    });
    file->addSeparator();
    add(file, QStringLiteral("exportCsv"), tr("Export as CSV…"), [this] {
        exportCsv();
    })->setShortcut(QKeySequence(tr("Ctrl+Shift+E")));
    file->addSeparator();
    add(file, QStringLiteral("showInFileManager"), tr("Show in File Manager"), [this] { showInFileManager(); });
    file->addSeparator();
    QAction* quitAction = add(file, QStringLiteral("quit"), tr("Quit Hollowmere"), [this] { quit(); });
    quitAction->setShortcut(QKeySequence::Quit);
    quitAction->setMenuRole(QAction::QuitRole);

    QMenu* edit = bar->addMenu(tr("&Edit"));
    // Through the report, which refuses while it rescans.
    add(edit, QStringLiteral("undo"), tr("Undo"), [this] {
        if (ReportModel* r = shownReport()) r->undo();
    })->setShortcut(QKeySequence::Undo);
    edit->addSeparator();
    add(edit, QStringLiteral("quickLook"), tr("Quick Look"), [this] {
        if (ReportModel* r = shownReport()) r->togglePreview(r->selectedItems());
    })->setShortcut(QKeySequence(tr("Ctrl+Y")));
    add(edit, QStringLiteral("addToCleanup"), tr("Add to Cleanup"), [this] {
        if (ReportModel* r = shownReport()) r->addToCleanup(r->selectedItems());
    })->setShortcut(QKeySequence(tr("Ctrl+Backspace")));
    add(edit, QStringLiteral("moveToTrash"), tr("Move to Trash…"), [this] {
        if (ReportModel* r = shownReport(); r && !r->isConfirmingTrash()) r->setIsConfirmingTrash(true);
    });

    QMenu* view = bar->addMenu(tr("&View"));
    add(view, QStringLiteral("folderMode"), tr("Folder"), [this] {
        if (ReportModel* r = shownReport()) r->setListMode(ReportModel::ListMode::folder);
    })->setShortcut(QKeySequence(tr("Ctrl+1")));
    add(view, QStringLiteral("largestMode"), tr("Largest Files"), [this] {
        if (ReportModel* r = shownReport()) r->setListMode(ReportModel::ListMode::largest);
    })->setShortcut(QKeySequence(tr("Ctrl+2")));
    view->addSeparator();

    QMenu* go = bar->addMenu(tr("&Go"));
    add(go, QStringLiteral("back"), tr("Back"), [this] {
        if (ReportModel* r = shownReport()) r->goBack();
    })->setShortcut(QKeySequence(tr("Ctrl+[")));
    add(go, QStringLiteral("forward"), tr("Forward"), [this] {
        if (ReportModel* r = shownReport()) r->goForward();
    })->setShortcut(QKeySequence(tr("Ctrl+]")));
    add(go, QStringLiteral("enclosingFolder"), tr("Enclosing Folder"), [this] {
        if (ReportModel* r = shownReport()) r->goToEnclosingFolder();
    })->setShortcut(QKeySequence(tr("Ctrl+Up")));
    add(go, QStringLiteral("openSelectedFolder"), tr("Open Selected Folder"), [this] {
        ReportModel* r = shownReport();
        if (r && r->selection().size() == 1) r->open(*r->selection().begin());
    })->setShortcut(QKeySequence(tr("Ctrl+Down")));
    go->addSeparator();
    add(go, QStringLiteral("disks"), tr("Disks"), [&model] {
        if (model.screen().kind == Screen::Kind::scanning) model.cancelScan();
        model.setScreen(Screen::start());
    })->setShortcut(QKeySequence(tr("Ctrl+Shift+D")));
    add(go, QStringLiteral("lastResult"), tr("Last Result"), [&model] {
        if (model.showsLastResult()) model.setScreen(Screen::showing(model.lastReport()));
    })->setShortcut(QKeySequence(tr("Ctrl+Shift+L")));

    QMenu* help = bar->addMenu(tr("&Help"));
    UrlOpener& opener = delegate.urlOpener();
    const std::optional<QString> language = delegate.runningLanguage;
    add(help, QStringLiteral("help"), tr("Hollowmere Help"), [&opener, language] {
        ProductSite::openWebPage(opener, QStringLiteral("/guida"), QStringLiteral("/en/guide"), language);
    })->setShortcut(QKeySequence::HelpContents);
    help->addSeparator();
    add(help, QStringLiteral("reportProblem"), tr("Report a Problem…"), [this, &opener] {
        opener.open(
            ProblemReport::mailUrl(AppVersion::text(), ProblemReport::systemSummary(model_.hasFullDiskAccess())));
    });
    add(help, QStringLiteral("tip"), tr("Buy Me a Coffee"),
        [this, &opener] { TipJar::openTipPage(model_.settings(), opener, AppVersion::text()); });
    help->addSeparator();
    add(help, QStringLiteral("privacy"), tr("Privacy"), [&opener, language] {
        ProductSite::openWebPage(opener, QStringLiteral("/privacy"), QStringLiteral("/en/privacy"), language);
    });
    add(help, QStringLiteral("terms"), tr("Terms of Use"), [&opener, language] {
        ProductSite::openWebPage(opener, QStringLiteral("/condizioni"), QStringLiteral("/en/terms"), language);
    });
    QAction* about = add(help, QStringLiteral("about"), tr("About Hollowmere"), [this] { showAbout(); });
    about->setMenuRole(QAction::AboutRole);

    for (auto signal : {&AppModel::screenChanged, &AppModel::termsAcceptedChanged, &AppModel::lastReportChanged,
                        &AppModel::volumesChanged})
        connect(&model, signal, this, [this] {
            watchReport();
            refresh();
        });
    connect(&undoStack_, &QUndoStack::canUndoChanged, this, &AppCommands::refresh);
    connect(&undoStack_, &QUndoStack::undoTextChanged, this, &AppCommands::refresh);
    watchReport();
    refresh();
}

QAction* AppCommands::add(QMenu* menu, const QString& objectName, const QString& text, std::function<void()> run) {
    auto* action = new QAction(text, menu);
    action->setObjectName(objectName);
    connect(action, &QAction::triggered, this, [run = std::move(run)] { run(); });
    menu->addAction(action);
    return action;
}

QAction* AppCommands::action(const QString& objectName) const {
    return window_.menuBar()->findChild<QAction*>(objectName);
}

ReportModel* AppCommands::shownReport() const {
    const Screen& screen = model_.screen();
    return screen.kind == Screen::Kind::report ? screen.report.data() : nullptr;
}

void AppCommands::watchReport() {
    ReportModel* report = shownReport();
    if (report == watched_) return;
    for (const auto& connection : reportConnections_)
        disconnect(connection);
    reportConnections_.clear();
    watched_ = report;
    if (!report) return;
    report->setUndoStack(&undoStack_);
    for (auto signal :
         {&ReportModel::selectionChanged, &ReportModel::backStackChanged, &ReportModel::forwardStackChanged,
          &ReportModel::focusChanged, &ReportModel::isRescanningChanged, &ReportModel::pendingFileWorkChanged,
          &ReportModel::cleanupChanged, &ReportModel::revisionChanged, &ReportModel::isConfirmingTrashChanged})
        reportConnections_.push_back(connect(report, signal, this, &AppCommands::refresh));
}

void AppCommands::refresh() {
    ReportModel* r = shownReport();
    const bool terms = model_.termsAccepted();
    const bool idle = r && !r->isRescanning() && r->pendingFileWork() <= 0;
    auto enable = [this](const char* name, bool on) { action(QString::fromLatin1(name))->setEnabled(on); };
    enable("scanFolder", terms);
    enable("rescanFolder", idle);
    enable("rescanEverything", idle);
    bool administrator = terms && model_.screen().kind != Screen::Kind::scanning;
    if (administrator && r) administrator = idle && (!r->volume() || r->volume()->isLocal);
    administratorScan_->setEnabled(administrator);
    administratorScan_->setText(model_.administratorScanTitle(r && r->scannedAsAdministrator()));
    QAction* undo = action(QStringLiteral("undo"));
    undo->setEnabled(r && !r->isRescanning() && undoStack_.canUndo());
    undo->setText(undoStack_.canUndo() ? tr("Undo %1").arg(undoStack_.undoText()) : tr("Undo"));
    enable("exportCsv", r);
    enable("showInFileManager", r);
    enable("quickLook", r && !r->selection().empty());
    enable("addToCleanup", r && r->canMoveSelectionToTrash());
    enable("moveToTrash", r && r->canMoveCleanupToTrash());
    enable("folderMode", r);
    enable("largestMode", r);
    enable("back", r && !r->backStack().empty());
    enable("forward", r && !r->forwardStack().empty());
    enable("enclosingFolder", r && r->focus() != r->storage().root());
    bool opensFolder = false;
    if (r && r->selection().size() == 1) {
        const NodeID node = *r->selection().begin();
        opensFolder = r->storage().isContainer(node) && r->storage().childCount(node) > 0;
    }
    enable("openSelectedFolder", opensFolder);
    enable("lastResult", model_.showsLastResult());
}

void AppCommands::scanFolder() {
    const QString folder = chooseFolder(&window_);
    if (folder.isEmpty()) return;
    model_.scan(ScanTarget::from(QUrl::fromLocalFile(folder)));
}

void AppCommands::exportCsv() {
    ReportModel* r = shownReport();
    if (!r) return;
    const QString path = chooseCsvFile(&window_, CsvExport::proposedName(*r));
    if (path.isEmpty()) return;
    CsvExport::writeAndReport(&window_, *r, path);
}

void AppCommands::showInFileManager() {
    ReportModel* r = shownReport();
    if (!r) return;
    std::vector<std::string> paths;
    for (NodeID node : r->selectedItems())
        paths.push_back(r->storage().pathBytes(node));
    if (paths.empty()) paths.push_back(r->storage().pathBytes(r->focus()));
    revealItems(delegate_.fileManager(), paths, &window_);
}

void AppCommands::quit() {
    Termination::quitFromMenu([this] {
        if (delegate_.shouldTerminate(&window_)) QCoreApplication::quit();
    });
}

AboutDialog* AppCommands::aboutDialog() const {
    return about_;
}

void AppCommands::showAbout() {
    if (!about_) {
        about_ = new AboutDialog(&window_);
        about_->setAttribute(Qt::WA_DeleteOnClose);
    }
    about_->show();
    about_->raise();
    about_->activateWindow();
}

} // namespace hollowmere

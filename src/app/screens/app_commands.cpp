/*
 * Builds the main window's menu bar and keeps every command's enabled state and text in step with
 * the app model, the report on screen and the undo stack. Each command is a QAction made by add:
 * it gets an object name, goes into its menu and is also put on the window. Most handlers act on
 * shownReport, which is null unless the screen is a report. watchModel connects once to the model
 * and the undo stack, and watchReport swaps the connections for each report as it changes. Both
 * lead to refresh, which recomputes every action from scratch.
 */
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
#include "screens/imported_scan.h"
#include "screens/link_alert.h"
#include "screens/problem_report_alert.h"
#include "screens/report_list_model.h"
#include "screens/reveal_items.h"
#include "screens/settings_window.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressDialog>
#include <QUndoStack>

namespace hollowmere {

namespace {

// The platform's keys for a standard command, and the usual Linux one: some platform themes
// bind no keys to standard commands (Quit, Back) at all.
QList<QKeySequence> keys(QKeySequence::StandardKey standard, const QKeySequence& usual) {
    // Merges the platform's bindings with a usual key. For example, if a theme binds nothing to
    // Quit, the result is just Ctrl+Q; if it already binds Ctrl+Q, that key is not added twice.
    QList<QKeySequence> bindings = QKeySequence::keyBindings(standard);
    if (!bindings.contains(usual)) bindings.append(usual);
    return bindings;
}

QString folderPanel(QWidget* parent) {
    QFileDialog panel(parent, AppCommands::tr("Choose a folder or a disk to scan."));
    panel.setFileMode(QFileDialog::Directory);
    panel.setOption(QFileDialog::ShowDirsOnly);
    panel.setLabelText(QFileDialog::Accept, AppCommands::tr("Scan"));
    // An empty string stands for a cancel or for no selection, and scanFolder treats it as
    // "nothing chosen".
    if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty()) return {};
    return panel.selectedFiles().constFirst();
}

QString csvPanel(QWidget* parent, const QString& proposedName) {
    // Returns an empty string when the user cancels.
    return QFileDialog::getSaveFileName(parent, AppCommands::tr("Export as CSV…"), proposedName,
                                        AppCommands::tr("Comma-separated values (*.csv)"));
}

QString scanFilePanel(QWidget* parent) {
    return QFileDialog::getOpenFileName(parent, AppCommands::tr("Open Scan…"), QString(),
                                        AppCommands::tr("Scan exports of ncdu, gdu or hollowmere-scan (*.json)"));
}

} // namespace

AppCommands::AppCommands(AppDelegate& delegate, QMainWindow& window, QUndoStack& undoStack)
    : QObject(&window)
    , delegate_(delegate)
    , model_(delegate.model())
    , window_(window)
    , undoStack_(undoStack) {
    // The panels are held in members and not called directly, so another chooser can be assigned
    // in their place.
    chooseFolder = folderPanel;
    chooseCsvFile = csvPanel;
    chooseScanFile = scanFilePanel;
    QMenuBar* bar = window.menuBar();
    buildFileMenu(bar);
    buildEditMenu(bar);
    buildViewMenu(bar);
    buildGoMenu(bar);
    buildHelpMenu(bar);
    // The order matters here. refresh looks up each action by name and dereferences it, and it
    // uses administratorScan_ and deleteKey_, so every menu must be built before it runs.
    watchModel();
    watchReport();
    refresh();
}

void AppCommands::buildFileMenu(QMenuBar* bar) {
    AppModel& model = model_;
    QMenu* file = bar->addMenu(tr("&File"));
    add(file, QStringLiteral("scanFolder"), tr("Scan Folder…"), [this] {
        scanFolder();
    })->setShortcuts(keys(QKeySequence::Open, QKeySequence(Qt::CTRL | Qt::Key_O)));
    add(file, QStringLiteral("openScan"), tr("Open Scan…"), [this] {
        openScan();
    })->setShortcut(QKeySequence(tr("Ctrl+Shift+O")));
    file->addSeparator();
    add(file, QStringLiteral("rescanFolder"), tr("Rescan This Folder"), [this] {
        if (ReportModel* r = shownReport()) r->rescan();
    })->setShortcut(QKeySequence(tr("Ctrl+R")));
    add(file, QStringLiteral("rescanEverything"), tr("Rescan Everything"), [&model] {
        model.rescanEverything();
    })->setShortcut(QKeySequence(tr("Ctrl+Shift+R")));
    // The text starts empty; refresh sets it from the model's administrator-scan title.
    administratorScan_ = add(file, QStringLiteral("administratorScan"), QString(), [this, &model] {
        // With a report shown, its own target is scanned as administrator. Otherwise the first
        // volume marked as the startup disk is scanned, and with no such volume nothing happens.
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
    quitAction->setShortcuts(keys(QKeySequence::Quit, QKeySequence(Qt::CTRL | Qt::Key_Q)));
    // The quit role lets a platform menu put Quit in its own standard place.
    quitAction->setMenuRole(QAction::QuitRole);
}

void AppCommands::buildEditMenu(QMenuBar* bar) {
    QMenu* edit = bar->addMenu(tr("&Edit"));
    // Through the report, which refuses while it rescans.
    add(edit, QStringLiteral("undo"), tr("Undo"), [this] {
        if (ReportModel* r = shownReport()) r->undo();
    })->setShortcuts(keys(QKeySequence::Undo, QKeySequence(Qt::CTRL | Qt::Key_Z)));
    edit->addSeparator();
    add(edit, QStringLiteral("quickLook"), tr("Quick Look"), [this] {
        if (ReportModel* r = shownReport()) r->togglePreview(r->selectedItems());
    })->setShortcut(QKeySequence(tr("Ctrl+Y")));
    add(edit, QStringLiteral("addToCleanup"), tr("Add to Cleanup"), [this] {
        if (ReportModel* r = shownReport()) r->addToCleanup(r->selectedItems());
    })->setShortcut(QKeySequence(tr("Ctrl+Backspace")));
    add(edit, QStringLiteral("moveToTrash"), tr("Move to Trash…"), [this] {
        // This only opens the trash confirmation, and never a second one while the first is
        // showing.
        if (ReportModel* r = shownReport(); r && !r->isConfirmingTrash()) r->setIsConfirmingTrash(true);
    });
    edit->addSeparator();
    QAction* settings = add(edit, QStringLiteral("settings"), tr("Settings…"), [this] { showSettings(); });
    // Ctrl+, where the desktop's key scheme has no key for it.
    QList<QKeySequence> preferences = QKeySequence::keyBindings(QKeySequence::Preferences);
    // Same merge as keys(), with a key sequence that can be translated.
    if (!preferences.contains(QKeySequence(tr("Ctrl+,")))) preferences << QKeySequence(tr("Ctrl+,"));
    settings->setShortcuts(preferences);
    settings->setMenuRole(QAction::PreferencesRole);
    // Delete, as in file managers: the chosen items join the tray, and the confirmation asks
    // before anything moves.
    auto* deleteKey = new QAction(tr("Move to Trash…"), this);
    deleteKey->setObjectName(QStringLiteral("moveToTrashKey"));
    deleteKey->setShortcut(QKeySequence::Delete);
    connect(deleteKey, &QAction::triggered, this, [this] { moveSelectionToTrash(); });
    window_.addAction(deleteKey);
    deleteKey_ = deleteKey;
}

void AppCommands::buildViewMenu(QMenuBar* bar) {
    QMenu* view = bar->addMenu(tr("&View"));
    add(view, QStringLiteral("folderMode"), tr("Folder"), [this] {
        if (ReportModel* r = shownReport()) r->setListMode(ReportModel::ListMode::folder);
    })->setShortcut(QKeySequence(tr("Ctrl+1")));
    add(view, QStringLiteral("largestMode"), tr("Largest Files"), [this] {
        if (ReportModel* r = shownReport()) r->setListMode(ReportModel::ListMode::largest);
    })->setShortcut(QKeySequence(tr("Ctrl+2")));
    view->addSeparator();
}

void AppCommands::buildGoMenu(QMenuBar* bar) {
    AppModel& model = model_;
    QMenu* go = bar->addMenu(tr("&Go"));
    // The desktop's keys first (Alt+Left, Alt+Right, Alt+Up in file managers), then our own.
    add(go, QStringLiteral("back"), tr("Back"), [this] {
        if (ReportModel* r = shownReport()) r->goBack();
    })->setShortcuts(keys(QKeySequence::Back, QKeySequence(Qt::ALT | Qt::Key_Left)) << QKeySequence(tr("Ctrl+[")));
    add(go, QStringLiteral("forward"), tr("Forward"), [this] {
        if (ReportModel* r = shownReport()) r->goForward();
    })->setShortcuts(keys(QKeySequence::Forward, QKeySequence(Qt::ALT | Qt::Key_Right)) << QKeySequence(tr("Ctrl+]")));
    add(go, QStringLiteral("enclosingFolder"), tr("Enclosing Folder"), [this] {
        if (ReportModel* r = shownReport()) r->goToEnclosingFolder();
    })->setShortcuts({QKeySequence(tr("Alt+Up")), QKeySequence(tr("Ctrl+Up"))});
    add(go, QStringLiteral("openSelectedFolder"), tr("Open Selected Folder"), [this] {
        ReportModel* r = shownReport();
        // Opens only when exactly one item is selected.
        if (r && r->selection().size() == 1) r->open(*r->selection().begin());
    })->setShortcuts({QKeySequence(tr("Alt+Down")), QKeySequence(tr("Ctrl+Down"))});
    go->addSeparator();
    add(go, QStringLiteral("disks"), tr("Disks"), [&model] {
        // A running scan is cancelled before the start screen is shown.
        if (model.screen().kind == Screen::Kind::scanning) model.cancelScan();
        model.setScreen(Screen::start());
    })->setShortcut(QKeySequence(tr("Ctrl+Shift+D")));
    add(go, QStringLiteral("lastResult"), tr("Last Result"), [&model] {
        // Does nothing unless the model has a last result to show.
        if (model.showsLastResult()) model.setScreen(Screen::showing(model.lastReport()));
    })->setShortcut(QKeySequence(tr("Ctrl+Shift+L")));
}

void AppCommands::buildHelpMenu(QMenuBar* bar) {
    QMenu* help = bar->addMenu(tr("&Help"));
    const std::optional<QString> language = delegate_.runningLanguage;
    // A page that no browser takes is shown in an alert the user can copy it from.
    const auto page = [this, language](const char* italianPath, const char* englishPath) {
        return [this, language, italianPath, englishPath] {
            openLink(
                ProductSite::pageUrl(QString::fromLatin1(italianPath), QString::fromLatin1(englishPath), language));
        };
    };
    add(help, QStringLiteral("help"), tr("Hollowmere Help"), page("/guida", "/en/guide"))
        ->setShortcuts(keys(QKeySequence::HelpContents, QKeySequence(Qt::Key_F1)));
    help->addSeparator();
    add(help, QStringLiteral("reportProblem"), tr("Report a Problem…"), [this] { reportProblem(); });
    add(help, QStringLiteral("tip"), tr("Buy Me a Coffee"),
        [this] { TipJar::openTipPage(model_.settings(), delegate_.urlOpener(), AppVersion::text()); });
    help->addSeparator();
    add(help, QStringLiteral("privacy"), tr("Privacy"), page("/privacy", "/en/privacy"));
    add(help, QStringLiteral("terms"), tr("Terms of Use"), page("/condizioni", "/en/terms"));
    QAction* about = add(help, QStringLiteral("about"), tr("About Hollowmere"), [this] { showAbout(); });
    about->setMenuRole(QAction::AboutRole);
}

// The commands follow the model's screen, report and volumes, and the window's undo stack.
void AppCommands::watchModel() {
    AppModel& model = model_;
    // Any of these four may change the screen and with it the report shown, so each one re-watches
    // the report before refreshing.
    for (auto signal : {&AppModel::screenChanged, &AppModel::termsAcceptedChanged, &AppModel::lastReportChanged,
                        &AppModel::volumesChanged})
        connect(&model, signal, this, [this] {
            watchReport();
            refresh();
        });
    connect(&model, &AppModel::openingProgressChanged, this, &AppCommands::showOpeningProgress);
    connect(&model, &AppModel::openScanFailed, this, [this](const QString& message) {
        // WA_DeleteOnClose together with open() shows the alert window-modally without blocking,
        // and the box deletes itself when it is closed.
        auto* box = new QMessageBox(QMessageBox::Warning, tr("Open Scan…"), message, QMessageBox::Ok, &window_);
        box->setObjectName(QStringLiteral("openScanFailed"));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::WindowModal);
        box->open();
    });
    connect(&undoStack_, &QUndoStack::canUndoChanged, this, &AppCommands::refresh);
    connect(&undoStack_, &QUndoStack::undoTextChanged, this, &AppCommands::refresh);
}

AppCommands::~AppCommands() {
    // The settings window is made without a parent, so nothing else deletes it if it is still
    // open. If it has already closed itself, the pointer reads null and the delete does nothing.
    delete settings_.data();
}

QAction* AppCommands::add(QMenu* menu, const QString& objectName, const QString& text, std::function<void()> run) {
    // Parenting the action to its menu is what lets action() find it later through the menu bar.
    auto* action = new QAction(text, menu);
    action->setObjectName(objectName);
    connect(action, &QAction::triggered, this, [run = std::move(run)] { run(); });
    menu->addAction(action);
    // The window holds every command too, so its shortcut works wherever the menu bar lives (a
    // platform theme may export the menus and drop their shortcuts).
    window_.addAction(action);
    return action;
}

QAction* AppCommands::action(const QString& objectName) const {
    // Searches all descendants of the menu bar by object name, which covers every action made by
    // add.
    return window_.menuBar()->findChild<QAction*>(objectName);
}

ReportModel* AppCommands::shownReport() const {
    const Screen& screen = model_.screen();
    return screen.kind == Screen::Kind::report ? screen.report.data() : nullptr;
}

void AppCommands::watchReport() {
    ReportModel* report = shownReport();
    // The same report is already connected, and connecting again would refresh twice for each
    // signal.
    if (report == watched_) return;
    // Only the stored report connections are dropped; the model and undo-stack connections made in
    // watchModel stay.
    for (const auto& connection : reportConnections_)
        disconnect(connection);
    reportConnections_.clear();
    watched_ = report;
    if (!report) return;
    // Undo goes through the report, which works against the window's shared stack.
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
    // A report counts as idle when it is neither rescanning nor waiting on file work.
    const bool idle = r && !r->isRescanning() && r->pendingFileWork() <= 0;
    auto enable = [this](const char* name, bool on) { action(QString::fromLatin1(name))->setEnabled(on); };
    enable("scanFolder", terms);
    const bool imported = r && r->imported();
    enable("openScan", terms && !model_.isOpeningScan());
    ImportedScan::enable(action(QStringLiteral("rescanFolder")), idle, imported);
    ImportedScan::enable(action(QStringLiteral("rescanEverything")), idle, imported);
    bool administrator = terms && model_.screen().kind != Screen::Kind::scanning;
    // With a report shown, the administrator scan also needs that report to be idle and its volume
    // to be local or absent.
    if (administrator && r) administrator = idle && (!r->volume() || r->volume()->isLocal);
    ImportedScan::enable(administratorScan_, administrator, imported);
    administratorScan_->setText(model_.administratorScanTitle(r && r->scannedAsAdministrator()));
    QAction* undo = action(QStringLiteral("undo"));
    undo->setEnabled(r && !r->isRescanning() && undoStack_.canUndo());
    // For example, an undo text of "Move to Cleanup" makes the item read "Undo Move to Cleanup".
    undo->setText(undoStack_.canUndo() ? tr("Undo %1").arg(undoStack_.undoText()) : tr("Undo"));
    enable("exportCsv", r);
    ImportedScan::enable(action(QStringLiteral("showInFileManager")), r, imported);
    enable("quickLook", r && !r->selection().empty());
    QAction* addToCleanup = action(QStringLiteral("addToCleanup"));
    ImportedScan::enable(addToCleanup, r && r->canMoveSelectionToTrash(), imported);
    // Imported scans are left to ImportedScan::enable. Otherwise the refusal fills the status tip,
    // tooltip and What's This, and an empty refusal leaves the plain text as tooltip.
    if (!imported) {
        // Disabled for a reason the user should know: the status bar, the tooltip and screen readers say it.
        const QString refusal = r ? ReportListModel::cleanupRefusal(*r, r->selectedItems()) : QString();
        addToCleanup->setStatusTip(refusal);
        addToCleanup->setToolTip(refusal.isEmpty() ? addToCleanup->text() : refusal);
        addToCleanup->setWhatsThis(refusal);
    }
    ImportedScan::enable(action(QStringLiteral("moveToTrash")), r && r->canMoveCleanupToTrash(), imported);
    // Delete is enabled when the selection can join the cleanup or the cleanup can go to the
    // trash.
    deleteKey_->setEnabled(!imported && r && (r->canMoveSelectionToTrash() || r->canMoveCleanupToTrash()));
    enable("folderMode", r);
    enable("largestMode", r);
    enable("back", r && !r->backStack().empty());
    enable("forward", r && !r->forwardStack().empty());
    // At the root there is no enclosing folder, so the item is disabled there.
    enable("enclosingFolder", r && r->focus() != r->storage().root());
    bool opensFolder = false;
    if (r && r->selection().size() == 1) {
        const NodeID node = *r->selection().begin();
        // An empty folder does not count: it must be a container with at least one child.
        opensFolder = r->storage().isContainer(node) && r->storage().childCount(node) > 0;
    }
    enable("openSelectedFolder", opensFolder);
    enable("lastResult", model_.showsLastResult());
}

void AppCommands::scanFolder() {
    const QString folder = chooseFolder(&window_);
    if (folder.isEmpty()) return;
    // An empty string means the panel was cancelled, and then nothing is scanned.
    model_.scan(ScanTarget::from(QUrl::fromLocalFile(folder)));
}

void AppCommands::openScan() {
    const QString file = chooseScanFile(&window_);
    if (!file.isEmpty()) model_.openScan(file);
}

// A window-modal progress bar while an export is read; Escape or Cancel stops the reading.
void AppCommands::showOpeningProgress() {
    const double progress = model_.openingProgress();
    // refresh runs first, so Open Scan's enabled state follows isOpeningScan.
    refresh();
    // A negative progress ends the opening, and the dialog is removed later through the event
    // loop.
    if (progress < 0) {
        if (opening_) opening_->deleteLater();
        return;
    }
    if (!opening_) {
        opening_ = new QProgressDialog(tr("Opening the scan…"), tr("Cancel"), 0, 1000, &window_);
        opening_->setObjectName(QStringLiteral("openingScan"));
        opening_->setWindowModality(Qt::WindowModal);
        opening_->setMinimumDuration(400);
        // Auto-close and auto-reset are off, so reaching the maximum neither hides nor resets the
        // bar. Only a negative progress ends it.
        opening_->setAutoClose(false);
        opening_->setAutoReset(false);
        connect(opening_, &QProgressDialog::canceled, &model_, &AppModel::cancelOpeningScan);
    }
    // The progress is multiplied by 1000 against a maximum of 1000; for example, 0.25 shows 250.
    opening_->setValue(static_cast<int>(progress * 1000));
}

void AppCommands::exportCsv() {
    ReportModel* r = shownReport();
    if (!r) return;
    // The save panel opens with a proposed file name for the report, and an empty answer means it
    // was cancelled.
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
    // With nothing selected, the focused folder is shown in the file manager instead.
    if (paths.empty()) paths.push_back(r->storage().pathBytes(r->focus()));
    revealItems(delegate_.fileManager(), paths, &window_);
}

void AppCommands::moveSelectionToTrash() {
    ReportModel* r = shownReport();
    if (!r || r->isConfirmingTrash()) return;
    // Both steps can happen in one press. The selection joins the cleanup if it can, and then the
    // confirmation opens if the cleanup can go to the trash. For example, with nothing selected
    // but a non-empty cleanup, only the confirmation opens.
    if (r->canMoveSelectionToTrash()) r->addToCleanup(r->selectedItems());
    if (r->canMoveCleanupToTrash()) r->setIsConfirmingTrash(true);
}

void AppCommands::openLink(const QUrl& url) {
    LinkAlert::open(&window_, delegate_.urlOpener(), delegate_.clipboard(), url);
}

void AppCommands::quit() {
    // The application quits only if the delegate agrees, given the window to ask over.
    Termination::quitFromMenu([this] {
        if (delegate_.shouldTerminate(&window_)) QCoreApplication::quit();
    });
}

void AppCommands::reportProblem() {
    ProblemReportAlert alert(AppVersion::text(), ProblemReport::systemSummary(model_.fullDiskAccess().app()),
                             delegate_.urlOpener(), delegate_.clipboard(), &window_);
    // The alert runs modally and is destroyed when this method returns.
    alert.exec();
}

SettingsWindow* AppCommands::settingsWindow() const {
    return settings_;
}

void AppCommands::showSettings() {
    // The window is made on first use and reused while it exists; WA_DeleteOnClose destroys it
    // when it is closed.
    if (!settings_) {
        // A window of its own, not a dialog of the main one: it stays open beside it.
        settings_ = new SettingsWindow(delegate_);
        settings_->setAttribute(Qt::WA_DeleteOnClose);
    }
    settings_->show();
    settings_->raise();
    settings_->activateWindow();
}

AboutDialog* AppCommands::aboutDialog() const {
    return about_;
}

void AppCommands::showAbout() {
    if (!about_) {
        // Parented to the main window, so it is destroyed with the window, unlike the parentless
        // settings window the destructor deletes.
        about_ = new AboutDialog(&window_);
        about_->setAttribute(Qt::WA_DeleteOnClose);
    }
    about_->show();
    about_->raise();
    about_->activateWindow();
}

} // namespace hollowmere

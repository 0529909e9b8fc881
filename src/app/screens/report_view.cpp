/*
 * Assembles the report screen: an optional banner for an imported scan, the list pane beside the
 * map in a splitter, and the cleanup bar. It adds a floating rescanning indicator and the toolbar
 * actions handed out through toolbarActions. refresh answers the report's focus, history, rescan
 * and revision signals by re-enabling actions, rebuilding the rescan menu and emitting
 * chromeChanged for the title and subtitle. The snapshots sheet is created and dropped as the
 * report's showsSnapshots flag changes. Toolbar lookups go by object name, so refresh depends on
 * buildToolbar having run.
 */
#include "screens/report_view.h"
#include "screens/metrics.h"
#include "screens/snapshots_sheet.h"

#include "model/app_model.h"
#include "model/app_trace.h"
#include "model/scan_target.h"
#include "screens/app_commands.h"
#include "screens/app_delegate.h"
#include "screens/cleanup_bar.h"
#include "screens/first_paint.h"
#include "screens/imported_scan.h"
#include "screens/item_list_view.h"
#include "screens/item_tree_view.h"
#include "screens/list_pane.h"
#include "screens/main_window.h"
#include "screens/map_view.h"
#include "screens/preview_controller.h"
#include "screens/rescanning_indicator.h"
#include "screens/reveal_items.h"
#include "screens/size_text.h"
#include "screens/symbols.h"
#include "sunburstkit/sunburst_view.h"

#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QVBoxLayout>

namespace hollowmere {

namespace {

// Pane width limits and the splitter's starting widths, in pixels. The map takes all extra width
// through its stretch factor.
constexpr int paneMinimumWidth = 260;
constexpr int paneMaximumWidth = 400;
constexpr int paneInitialWidth = 360;
constexpr int mapInitialWidth = 820;

} // namespace

ReportView::ReportView(AppDelegate& delegate, AppCommands& commands, ReportModel& report, SizeFormat size,
                       QWidget* parent)
    : ScreenPage(parent)
    , delegate_(delegate)
    , report_(report)
    , size_(size) {
    setObjectName(QStringLiteral("reportView"));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(Metrics::noMargins);
    stack->setSpacing(Metrics::flush);
    if (report.imported()) stack->addWidget(buildImportedBanner());
    stack->addWidget(buildSplit());
    cleanupBar_ = new CleanupBar(report, size, delegate.fileManager());
    stack->addWidget(cleanupBar_);
    if (report.imported()) ImportedScan::disable(cleanupBar_);
    // Parented to the view, so the controller lives as long as this screen, and its destructor
    // closes a preview still open.
    new PreviewController(report, delegate.previewer(), this);

    // A child laid over the page and kept out of the layout; placeIndicator positions it by hand.
    rescanning_ = new RescanningIndicator(this);
    rescanning_->hide();
    buildToolbar(commands);

    // Each of these changes can alter which actions are enabled or what the title says, so all of
    // them go to the same refresh.
    for (auto signal :
         {&ReportModel::focusChanged, &ReportModel::backStackChanged, &ReportModel::forwardStackChanged,
          &ReportModel::isRescanningChanged, &ReportModel::pendingFileWorkChanged, &ReportModel::revisionChanged})
        connect(&report, signal, this, &ReportView::refresh);
    // The report uses the main window's undo stack, found through the parent. With no MainWindow
    // above, none is set.
    if (auto* window = qobject_cast<MainWindow*>(parent ? parent->window() : nullptr))
        report.setUndoStack(&window->undoStack());
    connect(&report, &ReportModel::showsSnapshotsChanged, this, &ReportView::showSnapshotsSheet);
    refresh();
    showSnapshotsSheet();
}

// The list column (the "List" picker over the folder's items and the largest files) beside the map.
QSplitter* ReportView::buildSplit() {
    auto* split = new QSplitter(Qt::Horizontal);
    split->setChildrenCollapsible(false);
    AppDelegate& delegate = delegate_;
    const ItemMenu::Services services{&delegate.fileManager(), delegate.terminal(), delegate.clipboard()};
    pane_ = new ListPane(report_, size_, services);
    pane_->setMinimumWidth(paneMinimumWidth);
    pane_->setMaximumWidth(paneMaximumWidth);
    split->addWidget(pane_);

    map_ = new MapView(report_, size_, services);
    split->addWidget(map_);
    // The benchmarks time the app to this line: the report is on the screen, not only chosen.
    FirstPaint::after(&map_->sunburst(),
                      [path = QString::fromStdString(ScanTarget::standardPath(report_.target().url))] {
                          qCDebug(appTrace).noquote() << "report shown:" << path;
                      });
    split->setStretchFactor(1, 1);
    split->setSizes({paneInitialWidth, mapInitialWidth});
    return split;
}

// The toolbar's actions: the disks, the way back and forward and up, rescan, reveal, export.
void ReportView::buildToolbar(AppCommands& commands) {
    AppModel& model = delegate_.model();
    // Each action is parented to the view and named for toolbarAction and tests. run is connected
    // with this as context, so it stops firing once the view is gone.
    auto action = [this](const QString& name, const char* icon, const QString& text, auto run) {
        auto* a = new QAction(Symbols::icon(icon), text, this);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, run);
        return a;
    };
    QAction* disks =
        action(QStringLiteral("disks"), "externaldrive", tr("Disks"), [&model] { model.setScreen(Screen::start()); });
    disks->setToolTip(tr("Back to the disks"));
    QAction* back = action(QStringLiteral("back"), "chevron.left", tr("Back"), [this] { report_.goBack(); });
    QAction* forward =
        action(QStringLiteral("forward"), "chevron.right", tr("Forward"), [this] { report_.goForward(); });
    QAction* up = action(QStringLiteral("enclosingFolder"), "arrow.up", tr("Enclosing Folder"),
                         [this] { report_.goToEnclosingFolder(); });
    up->setToolTip(tr("Enclosing folder (%1)").arg(QKeySequence(tr("Ctrl+Up")).toString(QKeySequence::NativeText)));
    QAction* rescan = action(QStringLiteral("rescan"), "arrow.clockwise", tr("Rescan"), [this] { report_.rescan(); });
    rescan->setToolTip(tr("Rescan this folder"));
    rescanMenu_ = new QMenu(this);
    rescanMenu_->setObjectName(QStringLiteral("rescanMenu"));
    rescan->setMenu(rescanMenu_);
    // Rebuilt each time it opens, so its enabled states match the report at that moment.
    connect(rescanMenu_, &QMenu::aboutToShow, this, &ReportView::buildRescanMenu);
    buildRescanMenu();
    QAction* reveal = action(QStringLiteral("showInFileManager"), "finder", tr("Show in File Manager"), [this] {
        revealItems(delegate_.fileManager(), {report_.storage().pathBytes(report_.focus())}, window());
    });
    QAction* exportCsv = action(QStringLiteral("exportCsv"), "square.and.arrow.up", tr("Export as CSV…"),
                                [&commands] { commands.exportCsv(); });
    // The nullptr entry sits between the navigation group and the rest, and toolbarAction skips
    // it.
    toolbar_ = {disks, back, forward, up, nullptr, rescan, reveal, exportCsv};
}

void ReportView::showSnapshotsSheet() {
    // Needs both the flag and a snapshot list; if either is missing, the sheet comes down.
    const bool shown = report_.showsSnapshots() && report_.snapshots();
    if (!shown) {
        if (snapshotsSheet_) {
            snapshotsSheet_->hide();
            // Hidden at once but deleted later, because this can run from inside the sheet's own
            // done callback, which clears the flag.
            snapshotsSheet_->deleteLater();
        }
        return;
    }
    if (snapshotsSheet_) return;
    SnapshotList* list = report_.snapshots();
    // held goes null if the list is destroyed before the done callback runs, so the outcome is
    // cleared only on a list that still exists.
    const QPointer<SnapshotList> held(list);
    snapshotsSheet_ = new SnapshotsSheet(
        *list, size_,
        [this, held] {
            if (held) held->setOutcome(std::nullopt);
            report_.setShowsSnapshots(false);
        },
        this);
    // Closed by Escape or the window's close button: the outcome stays for the next time.
    connect(snapshotsSheet_, &QDialog::rejected, this, [this] { report_.setShowsSnapshots(false); });
    snapshotsSheet_->open();
}

QTreeView& ReportView::list() const {
    return pane_->folderView().list();
}

QAction* ReportView::toolbarAction(const QString& objectName) const {
    for (QAction* action : toolbar_)
        if (action && action->objectName() == objectName) return action;
    return nullptr;
}

// Where an opened scan came from, over the map and the lists.
QWidget* ReportView::buildImportedBanner() {
    auto* banner = new QLabel(report_.importedSummary() + QStringLiteral("\n") + ReportModel::importedReason());
    banner->setObjectName(QStringLiteral("importedOrigin"));
    banner->setWordWrap(true);
    banner->setMargin(Metrics::rowPadding);
    banner->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    banner->setFocusPolicy(Qt::TabFocus);
    banner->setAccessibleName(report_.importedSummary());
    banner->setAccessibleDescription(ReportModel::importedReason());
    return banner;
}

void ReportView::buildRescanMenu() {
    rescanMenu_->clear();
    // Idle means no rescan running, no file work pending and not an imported scan. Both rescans
    // and the administrator scan need it.
    const bool idle = !report_.isRescanning() && report_.pendingFileWork() <= 0 && !report_.imported();
    rescanMenu_->addAction(tr("Rescan Everything"), this, [this] { delegate_.model().rescanEverything(); })
        ->setEnabled(idle);
    rescanMenu_->addAction(tr("Rescan This Folder"), this, [this] { report_.rescan(); })->setEnabled(idle);
    // Network volumes offer no administrator scan.
    if (report_.volume() && !report_.volume()->isLocal) return;
    rescanMenu_->addSeparator();
    // administratorScanTitle and scanAsAdministrator are optional callbacks. Without a title the
    // item has no text, and without the scan it stays disabled.
    const QString title = report_.administratorScanTitle ? report_.administratorScanTitle() : QString();
    QAction* admin = rescanMenu_->addAction(Symbols::icon("lock.open"), title, this, [this] {
        if (report_.scanAsAdministrator) report_.scanAsAdministrator();
    });
    admin->setEnabled(idle && report_.scanAsAdministrator);
}

void ReportView::refresh() {
    // Unlike the menu, idle here ignores imports, which ImportedScan::enable is given separately.
    const bool idle = !report_.isRescanning() && report_.pendingFileWork() <= 0;
    toolbarAction(QStringLiteral("back"))->setEnabled(!report_.backStack().empty());
    toolbarAction(QStringLiteral("forward"))->setEnabled(!report_.forwardStack().empty());
    toolbarAction(QStringLiteral("enclosingFolder"))->setEnabled(report_.focus() != FileTree::root());
    const bool imported = report_.imported().has_value();
    ImportedScan::enable(toolbarAction(QStringLiteral("rescan")), idle, imported);
    ImportedScan::enable(toolbarAction(QStringLiteral("showInFileManager")), true, imported);
    buildRescanMenu();
    rescanning_->setVisible(report_.isRescanning());
    placeIndicator();
    Q_EMIT chromeChanged();
}

void ReportView::placeIndicator() {
    rescanning_->adjustSize();
    // Kept 16 pixels from the right edge and 80 from the bottom. adjustSize runs first so its
    // width and height are current.
    rescanning_->move(width() - rescanning_->width() - 16, height() - rescanning_->height() - 80);
    rescanning_->raise();
}

void ReportView::resizeEvent(QResizeEvent* event) {
    ScreenPage::resizeEvent(event);
    // The indicator is in no layout, so it has to be moved again on every resize.
    placeIndicator();
}

QString ReportView::title() const {
    return report_.displayName(report_.focus());
}

QString ReportView::subtitle() const {
    const FileTree& tree = report_.storage();
    const NodeID focus = report_.focus();
    return size_.format(tree.size(focus)) + QStringLiteral(" · ") + CountPhrase::items(tree.itemCount(focus));
}

QList<QAction*> ReportView::toolbarActions() const {
    return toolbar_;
}

} // namespace hollowmere

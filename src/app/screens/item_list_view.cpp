/*
 * Lays out the folder pane: a header with the focus's name, size, item count and notes, then the
 * disk's space summary, a divider, and a stack that shows either the item list or an empty-folder
 * message. Report changes call refresh() and showSpace(). Model row changes call showContents(),
 * which picks the stack page and places a real widget over the small-items marker row. The
 * constructor builds everything, connects, then fills it in once, so the first state does not wait
 * for a signal.
 */
#include "screens/item_list_view.h"

#include "model/display_text.h"
#include "model/report_model.h"
#include "screens/divider.h"
#include "screens/elided_label.h"
#include "screens/item_list_model.h"
#include "screens/item_row_delegate.h"
#include "screens/item_tree_view.h"
#include "screens/metrics.h"
#include "screens/report_list_model.h"
#include "screens/size_text.h"
#include "screens/space_summary.h"
#include "screens/symbols.h"
#include "screens/typography.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace hollowmere {

namespace {

// The summary sits noteGap below the header and uses the panel padding on the other three sides.
constexpr QMargins summaryMargins{Metrics::panelPadding, Metrics::noteGap, Metrics::panelPadding,
                                  Metrics::panelPadding};
// The small items' symbol and phrase line up with the item rows' icons and names.
constexpr QMargins smallItemsMargins{23, 0, Metrics::rowPadding, 0};

// Makes a fixed-size label holding a symbol drawn at side × side pixels. It has no parent until a
// layout takes it.
QLabel* symbolLabel(std::string_view name, int side) {
    auto* label = new QLabel;
    label->setPixmap(Symbols::icon(name).pixmap(side, side));
    label->setFixedSize(side, side);
    return label;
}

} // namespace

ItemListView::ItemListView(ReportModel& report, SizeFormat size, ItemMenu::Services services, QWidget* parent)
    : QWidget(parent)
    , report_(report)
    , size_(size) {
    setObjectName(QStringLiteral("itemListView"));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(Metrics::noMargins);
    stack->setSpacing(Metrics::flush);
    stack->addLayout(buildHeader());
    stack->addWidget(buildSpaceSummary());
    stack->addWidget(new Divider);

    // The model is parented to the view and the delegate to the list. The list and the empty page
    // become the stack's children when they are added.
    model_ = new ItemListModel(report, size, this);
    list_ = new ItemTreeView(report, *model_, ItemTreeView::Mode::folder, services);
    list_->setObjectName(QStringLiteral("itemList"));
    list_->setItemDelegate(new ItemRowDelegate(*model_, ItemRowDelegate::Style::folder, list_));
    contents_ = new QStackedWidget;
    contents_->addWidget(list_);
    // Page 0 is the list and page 1 the empty-folder message, and showContents() relies on this
    // order.
    contents_->addWidget(buildEmptyFolder());
    stack->addWidget(contents_, 1);

    // Connects before the first refresh, then fills the header, picks the page and scrolls to any
    // item already marked as revealed.
    watchReport();
    refresh();
    showContents();
    scrollToRevealed();
}

// The focus, its size and item count, how it was read.
QVBoxLayout* ItemListView::buildHeader() {
    auto* header = new QVBoxLayout;
    header->setContentsMargins(Metrics::sides(Metrics::paneInset, Metrics::rowPadding));
    header->setSpacing(Metrics::lineGap);
    // Elided in the middle, so both ends of a long folder name stay visible.
    name_ = new ElidedLabel(Qt::ElideMiddle);
    name_->setObjectName(QStringLiteral("focusName"));
    name_->setFont(Typography::semibold(Typography::font(Typography::Style::title3)));
    header->addWidget(name_);
    counts_ = new QLabel;
    counts_->setObjectName(QStringLiteral("focusCounts"));
    counts_->setFont(Typography::font(Typography::Style::callout));
    counts_->setForegroundRole(QPalette::PlaceholderText);
    header->addWidget(counts_);
    header->addWidget(buildScannedAsAdministrator());
    header->addWidget(buildClosedFolders());
    return header;
}

QWidget* ItemListView::buildScannedAsAdministrator() {
    administrator_ = new QWidget;
    administrator_->setObjectName(QStringLiteral("scannedAsAdministrator"));
    auto* adminRow = new QHBoxLayout(administrator_);
    adminRow->setContentsMargins(Metrics::above(Metrics::lineGap));
    adminRow->setSpacing(Metrics::symbolGap);
    adminRow->addWidget(symbolLabel("lock.open", Metrics::noteSymbol));
    auto* adminText = new QLabel(tr("Scanned as Administrator"));
    adminText->setFont(Typography::font(Typography::Style::callout));
    adminText->setForegroundRole(QPalette::PlaceholderText);
    adminRow->addWidget(adminText);
    adminRow->addStretch();
    // The administrator note's visibility is set only here, from the report's state at
    // construction.
    administrator_->setVisible(report_.scannedAsAdministrator());
    return administrator_;
}

// The disk's space at the root of a whole volume, with the ways to read or free more of it.
QWidget* ItemListView::buildSpaceSummary() {
    summary_ = new SpaceSummary;
    summary_->setObjectName(QStringLiteral("spaceSummary"));
    summary_->setContentsMargins(summaryMargins);
    // The report's callbacks may be empty, so each one is tested before it is called.
    connect(summary_, &SpaceSummary::scanAsAdministratorRequested, this, [this] {
        if (report_.scanAsAdministrator) report_.scanAsAdministrator();
    });
    connect(summary_, &SpaceSummary::giveHelperAccessRequested, this, [this] {
        if (report_.giveHelperAccess) report_.giveHelperAccess();
    });
    // Showing snapshots is a report setting rather than a callback, so it needs no test.
    connect(summary_, &SpaceSummary::showSnapshotsRequested, this, [this] { report_.setShowsSnapshots(true); });
    return summary_;
}

// What shows instead of the list for an empty or a closed folder.
QWidget* ItemListView::buildEmptyFolder() {
    auto* empty = new QWidget;
    empty->setObjectName(QStringLiteral("emptyFolder"));
    auto* emptyStack = new QVBoxLayout(empty);
    emptyStack->setSpacing(Metrics::relatedGap);
    emptyStack->addStretch();
    emptySymbol_ = new QLabel;
    emptySymbol_->setObjectName(QStringLiteral("emptySymbol"));
    emptySymbol_->setAlignment(Qt::AlignCenter);
    emptyStack->addWidget(emptySymbol_);
    emptyTitle_ = new QLabel;
    emptyTitle_->setObjectName(QStringLiteral("emptyTitle"));
    emptyTitle_->setFont(Typography::font(Typography::Style::headline));
    emptyTitle_->setAlignment(Qt::AlignCenter);
    emptyStack->addWidget(emptyTitle_);
    emptyDescription_ = new QLabel;
    emptyDescription_->setObjectName(QStringLiteral("emptyDescription"));
    emptyDescription_->setFont(Typography::font(Typography::Style::callout));
    emptyDescription_->setForegroundRole(QPalette::PlaceholderText);
    emptyDescription_->setAlignment(Qt::AlignCenter);
    emptyDescription_->setWordWrap(true);
    emptyStack->addWidget(emptyDescription_);
    // A stretch of 1 above and 2 below puts the message about a third of the way down the free
    // space.
    emptyStack->addStretch(2);
    return empty;
}

void ItemListView::watchReport() {
    const auto contentsChanged = [this] { showContents(); };
    // Any structural change can make the list empty or not, or move the small-items marker.
    connect(model_, &QAbstractItemModel::modelReset, this, contentsChanged);
    connect(model_, &QAbstractItemModel::rowsInserted, this, contentsChanged);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, contentsChanged);
    connect(model_, &QAbstractItemModel::layoutChanged, this, contentsChanged);
    // A data change keeps the row count but may change the small-items phrase and size.
    connect(model_, &QAbstractItemModel::dataChanged, this, [this] { placeSmallItemsRow(); });
    // The header texts depend on the focus, the tree, the volume, the trash and the snapshot
    // sizes, so all five refresh it. A new snapshot list affects only the summary.
    for (auto signal : {&ReportModel::focusChanged, &ReportModel::revisionChanged, &ReportModel::volumeChanged,
                        &ReportModel::trashedChanged, &ReportModel::snapshotBytesChanged})
        connect(&report_, signal, this, &ItemListView::refresh);
    connect(&report_, &ReportModel::snapshotsChanged, this, &ItemListView::showSpace);
    connect(&report_, &ReportModel::revealedChanged, this, &ItemListView::scrollToRevealed);
}

// Folders of the tree that could not be read: how many, and the way to read them where there is one.
QWidget* ItemListView::buildClosedFolders() {
    closed_ = new QWidget;
    closed_->setObjectName(QStringLiteral("closedFolders"));
    auto* row = new QHBoxLayout(closed_);
    row->setContentsMargins(Metrics::above(Metrics::lineGap));
    row->setSpacing(Metrics::symbolGap);
    row->addWidget(symbolLabel("lock", Metrics::noteSymbol));
    closedText_ = new QLabel;
    closedText_->setObjectName(QStringLiteral("closedFoldersText"));
    closedText_->setFont(Typography::font(Typography::Style::callout));
    closedText_->setForegroundRole(QPalette::PlaceholderText);
    row->addWidget(closedText_);
    closedScan_ = new QPushButton;
    closedScan_->setObjectName(QStringLiteral("closedFoldersScan"));
    closedScan_->setFlat(true);
    closedScan_->setFont(Typography::font(Typography::Style::callout));
    closedScan_->setCursor(Qt::PointingHandCursor);
    connect(closedScan_, &QPushButton::clicked, this, [this] {
        if (report_.scanAsAdministrator) report_.scanAsAdministrator();
    });
    row->addWidget(closedScan_);
    row->addStretch();
    return closed_;
}

void ItemListView::refresh() {
    const FileTree& tree = report_.storage();
    const NodeID focus = report_.focus();
    name_->setFullText(report_.displayName(focus));
    counts_->setText(ReportListModel::sizeText(tree, focus, size_) + QStringLiteral(" · ") +
                     CountPhrase::items(tree.itemCount(focus)));
    // The closed-folders note appears only when at least one folder couldn't be read.
    const int64_t closed = report_.closedFolderCount();
    closed_->setVisible(closed > 0);
    closedText_->setText(CountPhrase::closedFolders(closed));
    // As administrator the app reads almost every folder; scanned so, it can do no more.
    const bool adminHelps = !report_.scannedAsAdministrator() && report_.scanAsAdministrator;
    closedScan_->setVisible(adminHelps);
    if (adminHelps)
        closedScan_->setText(report_.administratorScanTitle ? report_.administratorScanTitle()
                                                            : tr("Scan as Administrator…"));
    // The row reads as its text for assistive tools, since the lock symbol carries no words.
    closed_->setAccessibleName(closedText_->text());
    list_->setAccessibleName(tr("Items in “%1”").arg(report_.displayName(focus)));
    showSpace();
}

void ItemListView::showSpace() {
    const std::optional<SpaceBreakdown> space = report_.spaceBreakdown();
    // The summary appears only at the root of the tree and only when the report has a space
    // breakdown. Otherwise it is hidden and left as it was.
    const bool shown = space && report_.focus() == FileTree::root();
    summary_->setVisible(shown);
    if (!shown) return;
    SpaceContext context;
    context.scannedAsAdministrator = report_.scannedAsAdministrator();
    context.offersAdministratorScan = bool(report_.scanAsAdministrator);
    context.administratorScanTitle = report_.administratorScanTitle ? report_.administratorScanTitle() : QString();
    context.onNonLocalVolume = report_.volume() && !report_.volume()->isLocal;
    context.keepsSnapshots = report_.volume() && report_.volume()->keepsSnapshots();
    if (const SnapshotList* snapshots = report_.snapshots()) {
        context.hasSnapshotList = true;
        context.timeMachineSnapshots = static_cast<int>(snapshots->snapshots().size());
        context.canDeleteSnapshots = snapshots->canDelete();
    }
    context.offersGiveHelperAccess = bool(report_.giveHelperAccess);
    const HelperClient* helper = report_.helper();
    // With no helper, the app counts as having Full Disk Access. Otherwise the helper's view of
    // the app's access decides.
    context.hasFullDiskAccess = !helper || helper->fullDiskAccess().app();
    context.helperLacksFullDiskAccess = FullDiskAccess::lackedBy(helper);
    // Asks for up to three closed folder paths and converts each one for display.
    for (const std::string& path : report_.closedFolderPaths(3))
        context.closedFolderPaths.push_back(DisplayText::name(path));
    summary_->setSpace(*space, context, sizeText(size_));
}

void ItemListView::showContents() {
    // A folder whose only children are small and hidden still has the marker row, so it doesn't
    // count as empty.
    const bool empty = model_->rowCount() == 0;
    if (empty) {
        // To the model, a closed folder and an empty one look alike, so the focus's restricted
        // flag picks the message.
        const bool restricted = contains(report_.storage().flags(report_.focus()), FileTree::Flags::restricted);
        emptySymbol_->setPixmap(
            Symbols::icon(restricted ? "lock" : "folder").pixmap(Metrics::square(Metrics::emptyStateSymbol)));
        emptyTitle_->setText(restricted ? tr("Access denied") : tr("This folder is empty"));
        // There is no access list to allow here: a closed folder says what its row says, which
        // points to the administrator scan or says why even that cannot read it.
        emptyDescription_->setText(restricted ? ReportListModel::explanation(report_, report_.focus()) : QString());
        emptyDescription_->setVisible(restricted);
    }
    contents_->setCurrentIndex(empty ? 1 : 0);
    // Called on every contents change, because the marker row may have moved or gone.
    placeSmallItemsRow();
}

// The small items' row is a real widget, so its "Show" button takes the keyboard focus and
// speaks to assistive tools.
void ItemListView::placeSmallItemsRow() {
    // The marker, if any, sits right after the shown items, so row shownCount() is the only place
    // to look.
    const QModelIndex index = model_->index(model_->shownCount(), 0);
    if (!index.isValid() || ReportListModel::kind(index) != ReportListModel::RowKind::smallItems) {
        // The widget is dropped when there is no marker there. deleteLater is used because the
        // removal can come from the row's own Show click.
        if (smallRow_) {
            smallRow_->hide();
            smallRow_->deleteLater();
            smallRow_.clear();
        }
        return;
    }
    const QString phrase = CountPhrase::smallItems(model_->smallCount());
    const QString bytes = size_.format(model_->smallBytes());
    // A new widget is made when there is none or when the view holds a different widget at that
    // index.
    if (!smallRow_ || list_->indexWidget(index) != smallRow_) {
        QWidget* row = buildSmallItemsRow();
        list_->setIndexWidget(index, row);
        smallRow_ = row;
    }
    // The texts are refreshed every time, because the count and the bytes can change while the row
    // stays.
    smallRow_->findChild<QLabel*>(QStringLiteral("smallItemsText"))->setText(phrase);
    smallRow_->findChild<QLabel*>(QStringLiteral("smallItemsSize"))->setText(bytes);
    auto* show = smallRow_->findChild<QPushButton*>(QStringLiteral("showSmallItems"));
    show->setAccessibleName(tr("Show %1").arg(phrase));
    show->setToolTip(tr("List the small items one by one"));
}

// The row's symbol, phrase, size and "Show"; the phrase and the size are filled in by the caller.
QWidget* ItemListView::buildSmallItemsRow() {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("smallItemsRow"));
    row->setAutoFillBackground(false);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(smallItemsMargins);
    line->setSpacing(Metrics::symbolGap);
    auto* symbol = new QLabel;
    symbol->setPixmap(Symbols::icon("square.grid.3x3").pixmap(Metrics::square(Metrics::lineSymbol)));
    symbol->setFixedSize(Metrics::square(Metrics::rowSymbol));
    symbol->setAlignment(Qt::AlignCenter);
    line->addWidget(symbol);
    auto* text = new QLabel;
    text->setObjectName(QStringLiteral("smallItemsText"));
    line->addWidget(text, 1);
    auto* size = new QLabel;
    size->setObjectName(QStringLiteral("smallItemsSize"));
    size->setForegroundRole(QPalette::PlaceholderText);
    line->addWidget(size);
    auto* show = new QPushButton(tr("Show"));
    show->setObjectName(QStringLiteral("showSmallItems"));
    show->setFlat(true);
    // Styled as a link in the highlight colour and underlined while it has keyboard focus.
    show->setStyleSheet(QStringLiteral("QPushButton { color: palette(highlight); border: none; padding: 2px 6px; }"
                                       "QPushButton:focus { text-decoration: underline; }"));
    show->setCursor(Qt::PointingHandCursor);
    connect(show, &QPushButton::clicked, this, [this] { report_.setShowsSmallItems(true); });
    line->addWidget(show);
    // The view filters the row's events so eventFilter() can pass pointer entry and exit on to the
    // list.
    row->installEventFilter(this);
    return row;
}

bool ItemListView::eventFilter(QObject* watched, QEvent* event) {
    // Entering sends a SmallItems value with the folder, count and bytes. Leaving sends nothing,
    // which ends the hover.
    if (watched == smallRow_ && (event->type() == QEvent::Enter || event->type() == QEvent::Leave)) {
        std::optional<Pointed> pointed;
        if (event->type() == QEvent::Enter)
            pointed = SunburstSegment::SmallItems{model_->folder().index, model_->smallCount(), model_->smallBytes()};
        list_->hover(std::move(pointed));
    }
    // The event is never consumed, so the row still receives it.
    return QWidget::eventFilter(watched, event);
}

void ItemListView::scrollToRevealed() {
    const std::optional<NodeID> revealed = report_.revealed();
    if (!revealed) return;
    // A node the model can't place is skipped, but the request is still cleared.
    if (const std::optional<int> row = model_->row(*revealed)) {
        const QModelIndex index = model_->index(*row, 0);
        list_->showSelection();
        // NoUpdate moves the current index without changing the selection.
        list_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        list_->scrollTo(index, QAbstractItemView::PositionAtCenter);
    }
    // Clearing makes each reveal a one-time request. If this emits revealedChanged, the call
    // returns at once because nothing is revealed.
    report_.setRevealed(std::nullopt);
}

} // namespace hollowmere

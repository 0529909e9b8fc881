/*
 * Shows a volume's space as a capacity bar over a legend, with info buttons that open an
 * explanation popup and buttons that ask the owner, through signals, to scan as administrator or
 * to show snapshots. setSpace keeps the breakdown, context and size text and calls rebuild, which
 * deletes every row and lays out the bar and legend again; a palette change rebuilds too. At most
 * one explanation is open at a time, tracked in popover_, and it is closed before each rebuild.
 * The explanation's signals are forwarded, except show-snapshots, which also closes it.
 */
#include "screens/space_summary.h"

#include "model/size_format.h"
#include "screens/capacity_legend_row.h"
#include "screens/metrics.h"
#include "screens/symbols.h"
#include "screens/theme.h"
#include "screens/typography.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace hollowmere {

namespace {

constexpr int capacityBarHeight = 10;

using Role = CapacityBar::Part::Role;

constexpr int indent = 18;

// These object names tie each explain button to its role, so toggleExplanation can find the button
// that anchors the popover; other roles get an empty name.
QString explainButtonName(Role role) {
    switch (role) {
    case Role::unscanned:
        return QStringLiteral("explainUnscanned");
    case Role::purgeable:
        return QStringLiteral("explainPurgeable");
    case Role::reserved:
        return QStringLiteral("explainReserved");
    default:
        return {};
    }
}

} // namespace

SpaceSummary::SpaceSummary(QWidget* parent)
    : QWidget(parent)
    , rows_(new QVBoxLayout(this)) {
    rows_->setContentsMargins(Metrics::noMargins);
    rows_->setSpacing(Metrics::itemGap);
}

// Six parts in a fixed order, zero-sized ones included; the legend leaves some of them out when
// they are under a byte.
std::vector<CapacityBar::Part> SpaceSummary::parts(const SpaceBreakdown& space) {
    return {{Role::files, space.files},           {Role::trashed, space.trashed},
            {Role::unscanned, space.unscanned()}, {Role::purgeable, space.purgeableBeyondFiles()},
            {Role::reserved, space.reserved},     {Role::free, space.available}};
}

void SpaceSummary::setSpace(const SpaceBreakdown& space, const SpaceContext& context, const SizeText& sizeText) {
    space_ = space;
    context_ = context;
    sizeText_ = sizeText;
    rebuild();
}

// Nothing counts as explained unless the popover is visible.
std::optional<CapacityBar::Part::Role> SpaceSummary::explained() const {
    if (popover_ && popover_->isVisible()) return popover_->role();
    return std::nullopt;
}

// A toggle that first closes whatever is open. Clicking Purgeable while Purgeable is open leaves
// it closed; clicking it while Reserved is open closes Reserved and opens Purgeable. Roles with no
// explanation open nothing.
void SpaceSummary::toggleExplanation(Role role) {
    const std::optional<Role> open = explained();
    if (popover_) popover_->close();
    if (open == role || !Explanation::explains(role)) return;

    auto* popover = new Explanation(role, space_, context_, sizeText_, this);
    popover->setWindowFlags(Qt::Popup);
    popover->setAttribute(Qt::WA_DeleteOnClose);
    // The click that closes the popover is not passed on, so a click on the same button
    // closes it rather than opening it again.
    popover->setAttribute(Qt::WA_NoMouseReplay);
    popover->setAutoFillBackground(true);
    QPalette p = popover->palette();
    p.setColor(QPalette::Window, Theme::color(VellicorTheme::surface, palette()));
    popover->setPalette(p);
    connect(popover, &Explanation::giveHelperAccessRequested, this, &SpaceSummary::giveHelperAccessRequested);
    connect(popover, &Explanation::openFullDiskAccessRequested, this, &SpaceSummary::openFullDiskAccessRequested);
    connect(popover, &Explanation::showSnapshotsRequested, this, [this, popover] {
        popover->close();
        Q_EMIT showSnapshotsRequested();
    });
    popover_ = popover;
    // The popover is sized first so its width is known for centring: a 200-wide popover under a
    // 20-wide button starts 90 left of the button, at its bottom edge. Without the button, it
    // opens under the summary's left edge.
    popover->adjustSize();
    const QWidget* anchor = findChild<QToolButton*>(explainButtonName(role));
    const QPoint at = anchor ? anchor->mapToGlobal(QPoint(anchor->width() / 2 - popover->width() / 2, anchor->height()))
                             : mapToGlobal(QPoint(0, height()));
    popover->move(at);
    popover->show();
}

void SpaceSummary::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The secondary texts carry colours of the old palette.
    if (event->type() == QEvent::PaletteChange) rebuild();
}

void SpaceSummary::addLegend(Role role, const QString& title, int64_t bytes) {
    auto* legend = new CapacityLegendRow(role, title, bytes, sizeText_, this);
    if (!Explanation::explains(role)) {
        rows_->addWidget(legend);
        return;
    }
    auto* line = new QHBoxLayout;
    line->setSpacing(Metrics::noteGap);
    line->addWidget(legend, 1);
    auto* info = new QToolButton(this);
    info->setObjectName(explainButtonName(role));
    info->setAutoRaise(true);
    info->setIcon(Symbols::icon("info.circle"));
    info->setIconSize(Metrics::square(Metrics::lineSymbol));
    info->setToolTip(tr("What is this?"));
    info->setAccessibleName(tr("What is this?"));
    connect(info, &QToolButton::clicked, this, [this, role] { toggleExplanation(role); });
    line->addWidget(info);
    rows_->addLayout(line);
}

void SpaceSummary::rebuild() {
    // Closed first, because its anchor button is among the rows deleted next, and it was opened
    // for the previous numbers.
    if (popover_) popover_->close();
    clearRows();
    auto* bar = new CapacityBar(this);
    bar->setBarHeight(capacityBarHeight);
    bar->setParts(parts(space_));
    rows_->addWidget(bar);

    addLegend(Role::files, tr("Files and folders"), space_.files);
    // Trash, purgeable and reserved rows appear only from 1 byte; files, not scanned and available
    // always appear.
    if (space_.trashed >= 1) addLegend(Role::trashed, tr("Moved to the Trash"), space_.trashed);
    addLegend(Role::unscanned, tr("Not scanned"), space_.unscanned());
    // The scan button needs the unclamped unscanned count above zero, a context that offers it,
    // and a local volume.
    if (space_.unscannedUnclamped > 0 && context_.offersAdministratorScan && !context_.onNonLocalVolume)
        addAdministratorScan();
    if (space_.purgeableBeyondFiles() >= 1) addLegend(Role::purgeable, tr("Purgeable"), space_.purgeableBeyondFiles());
    // The snapshot row needs both a snapshot list and a positive count.
    if (context_.hasSnapshotList && context_.timeMachineSnapshots > 0) addSnapshots();
    if (space_.reserved >= 1) addLegend(Role::reserved, tr("Reserved by the system"), space_.reserved);
    addLegend(Role::free, tr("Available"), space_.available);
}

// Rows are widgets or one-level layouts of widgets; each nested layout is emptied and its widgets
// deleted before the layout itself, so no row survives a rebuild.
void SpaceSummary::clearRows() {
    while (QLayoutItem* item = rows_->takeAt(0)) {
        if (QLayout* inner = item->layout()) {
            while (QLayoutItem* child = inner->takeAt(0)) {
                delete child->widget();
                delete child;
            }
        }
        delete item->widget();
        delete item;
    }
}

// The administrator's scan, under "Not scanned".
void SpaceSummary::addAdministratorScan() {
    // A reload arrow once an administrator scan has run, an open lock before that.
    auto* scan = new QPushButton(Symbols::icon(context_.scannedAsAdministrator ? "arrow.clockwise" : "lock.open"),
                                 context_.administratorScanTitle, this);
    scan->setObjectName(QStringLiteral("scanAsAdministrator"));
    scan->setFont(Typography::font(Typography::Style::callout));
    connect(scan, &QPushButton::clicked, this, &SpaceSummary::scanAsAdministratorRequested);
    auto* line = new QHBoxLayout;
    line->setContentsMargins(Metrics::indented(indent));
    line->addWidget(scan);
    line->addStretch();
    rows_->addLayout(line);
}

// How many snapshots keep space, and the way to them.
void SpaceSummary::addSnapshots() {
    const int n = context_.timeMachineSnapshots;
    // QT_TRANSLATE_N_NOOP marks the plural source for translation, and countedText gets n to pick
    // the form.
    auto* text = new QLabel(
        countedText("hollowmere::SpaceSummary", QT_TRANSLATE_N_NOOP("hollowmere::SpaceSummary", "%1 snapshots"), n),
        this);
    text->setFont(Typography::font(Typography::Style::callout));
    QPalette p = text->palette();
    p.setColor(QPalette::WindowText, Theme::secondaryText(palette()));
    text->setPalette(p);
    auto* show = new QPushButton(tr("Show…"), this);
    show->setObjectName(QStringLiteral("showSnapshots"));
    show->setFont(Typography::font(Typography::Style::callout));
    connect(show, &QPushButton::clicked, this, &SpaceSummary::showSnapshotsRequested);
    auto* line = new QHBoxLayout;
    line->setContentsMargins(Metrics::indented(indent));
    line->addWidget(text);
    line->addWidget(show);
    line->addStretch();
    rows_->addLayout(line);
}

} // namespace hollowmere

/*
 * Shows the report's layout as a sunburst, with the centre label inside it and a path bar of the
 * focus's ancestors floating above. Hover and click on the sunburst go to ReportModel, and the
 * model's signals drive the view. layoutChanged rebuilds the sunburst and records the tree
 * generation, focusChanged runs the transition and rebuilds the crumbs, and pointedChanged moves
 * the highlight. Hover, tap and drag data are dropped while the model's generation differs from
 * the recorded one. An event filter on the sunburst turns a left press moved past the drag
 * distance into a drag of the pointed item.
 */
#include "screens/map_view.h"

#include "model/cleanup_item.h"
#include "model/report_model.h"
#include "screens/center_label.h"
#include "screens/metrics.h"
#include "screens/path_bar.h"
#include "screens/theme.h"
#include "sunburstkit/sunburst_view.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

namespace hollowmere {

namespace {

constexpr int mapMinimumWidth = 420;
// Room above for the path bar, which the shared building blocks put there.
constexpr QMargins sunburstMargins{Metrics::sheetPadding, 58, Metrics::sheetPadding, Metrics::pageGap};
// The path bar floats over the map, this far from its top and sides.
constexpr int pathBarInset = 14;

// A hit over a gap carries no segment and points at nothing, just like no hit at all.
std::optional<Pointed> pointedFor(const std::optional<SunburstHit>& hit) {
    if (!hit) return std::nullopt;
    if (const SunburstSegment* segment = hit->segment()) return segment->content;
    return std::nullopt;
}

} // namespace

MapView::MapView(ReportModel& report, SizeFormat size, ItemMenu::Services services, QWidget* parent)
    : QWidget(parent)
    , report_(report)
    , size_(size)
    , services_(services) {
    setObjectName(QStringLiteral("mapView"));
    setMinimumWidth(mapMinimumWidth);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(sunburstMargins);
    sunburst_ = new SunburstView;
    sunburst_->setObjectName(QStringLiteral("sunburst"));
    stack->addWidget(sunburst_);
    pathBar_ = new PathBar(this);
    pathBar_->setObjectName(QStringLiteral("pathBar"));
    // Crumbs carry raw node indices, which are wrapped back into NodeID here.
    connect(pathBar_, &PathBar::opened, this, [this](int32_t node) { report_.open(NodeID{node}); });
    center_ = new CenterLabel(report, size);
    sunburst_->setCenterWidget(center_);
    // The sunburst child receives the mouse events, so the drag gesture is watched through this
    // filter.
    sunburst_->installEventFilter(this);
    connect(sunburst_, &SunburstView::hovered, this, &MapView::hover);
    connect(sunburst_, &SunburstView::clicked, this, &MapView::tap);
    connect(&report, &ReportModel::layoutChanged, this, &MapView::showLayout);
    connect(&report, &ReportModel::focusChanged, this, &MapView::transition);
    connect(&report, &ReportModel::focusChanged, this, &MapView::showCrumbs);
    connect(&report, &ReportModel::revisionChanged, this, &MapView::showCrumbs);
    connect(&report, &ReportModel::pointedChanged, this, [this] { sunburst_->setHighlight(report_.pointed()); });
    connect(&report, &ReportModel::focusChanged, this,
            [this] { sunburst_->setAccessibleName(tr("Map of “%1”").arg(report_.displayName(report_.focus()))); });
    // The connection above only covers later focus changes, so the accessible name is set for the
    // current focus now.
    sunburst_->setAccessibleName(tr("Map of “%1”").arg(report_.displayName(report_.focus())));
    sunburst_->setAccessibleDescription(tr("The list beside the map shows the same items."));
    showLayout();
    showCrumbs();
}

// Closing the window while it goes takes the focus from the map, which reports the pointer
// gone: by then this object is only a QWidget, so its slots must hear nothing more.
MapView::~MapView() {
    disconnect(sunburst_, nullptr, this, nullptr);
}

void MapView::showCrumbs() {
    std::vector<PathBar::Crumb> crumbs;
    // PathBar treats the last crumb as the focus, so the list must end with the focus.
    for (NodeID node : report_.storage().ancestors(report_.focus()))
        crumbs.push_back({node.index, report_.displayName(node)});
    pathBar_->setCrumbs(std::move(crumbs));
    // New crumbs change the bar's width, and the bar is centred, so it is placed again.
    placePathBar();
}

void MapView::placePathBar() {
    // Never wider than the map: a longer path scrolls inside the bar.
    pathBar_->setMaximumWidth(std::max(0, width() - 2 * pathBarInset));
    pathBar_->adjustSize();
    // Example: in an 800 px wide view a 300 px bar sits at x 250, y 14.
    pathBar_->move((width() - pathBar_->width()) / 2, pathBarInset);
    // Raised so the bar stays above the sunburst, which was added to the layout earlier.
    pathBar_->raise();
}

void MapView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placePathBar();
}

void MapView::showLayout() {
    // Recorded here so hover, tap and drag can tell whether the segments under the pointer still
    // belong to the model's current tree.
    generation_ = report_.treeGeneration();
    sunburst_->setSunburstLayout(
        report_.layout(), [this](int32_t node) { return report_.displayName(NodeID{node}); },
        [this](const SunburstSegment& segment) {
            // Each segment's description has one of two forms: an aggregate of small items gives
            // their count and total size, and any other segment gives the node's name and size.
            if (const auto* small = std::get_if<SunburstSegment::SmallItems>(&segment.content))
                return CountPhrase::smallItems(small->count) + QStringLiteral(", ") + size_.format(small->size);
            const NodeID node{std::get<SunburstSegment::Item>(segment.content).node};
            return report_.displayName(node) + QStringLiteral(", ") + size_.format(report_.storage().size(node));
        });
    sunburst_->setHighlight(report_.pointed());
}

void MapView::transition() {
    // Stopping a running animation and resetting to scale 1, full opacity and a hidden leaving map
    // leaves the new map fully shown. With reduced motion nothing more happens.
    if (animation_) animation_->stop();
    sunburst_->setPresentationScale(1);
    sunburst_->setPresentationOpacity(1);
    sunburst_->setLeaving(1, 0);
    if (Theme::reduceMotion()) return;
    // The new map grows from 94 % about its centre and fades in, 0.28 s, while the old one
    // shrinks towards 94 % and fades out under it.
    auto* animation = new QVariantAnimation(this);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setDuration(280);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    // At t = 0.5 the new map is at scale 0.97 and opacity 0.5, and the old one at 0.97 and 0.5. At
    // t = 1 they reach 1 and 1, and 0.94 and 0.
    connect(animation, &QVariantAnimation::valueChanged, sunburst_, [view = sunburst_](const QVariant& value) {
        const double t = value.toDouble();
        view->setPresentationScale(0.94 + 0.06 * t);
        view->setPresentationOpacity(t);
        view->setLeaving(1 - 0.06 * t, 1 - t);
    });
    // QPointer clears itself when DeleteWhenStopped deletes the animation, so isTransitioning and
    // the next transition see null.
    animation_ = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

bool MapView::isTransitioning() const {
    return animation_ && animation_->state() == QAbstractAnimation::Running;
}

void MapView::hover(const std::optional<SunburstHit>& hit) {
    if (report_.treeGeneration() != generation_) return;
    std::optional<Pointed> pointed = pointedFor(hit);
    // setPointed is called only when the pointed target actually differs.
    if (pointed != report_.pointed()) report_.setPointed(std::move(pointed));
}

void MapView::tap(const SunburstHit& hit) {
    if (report_.treeGeneration() != generation_) return;
    report_.clickMap(pointedFor(hit));
}

QMenu* MapView::contextMenu() {
    const std::optional<Pointed>& pointed = report_.pointed();
    // Only a single item gets a menu. A segment that aggregates small items has no node to act on.
    if (!pointed || !std::holds_alternative<SunburstSegment::Item>(*pointed)) return nullptr;
    const NodeID node{std::get<SunburstSegment::Item>(*pointed).node};
    return ItemMenu::build(report_, {node}, false, services_, this);
}

void MapView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = contextMenu();
    if (!menu) return;
    // The popup deletes itself once closed, because no one else keeps the pointer.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

std::unique_ptr<QMimeData> MapView::dragData() const {
    const std::optional<Pointed>& pointed = report_.pointed();
    // Applies the same generation check as hover, and only a single cleanable item can be dragged.
    if (report_.treeGeneration() != generation_ || !pointed || !std::holds_alternative<SunburstSegment::Item>(*pointed))
        return nullptr;
    const NodeID node{std::get<SunburstSegment::Item>(*pointed).node};
    if (!report_.isCleanable(node)) return nullptr;
    return CleanupItem::mimeData({report_.cleanupItem(node)});
}

bool MapView::eventFilter(QObject* watched, QEvent* event) {
    if (watched != sunburst_) return false;
    if (event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Only a left press arms a drag. The position is kept to measure the distance moved.
        pressed_ = mouse->button() == Qt::LeftButton;
        pressedAt_ = mouse->position().toPoint();
    } else if (event->type() == QEvent::MouseButtonRelease) {
        pressed_ = false;
    } else if (event->type() == QEvent::MouseMove && pressed_) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Short moves fall through, so the sunburst still gets them for hover.
        if ((mouse->position().toPoint() - pressedAt_).manhattanLength() < QApplication::startDragDistance())
            return false;
        // Disarmed before the drag, so one press starts at most one drag, even when nothing is
        // draggable.
        pressed_ = false;
        if (std::unique_ptr<QMimeData> data = dragData()) {
            auto* drag = new QDrag(this);
            drag->setMimeData(data.release());
            // exec returns when the drag ends. Returning true keeps the triggering move from the
            // sunburst. Without drag data the move falls through.
            drag->exec(Qt::MoveAction | Qt::CopyAction);
            return true;
        }
    }
    return false;
}

void MapView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Fills the whole widget, including the margins around the sunburst, with the canvas colour.
    painter.fillRect(rect(), Theme::color(VellicorTheme::canvas, palette()));
}

} // namespace hollowmere

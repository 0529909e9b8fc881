/*
 * Presents a SunburstView to Qt accessibility as a chart whose leading children are arcs. Each arc
 * interface is registered with Qt on first request and its id is cached in arcs_. Every arc lookup
 * first calls forgetStaleArcs, which compares the view's layout generation with the cached one. On
 * a change it deletes all registered arc interfaces and resizes the cache. Each ArcAccessible also
 * keeps its own generation and reports itself invalid once the view is gone or shows another
 * layout.
 */
#include "sunburstkit/sunburst_accessible.h"

#include "sunburstkit/sunburst_view.h"

#include <QWindow>
#include <algorithm>
#include <mutex>

namespace hollowmere {

namespace {

// One arc of ring 1 or 2. Valid while its view lives and shows the layout it was made for.
class ArcAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // ring is 1-based; index is the position within that ring's vector.
    ArcAccessible(SunburstView* view, uint64_t generation, int ring, int index)
        : view_(view)
        , generation_(generation)
        , ring_(ring)
        , index_(index) {}

    // QPointer turns null when the view is destroyed, so the first test guards every later
    // dereference. The generation test ties ring_ and index_ to the layout they came from.
    bool isValid() const override {
        return view_ && view_->layoutGeneration() == generation_ &&
               ring_ <= static_cast<int>(view_->sunburstLayout().rings().size()) &&
               index_ < static_cast<int>(segments().size());
    }
    // A null object() is how indexOfChild tells arcs apart from widget children.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return view_ ? view_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(view_.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.focusable = true;
        const auto key = view_->keyArc();
        // An arc is focused only while the view holds keyboard focus and its key arc is this ring
        // and index.
        s.focused = view_->hasFocus() && key && key->ring == ring_ && key->index == index_;
        return s;
    }
    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name || !isValid()) return {};
        return view_->arcDescription(ring_, index_);
    }
    void setText(QAccessible::Text, const QString&) override {}

    // The outline polygon's bounding box is aligned outward to whole pixels in view coordinates.
    // Only its top-left corner is then mapped to the screen, and the size is kept.
    QRect rect() const override {
        if (!isValid()) return {};
        const SunburstGeometry geometry = view_->mapGeometry();
        const SunburstGeometry::Radii radii = geometry.ring(ring_);
        const SunburstGeometry::Outline outline = geometry.outline(segment(), radii.inner, radii.outer);
        QPolygonF polygon;
        for (int i = 0; i < outline.pointCount(); ++i)
            polygon << QPointF(outline.pointAt(i).x, outline.pointAt(i).y);
        const QRect local = polygon.boundingRect().toAlignedRect();
        return QRect(view_->mapToGlobal(local.topLeft()), local.size());
    }

    // Only the action interface is offered; every other type gets null.
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        // A stale arc ignores the press, so it never reaches an arc of a newer layout.
        if (name == pressAction() && isValid()) view_->pressArc(ring_, index_);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    int ring() const { return ring_; }
    int index() const { return index_; }
    const SunburstView* view() const { return view_.data(); }

private:
    const std::vector<SunburstSegment>& segments() const {
        // ring_ - 1 because entry d - 1 of rings() holds ring d.
        return view_->sunburstLayout().rings()[static_cast<size_t>(ring_ - 1)];
    }
    const SunburstSegment& segment() const { return segments()[static_cast<size_t>(index_)]; }

    QPointer<SunburstView> view_;
    uint64_t generation_;
    int ring_;
    int index_;
};

QAccessibleInterface* createMapInterface(const QString& className, QObject* object) {
    // Any other class name gets null, so Qt keeps looking for another interface.
    if (className != QLatin1String(SunburstView::staticMetaObject.className())) return nullptr;
    return new SunburstAccessible(static_cast<SunburstView*>(object));
}

} // namespace

SunburstAccessible::SunburstAccessible(SunburstView* view)
    : QAccessibleWidget(view, QAccessible::Chart) {}

SunburstAccessible::~SunburstAccessible() {
    // Ids of 0 were never registered; the others are removed from Qt's registry so no arc outlives
    // the map.
    for (const QAccessible::Id id : arcs_)
        if (id) QAccessible::deleteAccessibleInterface(id);
}

void SunburstAccessible::install() {
    // call_once registers the factory only once, however often or from however many threads
    // install is called.
    static std::once_flag once;
    std::call_once(once, [] { QAccessible::installFactory(createMapInterface); });
}

SunburstView* SunburstAccessible::view() const {
    return static_cast<SunburstView*>(widget());
}

int SunburstAccessible::arcCount() const {
    const auto& rings = view()->sunburstLayout().rings();
    size_t count = 0;
    // Counts at most two rings; for example, rings of 5, 12 and 30 arcs give 17.
    for (size_t r = 0; r < std::min<size_t>(rings.size(), 2); ++r)
        count += rings[r].size();
    return static_cast<int>(count);
}

void SunburstAccessible::forgetStaleArcs() const {
    if (generation_ == view()->layoutGeneration()) return;
    for (const QAccessible::Id id : arcs_)
        if (id) QAccessible::deleteAccessibleInterface(id);
    // Every entry 0 means "not made yet", and child() fills entries in on demand.
    arcs_.assign(static_cast<size_t>(arcCount()), 0);
    generation_ = view()->layoutGeneration();
}

int SunburstAccessible::childCount() const {
    return arcCount() + QAccessibleWidget::childCount();
}

QAccessibleInterface* SunburstAccessible::child(int index) const {
    if (index < 0) return nullptr;
    forgetStaleArcs();
    // Indexes past the arcs map onto widget children; with 17 arcs, index 17 is widget child 0.
    if (index >= static_cast<int>(arcs_.size()))
        return QAccessibleWidget::child(index - static_cast<int>(arcs_.size()));
    QAccessible::Id& id = arcs_[static_cast<size_t>(index)];
    if (!id) {
        // Example: with 5 arcs in ring 1, index 7 becomes ring 2, index 2.
        const auto ring1 = static_cast<int>(view()->sunburstLayout().rings()[0].size());
        const bool first = index < ring1;
        id = QAccessible::registerAccessibleInterface(
            new ArcAccessible(view(), generation_, first ? 1 : 2, first ? index : index - ring1));
    }
    return QAccessible::accessibleInterface(id);
}

QAccessibleInterface* SunburstAccessible::focusChild() const {
    const int index = view()->hasFocus() ? view()->keyArcChildIndex() : -1;
    return index >= 0 ? child(index) : QAccessibleWidget::focusChild();
}

int SunburstAccessible::indexOfChild(const QAccessibleInterface* child) const {
    if (!child) return -1;
    forgetStaleArcs();
    // Arcs have no QObject, whereas widget children do.
    if (!child->object()) {
        const auto* arc = dynamic_cast<const ArcAccessible*>(child);
        if (!arc || !arc->isValid() || arc->view() != view()) return -1;
        // The inverse of child(): ring 2, index 2 after 5 ring-1 arcs gives 7.
        const int before = arc->ring() == 2 ? static_cast<int>(view()->sunburstLayout().rings()[0].size()) : 0;
        return before + arc->index();
    }
    const int index = QAccessibleWidget::indexOfChild(child);
    // Widget children's indexes are offset by the number of arcs.
    return index < 0 ? -1 : static_cast<int>(arcs_.size()) + index;
}

} // namespace hollowmere

#include "sunburstkit/sunburst_view.h"

#include "corekit/qt_color.h"
#include "corekit/ring_palette.h"
#include "corekit/vellicor_theme.h"
#include "sunburstkit/sunburst_accessible.h"
#include "sunburstkit/sunburst_label_rule.h"

#include <QAccessible>
#include <QApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QPolygonF>
#include <QPromise>
#include <QThreadPool>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace hollowmere {

namespace {

// Label sizes in points (device-independent pixels, like the ring geometry they must fit).
constexpr int labelPixelSize[SunburstLabelRule::labelledRings] = {11, 10};
// The side of the centre widget's square, in hole radii.
constexpr double centerSide = 1.6;
// How far strokes reach outside an arc's outline, in whole points: the mitred corners of the
// 3-point highlight outline (about 2.1) and a pixel of antialiasing.
constexpr int strokeReach = 4;
// The density of the sketch that stands in for new rings until they are drawn.
constexpr qreal sketchPixelRatio = 0.5;

bool isFile(const SunburstSegment& segment) {
    return segment.item().has_value() && !segment.isContainer;
}

// File names may hold line breaks and other control characters; a label is one line.
QString singleLine(QString text) {
    for (QChar& c : text) {
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QChar::ReplacementCharacter;
    }
    return text;
}

void toPolygon(const SunburstGeometry::Outline& outline, QPolygonF& polygon) {
    const int count = outline.pointCount();
    polygon.resize(count);
    for (int i = 0; i < count; ++i) {
        const SunburstGeometry::Point p = outline.pointAt(i);
        polygon[i] = QPointF(p.x, p.y);
    }
}

using Labels = std::array<std::vector<QString>, 2>;

void paintLabel(QPainter& painter, const SunburstGeometry& geometry, const SunburstLayout& layout, const Labels& labels,
                const QFont& baseFont, size_t r, size_t index, bool dark, bool highlighted, bool increasedContrast) {
    const SunburstGeometry::Radii ring = geometry.ring(static_cast<int>(r) + 1);
    if (ring.outer - ring.inner < SunburstLabelRule::minRingWidth) return;
    const QString& text = labels[r][index];
    if (text.isEmpty()) return; // small items, or no name
    const SunburstSegment& segment = layout.rings()[r][index];
    // Only arcs with room for a short word are worth measuring.
    const double radius = (ring.inner + ring.outer) / 2;
    if (SunburstLabelRule::room(radius, segment.end - segment.start) < SunburstLabelRule::minRoom) return;

    QFont font = baseFont;
    font.setBold(true);
    font.setPixelSize(labelPixelSize[r]);
    if (painter.font() != font) painter.setFont(font);
    const QFontMetricsF metrics(font, painter.device());
    const auto box =
        SunburstLabelRule::place(geometry, ring, segment, metrics.horizontalAdvance(text), metrics.height());
    if (!box) return;
    painter.setPen(toQColor(RingPalette::label(
        segment.slot, segment.depth,
        {.isFile = !segment.isContainer, .dark = dark, .increasedContrast = increasedContrast}, highlighted)));
    painter.drawText(QPointF(box->x, box->y + metrics.ascent()), text);
}

// Draws the rings without highlight into a transparent image of `size` points at
// `pixelRatio`. A sketch has neither labels nor drawn separators (the gaps stay transparent),
// for the few frames it stands in. Reads only its arguments, so it may run on any thread.
QImage drawRingImage(const SunburstLayout& layout, const Labels& labels, const QFont& font, QSize size,
                     qreal pixelRatio, bool dark, bool increasedContrast, bool sketch = false) {
    QImage image((QSizeF(size) * pixelRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    image.fill(Qt::transparent);
    const SunburstGeometry geometry({static_cast<double>(size.width()), static_cast<double>(size.height())},
                                    layout.maxDepth(), SunburstView::margin);
    if (geometry.radius() <= 0) return image;

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Neighbouring arcs are parted by thin lines of the window background. Rather than stroking
    // each outline (the stroker is most of the cost of a map), each arc is laid down grown by
    // half a line in the canvas colour and then filled shrunk by half a line: the same picture,
    // in two plain fills.
    painter.setPen(Qt::NoPen);
    const QColor canvas = toQColor(VellicorTheme::canvas, dark);
    const double half = RingPalette::gapWidth(increasedContrast) / 2;
    QPolygonF polygon;
    const auto& rings = layout.rings();
    for (size_t r = 0; r < rings.size(); ++r) {
        const SunburstGeometry::Radii ring = geometry.ring(static_cast<int>(r) + 1);
        // Half a line as an angle, exact at the ring's middle and a fraction of a point off at
        // its edges.
        const double turn = std::asin(std::min(1.0, half / ((ring.inner + ring.outer) / 2)));
        for (const SunburstSegment& segment : rings[r]) {
            const bool whole = segment.end - segment.start >= 2 * std::numbers::pi - 1e-9;
            SunburstSegment grown = segment;
            SunburstSegment shrunk = segment;
            if (!whole) {
                grown.start -= turn;
                grown.end += turn;
                shrunk.start += turn;
                shrunk.end -= turn;
            }
            if (!sketch) {
                toPolygon(geometry.outline(grown, ring.inner - half, ring.outer + half), polygon);
                painter.setBrush(canvas);
                painter.drawPolygon(polygon);
            }
            if (shrunk.end <= shrunk.start || ring.outer - ring.inner <= 2 * half) continue;
            toPolygon(geometry.outline(shrunk, ring.inner + half, ring.outer - half), polygon);
            painter.setBrush(toQColor(
                RingPalette::fill(segment.slot, segment.depth,
                                  {.isFile = isFile(segment), .dark = dark, .increasedContrast = increasedContrast})));
            painter.drawPolygon(polygon);
        }
    }

    const size_t labelled = sketch ? 0 : std::min(rings.size(), labels.size());
    for (size_t r = 0; r < labelled; ++r) {
        for (size_t i = 0; i < rings[r].size(); ++i)
            paintLabel(painter, geometry, layout, labels, font, r, i, dark, false, increasedContrast);
    }
    return image;
}

} // namespace

SunburstView::SunburstView(QWidget* parent)
    : QWidget(parent)
    , layout_(std::make_shared<const SunburstLayout>(SunburstLayout::empty()))
    , labels_(std::make_shared<const Labels>()) {
    SunburstAccessible::install();
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setFocusPolicy(Qt::StrongFocus);
}

// The pool, a child, waits for the drawings it runs: none outlives the view. The worker reads
// only what it was given.
SunburstView::~SunburstView() = default;

void SunburstView::setSunburstLayout(SunburstLayout layout, const LabelFunction& label,
                                     const DescribeFunction& describe) {
    layout_ = std::make_shared<const SunburstLayout>(std::move(layout));
    ++layoutGeneration_;
    auto labels = std::make_shared<Labels>();
    for (size_t r = 0; r < labels->size(); ++r) {
        std::vector<QString>& names = (*labels)[r];
        std::vector<QString>& descriptions = descriptions_[r];
        descriptions.clear();
        if (r >= layout_->rings().size()) continue;
        const auto& ring = layout_->rings()[r];
        names.reserve(ring.size());
        descriptions.reserve(ring.size());
        for (const SunburstSegment& segment : ring) {
            const auto node = segment.item();
            names.push_back(node && label ? singleLine(label(*node)) : QString());
            descriptions.push_back(describe ? describe(segment) : names.back());
        }
    }
    labels_ = std::move(labels);
    // A new map starts the keyboard, when it was in use, again on its first arc.
    const bool keyed = keyArc_.has_value();
    keyArc_.reset();
    if (!rings_.isNull()) leaving_ = rings_;
    invalidateRings();
    // Screen readers drop the arcs they knew and ask for the new ones.
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&event);
    }
    if (keyed && hasFocus() && !layout_->rings().empty() && !layout_->rings()[0].empty()) moveKeyArc(KeyArc{});
}

QString SunburstView::arcDescription(int ring, int index) const {
    if (ring < 1 || ring > static_cast<int>(descriptions_.size())) return {};
    const std::vector<QString>& descriptions = descriptions_[static_cast<size_t>(ring - 1)];
    if (index < 0 || index >= static_cast<int>(descriptions.size())) return {};
    return descriptions[static_cast<size_t>(index)];
}

void SunburstView::pressArc(int ring, int index) {
    const auto& rings = layout_->rings();
    if (ring < 1 || ring > static_cast<int>(rings.size())) return;
    const auto& segments = rings[static_cast<size_t>(ring - 1)];
    if (index < 0 || index >= static_cast<int>(segments.size())) return;
    Q_EMIT clicked(SunburstHit{segments[static_cast<size_t>(index)]});
}

int SunburstView::keyArcChildIndex() const {
    if (!keyedSegment()) return -1;
    const int before = keyArc_->ring == 2 ? static_cast<int>(layout_->rings()[0].size()) : 0;
    return before + keyArc_->index;
}

const SunburstSegment* SunburstView::keyedSegment() const {
    if (!keyArc_) return nullptr;
    const auto& rings = layout_->rings();
    const int ring = keyArc_->ring;
    if (ring < 1 || ring > std::min<int>(2, static_cast<int>(rings.size()))) return nullptr;
    const auto& segments = rings[static_cast<size_t>(ring - 1)];
    if (keyArc_->index < 0 || keyArc_->index >= static_cast<int>(segments.size())) return nullptr;
    return &segments[static_cast<size_t>(keyArc_->index)];
}

std::optional<SunburstView::KeyArc> SunburstView::arcTowards(int key) const {
    const SunburstSegment* from = keyedSegment();
    if (!from) return std::nullopt;
    const auto& rings = layout_->rings();
    const auto& ring = rings[static_cast<size_t>(keyArc_->ring - 1)];
    const int count = static_cast<int>(ring.size());
    switch (key) {
    case Qt::Key_Right:
        return KeyArc{keyArc_->ring, (keyArc_->index + 1) % count};
    case Qt::Key_Left:
        return KeyArc{keyArc_->ring, (keyArc_->index + count - 1) % count};
    case Qt::Key_Home:
        return KeyArc{keyArc_->ring, 0};
    case Qt::Key_End:
        return KeyArc{keyArc_->ring, count - 1};
    case Qt::Key_Down: {
        // Out to the first arc inside this one: the next ring's arcs nest within their parent's angles.
        if (keyArc_->ring != 1 || rings.size() < 2) return std::nullopt;
        const auto& outer = rings[1];
        const auto inside = std::find_if(outer.begin(), outer.end(), [from](const SunburstSegment& s) {
            return s.start >= from->start && s.end <= from->end && s.end > s.start;
        });
        if (inside == outer.end()) return std::nullopt;
        return KeyArc{2, static_cast<int>(inside - outer.begin())};
    }
    case Qt::Key_Up: {
        if (keyArc_->ring != 2) return std::nullopt;
        const double middle = (from->start + from->end) / 2;
        const auto& inner = rings[0];
        const auto around = std::find_if(inner.begin(), inner.end(), [middle](const SunburstSegment& s) {
            return s.start <= middle && middle < s.end;
        });
        if (around == inner.end()) return std::nullopt;
        return KeyArc{1, static_cast<int>(around - inner.begin())};
    }
    default:
        return std::nullopt;
    }
}

void SunburstView::moveKeyArc(KeyArc arc) {
    keyArc_ = arc;
    const SunburstSegment* segment = keyedSegment();
    if (!segment) return;
    Q_EMIT hovered(SunburstHit{*segment});
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::Focus);
        event.setChild(keyArcChildIndex());
        QAccessible::updateAccessibility(&event);
    }
}

void SunburstView::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (const SunburstSegment* segment = keyedSegment()) {
            const SunburstSegment pressed = *segment; // the click may lay out the map again
            Q_EMIT clicked(SunburstHit{pressed});
            return;
        }
    } else if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        if (!keyedSegment() && !layout_->rings().empty() && !layout_->rings()[0].empty() &&
            (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down)) {
            moveKeyArc(KeyArc{});
            return;
        }
        if (const auto next = arcTowards(key)) {
            moveKeyArc(*next);
            return;
        }
        if (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down) return;
    }
    QWidget::keyPressEvent(event);
}

void SunburstView::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // Reached by the keyboard: the first arc is read out at once. A click leaves the pointer in
    // charge until an arrow key is pressed.
    const Qt::FocusReason reason = event->reason();
    const bool byKeyboard =
        reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
    if (byKeyboard || (reason == Qt::ActiveWindowFocusReason && keyArc_)) {
        if (!keyedSegment() && !layout_->rings().empty() && !layout_->rings()[0].empty()) keyArc_ = KeyArc{};
        if (keyedSegment()) moveKeyArc(*keyArc_);
    }
    update();
}

void SunburstView::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    if (keyedSegment() && !underMouse()) Q_EMIT hovered(std::nullopt);
    update();
}

void SunburstView::setHighlight(const std::optional<SunburstSegment::Content>& content) {
    if (content == highlight_) return;
    // Hovering moves the highlight often: repaint only the arcs it leaves and enters.
    updateArc(highlight_);
    highlight_ = content;
    updateArc(highlight_);
}

void SunburstView::updateArc(const std::optional<SunburstSegment::Content>& content) {
    if (!content) return;
    if (presentationScale_ != 1) {
        update(); // the arc is not where the geometry puts it
        return;
    }
    const SunburstGeometry geometry = mapGeometry();
    const auto& rings = layout_->rings();
    for (size_t r = 0; r < rings.size(); ++r) {
        for (const SunburstSegment& segment : rings[r]) {
            if (segment.content != *content) continue;
            const SunburstGeometry::Radii ring = geometry.ring(static_cast<int>(r) + 1);
            QPolygonF polygon;
            toPolygon(geometry.outline(segment, ring.inner, ring.outer), polygon);
            update(
                polygon.boundingRect().toAlignedRect().adjusted(-strokeReach, -strokeReach, strokeReach, strokeReach));
            return;
        }
    }
}

void SunburstView::setCenterWidget(QWidget* widget) {
    if (widget == center_) return;
    delete center_.data();
    center_ = widget;
    if (!widget) return;
    widget->setParent(this);
    // Also covers the widget's children: the pointer goes to the map as if they were absent.
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    placeCenterWidget();
    widget->show();
}

void SunburstView::setIncreasedContrast(bool on) {
    if (on == increasedContrast_) return;
    increasedContrast_ = on;
    invalidateRings();
}

void SunburstView::setPresentationScale(double scale) {
    if (scale == presentationScale_) return;
    presentationScale_ = scale;
    update();
}

void SunburstView::setLeaving(double scale, double opacity) {
    if (scale == leavingScale_ && opacity == leavingOpacity_) return;
    leavingScale_ = scale;
    leavingOpacity_ = opacity;
    update();
}

void SunburstView::setPresentationOpacity(double opacity) {
    if (opacity == presentationOpacity_) return;
    presentationOpacity_ = opacity;
    update();
}

bool SunburstView::isDark() const {
    const QPalette& p = palette();
    return p.color(QPalette::WindowText).lightness() > p.color(QPalette::Window).lightness();
}

SunburstGeometry SunburstView::mapGeometry() const {
    return SunburstGeometry({static_cast<double>(width()), static_cast<double>(height())}, layout_->maxDepth(), margin);
}

std::optional<SunburstHit> SunburstView::hitAt(QPointF point) const {
    return layout_->hit({point.x(), point.y()}, mapGeometry());
}

QSize SunburstView::sizeHint() const {
    return {600, 600};
}

void SunburstView::invalidateRings() {
    ++ringsGeneration_;
    rings_ = QImage();
    preview_ = QImage();
    update();
}

void SunburstView::paintEvent(QPaintEvent* event) {
    const SunburstGeometry geometry = mapGeometry();
    if (geometry.radius() <= 0) return;

    QPainter painter(this);
    const bool dark = isDark();
    // The density of what is really painted on: the window's backing store, or the image that
    // render() was given.
    const QPaintDevice* target = painter.paintEngine() ? painter.paintEngine()->paintDevice() : nullptr;
    const qreal pixelRatio = target ? target->devicePixelRatioF() : devicePixelRatioF();
    const QImage& rings = ringsFor({ringsGeneration_, size(), pixelRatio, dark});

    if (isPresentedApart()) {
        const SunburstGeometry::Point c = geometry.center();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const auto drawScaled = [&](const QImage& image, double scale, double opacity) {
            painter.save();
            painter.translate(c.x, c.y);
            painter.scale(scale, scale);
            painter.translate(-c.x, -c.y);
            painter.setOpacity(opacity);
            painter.drawImage(QPointF(0, 0), image);
            painter.restore();
        };
        if (leavingOpacity_ > 0 && !leaving_.isNull()) drawScaled(leaving_, leavingScale_, leavingOpacity_);
        if (!rings.isNull()) drawScaled(rings, presentationScale_, presentationOpacity_);
        painter.translate(c.x, c.y);
        painter.scale(presentationScale_, presentationScale_);
        painter.translate(-c.x, -c.y);
        painter.setOpacity(presentationOpacity_);
    } else {
        leaving_ = QImage();
        // Device pixel for device pixel, only what needs repainting.
        for (const QRect& r : event->region()) {
            const QRectF source(QPointF(r.topLeft()) * pixelRatio, QSizeF(r.size()) * pixelRatio);
            painter.drawImage(QRectF(r), rings, source);
        }
    }
    painter.setRenderHint(QPainter::Antialiasing);
    paintHighlight(painter, geometry, dark);
}

const QImage& SunburstView::ringsFor(const RingsKey& key) {
    if (!rings_.isNull() && ringsKey_ == key) return rings_;
    const bool jobFits = job_.isValid() && jobKey_ == key;
    if (jobFits && (job_.isFinished() || !isPresentedApart())) {
        // At rest the full drawing is due now; the worker is closer to it than a new one.
        rings_ = job_.resultAt(1);
        ringsKey_ = key;
        job_ = {};
        preview_ = QImage();
        ++ringRenderCount_;
        return rings_;
    }
    if (!isPresentedApart()) {
        rings_ = drawRings(key, key.pixelRatio);
        ringsKey_ = key;
        ++ringRenderCount_;
        return rings_;
    }
    if (!jobFits) {
        // A drawing for a state gone may still run; the pool's one thread takes this one next.
        auto promise = std::make_shared<QPromise<QImage>>();
        job_ = promise->future();
        jobKey_ = key;
        promise->start();
        if (!pool_) {
            // One thread of the view's own: shared pools may be busy with scans and exports.
            pool_ = new QThreadPool(this);
            pool_->setMaxThreadCount(1);
        }
        // The sketch first (result 0), a few milliseconds, then the whole drawing (result 1).
        pool_->start([promise, layout = layout_, labels = labels_, font = font(), key, contrast = increasedContrast_] {
            promise->addResult(
                drawRingImage(*layout, *labels, font, key.size, sketchPixelRatio, key.dark, contrast, true), 0);
            promise->addResult(drawRingImage(*layout, *labels, font, key.size, key.pixelRatio, key.dark, contrast), 1);
            promise->finish();
        });
    }
    if (previewKey_ != key) {
        // Until the sketch is there, the frames show the leaving map alone.
        preview_ = job_.resultCount() > 0 ? job_.resultAt(0) : QImage();
        if (!preview_.isNull()) previewKey_ = key;
    }
    return preview_;
}

QImage SunburstView::drawRings(const RingsKey& key, qreal pixelRatio) const {
    return drawRingImage(*layout_, *labels_, font(), key.size, pixelRatio, key.dark, increasedContrast_);
}

void SunburstView::paintHighlight(QPainter& painter, const SunburstGeometry& geometry, bool dark) const {
    if (!highlight_) return;
    // A later match replaces an earlier one.
    const SunburstSegment* found = nullptr;
    size_t foundRing = 0;
    size_t foundIndex = 0;
    const auto& rings = layout_->rings();
    for (size_t r = 0; r < rings.size(); ++r) {
        for (size_t i = 0; i < rings[r].size(); ++i) {
            if (rings[r][i].content != *highlight_) continue;
            found = &rings[r][i];
            foundRing = r;
            foundIndex = i;
        }
    }
    if (!found) return;

    const SunburstGeometry::Radii ring = geometry.ring(static_cast<int>(foundRing) + 1);
    QPolygonF polygon;
    toPolygon(geometry.outline(*found, ring.inner, ring.outer), polygon);
    // The fill again with the white overlay laid on it, in one opaque colour: this also covers
    // the arc's label in the pixmap, which is written again below in its highlighted colour.
    const QColor fill = toQColor(RingPalette::fill(
        found->slot, found->depth, {.isFile = isFile(*found), .dark = dark, .increasedContrast = increasedContrast_}));
    const double u = RingPalette::highlightOpacity(dark);
    const auto lighten = [u](int c) { return static_cast<int>(std::lround(u * (255 - c) + c)); };
    QPen outline(palette().color(QPalette::WindowText), increasedContrast_ ? 3 : 2);
    outline.setJoinStyle(Qt::MiterJoin);
    painter.setPen(outline);
    painter.setBrush(QColor(lighten(fill.red()), lighten(fill.green()), lighten(fill.blue())));
    painter.drawPolygon(polygon);
    if (found->item() && foundRing < labels_->size())
        paintLabel(painter, geometry, *layout_, *labels_, font(), foundRing, foundIndex, dark, true,
                   increasedContrast_);
}

void SunburstView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ++ringsGeneration_;
    rings_ = QImage();
    preview_ = QImage();
    placeCenterWidget();
}

void SunburstView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    switch (event->type()) {
    case QEvent::PaletteChange: // light or dark, and the separators' canvas colour
    case QEvent::FontChange:    // the labels
    case QEvent::ThemeChange:
        invalidateRings();
        break;
    default:
        break;
    }
}

void SunburstView::placeCenterWidget() {
    if (!center_) return;
    const SunburstGeometry geometry = mapGeometry();
    const double side = centerSide * geometry.holeRadius();
    const SunburstGeometry::Point c = geometry.center();
    center_->setGeometry(QRectF(c.x - side / 2, c.y - side / 2, side, side).toRect());
}

void SunburstView::mouseMoveEvent(QMouseEvent* event) {
    Q_EMIT hovered(hitAt(event->position()));
}

void SunburstView::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    Q_EMIT hovered(std::nullopt);
}

void SunburstView::mousePressEvent(QMouseEvent* event) {
    // Accepting the press is what brings its release here.
    if (event->button() == Qt::LeftButton)
        pressedAt_ = event->position();
    else
        QWidget::mousePressEvent(event);
}

void SunburstView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressedAt_) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const QPointF moved = event->position() - *pressedAt_;
    pressedAt_.reset();
    // A press that travelled is a drag (the caller may start one), not a click.
    if (moved.manhattanLength() >= QApplication::startDragDistance()) return;
    if (const auto hit = hitAt(event->position())) Q_EMIT clicked(*hit);
}

} // namespace hollowmere

/*
 * Paints a capsule-shaped bar split into coloured segments, one for each part with positive bytes,
 * in proportion to its bytes. setParts and setBarHeight repaint only when the value changes. The
 * geometry lives in the static partRects and the colours in the static roleColor, so both can be
 * computed without a widget; the legend rows reuse roleColor to match their swatches.
 */
#include "screens/capacity_bar.h"

#include "corekit/qt_color.h"
#include "corekit/ring_palette.h"
#include "screens/theme.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace hollowmere {

CapacityBar::CapacityBar(QWidget* parent)
    : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
}

void CapacityBar::setParts(std::vector<Part> parts) {
    if (parts == parts_) return;
    parts_ = std::move(parts);
    update();
}

void CapacityBar::setBarHeight(int height) {
    if (height == barHeight_) return;
    barHeight_ = height;
    updateGeometry();
    update();
}

// Worked example: parts of 300, 100 and 0 bytes in width 100 give total 400, two visible parts and
// shared 98. The rects are 73.5 wide at x 0 and 24.5 wide at x 75.5, ending at 100. Raising small
// parts to minPartWidth can push the sum past width; the paint clip cuts off the excess.
std::vector<QRectF> CapacityBar::partRects(const std::vector<Part>& parts, double width, double height) {
    double total = 0;
    size_t visible = 0;
    for (const Part& part : parts) {
        total += static_cast<double>(std::max<int64_t>(0, part.bytes));
        visible += part.bytes > 0;
    }
    // Negative bytes count as zero. The floor of 1 avoids dividing by zero when nothing is
    // positive, in which case no rect is produced anyway.
    total = std::max(1.0, total);
    // Gaps sit only between visible parts: n visible parts take n-1 gaps.
    const double shared = std::max(0.0, width - static_cast<double>(visible > 0 ? visible - 1 : 0) * gap);

    std::vector<QRectF> rects;
    rects.reserve(visible);
    double x = 0;
    for (const Part& part : parts) {
        if (part.bytes <= 0) continue;
        const double w = std::max(minPartWidth, shared * static_cast<double>(part.bytes) / total);
        rects.emplace_back(x, 0, w, height);
        x += w + gap;
    }
    return rects;
}

QColor CapacityBar::roleColor(Part::Role role, const QPalette& palette) {
    const bool dark = Theme::isDark(palette);
    switch (role) {
    case Part::Role::files:
        return Theme::color(VellicorTheme::accent, palette);
    case Part::Role::trashed:
        return toQColor(RingPalette::swatch(4, dark));
    case Part::Role::unscanned:
        return Theme::primary(palette, 0.62 * 0.55);
    case Part::Role::purgeable:
        return toQColor(RingPalette::swatch(dark ? 1 : 0, dark));
    case Part::Role::reserved:
        return toQColor(RingPalette::swatch(5, dark));
    case Part::Role::free:
        return Theme::primary(palette, 0.62 * 0.18);
    }
    return {};
}

QSize CapacityBar::sizeHint() const {
    return {240, barHeight_};
}

QSize CapacityBar::minimumSizeHint() const {
    return {40, barHeight_};
}

void CapacityBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The bar is never taller than the widget and is centred vertically. A corner radius of h/2
    // rounds the ends fully, and the clip rounds only the outer ends of the first and last
    // segments.
    const double h = std::min<double>(barHeight_, height());
    const QRectF bar(0, (height() - h) / 2, width(), h);
    QPainterPath capsule;
    capsule.addRoundedRect(bar, h / 2, h / 2);
    painter.setClipPath(capsule);
    painter.setPen(Qt::NoPen);

    const std::vector<QRectF> rects = partRects(parts_, bar.width(), h);
    size_t r = 0;
    // r stays aligned with rects because this loop skips exactly the parts that partRects skipped.
    for (const Part& part : parts_) {
        if (part.bytes <= 0) continue;
        painter.setBrush(roleColor(part.role, palette()));
        painter.drawRect(rects[r++].translated(bar.topLeft()));
    }
}

} // namespace hollowmere

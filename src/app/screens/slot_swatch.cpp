/*
 * Paints a slot's small swatch square: a flat fill when there is a slot, otherwise the neutral
 * fill inside a faint secondary outline.
 */
#include "screens/slot_swatch.h"

#include "corekit/qt_color.h"
#include "corekit/ring_palette.h"
#include "screens/theme.h"

#include <QPainter>

namespace hollowmere::SlotSwatch {

void paint(QPainter& painter, const QRectF& square, std::optional<int> slot, const QPalette& palette) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor fill = toQColor(RingPalette::swatch(slot, Theme::isDark(palette)));
    if (slot) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(square, 2, 2);
    } else {
        QColor outline = Theme::secondaryText(palette);
        outline.setAlphaF(outline.alphaF() * 0.6f);
        painter.setPen(QPen(outline, 1));
        painter.setBrush(fill);
        // Inset by half a pixel so the 1-wide pen stays inside the square.
        painter.drawRoundedRect(square.adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
    }
    painter.restore();
}

} // namespace hollowmere::SlotSwatch

/*
 * Derives the text-style fonts from a base font by multiplying its size by a fixed factor for each
 * style; headline is also made demibold. A base sized in points is scaled in points, and a base
 * sized in pixels is scaled in pixels. monospace takes the system's fixed-width font and gives it
 * the point size that font() computes for the same style.
 */
#include "screens/typography.h"

#include <QApplication>
#include <QFontDatabase>

#include <algorithm>

namespace hollowmere {

namespace {

double scaleOf(Typography::Style style) {
    switch (style) {
    case Typography::Style::title:
        return 1.55;
    case Typography::Style::title2:
        return 1.35;
    case Typography::Style::title3:
        return 1.2;
    case Typography::Style::headline:
    case Typography::Style::body:
        return 1.0;
    case Typography::Style::callout:
        return 0.94;
    case Typography::Style::subheadline:
        return 0.9;
    case Typography::Style::footnote:
        return 0.85;
    case Typography::Style::caption:
        return 0.8;
    case Typography::Style::caption2:
        return 0.75;
    }
    // Reached only for a value outside the enumerators, which keeps the base size.
    return 1.0;
}

} // namespace

QFont Typography::font(Style style) {
    return font(style, QApplication::font());
}

QFont Typography::font(Style style, const QFont& base) {
    QFont f = base;
    const double scale = scaleOf(style);
    // A font sized in pixels reports a point size of −1, so it is scaled through its pixel size
    // instead. The result is rounded and kept at least 1; for example, 13 px as caption gives
    // round(10.4) = 10.
    if (base.pointSizeF() > 0)
        f.setPointSizeF(base.pointSizeF() * scale);
    else
        f.setPixelSize(std::max(1, qRound(base.pixelSize() * scale)));
    if (style == Style::headline) f.setWeight(QFont::DemiBold);
    return f;
}

QFont Typography::monospace(Style style) {
    return monospace(style, QApplication::font());
}

QFont Typography::monospace(Style style, const QFont& base) {
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setPointSizeF(font(style, base).pointSizeF());
    return f;
}

QFont Typography::semibold(QFont font) {
    // The font is taken by value, so the caller's font is unchanged.
    font.setWeight(QFont::DemiBold);
    return font;
}

} // namespace hollowmere

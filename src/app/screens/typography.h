#pragma once

#include <QFont>

namespace hollowmere {

// The app's text styles, each a size relative to the application font, so that they follow the
// desktop's font and its scaling.
namespace Typography {

enum class Style {
    title,       // 1.55x
    title2,      // 1.35x
    title3,      // 1.2x
    headline,    // 1.0x, semibold
    body,        // 1.0x
    callout,     // 0.94x
    subheadline, // 0.9x
    footnote,    // 0.85x
    caption,     // 0.8x
    caption2,    // 0.75x
};

// The style's font, derived from `base` (the application font when not given).
QFont font(Style style);
QFont font(Style style, const QFont& base);

// The system's fixed-width font at the style's size, derived from `base` (the application font
// when not given): for paths and counting digits.
QFont monospace(Style style);
QFont monospace(Style style, const QFont& base);

// `font` in semibold weight.
QFont semibold(QFont font);

} // namespace Typography

} // namespace hollowmere

#pragma once

#include "corekit/vellicor_theme.h"

#include <QColor>
#include <QPalette>

class QWidget;

namespace hollowmere {

// The appearance the screens paint with: light or dark from the palette, the theme's named
// colours for it, the secondary and tertiary text colours, and the desktop's reduce-motion and
// increased-contrast settings. Views read these when they paint, so a palette change (which
// repaints them) is followed at once.
namespace Theme {

// Dark when the palette's window colour is dark.
bool isDark(const QPalette& palette);

// A theme colour resolved for the palette's appearance.
QColor color(const ThemeColor& color, const QPalette& palette);

// The palette's text colour at `opacity`: "primary at opacity x".
QColor primary(const QPalette& palette, double opacity);
// Secondary and tertiary text: the text colour at 62% and 38%.
QColor secondaryText(const QPalette& palette);
QColor tertiaryText(const QPalette& palette);
// `color` laid over the opaque `behind`, as one opaque colour: for symbols whose white details
// must stay visible through a translucent tint.
QColor over(const QColor& color, const QColor& behind);

// The desktop's accessibility settings that change how the screens draw.
struct Settings {
    bool reduceMotion = false;
    bool increasedContrast = false;
    friend bool operator==(const Settings&, const Settings&) = default;
};

// Read from the desktop once and kept: QT_ANIMATIONS=0, GNOME's enable-animations false or
// KDE's AnimationDurationFactor 0 turn motion off; GNOME's high-contrast turns contrast up.
Settings settings();
// Reads the desktop's settings again.
void refresh();
// From now on, reads them again whenever the desktop's theme or the application's palette
// changes, before any widget hears of it. Needs a QApplication; once is enough.
void followDesktop();
// Replaces what was read, for the app's own switches and for tests.
void setSettings(Settings settings);

inline bool reduceMotion() {
    return settings().reduceMotion;
}
inline bool increasedContrast() {
    return settings().increasedContrast;
}

// A palette of the theme's colours for the appearance: canvas windows, surface bases, the
// accent as highlight. For the screens that lay themselves on the canvas.
QPalette canvasPalette(const QPalette& base);

} // namespace Theme

} // namespace hollowmere

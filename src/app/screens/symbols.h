#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <span>
#include <string_view>

namespace hollowmere {

// The symbols the screens show, by the names the screens use ("folder", "trash.fill",
// "lock.open"...). Each has a freedesktop icon name, taken from the desktop's icon theme when
// it has one, and a drawing of our own compiled into the app, so the app looks complete without
// any icon theme.
namespace Symbols {

struct Symbol {
    std::string_view name;      // as the screens ask for it
    std::string_view themeName; // freedesktop icon name
    std::string_view fallback;  // file under resources/icons, without ".svg"
};

// Every symbol, in name order.
std::span<const Symbol> all();
// The symbol of that name; null for an unknown name.
const Symbol* find(std::string_view name);

// The resource path of the symbol's own drawing (":/icons/folder.svg").
QString fallbackPath(const Symbol& symbol);

// The symbol as an icon: the theme's, else our drawing in the text colour of the application's
// palette at the time it is painted. An unknown name gives a null icon.
QIcon icon(std::string_view name);

// The symbol drawn in one colour, `size` points at `pixelRatio`, for symbols shown as tinted
// marks ("folder" in the accent colour). Our drawing's white details stay white.
QPixmap tinted(std::string_view name, QSize size, const QColor& tint, qreal pixelRatio);

} // namespace Symbols

} // namespace hollowmere

#pragma once

#include <QPalette>
#include <QRectF>

#include <optional>

class QPainter;

namespace hollowmere {

// The colour of an item's branch on the map, beside its list row: an 8 x 8 square in the
// slot's swatch colour; without a slot the neutral colour inside a thin secondary outline.
namespace SlotSwatch {

inline constexpr double side = 8;

void paint(QPainter& painter, const QRectF& square, std::optional<int> slot, const QPalette& palette);

} // namespace SlotSwatch

} // namespace hollowmere

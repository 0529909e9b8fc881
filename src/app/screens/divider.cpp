/*
 * Paints a one-pixel-high strip as wide as its layout gives it, in the palette's text colour at
 * 14% opacity.
 */
#include "screens/divider.h"

#include "screens/theme.h"

#include <QPainter>

namespace hollowmere {

namespace {

constexpr int thickness = 1;

} // namespace

Divider::Divider(QWidget* parent)
    : QWidget(parent) {
    setFixedHeight(thickness);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Divider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::primary(palette(), 0.14));
}

} // namespace hollowmere

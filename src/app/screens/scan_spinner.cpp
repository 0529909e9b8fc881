/*
 * Paints rotating coloured arcs and works out their angles from an elapsed-time clock. A looping
 * one-second QVariantAnimation only triggers repaints. startOrStop runs on show, hide, theme
 * change and palette change, and it runs the animation only while the widget is visible and motion
 * is not reduced. When motion is reduced, paintEvent uses time zero, so the arcs hold still at
 * their starting angles.
 */
#include "screens/scan_spinner.h"

#include "corekit/qt_color.h"
#include "corekit/ring_palette.h"
#include "screens/theme.h"

#include <QEvent>
#include <QPainter>
#include <QVariantAnimation>
#include <cmath>
#include <numbers>

namespace hollowmere {

ScanSpinner::ScanSpinner(QWidget* parent)
    : QWidget(parent)
    , ticks_(new QVariantAnimation(this)) {
    // The animation only paces the repaints; the angles come from the clock, so a late frame
    // shows the arcs where they belong by then.
    ticks_->setStartValue(0.0);
    ticks_->setEndValue(1.0);
    ticks_->setDuration(1000);
    ticks_->setLoopCount(-1);
    connect(ticks_, &QVariantAnimation::valueChanged, this, [this] { update(); });
    clock_.start();
}

void ScanSpinner::paintArcs(QPainter& painter, const QRectF& area, double t, bool dark) {
    constexpr double pi = std::numbers::pi;
    const QPointF c = area.center();
    const double radius = std::min(area.width(), area.height()) / 2;
    QPen pen;
    pen.setWidthF(radius * 0.1);
    pen.setCapStyle(Qt::RoundCap);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    for (int i = 0; i < RingPalette::slotCount; ++i) {
        // The slots cycle through three bands, and the band sets both the radius and the speed.
        // For a 132-pixel square the radius is 66, so the pen is 6.6 px wide. Slot 4 is in band 1,
        // which gives r = 66 × 0.75 = 49.5 px, turning at 1.25 radians per second.
        const int band = i % 3;
        const double r = radius * (0.62 + 0.13 * band);
        // Each slot starts a seventh of a turn further round than the one before, so at t = 0 the
        // arcs are spread around the circle.
        const double from = i * 2 * pi / 7 + t * (0.9 + 0.35 * band);
        pen.setColor(toQColor(RingPalette::swatch(i, dark)));
        painter.setPen(pen);
        // Angles grow clockwise on screen (y down); QPainter's arcs take degrees counter-clockwise
        // from three o'clock, in sixteenths.
        const QRectF box(c.x() - r, c.y() - r, 2 * r, 2 * r);
        const double startDegrees = -from * 180 / pi;
        // The sweep is negative, which is clockwise on screen. 0.62 radians is about 35.5 degrees,
        // passed to drawArc as -568 sixteenths.
        painter.drawArc(box, qRound(startDegrees * 16), qRound(-0.62 * 180 / pi * 16));
    }
    painter.restore();
}

bool ScanSpinner::isAnimating() const {
    return ticks_->state() == QAbstractAnimation::Running;
}

QSize ScanSpinner::sizeHint() const {
    return {132, 132};
}

void ScanSpinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const double t = Theme::reduceMotion() ? 0.0 : static_cast<double>(clock_.nsecsElapsed()) / 1e9;
    paintArcs(painter, QRectF(rect()), t, Theme::isDark(palette()));
}

void ScanSpinner::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    startOrStop();
}

void ScanSpinner::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    startOrStop();
}

void ScanSpinner::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Reduce motion may have changed with the desktop's theme.
    if (event->type() == QEvent::ThemeChange || event->type() == QEvent::PaletteChange) startOrStop();
}

void ScanSpinner::startOrStop() {
    // The animation runs only when the widget is visible and motion is allowed. The final update()
    // repaints in either case, so a stop redraws the still picture at once.
    const bool run = isVisible() && !Theme::reduceMotion();
    if (run && !isAnimating())
        ticks_->start();
    else if (!run && isAnimating())
        ticks_->stop();
    update();
}

} // namespace hollowmere

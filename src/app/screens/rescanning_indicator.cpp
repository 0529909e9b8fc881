/*
 * Draws a rounded plate holding a spinner and a "Rescanning…" label. The constructor lays out the
 * row inside a fixed padding, and paintEvent fills the rounded rectangle behind the child widgets.
 * The surface colour is read from the palette at each paint, so the plate follows light and dark.
 */
#include "screens/rescanning_indicator.h"

#include "screens/metrics.h"
#include "screens/scan_spinner.h"
#include "screens/theme.h"
#include "screens/typography.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace hollowmere {

namespace {

constexpr int padding = 10;
constexpr double radius = 8;

} // namespace

RescanningIndicator::RescanningIndicator(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("rescanningIndicator"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(padding, padding, padding, padding);
    row->setSpacing(Metrics::relatedGap);
    auto* spinner = new ScanSpinner;
    // The spinner is exactly one line of text high, so it stays level with the label at any font
    // size.
    const int side = fontMetrics().height();
    spinner->setFixedSize(side, side);
    row->addWidget(spinner);
    auto* label = new QLabel(tr("Rescanning…"));
    label->setFont(Typography::font(Typography::Style::callout));
    row->addWidget(label);
    // The widget takes the label's translated text as its accessible name, so it announces the
    // same words it shows.
    setAccessibleName(label->text());
}

void RescanningIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath plate;
    plate.addRoundedRect(QRectF(rect()), radius, radius);
    painter.fillPath(plate, Theme::color(VellicorTheme::surface, palette()));
}

} // namespace hollowmere

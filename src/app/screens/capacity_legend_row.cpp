/*
 * Draws one legend line: a rounded swatch in CapacityBar::roleColor, the title on the left and the
 * size on the right. The size text is formatted once in the constructor through sizeText, so a
 * change of units needs a new row. sizeHint adds the swatch, the spacings and both text widths;
 * paintEvent gives the size its full width first and elides the title into the space that remains.
 */
#include "screens/capacity_legend_row.h"

#include "screens/theme.h"
#include "screens/typography.h"

#include <QPainter>

namespace hollowmere {

namespace {

constexpr int swatchSide = 10;
constexpr int spacing = 8;

} // namespace

CapacityLegendRow::CapacityLegendRow(CapacityBar::Part::Role role, const QString& title, int64_t bytes,
                                     const SizeText& sizeText, QWidget* parent)
    : QWidget(parent)
    , role_(role)
    , title_(title)
    , size_(sizeText(bytes)) {
    setFont(Typography::font(Typography::Style::callout));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A single accessible name for the whole row, so a screen reader reads the title and the size
    // together.
    setAccessibleName(title_ + QStringLiteral(", ") + size_);
}

QSize CapacityLegendRow::sizeHint() const {
    const QFontMetrics metrics(font());
    // At this natural width the title box has 8 spare points, so the title ends 16 points before
    // the size.
    return {swatchSide + spacing + metrics.horizontalAdvance(title_) + spacing + 8 + metrics.horizontalAdvance(size_),
            std::max(swatchSide, metrics.height())};
}

QSize CapacityLegendRow::minimumSizeHint() const {
    // Equal to the natural size, so a layout keeps the row at full width; if the row is narrower
    // anyway, paintEvent elides the title.
    return sizeHint();
}

void CapacityLegendRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFontMetrics metrics(font());
    // The swatch is centred vertically, whatever the font's height.
    const QRectF square(0, (height() - swatchSide) / 2.0, swatchSide, swatchSide);
    painter.setPen(Qt::NoPen);
    painter.setBrush(CapacityBar::roleColor(role_, palette()));
    painter.drawRoundedRect(square, 2, 2);

    // The size right-aligned, so figures of the rows line up by their last digit.
    const int sizeWidth = metrics.horizontalAdvance(size_);
    const QRect sizeBox(width() - sizeWidth, 0, sizeWidth, height());
    // The max(0, …) keeps the title box valid when the size fills nearly the whole row; the title
    // is then elided to nothing.
    const QRect titleBox(swatchSide + spacing, 0, std::max(0, sizeBox.left() - spacing - swatchSide - spacing),
                         height());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(title_, Qt::ElideRight, titleBox.width()));
    painter.setPen(Theme::secondaryText(palette()));
    painter.drawText(sizeBox, Qt::AlignRight | Qt::AlignVCenter, size_);
}

} // namespace hollowmere

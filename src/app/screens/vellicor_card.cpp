/*
 * Wraps one content widget in a padded layout and paints a rounded, surface-coloured card behind
 * it. paintCard is static, so other code can draw the same card into any rectangle with its own
 * painter. The outline is the text colour at 0.35 opacity with increased contrast, and 0.08
 * otherwise.
 */
#include "screens/vellicor_card.h"

#include "corekit/vellicor_theme.h"
#include "screens/theme.h"

#include <QPainter>
#include <QVBoxLayout>

namespace hollowmere {

VellicorCard::VellicorCard(QWidget* content, QWidget* parent)
    : QWidget(parent)
    , content_(content) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding, padding, padding, padding);
    // Adding the content to the card's layout reparents it to the card.
    layout->addWidget(content);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void VellicorCard::paintCard(QPainter& painter, const QRectF& rect, const QPalette& palette, bool increasedContrast) {
    // save and restore leave the caller's painter state as it was, which matters when painting
    // into a shared painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(Theme::primary(palette, increasedContrast ? 0.35 : 0.08), 1));
    painter.setBrush(Theme::color(VellicorTheme::surface, palette));
    painter.drawRoundedRect(box, radius, radius);
    painter.restore();
}

void VellicorCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Reads the contrast setting on each paint, so a refreshed setting shows on the next repaint.
    paintCard(painter, QRectF(rect()), palette(), Theme::increasedContrast());
}

} // namespace hollowmere

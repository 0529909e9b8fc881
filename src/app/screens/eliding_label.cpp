/*
 * Draws the stored text shortened in the middle to the contents width on every paint, while text()
 * itself keeps the whole string.
 */
#include "screens/eliding_label.h"

#include <QPainter>
#include <QStyle>

namespace hollowmere {

ElidingLabel::ElidingLabel(QWidget* parent)
    : QLabel(parent) {
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

QSize ElidingLabel::minimumSizeHint() const {
    // A zero width lets a layout squeeze the label to nothing, while the height stays QLabel's
    // own.
    return {0, QLabel::minimumSizeHint().height()};
}

void ElidingLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect box = contentsRect();
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideMiddle, box.width());
    style()->drawItemText(&painter, box, int(alignment()) | Qt::TextSingleLine, palette(), isEnabled(), shown,
                          foregroundRole());
}

} // namespace hollowmere

/*
 * A plain-text QLabel that keeps the full text apart from the shown one and elides it again with
 * its mode whenever its width or font changes. The size hint is the full text's width plus two,
 * capped at the maximum width; the minimum is the width of "W…W", under the same cap.
 */
#include "screens/elided_label.h"

#include <QEvent>
#include <QFontMetrics>

#include <algorithm>

namespace hollowmere {

ElidedLabel::ElidedLabel(Qt::TextElideMode mode, QWidget* parent)
    : QLabel(parent)
    , mode_(mode) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setTextFormat(Qt::PlainText);
}

void ElidedLabel::setFullText(const QString& text) {
    // Skips only when the text is unchanged and something is already shown; an empty shown text,
    // such as one from a width too small, is elided again.
    if (text == full_ && !this->text().isEmpty()) return;
    full_ = text;
    setAccessibleName(text);
    updateGeometry();
    elide();
}

QString ElidedLabel::shownText() const {
    return text();
}

QSize ElidedLabel::sizeHint() const {
    const QFontMetrics metrics(font());
    // The two spare pixels keep a text that exactly fits from being cut.
    const int width = std::min(metrics.horizontalAdvance(full_) + 2, maximumWidth());
    return {width, metrics.height()};
}

QSize ElidedLabel::minimumSizeHint() const {
    const QFontMetrics metrics(font());
    return {std::min(metrics.horizontalAdvance(QStringLiteral("W…W")), maximumWidth()), metrics.height()};
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        updateGeometry();
        elide();
    }
}

void ElidedLabel::elide() {
    // Before the first layout the label has no width of its own: elide to what it asks for.
    const int width = testAttribute(Qt::WA_Resized) ? contentsRect().width() : sizeHint().width();
    setText(QFontMetrics(font()).elidedText(full_, mode_, width));
}

} // namespace hollowmere

/*
 * Shows a path as a row of crumb buttons joined by chevron labels, inside a frameless scroll area
 * with no scroll bars. The last crumb is the disabled focus. setCrumbs stores a changed list, and
 * rebuild deletes and recreates every row widget, resizes the bar and queues a scroll to the end
 * so the focus stays in view. The wheel and keyboard focus move the row sideways, and clicking a
 * crumb emits opened with its node index. paintEvent draws the capsule behind the transparent
 * scroll area and row.
 */
#include "screens/path_bar.h"

#include "corekit/vellicor_theme.h"
#include "screens/metrics.h"
#include "screens/symbols.h"
#include "screens/theme.h"
#include "screens/typography.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>

namespace hollowmere {

namespace {

constexpr int verticalPadding = 7;

} // namespace

// Up to maxFull crumbs, every position is shown. Above that, the first crumb, an ellipsis marker
// (-1) and the last three are shown. For example, 9 crumbs give {0, -1, 6, 7, 8}.
std::vector<int> PathBar::shownPositions(size_t count) {
    std::vector<int> shown;
    if (count <= maxFull) {
        for (size_t i = 0; i < count; ++i)
            shown.push_back(static_cast<int>(i));
        return shown;
    }
    const int last = static_cast<int>(count) - 1;
    return {0, -1, last - 2, last - 1, last};
}

PathBar::PathBar(QWidget* parent)
    : QWidget(parent)
    , scroll_(new QScrollArea)
    , content_(new QWidget)
    , row_(new QHBoxLayout(content_)) {
    auto* frame = new QHBoxLayout(this);
    frame->setContentsMargins(Metrics::sides(Metrics::paneInset, verticalPadding));
    frame->addWidget(scroll_);
    row_->setContentsMargins(Metrics::noMargins);
    row_->setSpacing(Metrics::symbolGap);
    // The row is kept at its size hint, so it grows with its widgets and scrolls once wider than
    // the viewport.
    row_->setSizeConstraint(QLayout::SetFixedSize);
    // The capsule shows through; the row moves with the wheel and with keyboard focus, so no
    // scroll bar takes room in it.
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setWidget(content_);
    scroll_->viewport()->setAutoFillBackground(false);
    content_->setAutoFillBackground(false);
    scroll_->viewport()->installEventFilter(this);
    setFont(Typography::font(Typography::Style::callout));
    setAccessibleName(tr("Path"));
}

QSize PathBar::sizeHint() const {
    const QSize row = content_->sizeHint();
    const QMargins m = layout()->contentsMargins();
    // The width is capped at maximumWidth, which the parent sets. A longer row then scrolls inside
    // the bar instead of widening it.
    return {std::min(row.width() + m.left() + m.right(), maximumWidth()), row.height() + m.top() + m.bottom()};
}

void PathBar::scrollToEnd() {
    QScrollBar* bar = scroll_->horizontalScrollBar();
    bar->setValue(bar->maximum());
}

void PathBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Queued so the scroll runs after the layout has updated the scroll bar's range. Run at once,
    // it would use the old maximum.
    QMetaObject::invokeMethod(this, &PathBar::scrollToEnd, Qt::QueuedConnection);
}

bool PathBar::eventFilter(QObject* watched, QEvent* event) {
    // An ordinary wheel turn scrolls the row sideways.
    if (watched == scroll_->viewport() && event->type() == QEvent::Wheel) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        const QPoint delta = wheel->angleDelta();
        QScrollBar* bar = scroll_->horizontalScrollBar();
        // The dominant axis wins. For example, a vertical notch of (0, 120) moves the row 60 px.
        // Returning true keeps the scroll area from handling the wheel itself.
        bar->setValue(bar->value() - (std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : delta.y()) / 2);
        return true;
    }
    if (event->type() == QEvent::FocusIn)
        if (auto* button = qobject_cast<QToolButton*>(watched)) scroll_->ensureWidgetVisible(button, 0, 0);
    return QWidget::eventFilter(watched, event);
}

void PathBar::setCrumbs(std::vector<Crumb> crumbs) {
    // An unchanged list keeps the existing buttons, which avoids a rebuild and a jump back to the
    // end.
    if (crumbs == crumbs_) return;
    crumbs_ = std::move(crumbs);
    rebuild();
}

std::vector<QToolButton*> PathBar::buttons() const {
    std::vector<QToolButton*> found;
    for (int i = 0; i < row_->count(); ++i)
        if (auto* button = qobject_cast<QToolButton*>(row_->itemAt(i)->widget())) found.push_back(button);
    return found;
}

void PathBar::addToRow(QWidget* widget) {
    row_->addWidget(widget);
    // Shown now, not when the layout gets to it: the row's size counts only shown widgets.
    widget->show();
}

void PathBar::rebuild() {
    // Takes items off the front until the layout is empty, deleting each widget along with its
    // layout item.
    while (QLayoutItem* item = row_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const std::vector<int> shown = shownPositions(crumbs_.size());
    const QFont chevronFont = Typography::semibold(Typography::font(Typography::Style::caption2, font()));
    // The chevron's side is three quarters of the caption2 line height, so a 16 px line gives 12
    // px.
    const int chevronSide = QFontMetrics(chevronFont).height() * 3 / 4;
    for (size_t i = 0; i < shown.size(); ++i) {
        if (i > 0) {
            auto* chevron = new QLabel(content_);
            chevron->setPixmap(Symbols::tinted("chevron.right", QSize(chevronSide, chevronSide),
                                               Theme::tertiaryText(palette()), devicePixelRatioF()));
            addToRow(chevron);
        }
        // The -1 marker from shownPositions becomes an ellipsis label instead of a button.
        if (shown[i] < 0) {
            auto* ellipsis = new QLabel(QStringLiteral("…"), content_);
            QPalette p = ellipsis->palette();
            p.setColor(QPalette::WindowText, Theme::secondaryText(palette()));
            ellipsis->setPalette(p);
            addToRow(ellipsis);
            continue;
        }
        const Crumb& crumb = crumbs_[static_cast<size_t>(shown[i])];
        // Only the position of the last crumb is the focus.
        const bool isFocus = static_cast<size_t>(shown[i]) + 1 == crumbs_.size();
        addToRow(crumbButton(crumb, isFocus));
    }
    content_->adjustSize();
    // The scroll area is fixed to the row's height, because no scroll bar adds to it.
    scroll_->setFixedHeight(content_->sizeHint().height());
    updateGeometry();
    adjustSize();
    QMetaObject::invokeMethod(this, &PathBar::scrollToEnd, Qt::QueuedConnection);
}

// A crumb's name as a button that opens it; the focus's, last, is written in semibold and does nothing.
QToolButton* PathBar::crumbButton(const Crumb& crumb, bool isFocus) {
    auto* button = new QToolButton(content_);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QFont f = font();
    if (isFocus) f = Typography::semibold(f);
    button->setFont(f);
    // Long names are cut in the middle at maxNameWidth. Each & is then doubled, so the button
    // shows it instead of reading it as a shortcut marker.
    QString name = QFontMetrics(f).elidedText(crumb.name, Qt::ElideMiddle, maxNameWidth);
    button->setText(name.replace(QLatin1Char('&'), QLatin1String("&&")));
    button->setAccessibleName(crumb.name);
    if (name != crumb.name) button->setToolTip(crumb.name);
    // Keyboard focus brings a crumb scrolled out of sight back into view.
    button->installEventFilter(this);
    if (isFocus) {
        // Disabled, but written like the other names rather than greyed out.
        QPalette p = button->palette();
        p.setColor(QPalette::Disabled, QPalette::ButtonText, palette().color(QPalette::WindowText));
        button->setPalette(p);
        // Disabled so a click on the current focus emits nothing.
        button->setEnabled(false);
    }
    const int32_t node = crumb.node;
    connect(button, &QToolButton::clicked, this, [this, node] { Q_EMIT opened(node); });
    return button;
}

void PathBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the 1 px pen on whole pixels. A radius of half the height gives
    // round ends.
    const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(Theme::primary(palette(), 0.08), 1));
    painter.setBrush(Theme::color(VellicorTheme::surface, palette()));
    painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
}

void PathBar::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Fonts and tinted chevron pixmaps are set when the widgets are built, so a palette or font
    // change needs a rebuild.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) rebuild();
}

} // namespace hollowmere

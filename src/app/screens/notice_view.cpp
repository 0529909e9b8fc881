/*
 * Builds the widget for one Notice: a row with a tinted symbol and the headline, and under it,
 * optionally, a detail widget. The alternative held by the Notice picks the symbol name, the
 * maximum width and the kind of detail. NotMoved and NotPutBack get a one-line ElidedLabel, and
 * any other case gets a wrapped QLabel when the detail is not empty. The symbol is redrawn from
 * symbol_ whenever the palette changes, and headline() and detail() read back the text the labels
 * hold.
 */
#include "screens/notice_view.h"

#include "corekit/qt_color.h"
#include "corekit/ring_palette.h"
#include "screens/elided_label.h"
#include "screens/metrics.h"
#include "screens/symbols.h"
#include "screens/theme.h"
#include "screens/typography.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace hollowmere {

namespace {

constexpr int trashedWidth = 460;
constexpr int leftBehindWidth = 360;

} // namespace

std::string_view NoticeView::symbolOf(const Notice& notice) {
    return std::visit(
        [](const auto& v) -> std::string_view {
            using T = std::decay_t<decltype(v)>;
            // Any alternative not matched here falls to the final outlined triangle.
            if constexpr (std::is_same_v<T, Notice::Trashed>)
                return "checkmark.circle.fill";
            else if constexpr (std::is_same_v<T, Notice::NotMoved> || std::is_same_v<T, Notice::NotPutBack>)
                return "exclamationmark.triangle.fill";
            else if constexpr (std::is_same_v<T, Notice::PutBack>)
                return "arrow.uturn.backward.circle.fill";
            else
                return "exclamationmark.triangle";
        },
        notice.value);
}

NoticeView::NoticeView(const Notice& notice, SizeFormat size, QWidget* parent)
    : QWidget(parent)
    , symbol_(symbolOf(notice)) {
    setObjectName(QStringLiteral("noticeView"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    const bool trashed = std::holds_alternative<Notice::Trashed>(notice.value);
    const bool leftBehind = std::holds_alternative<Notice::NotMoved>(notice.value) ||
                            std::holds_alternative<Notice::NotPutBack>(notice.value);
    // trashed and leftBehind come from different alternatives, so at most one maximum width
    // applies.
    if (trashed) setMaximumWidth(trashedWidth);
    if (leftBehind) setMaximumWidth(leftBehindWidth);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Metrics::noMargins);
    column->setSpacing(Metrics::lineGap);
    column->addLayout(buildHeadline(notice, size));
    const QString detail = notice.detail();
    // buildDetail returns null when there is nothing to show, and then the column holds only the
    // headline.
    if (QWidget* shown = buildDetail(detail, trashed, leftBehind)) column->addWidget(shown);
    // The name joins the headline and the detail with a full stop, so a screen reader announces
    // both as one phrase.
    setAccessibleName(detail.isEmpty() ? headline_->text() : headline_->text() + QStringLiteral(". ") + detail);
}

// The symbol and the headline.
QHBoxLayout* NoticeView::buildHeadline(const Notice& notice, SizeFormat size) {
    auto* label = new QHBoxLayout;
    label->setSpacing(Metrics::itemGap);
    const QFont callout = Typography::font(Typography::Style::callout, font());
    // The symbol's side matches the callout line height, so it lines up with the headline text.
    const int side = QFontMetrics(callout).height();
    icon_ = new QLabel;
    icon_->setObjectName(QStringLiteral("noticeSymbol"));
    icon_->setFixedSize(side, side);
    label->addWidget(icon_);
    // Must come after setFixedSize, because showSymbol sizes the pixmap from the icon's width.
    showSymbol();
    headline_ = new QLabel(notice.headline(size));
    headline_->setObjectName(QStringLiteral("noticeHeadline"));
    headline_->setFont(callout);
    headline_->setTextFormat(Qt::PlainText);
    // Stretch 1 gives the headline the width left after the symbol.
    label->addWidget(headline_, 1);
    return label;
}

// The detail under the headline: elided for what was left behind, wrapped otherwise; none when
// there is nothing to add.
QWidget* NoticeView::buildDetail(const QString& detail, bool trashed, bool leftBehind) {
    const QFont caption = Typography::font(Typography::Style::caption, font());
    if (leftBehind) {
        // For left-behind notices the label is made and returned even when the detail is empty,
        // and detail() then reads its full text.
        reason_ = new ElidedLabel(Qt::ElideRight);
        reason_->setObjectName(QStringLiteral("noticeDetail"));
        reason_->setFont(caption);
        reason_->setForegroundRole(QPalette::PlaceholderText);
        reason_->setMaximumWidth(leftBehindWidth);
        reason_->setFullText(detail);
        reason_->setToolTip(detail);
        return reason_;
    }
    if (detail.isEmpty()) return nullptr;
    detail_ = new QLabel(detail);
    detail_->setObjectName(QStringLiteral("noticeDetail"));
    detail_->setFont(caption);
    detail_->setTextFormat(Qt::PlainText);
    detail_->setWordWrap(true);
    // The moved items' detail is secondary; the put-back's line about others' Trash is not.
    if (trashed) detail_->setForegroundRole(QPalette::PlaceholderText);
    return detail_;
}

// Done in the accent colour, trouble in amber: the symbols' white details show on both.
void NoticeView::showSymbol() {
    const bool dark = Theme::isDark(palette());
    // Both names come from symbolOf, so the comparison of string_view contents picks the done
    // cases.
    const bool done = symbol_ == "checkmark.circle.fill" || symbol_ == "arrow.uturn.backward.circle.fill";
    const QColor tint = done ? Theme::color(VellicorTheme::accent, palette()) : toQColor(RingPalette::swatch(0, dark));
    const int side = icon_->width();
    // Rendered at a pixel ratio of at least 2, even on a screen with a lower ratio.
    icon_->setPixmap(Symbols::tinted(symbol_, QSize(side, side), tint, std::max(2.0, devicePixelRatioF())));
}

void NoticeView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A palette change can switch between light and dark, which changes both tints, so the pixmap
    // is redrawn.
    if (event->type() == QEvent::PaletteChange) showSymbol();
}

QString NoticeView::headline() const {
    return headline_->text();
}

QString NoticeView::detail() const {
    // reason_ is checked first because only left-behind notices build it. Otherwise detail_ exists
    // only when there was detail text.
    if (reason_) return reason_->fullText();
    return detail_ ? detail_->text() : QString();
}

} // namespace hollowmere

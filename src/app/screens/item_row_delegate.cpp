/*
 * Paints the rows of the item lists straight from the report's tree and answers their size hints
 * and tooltips. `paint` lays a row out from both ends: swatch and icon from the left, then chevron
 * slot, size and tray mark from the right, and the name fills what remains. `trayMark` repeats the
 * right-hand arithmetic of `paint`, so `helpEvent` hits the same rectangle that `paint` drew; the
 * two must change together. Symbol drawings go through QPixmapCache, keyed by symbol, side, pixel
 * ratio and colour.
 */
#include "screens/item_row_delegate.h"

#include "model/report_model.h"
#include "screens/item_icon.h"
#include "screens/report_list_model.h"
#include "screens/slot_swatch.h"
#include "screens/symbols.h"
#include "screens/theme.h"
#include "screens/typography.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QToolTip>

#include <algorithm>
#include <functional>

namespace hollowmere {

namespace {

// Horizontal inset of each row's content from the row's edges.
constexpr int padding = 10;
// Space between neighbouring pieces of a row.
constexpr int gap = 6;
// Side of the chevron and of the tray mark, in pixels.
constexpr int markSide = 12;

// Symbols are drawn from SVG; rows draw the same few again and again, so each drawing is kept
// for its size, colour and pixel ratio.
QPixmap cached(const QString& key, const std::function<QPixmap()>& draw) {
    // QPixmapCache may evict entries when it is full, so the same key can be drawn again later.
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap)) return pixmap;
    pixmap = draw();
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

QPixmap itemIcon(std::string_view symbol, int side, qreal ratio) {
    // Our own drawings take the application palette's text colour.
    const QColor text = QGuiApplication::palette().color(QPalette::WindowText);
    // The key includes the text colour, so a palette change produces new drawings instead of
    // reusing ones in the old colour.
    const QString key = QStringLiteral("hollowmere.row.%1.%2.%3.%4")
                            .arg(QLatin1String(symbol.data(), qsizetype(symbol.size())))
                            .arg(side)
                            .arg(ratio)
                            .arg(text.rgba());
    return cached(key, [&] { return Symbols::icon(symbol).pixmap(QSize(side, side), ratio); });
}

QPixmap mark(std::string_view symbol, int side, const QColor& tint, qreal ratio) {
    // Tinted marks are keyed by their tint, so the chevron, the tray mark and selected icons each
    // get their own entries.
    const QString key = QStringLiteral("hollowmere.mark.%1.%2.%3.%4")
                            .arg(QLatin1String(symbol.data(), qsizetype(symbol.size())))
                            .arg(side)
                            .arg(ratio)
                            .arg(tint.rgba());
    return cached(key, [&] { return Symbols::tinted(symbol, QSize(side, side), tint, ratio); });
}

} // namespace

ItemRowDelegate::ItemRowDelegate(ReportListModel& model, Style style, QObject* parent)
    : QStyledItemDelegate(parent)
    , model_(&model)
    , style_(style) {}

// The width is only a hint, and the row's model index is not used. Largest rows stack the name
// over a footnote line plus 12 px. Folder rows take the font height plus 10, but at least 26: a
// height of 14 gives 26, and a height of 20 gives 30.
QSize ItemRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    const QFontMetrics metrics(option.font);
    if (style_ == Style::largest) {
        const QFontMetrics small(Typography::font(Typography::Style::footnote, option.font));
        return {200, metrics.height() + small.height() + 12};
    }
    return {200, std::max(metrics.height() + 10, 26)};
}

std::optional<QRect> ItemRowDelegate::trayMark(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const std::optional<NodeID> id = ReportListModel::node(index);
    ReportModel* report = model_ ? model_->report() : nullptr;
    // A row with no node, or a delegate whose model or report is gone, has no mark.
    if (!id || !report) return std::nullopt;
    const ReportModel::NodeList& tray = report->cleanup();
    if (std::find(tray.begin(), tray.end(), *id) == tray.end()) return std::nullopt;
    const QRect row = option.rect.adjusted(padding, 0, -padding, 0);
    int right = row.right();
    // The chevron slot is reserved even when no chevron is drawn, matching `paint`.
    if (style_ == Style::folder) right -= markSide + gap;
    right -=
        QFontMetrics(option.font).horizontalAdvance(ReportListModel::sizeText(report->storage(), *id, model_->size())) +
        gap;
    // For example, a 300 px row at x 0 has a content right edge of 289. In folder style,
    // subtracting the chevron slot gives 271. A 50 px size text then gives 215, so the mark spans
    // 204 to 215, six pixels left of the size drawn at 222.
    return QRect(right - markSide + 1, row.center().y() - markSide / 2, markSide, markSide);
}

bool ItemRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                const QModelIndex& index) {
    if (event->type() == QEvent::ToolTip) {
        const std::optional<QRect> trash = trayMark(option, index);
        // The mark's rectangle is widened by 3 px on each side, which makes the small target
        // easier to hover.
        if (trash && trash->adjusted(-3, -3, 3, 3).contains(event->pos())) {
            QToolTip::showText(event->globalPos(), tr("In the cleanup tray"), view->viewport(), *trash);
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

void ItemRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    // The background (selection, hover) without asking the model for the cell's data.
    QStyleOptionViewItem background = option;
    background.index = index;
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &background, painter, widget);

    ReportModel* report = model_ ? model_->report() : nullptr;
    // Without a report, only the background is drawn.
    if (!report) return;
    const QPalette& palette = option.palette;
    const bool selected = option.state & QStyle::State_Selected;
    const QColor text = palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    QColor secondary = selected ? text : Theme::secondaryText(palette);
    // On the selection, secondary text is the selected text colour at 75 % opacity.
    if (selected) secondary.setAlphaF(0.75f);
    const QRect row = option.rect.adjusted(padding, 0, -padding, 0);

    painter->save();
    const ReportListModel::RowKind kind = ReportListModel::kind(index);
    // The "more small items" row is the only kind whose text comes from data().
    if (kind == ReportListModel::RowKind::moreSmallItems) {
        painter->setPen(Theme::secondaryText(palette));
        painter->setFont(Typography::font(Typography::Style::callout, option.font));
        painter->drawText(row, Qt::AlignVCenter | Qt::AlignLeft, index.data(Qt::DisplayRole).toString());
        painter->restore();
        return;
    }
    // Any other row kind gets only its background.
    if (kind != ReportListModel::RowKind::item) {
        painter->restore();
        return;
    }

    const NodeID id = *ReportListModel::node(index);
    const FileTree& tree = report->storage();
    const SizeFormat size = model_->size();
    int left = row.left();
    int right = row.right();

    if (style_ == Style::folder) {
        // The swatch is centred vertically, and `left` advances by its side truncated to an
        // integer.
        const QRectF swatch(left, row.center().y() - SlotSwatch::side / 2 + 0.5, SlotSwatch::side, SlotSwatch::side);
        SlotSwatch::paint(*painter, swatch, report->layout().slot(id.index), palette);
        left += static_cast<int>(SlotSwatch::side) + gap;
    }
    // Largest rows are taller, so their icon is 20 px against 16 px in folder rows.
    const int iconSide = style_ == Style::folder ? 16 : 20;
    const QRect icon(left, row.center().y() - iconSide / 2, iconSide, iconSide);
    const qreal ratio = painter->device()->devicePixelRatioF();
    const std::string_view symbol = ItemIcon::symbol(tree.kind(id), tree.flags(id));
    // On the selection colour the symbol takes the selected text's colour, as the name does.
    painter->drawPixmap(icon, selected ? mark(symbol, iconSide, text, ratio) : itemIcon(symbol, iconSide, ratio));
    left += iconSide + gap;

    // From the right: chevron, size, tray mark.
    if (style_ == Style::folder) {
        // The chevron appears only for a container that has children.
        if (tree.isContainer(id) && tree.childCount(id) > 0) {
            const QRect chevron(right - markSide + 1, row.center().y() - markSide / 2, markSide, markSide);
            painter->drawPixmap(chevron, mark("chevron.right", markSide, Theme::tertiaryText(palette), ratio));
        }
        // The slot is reserved for every folder row, so sizes line up in a column.
        right -= markSide + gap;
    }
    const QString sizeText = ReportListModel::sizeText(tree, id, size);
    painter->setFont(option.font);
    const int sizeWidth = QFontMetrics(option.font).horizontalAdvance(sizeText);
    painter->setPen(selected ? text : Theme::secondaryText(palette));
    painter->drawText(QRect(right - sizeWidth + 1, row.top(), sizeWidth, row.height()),
                      Qt::AlignVCenter | Qt::AlignRight, sizeText);
    right -= sizeWidth + gap;
    // `trayMark` recomputes the same position, and the name then stops one gap left of the mark.
    if (const std::optional<QRect> trash = trayMark(option, index)) {
        painter->drawPixmap(*trash, mark("trash", markSide, secondary, ratio));
        right = trash->left() - gap;
    }

    // The width is clamped at zero for very narrow rows; eliding to zero width leaves no name.
    const QRect nameBox(left, row.top(), std::max(0, right - left + 1), row.height());
    painter->setPen(text);
    if (style_ == Style::folder) {
        const QString name =
            QFontMetrics(option.font).elidedText(report->displayName(id), Qt::ElideMiddle, nameBox.width());
        painter->drawText(nameBox, Qt::AlignVCenter | Qt::AlignLeft, name);
    } else {
        const QFont small = Typography::font(Typography::Style::footnote, option.font);
        const QFontMetrics metrics(option.font), smallMetrics(small);
        // The name and the location are centred as one two-line block on the row's middle.
        const int top = row.center().y() - (metrics.height() + smallMetrics.height()) / 2;
        painter->drawText(QRect(nameBox.left(), top, nameBox.width(), metrics.height()),
                          Qt::AlignVCenter | Qt::AlignLeft,
                          metrics.elidedText(report->displayName(id), Qt::ElideMiddle, nameBox.width()));
        painter->setFont(small);
        painter->setPen(secondary);
        painter->drawText(QRect(nameBox.left(), top + metrics.height(), nameBox.width(), smallMetrics.height()),
                          Qt::AlignVCenter | Qt::AlignLeft,
                          smallMetrics.elidedText(report->locationText(id), Qt::ElideMiddle, nameBox.width()));
    }
    painter->restore();
}

} // namespace hollowmere

#pragma once

#include <QPointer>
#include <QStyledItemDelegate>

#include <optional>

namespace hollowmere {

class ReportListModel;
class ReportModel;

// Paints the rows of the item lists straight from the report's tree, one data() call-free pass
// per visible row. Folder rows: colour swatch, icon, name (elided in the middle), tray mark,
// size, and a chevron for a folder that can be opened. Largest-files rows: icon, name over its
// location, tray mark, size. The folder list's "more small items" line in secondary text.
class ItemRowDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    enum class Style { folder, largest };

    ItemRowDelegate(ReportListModel& model, Style style, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The tray mark's help text over the mark, the row's help text elsewhere.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // Where the row's tray mark is drawn; none when the item is not in the cleanup tray.
    std::optional<QRect> trayMark(const QStyleOptionViewItem& option, const QModelIndex& index) const;

private:
    QPointer<ReportListModel> model_;
    Style style_;
};

} // namespace hollowmere

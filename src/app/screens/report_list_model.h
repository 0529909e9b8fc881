#pragma once

#include "model/size_format.h"
#include "scankit/tree/file_tree.h"

#include <QAbstractListModel>
#include <QPointer>

#include <optional>

namespace hollowmere {

class ReportModel;

// What the two item lists share: one column of rows read lazily from the report's live tree.
// An item row carries its NodeID index as internalId; the folder list's two extra rows carry
// ids no node can have, so a delegate tells the rows apart without a data() call.
class ReportListModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum class RowKind { item, smallItems, moreSmallItems };
    static constexpr quintptr smallItemsId = 0xffffffffu;
    static constexpr quintptr moreSmallItemsId = 0xfffffffeu;

    ReportListModel(ReportModel& report, SizeFormat size, QObject* parent = nullptr);

    ReportModel* report() const { return report_; }
    SizeFormat size() const { return size_; }

    static RowKind kind(const QModelIndex& index);
    // The node of an item row; none for the other rows.
    static std::optional<NodeID> node(const QModelIndex& index);
    // The row that lists `node`, when one does.
    virtual std::optional<int> row(NodeID node) const = 0;

    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The help text of an item row: why it looks the way it does, else where it is.
    static QString explanation(const ReportModel& report, NodeID node);
    // Why none of `nodes` can go to the cleanup tray, for a disabled "Add to Cleanup"; empty
    // when one of them can, or when nothing is chosen.
    static QString cleanupRefusal(const ReportModel& report, const std::vector<NodeID>& nodes);
    // The size a row shows: a dash for a folder that could not be read, whose size is unknown.
    static QString sizeText(const FileTree& tree, NodeID node, SizeFormat format);
    // The row as read out: its name and size, or why the size is unknown.
    static QString accessibleText(const ReportModel& report, NodeID node, SizeFormat format);

protected:
    // The help text of an item in this list.
    virtual QString help(NodeID node) const = 0;
    // Every row's content may have changed (sizes, tray marks, colours): repaint them.
    void contentChanged();

    QPointer<ReportModel> report_;
    SizeFormat size_;
};

} // namespace hollowmere

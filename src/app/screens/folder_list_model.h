#pragma once

#include "model/size_format.h"
#include "scankit/tree/file_tree.h"

#include <QAbstractListModel>
#include <QPointer>

#include <span>

namespace hollowmere {

class ReportModel;

// The focus's children by name and size, read from the report's live tree as rows are shown.
// Indexes carry the node's index as internalId; a new focus or an edit of the tree resets it.
class FolderListModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { SizeRole = Qt::UserRole + 1 };

    FolderListModel(ReportModel& report, SizeFormat size, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    NodeID node(const QModelIndex& index) const { return NodeID{static_cast<int32_t>(index.internalId())}; }

private:
    void reload();
    // The rows: the live children of the folder shown, in the tree's display order.
    std::span<const int32_t> rows() const;

    QPointer<ReportModel> report_;
    SizeFormat size_;
    NodeID folder_{0};
};

} // namespace hollowmere

/*
 * Presents the children of the report's focus as a flat two-column list of name and size, reading
 * each row from the report's tree on demand instead of copying it. A change of focus or of
 * revision resets the whole model and reads the focus again. Once the report is gone, rows() is
 * empty and the folder falls back to the root.
 */
#include "screens/folder_list_model.h"

#include "model/report_model.h"

namespace hollowmere {

FolderListModel::FolderListModel(ReportModel& report, SizeFormat size, QObject* parent)
    : QAbstractListModel(parent)
    , report_(&report)
    , size_(size)
    , folder_(report.focus()) {
    connect(&report, &ReportModel::focusChanged, this, &FolderListModel::reload);
    connect(&report, &ReportModel::revisionChanged, this, &FolderListModel::reload);
}

void FolderListModel::reload() {
    beginResetModel();
    folder_ = report_ ? report_->focus() : FileTree::root();
    endResetModel();
}

std::span<const int32_t> FolderListModel::rows() const {
    if (!report_) return {};
    return report_->storage().childIndexes(folder_);
}

int FolderListModel::rowCount(const QModelIndex& parent) const {
    // Only the invisible root has rows, since this is a flat list.
    return parent.isValid() ? 0 : static_cast<int>(rows().size());
}

int FolderListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 2;
}

QModelIndex FolderListModel::index(int row, int column, const QModelIndex& parent) const {
    const std::span<const int32_t> children = rows();
    if (parent.isValid() || row < 0 || column < 0 || column > 1 || static_cast<size_t>(row) >= children.size())
        return {};
    // The internal id is the child's node index, which node() turns back into a NodeID, so row n
    // maps to the nth entry of the tree's child span.
    return createIndex(row, column, static_cast<quintptr>(children[static_cast<size_t>(row)]));
}

QVariant FolderListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !report_) return {};
    const NodeID id = node(index);
    const FileTree& tree = report_->storage();
    switch (role) {
    case Qt::DisplayRole:
        // Column 0 holds the display name and column 1 the formatted size.
        return index.column() == 0 ? report_->displayName(id) : size_.format(tree.size(id));
    case Qt::AccessibleTextRole:
        // Assistive tools get both columns in one string: the name, a comma, then the formatted
        // size.
        return report_->displayName(id) + QStringLiteral(", ") + size_.format(tree.size(id));
    case Qt::TextAlignmentRole:
        return index.column() == 1 ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    case SizeRole:
        // The raw byte count, kept apart from the formatted text of column 1.
        return QVariant::fromValue<qulonglong>(tree.size(id));
    default:
        return {};
    }
}

QVariant FolderListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    return section == 0 ? tr("Name") : tr("Size");
}

Qt::ItemFlags FolderListModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren : Qt::NoItemFlags;
}

} // namespace hollowmere

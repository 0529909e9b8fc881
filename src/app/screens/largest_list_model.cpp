#include "screens/largest_list_model.h"

#include "model/display_text.h"
#include "model/report_model.h"

#include <algorithm>

namespace hollowmere {

LargestListModel::LargestListModel(ReportModel& report, SizeFormat size, QObject* parent)
    : ReportListModel(report, size, parent) {
    connect(&report, &ReportModel::revisionChanged, this, &LargestListModel::reload);
    connect(&report, &ReportModel::largestCategoryChanged, this, &LargestListModel::reload);
    connect(&report, &ReportModel::listModeChanged, this, &LargestListModel::reload);
    reload();
}

// The largest items are a walk of the whole tree: they are read only while this list is shown.
// Hidden, the list holds no rows, so it never names a node an edit has removed.
void LargestListModel::reload() {
    const bool shown = report_ && report_->listMode() == ReportModel::ListMode::largest;
    if (!shown && rows_.empty()) return;
    beginResetModel();
    rows_.clear();
    if (shown) rows_ = report_->largestList();
    endResetModel();
}

int LargestListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QModelIndex LargestListModel::index(int row, int column, const QModelIndex& parent) const {
    if (parent.isValid() || row < 0 || column != 0 || static_cast<size_t>(row) >= rows_.size()) return {};
    return createIndex(row, column, static_cast<quintptr>(rows_[static_cast<size_t>(row)].index));
}

std::optional<int> LargestListModel::row(NodeID node) const {
    const auto found = std::find(rows_.begin(), rows_.end(), node);
    if (found == rows_.end()) return std::nullopt;
    return static_cast<int>(found - rows_.begin());
}

QString LargestListModel::help(NodeID node) const {
    return report_ ? DisplayText::name(report_->storage().pathBytes(node)) : QString();
}

} // namespace hollowmere

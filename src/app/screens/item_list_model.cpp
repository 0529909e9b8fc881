/*
 * Builds the folder list's rows as a vector of node indexes with two negative markers, and keeps a
 * view's state when the report changes. layoutRows() recomputes the rows from the report's folder
 * contents and caches the counts and byte total it read. reset() swaps the new rows in with a
 * model reset, while update() turns the difference between old and new rows into remove and insert
 * signals. index() maps the markers to the base class's reserved ids, and data() answers for
 * marker rows itself and passes item rows to ReportListModel.
 */
#include "screens/item_list_model.h"

#include "model/report_model.h"

#include <algorithm>
#include <unordered_set>

namespace hollowmere {

namespace {

// These are negative so they don't collide with node indexes in the same vector. index() maps them
// to smallItemsId and moreSmallItemsId.
constexpr int32_t smallItemsRow = -1;
constexpr int32_t moreSmallItemsRow = -2;

} // namespace

ItemListModel::ItemListModel(ReportModel& report, SizeFormat size, QObject* parent)
    : ReportListModel(report, size, parent) {
    connect(&report, &ReportModel::focusChanged, this, &ItemListModel::reset);
    connect(&report, &ReportModel::revisionChanged, this, &ItemListModel::update);
    connect(&report, &ReportModel::showsSmallItemsChanged, this, &ItemListModel::update);
    // The colour slots come with the layout.
    connect(&report, &ReportModel::layoutChanged, this, &ItemListModel::contentChanged);
    rows_ = layoutRows();
}

std::vector<int32_t> ItemListModel::layoutRows() {
    std::vector<int32_t> rows;
    if (!report_) return rows;
    const FileTree& tree = report_->storage();
    // Besides returning rows, this sets folder_, showsSmall_, shown_, smallCount_ and smallBytes_,
    // so these already describe the new rows before update() has applied them.
    folder_ = report_->focus();
    showsSmall_ = report_->showsSmallItems();
    const ReportModel::FolderContents contents = report_->folderContents();
    shown_ = static_cast<int32_t>(contents.shown.size());
    smallCount_ = static_cast<int32_t>(contents.small.size());
    smallBytes_ = 0;
    for (const NodeID node : contents.small)
        smallBytes_ += tree.size(node);
    // With 7,200 small items listed one by one, 5,000 become rows and moreCount() is 2,200 on the
    // last line. While they are hidden, they become one marker row instead.
    const int32_t listedSmall = showsSmall_ ? std::min(smallCount_, smallItemsLimit) : 0;
    // Room for the shown items, the listed small ones and one marker.
    rows.reserve(static_cast<size_t>(shown_ + listedSmall + 1));
    for (const NodeID node : contents.shown)
        rows.push_back(node.index);
    if (smallCount_ > 0 && !showsSmall_) rows.push_back(smallItemsRow);
    for (int32_t i = 0; i < listedSmall; ++i)
        rows.push_back(contents.small[static_cast<size_t>(i)].index);
    if (moreCount() > 0) rows.push_back(moreSmallItemsRow);
    return rows;
}

void ItemListModel::reset() {
    beginResetModel();
    rows_ = layoutRows();
    endResetModel();
}

// The rows that are gone are removed, then the new ones inserted, in runs; only when the
// remaining rows changed their order does the model reset.
void ItemListModel::update() {
    if (!report_) return;
    // Another folder shares no rows with the old one, so a plain reset suits it.
    if (report_->focus() != folder_) return reset();
    std::vector<int32_t> next = layoutRows();
    // The rows are the same, so only their texts or sizes may have changed.
    if (next == rows_) return contentChanged();

    const std::unordered_set<int32_t> kept(next.begin(), next.end());
    // Walks from the end, so each removal leaves the positions of the rows still to check
    // unchanged. Each run of consecutive gone rows is removed with one begin/end pair. For
    // example, old [a,b,c,d] and new [a,d,e] remove rows 1–2 (b and c) at once.
    for (size_t end = rows_.size(); end > 0;) {
        if (kept.count(rows_[end - 1])) {
            --end;
            continue;
        }
        size_t first = end - 1;
        while (first > 0 && !kept.count(rows_[first - 1]))
            --first;
        beginRemoveRows({}, static_cast<int>(first), static_cast<int>(end - 1));
        rows_.erase(rows_.begin() + static_cast<ptrdiff_t>(first), rows_.begin() + static_cast<ptrdiff_t>(end));
        endRemoveRows();
        end = first;
    }
    // What is left must keep its order in the new rows; insert what is missing around it.
    size_t matched = 0;
    // Checks that the remaining rows appear in next in the same order. If any kept rows swapped
    // places, insertions alone can't reach next.
    for (const int32_t row : next) {
        if (matched < rows_.size() && rows_[matched] == row) ++matched;
    }
    if (matched != rows_.size()) return reset();
    size_t at = 0;
    // Matching rows advance both cursors. Otherwise the run of next up to the next match is
    // inserted at position at. Continuing the example, [a,d] against [a,d,e]: a and d match, then
    // e is inserted at row 2.
    for (size_t j = 0; j < next.size();) {
        if (at < rows_.size() && rows_[at] == next[j]) {
            ++at;
            ++j;
            continue;
        }
        size_t runEnd = j;
        while (runEnd < next.size() && !(at < rows_.size() && rows_[at] == next[runEnd]))
            ++runEnd;
        beginInsertRows({}, static_cast<int>(at), static_cast<int>(at + (runEnd - j) - 1));
        rows_.insert(rows_.begin() + static_cast<ptrdiff_t>(at), next.begin() + static_cast<ptrdiff_t>(j),
                     next.begin() + static_cast<ptrdiff_t>(runEnd));
        endInsertRows();
        at += runEnd - j;
        j = runEnd;
    }
    // Kept rows may show new sizes, so contentChanged runs after the structural changes.
    contentChanged();
}

int ItemListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QModelIndex ItemListModel::index(int row, int column, const QModelIndex& parent) const {
    if (parent.isValid() || row < 0 || column != 0 || static_cast<size_t>(row) >= rows_.size()) return {};
    const int32_t id = rows_[static_cast<size_t>(row)];
    const quintptr internal = id == smallItemsRow       ? smallItemsId
                              : id == moreSmallItemsRow ? moreSmallItemsId
                                                        : static_cast<quintptr>(id);
    return createIndex(row, column, internal);
}

std::optional<int> ItemListModel::row(NodeID node) const {
    if (!report_ || node.index < 0 || node.index >= report_->storage().count()) return std::nullopt;
    const std::optional<int32_t> position = report_->storage().position(node);
    if (!position) return std::nullopt;
    // The tree's position is tried first as a row number, and it counts only when that row holds
    // this node.
    if (static_cast<size_t>(*position) < rows_.size() && rows_[static_cast<size_t>(*position)] == node.index)
        return *position;
    // Closed folders are listed out of the tree's order, right after the items shown by size.
    if (!contains(report_->storage().flags(node), FileTree::Flags::restricted)) return std::nullopt;
    // Restricted nodes are searched only among the first shown_ rows, capped at the row count.
    const auto end = rows_.begin() + std::min<ptrdiff_t>(shown_, std::ssize(rows_));
    const auto found = std::find(rows_.begin(), end, node.index);
    if (found == end) return std::nullopt;
    return static_cast<int>(found - rows_.begin());
}

QVariant ItemListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const RowKind rowKind = kind(index);
    if (rowKind == RowKind::item) return ReportListModel::data(index, role);
    // Marker rows answer only display and accessible text.
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) return {};
    if (rowKind == RowKind::moreSmallItems) return CountPhrase::moreSmallItems(moreCount());
    const QString phrase = CountPhrase::smallItems(smallCount_);
    // The accessible text adds the total size of the small items.
    return role == Qt::DisplayRole ? phrase : phrase + QStringLiteral(", ") + size_.format(smallBytes_);
}

QString ItemListModel::help(NodeID node) const {
    return report_ ? explanation(*report_, node) : QString();
}

} // namespace hollowmere

#pragma once

#include "screens/report_list_model.h"

#include <cstdint>
#include <vector>

namespace hollowmere {

// The folder list's rows: the shown children of the focus, then either one row that stands for
// the small ones or the first 5,000 of them and a line that counts the rest. Indexes carry the
// NodeID index; the row of a node is its FileTree::position. A new focus resets the model; an
// edit of the tree or a change of showsSmallItems removes and inserts rows, so the view keeps
// its scroll position, selection and current row.
class ItemListModel final : public ReportListModel {
    Q_OBJECT

public:
    static constexpr int32_t smallItemsLimit = 5000;

    ItemListModel(ReportModel& report, SizeFormat size, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    std::optional<int> row(NodeID node) const override;

    // The folder whose children are listed.
    NodeID folder() const { return folder_; }
    int32_t shownCount() const { return shown_; }
    int32_t smallCount() const { return smallCount_; }
    uint64_t smallBytes() const { return smallBytes_; }
    // Small items left out when they are listed one by one.
    int32_t moreCount() const { return showsSmall_ ? std::max(0, smallCount_ - smallItemsLimit) : 0; }

protected:
    QString help(NodeID node) const override;

private:
    // The rows for the report's current state.
    std::vector<int32_t> layoutRows();
    void reset();
    void update();

    NodeID folder_ = FileTree::root();
    int32_t shown_ = 0;
    int32_t smallCount_ = 0;
    uint64_t smallBytes_ = 0;
    bool showsSmall_ = false;
    // Node indexes, or a negative stand-in for the small-items row (-1) and the line (-2).
    std::vector<int32_t> rows_;
};

} // namespace hollowmere

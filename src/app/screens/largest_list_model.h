#pragma once

#include "screens/report_list_model.h"

#include <vector>

namespace hollowmere {

// The rows of the largest-files list: the report's largestList for largestCategory, at most a
// hundred, so an edit of the tree or another category simply lists them again (a reset).
class LargestListModel final : public ReportListModel {
    Q_OBJECT

public:
    LargestListModel(ReportModel& report, SizeFormat size, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    std::optional<int> row(NodeID node) const override;

protected:
    QString help(NodeID node) const override;

private:
    void reload();

    std::vector<NodeID> rows_;
};

} // namespace hollowmere

#pragma once

#include "scankit/volume/space_breakdown.h"
#include "screens/capacity_bar.h"
#include "screens/explanation.h"
#include "screens/size_text.h"

#include <QPointer>
#include <QWidget>
#include <optional>

class QToolButton;
class QVBoxLayout;

namespace hollowmere {

// How a whole volume's space splits: the capacity bar, a legend row per part, "What is this?"
// buttons that open an explanation popover for the not-scanned, purgeable and reserved parts,
// and the buttons to scan as administrator and to show the snapshots. Its actions are signals.
class SpaceSummary : public QWidget {
    Q_OBJECT

public:
    explicit SpaceSummary(QWidget* parent = nullptr);

    void setSpace(const SpaceBreakdown& space, const SpaceContext& context, const SizeText& sizeText);

    // The bar's parts for a breakdown: files, trashed, not scanned, purgeable beyond the files,
    // reserved by the file system, available.
    static std::vector<CapacityBar::Part> parts(const SpaceBreakdown& space);

    // The role whose explanation is open.
    std::optional<CapacityBar::Part::Role> explained() const;
    // Opens the explanation of `role`, or closes the open one when it is that role's already.
    void toggleExplanation(CapacityBar::Part::Role role);
    Explanation* explanation() const { return popover_; }

Q_SIGNALS:
    void scanAsAdministratorRequested();
    void showSnapshotsRequested();
    void giveHelperAccessRequested();
    void openFullDiskAccessRequested();

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    void clearRows();
    void addAdministratorScan();
    void addSnapshots();
    void addLegend(CapacityBar::Part::Role role, const QString& title, int64_t bytes);

    SpaceBreakdown space_;
    SpaceContext context_;
    SizeText sizeText_ = sizeText(SizeFormat{});
    QVBoxLayout* rows_;
    QPointer<Explanation> popover_;
};

} // namespace hollowmere

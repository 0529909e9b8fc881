#pragma once

#include "scankit/volume/space_breakdown.h"
#include "screens/capacity_bar.h"
#include "screens/size_text.h"

#include <QStringList>
#include <QWidget>
#include <optional>

namespace hollowmere {

// What the space summary and its explanations know of the report, as plain values.
struct SpaceContext {
    bool scannedAsAdministrator = false;
    // The report can scan again as administrator, under this title.
    bool offersAdministratorScan = false;
    QString administratorScanTitle;
    // The scanned target lies on a volume known not to be local.
    bool onNonLocalVolume = false;
    // The report has a snapshot list, with this many Time Machine snapshots.
    bool hasSnapshotList = false;
    int timeMachineSnapshots = 0;
    bool canDeleteSnapshots = false;
    bool offersGiveHelperAccess = false;
    // The app's and the helper's Full Disk Access (never lacking on Linux: FullDiskAccess).
    bool hasFullDiskAccess = true;
    bool helperLacksFullDiskAccess = false;
    // Up to three folders the scan could not read.
    QStringList closedFolderPaths;
    // The volume's file system can keep snapshots inside itself.
    bool keepsSnapshots = false;
};

// The text of a "What is this?" popover, for the not-scanned, purgeable and reserved parts; its
// buttons are reported as signals. Other roles have no explanation.
class Explanation : public QWidget {
    Q_OBJECT

public:
    static constexpr int popoverWidth = 320;
    static constexpr int margin = 16;

    // Whether a role has an explanation.
    static bool explains(CapacityBar::Part::Role role);

    Explanation(CapacityBar::Part::Role role, const SpaceBreakdown& space, const SpaceContext& context,
                const SizeText& sizeText, QWidget* parent = nullptr);

    CapacityBar::Part::Role role() const { return role_; }
    // Every text shown, top to bottom (for tests and assistive tools).
    QStringList texts() const;

Q_SIGNALS:
    void giveHelperAccessRequested();
    void openFullDiskAccessRequested();
    void showSnapshotsRequested();

private:
    void addText(const QString& text, bool secondary = false);
    void addPath(const QString& path);
    void addButton(const QString& title, void (Explanation::*signal)());
    void buildUnscanned(const SpaceBreakdown& space, const SpaceContext& context);
    void buildPurgeable(const SpaceBreakdown& space, const SpaceContext& context, const SizeText& sizeText);
    void buildReserved();

    CapacityBar::Part::Role role_;
};

} // namespace hollowmere

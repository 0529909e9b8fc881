#pragma once

#include "model/size_format.h"
#include "screens/item_menu.h"
#include "screens/screen_page.h"
#include "screens/snapshots_sheet.h"

#include <QPointer>

class QLabel;
class QMenu;
class QSplitter;
class QTreeView;

namespace hollowmere {

class RescanningIndicator;

class AppCommands;
class AppDelegate;
class CleanupBar;
class ListPane;
class MapView;
class ReportModel;

// The report screen: the list of the focus's items beside the map, the toolbar (disks,
// navigation, rescan, reveal, export) and the "Rescanning…" indicator.
class ReportView : public ScreenPage {
    Q_OBJECT

public:
    ReportView(AppDelegate& delegate, AppCommands& commands, ReportModel& report, SizeFormat size,
               QWidget* parent = nullptr);

    ReportModel& report() const { return report_; }
    MapView& map() const { return *map_; }
    // The folder list, objectName "itemList"; its rows' DisplayRole is the item's name.
    QTreeView& list() const;
    ListPane& listPane() const { return *pane_; }
    CleanupBar& cleanupBar() const { return *cleanupBar_; }
    QAction* toolbarAction(const QString& objectName) const;
    // The snapshots sheet while it is shown, else null.
    SnapshotsSheet* snapshotsSheet() const { return snapshotsSheet_; }

    QString title() const override;
    QString subtitle() const override;
    QList<QAction*> toolbarActions() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    QWidget* buildImportedBanner();
    QSplitter* buildSplit();
    void buildToolbar(AppCommands& commands);
    void buildRescanMenu();
    void placeIndicator();
    void showSnapshotsSheet();

    AppDelegate& delegate_;
    ReportModel& report_;
    SizeFormat size_;
    ListPane* pane_ = nullptr;
    MapView* map_ = nullptr;
    RescanningIndicator* rescanning_ = nullptr;
    CleanupBar* cleanupBar_ = nullptr;
    QMenu* rescanMenu_ = nullptr;
    QList<QAction*> toolbar_;
    QPointer<SnapshotsSheet> snapshotsSheet_;
};

} // namespace hollowmere

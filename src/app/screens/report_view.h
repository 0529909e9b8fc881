#pragma once

#include "model/size_format.h"
#include "screens/screen_page.h"

class QLabel;
class QMenu;
class QTreeView;

namespace hollowmere {

class AppCommands;
class AppDelegate;
class CleanupBar;
class FolderListModel;
class MapView;
class ReportModel;
class SpaceSummary;

// The report screen: the list of the focus's items beside the map, the toolbar (disks,
// navigation, rescan, reveal, export) and the "Rescanning…" indicator.
class ReportView : public ScreenPage {
    Q_OBJECT

public:
    ReportView(AppDelegate& delegate, AppCommands& commands, ReportModel& report, SizeFormat size,
               QWidget* parent = nullptr);

    ReportModel& report() const { return report_; }
    MapView& map() const { return *map_; }
    QTreeView& list() const { return *list_; }
    CleanupBar& cleanupBar() const { return *cleanupBar_; }
    QAction* toolbarAction(const QString& objectName) const;

    QString title() const override;
    QString subtitle() const override;
    QList<QAction*> toolbarActions() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void buildRescanMenu();
    void placeIndicator();
    void showSpace();

    AppDelegate& delegate_;
    ReportModel& report_;
    SizeFormat size_;
    FolderListModel* items_ = nullptr;
    QTreeView* list_ = nullptr;
    MapView* map_ = nullptr;
    QLabel* rescanning_ = nullptr;
    SpaceSummary* summary_ = nullptr;
    CleanupBar* cleanupBar_ = nullptr;
    QMenu* rescanMenu_ = nullptr;
    QList<QAction*> toolbar_;
};

} // namespace hollowmere

#pragma once

#include "model/size_format.h"
#include "screens/item_menu.h"

#include <QWidget>

#include <functional>

class QButtonGroup;
class QStackedWidget;
class QToolButton;

namespace hollowmere {

class ItemListView;
class LargestFilesView;
class ReportModel;

// The list column of the report screen: the "List" picker (Folder, Largest Files), bound both
// ways to the report's listMode, over the two lists.
class ListPane : public QWidget {
    Q_OBJECT

public:
    ListPane(ReportModel& report, SizeFormat size, ItemMenu::Services services, QWidget* parent = nullptr);

    ItemListView& folderView() const { return *folder_; }
    LargestFilesView& largestView() const { return *largest_; }
    QToolButton* modeButton(int mode) const;

private:
    QWidget* buildPicker();
    void showMode();

    ReportModel& report_;
    QButtonGroup* modes_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    ItemListView* folder_ = nullptr;
    LargestFilesView* largest_ = nullptr;
};

} // namespace hollowmere

#pragma once

#include "model/size_format.h"
#include "screens/item_menu.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace hollowmere {

class ItemTreeView;
class LargestListModel;
class ReportModel;

// The largest-files mode of the report's list: the largest files of the whole scan, all kinds or
// one category, each with where it lies; an empty state when a category has none.
class LargestFilesView : public QWidget {
    Q_OBJECT

public:
    LargestFilesView(ReportModel& report, SizeFormat size, ItemMenu::Services services, QWidget* parent = nullptr);

    ItemTreeView& list() const { return *list_; }
    QComboBox& kindPicker() const { return *kind_; }

private:
    QVBoxLayout* buildHeader();
    QWidget* buildEmptyState();
    void showContents();

    ReportModel& report_;
    LargestListModel* model_ = nullptr;
    ItemTreeView* list_ = nullptr;
    QComboBox* kind_ = nullptr;
    QStackedWidget* contents_ = nullptr;
};

} // namespace hollowmere

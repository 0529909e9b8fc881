#pragma once

#include "model/size_format.h"
#include "screens/item_menu.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace hollowmere {

class ElidedLabel;
class ItemListModel;
class ItemTreeView;
class ReportModel;
class SpaceSummary;

// The folder mode of the report's list: the focus's name, size and item count, the disk's space
// summary at the root of a whole volume, then the focus's items (the small ones as one row until
// shown), or an empty state for an empty or closed folder. The list scrolls to the item the
// report reveals.
class ItemListView : public QWidget {
    Q_OBJECT

public:
    ItemListView(ReportModel& report, SizeFormat size, ItemMenu::Services services, QWidget* parent = nullptr);

    ItemTreeView& list() const { return *list_; }
    ItemListModel& model() const { return *model_; }
    SpaceSummary& spaceSummary() const { return *summary_; }
    // The row that stands for the small items; null while there is none.
    QWidget* smallItemsRow() const { return smallRow_; }

private:
    QVBoxLayout* buildHeader();
    QWidget* buildScannedAsAdministrator();
    QWidget* buildClosedFolders();
    QWidget* buildSpaceSummary();
    QWidget* buildEmptyFolder();
    void watchReport();
    void refresh();
    void showSpace();
    void showContents();
    void placeSmallItemsRow();
    QWidget* buildSmallItemsRow();
    void scrollToRevealed();
    bool eventFilter(QObject* watched, QEvent* event) override;

    ReportModel& report_;
    SizeFormat size_;
    ItemListModel* model_ = nullptr;
    ItemTreeView* list_ = nullptr;
    ElidedLabel* name_ = nullptr;
    QLabel* counts_ = nullptr;
    QWidget* closed_ = nullptr;
    QLabel* closedText_ = nullptr;
    QPushButton* closedScan_ = nullptr;
    QWidget* administrator_ = nullptr;
    SpaceSummary* summary_ = nullptr;
    QStackedWidget* contents_ = nullptr;
    QLabel* emptySymbol_ = nullptr;
    QLabel* emptyTitle_ = nullptr;
    QLabel* emptyDescription_ = nullptr;
    QPointer<QWidget> smallRow_;
};

} // namespace hollowmere

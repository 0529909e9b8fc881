#pragma once

#include "model/report_model.h"
#include "screens/item_menu.h"

#include <QMimeData>
#include <QTreeView>

#include <memory>
#include <optional>

class QMenu;

namespace hollowmere {

class ReportListModel;

// The list control of both item lists over a ReportListModel: several rows can be selected, and
// the selection is the report's, both ways; double-click and Return do the list's primary
// action, Space toggles the preview of a selection (and passes on without one); hovering a
// row points the map at it; rows drag into the cleanup tray; right-click shows the item menu.
class ItemTreeView : public QTreeView {
    Q_OBJECT

public:
    enum class Mode { folder, largest };

    ItemTreeView(ReportModel& report, ReportListModel& model, Mode mode, ItemMenu::Services services,
                 QWidget* parent = nullptr);

    ReportListModel& listModel() const { return model_; }

    // The folder list opens a container with children and previews anything else; the largest
    // files list reveals the item. Only with exactly one selected item.
    void primaryAction();
    // The item menu for a right-click on `index`: the selection when the row is selected, else
    // the row alone. Null for a row that is no item. The caller owns it.
    QMenu* contextMenu(const QModelIndex& index);
    // What a drag from `index` carries: the selected items when the row is selected, else it.
    std::unique_ptr<QMimeData> dragData(const QModelIndex& index) const;
    // The pointer is over `pointed` (none: over no row, or left the list).
    void hover(std::optional<Pointed> pointed);
    // Selects the report's selection in the list, without writing it back.
    void showSelection();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;

private:
    void writeSelection();
    ReportModel::NodeList itemsFor(const QModelIndex& index) const;

    ReportModel& report_;
    ReportListModel& model_;
    Mode mode_;
    ItemMenu::Services services_;
    std::optional<Pointed> hovered_;
    bool showingSelection_ = false;
};

} // namespace hollowmere

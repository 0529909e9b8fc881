/*
 * Makes a tree view act as a flat list whose row selection and the report's selection mirror each
 * other, and turns keys, double-clicks, hovering, drags and right-clicks into report actions.
 * writeSelection copies the selected rows into the report, and showSelection copies the report's
 * selection back as row ranges. The showingSelection_ flag stops that write-back from echoing
 * through writeSelection. itemsFor decides whether an action covers the whole selection or only
 * the clicked row, and both the context menu and the drag use it. hover keeps hovered_ and the
 * report's pointed value in step.
 */
#include "screens/item_tree_view.h"

#include "model/cleanup_item.h"
#include "screens/item_list_model.h"
#include "screens/report_list_model.h"

#include <QContextMenuEvent>
#include <QDrag>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>

#include <algorithm>

namespace hollowmere {

ItemTreeView::ItemTreeView(ReportModel& report, ReportListModel& model, Mode mode, ItemMenu::Services services,
                           QWidget* parent)
    : QTreeView(parent)
    , report_(report)
    , model_(model)
    , mode_(mode)
    , services_(services) {
    // setModel creates the view's selection model, so it has to come before the connect to
    // selectionModel() below.
    setModel(&model);
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    // Rows of one height: the view never measures more than one, whatever the folder holds.
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setMouseTracking(true);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setFrameShape(QFrame::NoFrame);
    setAllColumnsShowFocus(true);
    header()->setStretchLastSection(true);

    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &ItemTreeView::writeSelection);
    connect(&report, &ReportModel::selectionChanged, this, &ItemTreeView::showSelection);
    // A reset, an insert or a layout change moves row numbers, so the report's selection is
    // selected again by node.
    const auto rowsChanged = [this] { showSelection(); };
    connect(&model, &QAbstractItemModel::modelReset, this, rowsChanged);
    connect(&model, &QAbstractItemModel::rowsInserted, this, rowsChanged);
    connect(&model, &QAbstractItemModel::layoutChanged, this, rowsChanged);
    // Only a row that is an item acts, and primaryAction works on the report's selection, not on
    // the clicked index.
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (ReportListModel::node(index)) primaryAction();
    });
    connect(&report, &ReportModel::pointedChanged, this, [this] {
        // Someone else pointed elsewhere (the map): this list no longer points at anything.
        if (hovered_ && report_.pointed() != hovered_) hovered_.reset();
    });
}

void ItemTreeView::writeSelection() {
    // Set while showSelection writes the report's selection into the view, so that write is not
    // sent back to the report.
    if (showingSelection_) return;
    ReportModel::NodeSet selected;
    // Rows without a node, such as the small-items row, are dropped, so the report holds only
    // nodes.
    for (const QModelIndex& index : selectionModel()->selectedRows())
        if (const std::optional<NodeID> node = ReportListModel::node(index)) selected.insert(*node);
    report_.setSelection(std::move(selected));
}

// Maps each selected node to its row, skipping nodes this list does not hold. It rewrites the view
// only when the sorted rows differ from those already selected. For example, rows {2, 3, 4, 7}
// become the ranges 2–4 and 7–7.
void ItemTreeView::showSelection() {
    const ReportModel::NodeSet& selection = report_.selection();
    std::vector<int> rows;
    rows.reserve(selection.size());
    for (const NodeID node : selection)
        if (const std::optional<int> row = model_.row(node)) rows.push_back(*row);
    std::sort(rows.begin(), rows.end());
    std::vector<int> shown;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        shown.push_back(index.row());
    std::sort(shown.begin(), shown.end());
    if (rows == shown) return;
    // Runs of neighbouring rows become one range each: a select-all stays one range.
    QItemSelection ranges;
    for (size_t i = 0; i < rows.size();) {
        size_t end = i + 1;
        while (end < rows.size() && rows[end] == rows[end - 1] + 1)
            ++end;
        ranges.select(model_.index(rows[i], 0), model_.index(rows[end - 1], 0));
        i = end;
    }
    showingSelection_ = true;
    selectionModel()->select(ranges, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    showingSelection_ = false;
}

// Acts on the report's selection, so double-click, Return and Enter all behave the same.
void ItemTreeView::primaryAction() {
    const ReportModel::NodeSet& selection = report_.selection();
    if (selection.size() != 1) return;
    const NodeID node = *selection.begin();
    if (mode_ == Mode::largest) return report_.reveal(node);
    const FileTree& tree = report_.storage();
    // A container with no children gets a preview, not an empty listing.
    if (tree.isContainer(node) && tree.childCount(node) > 0)
        report_.open(node);
    else
        report_.showPreview({node});
}

// A right-click or drag on a selected row covers the whole selection, and on any other row covers
// that row alone. A row that is no item gives an empty list.
ReportModel::NodeList ItemTreeView::itemsFor(const QModelIndex& index) const {
    const std::optional<NodeID> node = ReportListModel::node(index);
    if (!node) return {};
    if (report_.selection().count(*node)) return report_.selectedItems();
    return {*node};
}

QMenu* ItemTreeView::contextMenu(const QModelIndex& index) {
    const ReportModel::NodeList items = itemsFor(index);
    if (items.empty()) return nullptr;
    return ItemMenu::build(report_, items, mode_ == Mode::largest, services_, this);
}

std::unique_ptr<QMimeData> ItemTreeView::dragData(const QModelIndex& index) const {
    std::vector<CleanupItem> items;
    for (const NodeID node : itemsFor(index))
        items.push_back(report_.cleanupItem(node));
    if (items.empty()) return nullptr;
    return CleanupItem::mimeData(items);
}

// The supported actions passed in are not used. The drag always starts from the current index and
// offers both move and copy.
void ItemTreeView::startDrag(Qt::DropActions) {
    const QModelIndex pressed = currentIndex();
    std::unique_ptr<QMimeData> data = dragData(pressed);
    if (!data) return;
    auto* drag = new QDrag(this);
    // The QDrag takes ownership of the mime data, so the unique_ptr gives it up.
    drag->setMimeData(data.release());
    const QRect row = visualRect(pressed);
    drag->setPixmap(viewport()->grab(row));
    // The hot spot is the cursor's offset inside the row, so the row image stays where the user
    // grabbed it.
    drag->setHotSpot(viewport()->mapFromGlobal(QCursor::pos()) - row.topLeft());
    drag->exec(Qt::MoveAction | Qt::CopyAction);
}

void ItemTreeView::hover(std::optional<Pointed> pointed) {
    if (pointed == hovered_) return;
    // Leaving a row clears the pointer only when it still names that row.
    if (hovered_ && report_.pointed() == hovered_) report_.setPointed(std::nullopt);
    hovered_ = pointed;
    if (pointed) report_.setPointed(std::move(pointed));
}

void ItemTreeView::mouseMoveEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    std::optional<Pointed> pointed;
    // A node row points at the item. The small-items row of a folder list points at the folder's
    // grouped small items. Anything else points at nothing, which clears the hover.
    if (const std::optional<NodeID> node = ReportListModel::node(index)) {
        pointed = SunburstSegment::Item{node->index};
    } else if (index.isValid() && ReportListModel::kind(index) == ReportListModel::RowKind::smallItems) {
        if (const auto* folder = qobject_cast<const ItemListModel*>(&model_))
            pointed = SunburstSegment::SmallItems{folder->folder().index, folder->smallCount(), folder->smallBytes()};
    }
    hover(std::move(pointed));
    // The base handler still runs, so mouse selection and drag start keep working.
    QTreeView::mouseMoveEvent(event);
}

bool ItemTreeView::viewportEvent(QEvent* event) {
    // Leaving the viewport clears the hover, because no mouse move arrives once the pointer is
    // outside.
    if (event->type() == QEvent::Leave) hover(std::nullopt);
    return QTreeView::viewportEvent(event);
}

void ItemTreeView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        primaryAction();
        event->accept();
        return;
    case Qt::Key_Space:
        if (report_.selection().empty()) {
            // Ignored, the key passes to the parent widget.
            event->ignore();
            return;
        }
        report_.togglePreview(report_.selectedItems());
        event->accept();
        return;
    default:
        QTreeView::keyPressEvent(event);
    }
}

void ItemTreeView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = contextMenu(indexAt(event->pos()));
    if (!menu) return;
    // The menu deletes itself once closed, and popup returns at once.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

} // namespace hollowmere

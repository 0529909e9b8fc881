/*
 * Builds the report's list column: a segmented "List" picker above a stack holding the folder list
 * and the largest-files view. The picker and the report's listMode are bound both ways. A click
 * writes the mode to the report, and listModeChanged calls showMode, which checks the matching
 * button and shows the matching page. showMode uses one int as both button id and page index, so
 * the buttons and pages must be added in the same order.
 */
#include "screens/list_pane.h"

#include "model/report_model.h"
#include "screens/item_list_view.h"
#include "screens/largest_files_view.h"
#include "screens/metrics.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace hollowmere {

namespace {

// No bottom margin, so the picker sits directly on the lists below it.
constexpr QMargins pickerMargins{Metrics::panelPadding, Metrics::rowPadding, Metrics::panelPadding, 0};

} // namespace

ListPane::ListPane(ReportModel& report, SizeFormat size, ItemMenu::Services services, QWidget* parent)
    : QWidget(parent)
    , report_(report) {
    setObjectName(QStringLiteral("listPane"));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(Metrics::noMargins);
    stack->setSpacing(Metrics::flush);

    // buildPicker creates modes_, so it must run before the connect below.
    stack->addWidget(buildPicker());

    stack_ = new QStackedWidget;
    folder_ = new ItemListView(report, size, services);
    largest_ = new LargestFilesView(report, size, services);
    // Pages are added folder first, then largest, matching the ids that buildPicker gives the
    // buttons, since showMode uses the mode's int for both.
    stack_->addWidget(folder_);
    stack_->addWidget(largest_);
    stack->addWidget(stack_, 1);

    // A click only writes the mode; the button and page change through listModeChanged, so a mode
    // set elsewhere is shown the same way.
    connect(modes_, &QButtonGroup::idClicked, this,
            [this](int id) { report_.setListMode(static_cast<ReportModel::ListMode>(id)); });
    connect(&report, &ReportModel::listModeChanged, this, &ListPane::showMode);
    showMode();
}

// The segmented picker "List": one checkable button per mode.
QWidget* ListPane::buildPicker() {
    auto* picker = new QWidget;
    picker->setObjectName(QStringLiteral("listModePicker"));
    picker->setAccessibleName(tr("List"));
    auto* row = new QHBoxLayout(picker);
    row->setContentsMargins(pickerMargins);
    row->setSpacing(Metrics::flush);
    modes_ = new QButtonGroup(this);
    // Exclusive, so checking one mode unchecks the other.
    modes_->setExclusive(true);
    const auto addMode = [&](ReportModel::ListMode mode, const char* name, const QString& text) {
        auto* button = new QToolButton;
        button->setObjectName(QString::fromLatin1(name));
        button->setText(text);
        button->setAccessibleName(tr("List: %1").arg(text));
        button->setCheckable(true);
        button->setAutoRaise(false);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        modes_->addButton(button, static_cast<int>(mode));
        row->addWidget(button);
    };
    addMode(ReportModel::ListMode::folder, "folderMode", tr("Folder"));
    addMode(ReportModel::ListMode::largest, "largestMode", tr("Largest Files"));
    // Segments drawn from the palette, so the chosen one stands out in light and dark alike.
    picker->setStyleSheet(
        QStringLiteral("QToolButton { border: 1px solid palette(mid); background: palette(button); padding: 3px 10px; }"
                       "QToolButton:checked { background: palette(highlight); color: palette(highlighted-text);"
                       " border-color: palette(highlight); }"
                       "QToolButton:focus { border-color: palette(highlight); }"
                       "QToolButton#folderMode { border-top-left-radius: 6px; border-bottom-left-radius: 6px; }"
                       "QToolButton#largestMode { border-top-right-radius: 6px; border-bottom-right-radius: 6px;"
                       " border-left: none; }"));
    return picker;
}

QToolButton* ListPane::modeButton(int mode) const {
    // Null when no button has that id.
    return qobject_cast<QToolButton*>(modes_->button(mode));
}

void ListPane::showMode() {
    const int mode = static_cast<int>(report_.listMode());
    modes_->button(mode)->setChecked(true);
    stack_->setCurrentIndex(mode);
}

} // namespace hollowmere

/*
 * Builds the largest-files pane: a heading, a label naming the scan target, a kind picker, and a
 * stack that shows either the list or an empty state. The picker and the report's largestCategory
 * are bound both ways. A change in the report selects the matching picker entry, and a pick writes
 * the category back. Each reset of the list model decides between the list page and the empty
 * page.
 */
#include "screens/largest_files_view.h"

#include "model/report_model.h"
#include "screens/divider.h"
#include "screens/elided_label.h"
#include "screens/item_row_delegate.h"
#include "screens/item_tree_view.h"
#include "screens/largest_list_model.h"
#include "screens/metrics.h"
#include "screens/symbols.h"
#include "screens/typography.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace hollowmere {

namespace {

// The picker's name of each category, written here so the translations find it.
QString categoryTitle(ItemCategory category) {
    // Each case but app returns here; app, and any value not listed, falls through to "Apps".
    switch (category) {
    case ItemCategory::video:
        return LargestFilesView::tr("Videos");
    case ItemCategory::archive:
        return LargestFilesView::tr("Archives");
    case ItemCategory::diskImage:
        return LargestFilesView::tr("Disk Images");
    case ItemCategory::installer:
        return LargestFilesView::tr("Installers");
    case ItemCategory::app:
        break;
    }
    return LargestFilesView::tr("Apps");
}

} // namespace

LargestFilesView::LargestFilesView(ReportModel& report, SizeFormat size, ItemMenu::Services services, QWidget* parent)
    : QWidget(parent)
    , report_(report) {
    setObjectName(QStringLiteral("largestFilesView"));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(Metrics::noMargins);
    stack->setSpacing(Metrics::flush);
    // buildHeader creates kind_, so it must run before the lambdas and connects below use it.
    stack->addLayout(buildHeader());
    stack->addWidget(new Divider);

    // The model is a child of this view, and the list is reparented when the stack takes it.
    model_ = new LargestListModel(report, size, this);
    list_ = new ItemTreeView(report, *model_, ItemTreeView::Mode::largest, services);
    list_->setObjectName(QStringLiteral("largestList"));
    list_->setAccessibleName(tr("Largest Files"));
    list_->setItemDelegate(new ItemRowDelegate(*model_, ItemRowDelegate::Style::largest, list_));
    contents_ = new QStackedWidget;
    contents_->addWidget(list_);
    // The list is page 0 and the empty state page 1, the two indexes showContents picks between.
    contents_->addWidget(buildEmptyState());
    stack->addWidget(contents_, 1);

    const auto showCategory = [this] {
        const std::optional<ItemCategory>& category = report_.largestCategory();
        // With no category, entry 0, "All Kinds", is chosen. Otherwise findData looks up the entry
        // whose data is the category cast to int.
        kind_->setCurrentIndex(category ? kind_->findData(static_cast<int>(*category)) : 0);
    };
    connect(&report, &ReportModel::largestCategoryChanged, this, showCategory);
    connect(kind_, &QComboBox::currentIndexChanged, this, [this](int index) {
        const QVariant data = kind_->itemData(index);
        // "All Kinds" carries no data, so its invalid QVariant becomes no category.
        report_.setLargestCategory(data.isValid() ? std::optional(static_cast<ItemCategory>(data.toInt()))
                                                  : std::nullopt);
    });
    // LargestListModel changes its rows only through a reset, so resets alone decide which page
    // shows.
    connect(model_, &QAbstractItemModel::modelReset, this, &LargestFilesView::showContents);
    // Brings the picker and the page in line with the report's state at construction.
    showCategory();
    showContents();
}

// The heading, where the files are from, and the kind picker.
QVBoxLayout* LargestFilesView::buildHeader() {
    auto* header = new QVBoxLayout;
    header->setContentsMargins(Metrics::sides(Metrics::paneInset, Metrics::rowPadding));
    header->setSpacing(Metrics::lineGap);
    auto* heading = new QLabel(tr("Largest Files"));
    heading->setFont(Typography::semibold(Typography::font(Typography::Style::title3)));
    header->addWidget(heading);
    // Elided in the middle, a long target name keeps both its start and its end.
    auto* scope = new ElidedLabel(Qt::ElideMiddle);
    scope->setObjectName(QStringLiteral("largestScope"));
    scope->setFullText(tr("In all of “%1”").arg(report_.target().name));
    scope->setFont(Typography::font(Typography::Style::callout));
    scope->setForegroundRole(QPalette::PlaceholderText);
    header->addWidget(scope);

    auto* kindRow = new QHBoxLayout;
    kindRow->setContentsMargins(Metrics::above(Metrics::itemGap));
    auto* kindLabel = new QLabel(tr("Kind"));
    kindRow->addWidget(kindLabel);
    kind_ = new QComboBox;
    kind_->setObjectName(QStringLiteral("kindPicker"));
    kind_->setAccessibleName(tr("Kind"));
    kindLabel->setBuddy(kind_);
    // Index 0 has no data, and the categories follow in allItemCategories order with their int
    // value as data.
    kind_->addItem(tr("All Kinds"));
    for (const ItemCategory category : allItemCategories)
        kind_->addItem(categoryTitle(category), static_cast<int>(category));
    kindRow->addWidget(kind_, 1);
    header->addLayout(kindRow);
    return header;
}

// What shows instead of the list when no file is of the kind chosen.
QWidget* LargestFilesView::buildEmptyState() {
    auto* empty = new QWidget;
    empty->setObjectName(QStringLiteral("noLargestFiles"));
    auto* emptyStack = new QVBoxLayout(empty);
    emptyStack->setSpacing(Metrics::relatedGap);
    emptyStack->addStretch();
    auto* symbol = new QLabel;
    symbol->setPixmap(Symbols::icon("doc").pixmap(Metrics::square(Metrics::emptyStateSymbol)));
    symbol->setAlignment(Qt::AlignCenter);
    emptyStack->addWidget(symbol);
    auto* emptyText = new QLabel(tr("No files of this kind"));
    emptyText->setAlignment(Qt::AlignCenter);
    emptyText->setForegroundRole(QPalette::PlaceholderText);
    emptyStack->addWidget(emptyText);
    emptyStack->addStretch(2);
    return empty;
}

void LargestFilesView::showContents() {
    // No rows, such as for a category with no files, shows page 1, the empty state.
    contents_->setCurrentIndex(model_->rowCount() == 0 ? 1 : 0);
}

} // namespace hollowmere

/*
 * Builds a mouse-transparent widget with three centred labels stacked between two stretches, and
 * fills them again whenever the report's pointed item, focus or revision changes. refresh reads
 * the pointed item when there is one, else the focus, and picks the name, size and detail texts
 * from it. It hides the detail label when that text is empty. lines() returns the texts of the
 * labels that are not hidden, so it always reflects the last refresh.
 */
#include "screens/center_label.h"

#include "model/report_model.h"
#include "screens/metrics.h"
#include "screens/report_list_model.h"
#include "screens/typography.h"

#include <QLabel>
#include <QVBoxLayout>

namespace hollowmere {

CenterLabel::CenterLabel(ReportModel& report, SizeFormat size, QWidget* parent)
    : QWidget(parent)
    , report_(report)
    , size_(size) {
    setObjectName(QStringLiteral("centerLabel"));
    // Hovers and clicks go through to the widget beneath, so the centre never blocks pointing at
    // or clicking the map.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* stack = new QVBoxLayout(this);
    stack->setSpacing(Metrics::titleGap);
    stack->setContentsMargins(Metrics::noMargins);
    stack->addStretch();
    name_ = new QLabel;
    name_->setAlignment(Qt::AlignCenter);
    name_->setWordWrap(true);
    name_->setFont(Typography::font(Typography::Style::headline, name_->font()));
    sizeLabel_ = new QLabel;
    sizeLabel_->setAlignment(Qt::AlignCenter);
    detail_ = new QLabel;
    detail_->setAlignment(Qt::AlignCenter);
    detail_->setFont(Typography::font(Typography::Style::caption, detail_->font()));
    detail_->setForegroundRole(QPalette::PlaceholderText);
    for (QLabel* label : {name_, sizeLabel_, detail_})
        stack->addWidget(label);
    stack->addStretch();
    connect(&report, &ReportModel::pointedChanged, this, &CenterLabel::refresh);
    connect(&report, &ReportModel::focusChanged, this, &CenterLabel::refresh);
    connect(&report, &ReportModel::revisionChanged, this, &CenterLabel::refresh);
    // Called once here so the labels are filled before any of the signals above fires.
    refresh();
}

QStringList CenterLabel::lines() const {
    QStringList shown;
    for (QLabel* label : {name_, sizeLabel_, detail_})
        if (!label->isHidden()) shown.push_back(label->text());
    return shown;
}

void CenterLabel::refresh() {
    const FileTree& tree = report_.storage();
    QString name, size, detail;
    bool focusShown = false;
    if (const std::optional<Pointed>& pointed = report_.pointed()) {
        // The small-items alternative carries an aggregate count and size instead of a node, so it
        // is formatted directly instead of through the tree.
        if (const auto* small = std::get_if<SunburstSegment::SmallItems>(&*pointed)) {
            name = CountPhrase::smallItems(small->count);
            size = size_.format(small->size);
        } else {
            const NodeID node{std::get<SunburstSegment::Item>(*pointed).node};
            name = report_.displayName(node);
            size = ReportListModel::sizeText(tree, node, size_);
            // Detail only for a container with at least one child; a file or an empty folder
            // leaves detail empty, and that hides the third line.
            if (tree.isContainer(node) && tree.childCount(node) > 0) detail = CountPhrase::items(tree.itemCount(node));
        }
    } else {
        focusShown = true;
        const NodeID focus = report_.focus();
        name = report_.displayName(focus);
        size = ReportListModel::sizeText(tree, focus, size_);
        // Comparing with the root picks the detail: the item count at the root, and the go-up hint
        // at any focus below it.
        detail = focus == FileTree::root() ? CountPhrase::items(tree.itemCount(focus)) : tr("↑ Click to go up");
    }
    // The focus's size reads larger than a pointed item's.
    const Typography::Style sizeStyle = focusShown ? Typography::Style::title2 : Typography::Style::title3;
    // The size font is rebuilt on each refresh because its style depends on whether the focus or a
    // pointed item is shown.
    sizeLabel_->setFont(Typography::semibold(Typography::font(sizeStyle, font())));
    name_->setText(name);
    sizeLabel_->setText(size);
    detail_->setText(detail);
    detail_->setHidden(detail.isEmpty());
}

} // namespace hollowmere

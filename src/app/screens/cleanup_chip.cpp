/*
 * Builds one tray chip for a node: an icon, a name cut in the middle, its size and a remove button
 * in a row, painted as a rounded capsule. The name, icon and size are read from the report once,
 * at construction. Both the remove button and the context menu's second action call
 * removeFromCleanup with the chip's id. The remove symbol's tint comes from the palette, so
 * changeEvent redraws it when the palette changes.
 */
#include "screens/cleanup_chip.h"

#include "model/desktop_services.h"
#include "model/display_text.h"
#include "model/report_model.h"
#include "screens/elided_label.h"
#include "screens/item_icon.h"
#include "screens/metrics.h"
#include "screens/reveal_items.h"
#include "screens/symbols.h"
#include "screens/theme.h"
#include "screens/typography.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QToolButton>

#include <algorithm>

namespace hollowmere {

namespace {

// Snug around the icon, a little more room after the remove button.
constexpr QMargins chipMargins{6, 5, 8, 5};
// The remove symbol sits a little inside the item's icon size.
constexpr int removeInset = 2;

} // namespace

CleanupChip::CleanupChip(ReportModel& report, NodeID id, SizeFormat size, FileManager& fileManager, QWidget* parent)
    : QWidget(parent)
    , report_(report)
    , id_(id)
    , fileManager_(fileManager) {
    setObjectName(QStringLiteral("cleanupChip"));
    const FileTree& tree = report.storage();
    const QString name = report.displayName(id);
    setToolTip(DisplayText::name(tree.pathBytes(id)));
    setAccessibleName(name);
    setFont(Typography::font(Typography::Style::callout, font()));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(chipMargins);
    row->setSpacing(Metrics::itemGap);
    auto* icon = new QLabel;
    // The icon side is the font's line height; the remove symbol is sized from the same value.
    const int side = QFontMetrics(font()).height();
    icon->setPixmap(ItemIcon::icon(tree, id).pixmap(side, side));
    icon->setFixedSize(side, side);
    row->addWidget(icon);
    name_ = new ElidedLabel(Qt::ElideMiddle);
    name_->setObjectName(QStringLiteral("chipName"));
    // Names wider than maximumNameWidth are cut in the middle by the ElidedLabel.
    name_->setMaximumWidth(maximumNameWidth);
    name_->setFullText(name);
    row->addWidget(name_);
    size_ = new QLabel(size.format(tree.size(id)));
    size_->setObjectName(QStringLiteral("chipSize"));
    size_->setForegroundRole(QPalette::PlaceholderText);
    row->addWidget(size_);
    row->addWidget(buildRemoveButton(name, side));
}

// The small button that takes the item out of the tray, a little inside the icon's size.
QToolButton* CleanupChip::buildRemoveButton(const QString& name, int side) {
    remove_ = new QToolButton;
    remove_->setObjectName(QStringLiteral("removeFromCleanup"));
    remove_->setAutoRaise(true);
    // Two pixels smaller than the icon, e.g. 14 for a 16-pixel line.
    remove_->setIconSize(Metrics::square(side - removeInset));
    showRemoveSymbol();
    remove_->setToolTip(tr("Remove from Cleanup"));
    remove_->setAccessibleName(tr("Remove “%1” from Cleanup").arg(name));
    // Reached by Tab, but a click does not move focus onto it.
    remove_->setFocusPolicy(Qt::TabFocus);
    connect(remove_, &QToolButton::clicked, this, [this] { report_.removeFromCleanup(id_); });
    return remove_;
}

// In the secondary colour, so that the symbol's white cross shows in both appearances.
void CleanupChip::showRemoveSymbol() {
    const QColor tint = Theme::over(Theme::secondaryText(palette()), Theme::color(VellicorTheme::surface, palette()));
    remove_->setIcon(
        QIcon(Symbols::tinted("xmark.circle.fill", remove_->iconSize(), tint, std::max(2.0, devicePixelRatioF()))));
}

void CleanupChip::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) showRemoveSymbol();
}

QString CleanupChip::name() const {
    return name_->fullText();
}

QString CleanupChip::sizeText() const {
    return size_->text();
}

QMenu* CleanupChip::contextMenu() {
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("chipMenu"));
    FileManager& fileManager = fileManager_;
    menu->addAction(
        Symbols::icon("finder"), tr("Show in File Manager"), this,
        [this, &fileManager, path = report_.storage().pathBytes(id_)] { revealItems(fileManager, {path}, window()); });
    menu->addAction(Symbols::icon("arrow.uturn.backward"), tr("Remove from Cleanup"), this,
                    [this] { report_.removeFromCleanup(id_); });
    return menu;
}

void CleanupChip::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = contextMenu();
    // The menu deletes itself once closed; popup returns at once.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void CleanupChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Only a fill, with no outline: 14% of the text colour with increased contrast, 6% otherwise.
    painter.setBrush(Theme::primary(palette(), Theme::increasedContrast() ? 0.14 : 0.06));
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // A half-pixel inset and a radius of half the height give fully round ends.
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
}

} // namespace hollowmere

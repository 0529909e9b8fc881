/*
 * Builds the start screen's card for one mounted volume. The constructor lays out one row: the
 * drive icon, the detail column from buildDetails and the Scan button from buildScanButton. The
 * card keeps its own copy of the Volume and of the Actions callbacks, which the button and menus
 * invoke later. The capacity bar and line come from VolumeCapacity. contextMenuEvent pops up a
 * menu built by contextMenu, and paintEvent draws the card's background through VellicorCard.
 */
#include "screens/volume_card.h"

#include "screens/capacity_bar.h"
#include "screens/metrics.h"
#include "screens/size_text.h"
#include "screens/symbols.h"
#include "screens/theme.h"
#include "screens/typography.h"
#include "screens/vellicor_card.h"
#include "screens/volume_capacity.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace hollowmere {

namespace {

constexpr int capacityBarHeight = 8;

} // namespace

QString VolumeCard::kindLabel(const Volume& volume) {
    QString kind;
    // The startup disk is checked first, so it is never labelled internal or external. Only local
    // volumes are split into internal and external. For example, a local external volume with
    // format "ext4" yields "External disk · ext4".
    if (volume.isStartupDisk)
        kind = tr("Startup disk");
    else if (volume.isLocal)
        kind = volume.isInternal ? tr("Internal disk") : tr("External disk");
    else
        kind = tr("Network disk");
    if (volume.format) kind += QStringLiteral(" · ") + QString::fromStdString(*volume.format);
    return kind;
}

VolumeCard::VolumeCard(const Volume& volume, const QString& administratorTitle, Actions actions, SizeFormat size,
                       QWidget* parent)
    : QFrame(parent)
    , volume_(volume)
    , actions_(std::move(actions)) {
    const QString name = QString::fromStdString(volume.name);
    setObjectName(QStringLiteral("volumeCard"));
    setAccessibleName(name);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(Metrics::around(Metrics::cardPadding));
    row->setSpacing(Metrics::cardGap);
    auto* icon = new QLabel;
    // The desktop's file icons for a mount point are folder-sized; the drive symbols read better.
    icon->setPixmap(Symbols::icon(volume.isInternal || volume.isStartupDisk ? "internaldrive" : "externaldrive")
                        .pixmap(Metrics::square(Metrics::largeSymbol)));
    icon->setFixedSize(Metrics::square(Metrics::largeSymbol));
    row->addWidget(icon);
    // The stretch factor of 1 gives the detail column all spare width, so the icon and the Scan
    // button keep their natural sizes.
    row->addLayout(buildDetails(size), 1);
    row->addWidget(buildScanButton(administratorTitle));
}

// The name, the kind, and how full the disk is, as a bar and a line.
QVBoxLayout* VolumeCard::buildDetails(SizeFormat size) {
    auto* column = new QVBoxLayout;
    column->setSpacing(Metrics::cardLineGap);
    auto* title = new QLabel(QString::fromStdString(volume_.name));
    title->setFont(Typography::font(Typography::Style::headline, title->font()));
    auto* kind = new QLabel(kindLabel(volume_));
    kind->setObjectName(QStringLiteral("kindLabel"));
    kind->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(title);
    column->addWidget(kind);
    // Capacity is computed once from the card's stored copy of the volume. The bar and the line
    // therefore always show the same figures.
    const VolumeCapacity capacity = VolumeCapacity::of(volume_);
    auto* bar = new CapacityBar;
    bar->setObjectName(QStringLiteral("capacityBar"));
    bar->setBarHeight(capacityBarHeight);
    bar->setParts(capacity.parts());
    column->addWidget(bar);
    auto* line = new QLabel(capacity.line(sizeText(size)));
    line->setObjectName(QStringLiteral("capacityLine"));
    QFont caption = Typography::font(Typography::Style::caption, line->font());
    line->setFont(caption);
    line->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(line);
    return column;
}

// "Scan", with the administrator's scan in its menu on a local disk.
QToolButton* VolumeCard::buildScanButton(const QString& administratorTitle) {
    auto* scan = new QToolButton;
    scan->setObjectName(QStringLiteral("scanButton"));
    scan->setText(tr("Scan"));
    scan->setAccessibleName(tr("Scan %1").arg(QString::fromStdString(volume_.name)));
    scan->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The button's body runs the plain scan whether or not a menu is attached.
    connect(scan, &QToolButton::clicked, this, [this] { actions_.scan(); });
    if (volume_.isLocal) {
        // Network volumes offer no administrator scan.
        auto* menu = new QMenu(scan);
        // The menu repeats Scan, so that both choices are listed together under the arrow.
        menu->addAction(tr("Scan"), this, [this] { actions_.scan(); });
        QAction* admin = menu->addAction(administratorTitle, this, [this] { actions_.scanAsAdministrator(); });
        admin->setIcon(Symbols::icon("lock.open"));
        scan->setMenu(menu);
        // In MenuButtonPopup mode only the arrow opens the menu, while a click on the body still
        // emits clicked.
        scan->setPopupMode(QToolButton::MenuButtonPopup);
    }
    return scan;
}

void VolumeCard::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = contextMenu();
    // contextMenu builds a new menu, parented to the card, on each call. Deleting it on close
    // stops right-clicks from piling menus up until the card itself is destroyed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

QMenu* VolumeCard::contextMenu() {
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("volumeMenu"));
    menu->addAction(Symbols::icon("finder"), tr("Show in File Manager"), this, [this] { actions_.reveal(); });
    // Eject is offered only when the volume says it is ejectable. Show in File Manager is always
    // present.
    if (volume_.isEjectable)
        menu->addAction(Symbols::icon("eject"), tr("Eject “%1”").arg(QString::fromStdString(volume_.name)), this,
                        [this] { actions_.eject(); });
    return menu;
}

} // namespace hollowmere

namespace hollowmere {

void VolumeCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The half-pixel inset puts the rectangle's edges on pixel centres inside the widget. A
    // one-pixel antialiased line along those edges then covers whole pixels instead of being split
    // or clipped.
    VellicorCard::paintCard(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), palette(),
                            Theme::increasedContrast());
}

} // namespace hollowmere

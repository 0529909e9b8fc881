#include "screens/explanation.h"

#include "screens/theme.h"
#include "screens/typography.h"

#include <QFontDatabase>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace hollowmere {

namespace {

constexpr int textWidth = Explanation::popoverWidth - 2 * Explanation::margin;

} // namespace

bool Explanation::explains(CapacityBar::Part::Role role) {
    return role == CapacityBar::Part::Role::unscanned || role == CapacityBar::Part::Role::purgeable;
}

Explanation::Explanation(CapacityBar::Part::Role role, const SpaceBreakdown& space, const SpaceContext& context,
                         const SizeText& sizeText, QWidget* parent)
    : QWidget(parent)
    , role_(role) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(8);
    setFixedWidth(popoverWidth);
    if (role == CapacityBar::Part::Role::unscanned) {
        auto* title = new QLabel(tr("Not scanned"), this);
        title->setFont(Typography::font(Typography::Style::headline));
        layout->addWidget(title);
        buildUnscanned(space, context);
    } else if (role == CapacityBar::Part::Role::purgeable) {
        auto* title = new QLabel(tr("Purgeable"), this);
        title->setFont(Typography::font(Typography::Style::headline));
        layout->addWidget(title);
        buildPurgeable(space, context, sizeText);
    }
}

QStringList Explanation::texts() const {
    QStringList out;
    for (QObject* child : children()) {
        if (auto* label = qobject_cast<QLabel*>(child)) out << label->text();
        if (auto* button = qobject_cast<QPushButton*>(child)) out << button->text();
    }
    return out;
}

void Explanation::addText(const QString& text, bool secondary) {
    auto* label = new QLabel(text, this);
    label->setWordWrap(true);
    label->setFixedWidth(textWidth);
    label->setTextFormat(Qt::PlainText);
    if (secondary) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, Theme::secondaryText(palette()));
        label->setPalette(p);
    }
    layout()->addWidget(label);
}

void Explanation::addPath(const QString& path) {
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(Typography::font(Typography::Style::callout).pointSizeF());
    auto* label = new QLabel(QFontMetrics(mono).elidedText(path, Qt::ElideMiddle, textWidth), this);
    label->setFont(mono);
    label->setTextFormat(Qt::PlainText);
    label->setToolTip(path);
    label->setAccessibleName(path);
    layout()->addWidget(label);
}

void Explanation::addButton(const QString& title, void (Explanation::*signal)()) {
    auto* button = new QPushButton(title, this);
    connect(button, &QPushButton::clicked, this, signal);
    layout()->addWidget(button);
    layout()->setAlignment(button, Qt::AlignLeft);
}

void Explanation::buildUnscanned(const SpaceBreakdown& space, const SpaceContext& context) {
    if (context.scannedAsAdministrator) {
        if (!context.helperPresent || !context.helperHasFullDiskAccess || *context.helperHasFullDiskAccess) {
            addText(tr("Space Hollowmere doesn't read even as an administrator: the folders the system always "
                       "protects, such as /private/var/protected, and the disk's own data."));
            return;
        }
        addText(tr("As an administrator Hollowmere read almost everything, but not the private folders of the other "
                   "users: Desktop, Documents, Downloads and Mail. Hollowmere Helper doesn't have Full Disk Access."));
        addText(tr("Even for an administrator, the folders the system always protects stay closed, such as "
                   "/private/var/protected. In the list they have a lock and no size."),
                true);
        if (context.offersGiveHelperAccess) addButton(tr("Give Access…"), &Explanation::giveHelperAccessRequested);
        return;
    }
    if (space.unscanned() < 1) {
        addText(tr("Here it's zero: Hollowmere read almost everything. As an administrator it also reads system "
                   "caches and the folders of the other users of this computer."));
    } else {
        addText(tr("Space in use in folders Hollowmere couldn't read. For example:"));
        for (qsizetype i = 0; i < std::min<qsizetype>(3, context.closedFolderPaths.size()); ++i)
            addPath(context.closedFolderPaths[i]);
        addText(tr("As an administrator Hollowmere reads almost all of them."), true);
    }
    if (!context.hasFullDiskAccess) {
        addText(tr("Some of them need Full Disk Access for Hollowmere."));
        addButton(tr("Open Full Disk Access"), &Explanation::openFullDiskAccessRequested);
    }
}

void Explanation::buildPurgeable(const SpaceBreakdown& space, const SpaceContext& context, const SizeText& sizeText) {
    addText(tr("Space the system frees by itself when it needs it: local Time Machine snapshots and caches the "
               "system can delete."));
    if (space.purgeableAmongFiles() >= 1)
        addText(tr("About %1 of it are files Hollowmere already counted in Files and folders, such as caches. So as "
                   "not to count them twice, the bar shows only the rest: %2.")
                    .arg(sizeText(space.purgeableAmongFiles()), sizeText(space.purgeableBeyondFiles())));
    else
        addText(tr("The system doesn't say how much each part takes."));
    if (context.hasSnapshotList && context.timeMachineSnapshots > 0) {
        if (context.canDeleteSnapshots)
            addText(tr("You can delete Time Machine's snapshots yourself, one at a time: you can no longer go back "
                       "to that moment."));
        addButton(tr("Show Snapshots…"), &Explanation::showSnapshotsRequested);
    }
}

} // namespace hollowmere

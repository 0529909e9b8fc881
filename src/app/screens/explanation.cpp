/*
 * Builds the body of a popover that explains one part of the capacity bar. The constructor adds a
 * headline for the role, then one of three build functions stacks wrapped texts, shortened paths
 * and buttons into a vertical layout in the order they are called. Buttons re-emit the widget's
 * own signals, so the owner connects to those rather than to the buttons. texts() reads the labels
 * and buttons back from the child list. A role that explains() rejects gets an empty widget of
 * popover width.
 */
#include "screens/explanation.h"

#include "screens/metrics.h"
#include "screens/theme.h"
#include "screens/typography.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace hollowmere {

namespace {

// Labels wrap to the popover's width less both margins: 320 − 2 × 16 = 288 pixels.
constexpr int textWidth = Explanation::popoverWidth - 2 * Explanation::margin;

} // namespace

bool Explanation::explains(CapacityBar::Part::Role role) {
    using Role = CapacityBar::Part::Role;
    // Only these three roles get a headline and a body, and the constructor's branches match this
    // list.
    return role == Role::unscanned || role == Role::purgeable || role == Role::reserved;
}

Explanation::Explanation(CapacityBar::Part::Role role, const SpaceBreakdown& space, const SpaceContext& context,
                         const SizeText& sizeText, QWidget* parent)
    : QWidget(parent)
    , role_(role) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(Metrics::relatedGap);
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
    } else if (role == CapacityBar::Part::Role::reserved) {
        auto* title = new QLabel(tr("Reserved by the system"), this);
        title->setFont(Typography::font(Typography::Style::headline));
        layout->addWidget(title);
        buildReserved();
    }
}

QStringList Explanation::texts() const {
    QStringList out;
    // Children come in creation order, which is also their top-to-bottom order, because every
    // label and button is added to the layout as soon as it is made. The layout object is a child
    // too, but it is neither a label nor a button, so it adds nothing.
    for (QObject* child : children()) {
        if (auto* label = qobject_cast<QLabel*>(child)) out << label->text();
        if (auto* button = qobject_cast<QPushButton*>(child)) out << button->text();
    }
    return out;
}

void Explanation::addText(const QString& text, bool secondary) {
    auto* label = new QLabel(text, this);
    label->setWordWrap(true);
    // A fixed width lets word wrap work out the height for exactly the popover's text column.
    label->setFixedWidth(textWidth);
    // Plain text, so a folder name or a size can't be taken as rich-text markup.
    label->setTextFormat(Qt::PlainText);
    if (secondary) {
        QPalette p = label->palette();
        // The colour comes from the popover's palette rather than the label's, and only WindowText
        // changes.
        p.setColor(QPalette::WindowText, Theme::secondaryText(palette()));
        label->setPalette(p);
    }
    layout()->addWidget(label);
}

void Explanation::addPath(const QString& path) {
    const QFont mono = Typography::monospace(Typography::Style::callout);
    // Elided once at creation, measured in the same monospace font it is drawn with. The full path
    // stays in the tooltip and the accessible name.
    auto* label = new QLabel(QFontMetrics(mono).elidedText(path, Qt::ElideMiddle, textWidth), this);
    label->setFont(mono);
    label->setTextFormat(Qt::PlainText);
    label->setToolTip(path);
    label->setAccessibleName(path);
    layout()->addWidget(label);
}

void Explanation::addButton(const QString& title, void (Explanation::*signal)()) {
    auto* button = new QPushButton(title, this);
    // The argument is a pointer to one of this class's signals, so a click re-emits that signal on
    // the Explanation itself.
    connect(button, &QPushButton::clicked, this, signal);
    layout()->addWidget(button);
    layout()->setAlignment(button, Qt::AlignLeft);
}

void Explanation::buildUnscanned(const SpaceBreakdown& space, const SpaceContext& context) {
    // Snapshots hold used space that no scan of the live files finds; when nobody could say how
    // much, it is part of this.
    const bool snapshotsMayHoldSome = context.keepsSnapshots && !space.snapshots && space.unscanned() >= 1;
    // The flag is true only when the volume keeps snapshots, space.snapshots tests false and at
    // least one byte is unscanned. The lambda adds the secondary note only in that case, at
    // whichever point each branch calls it.
    const auto mentionSnapshots = [&] {
        if (snapshotsMayHoldSome)
            addText(tr("Snapshots of this disk may hold part of it: their files are not counted, as they share "
                       "them with the ones you use."),
                    true);
    };
    // There are three cases: an administrator scan whose helper has Full Disk Access, one whose
    // helper lacks it, and an ordinary scan. The first two return early.
    if (context.scannedAsAdministrator) {
        if (!context.helperLacksFullDiskAccess) {
            addText(tr("Space Hollowmere doesn't read even as an administrator: folders that refuse even root, "
                       "such as other users' FUSE mounts, and the disk's own data."));
            mentionSnapshots();
            return;
        }
        addText(tr("As an administrator Hollowmere read almost everything, but not the private folders of the other "
                   "users: Desktop, Documents, Downloads and Mail. Hollowmere Helper doesn't have Full Disk Access."));
        addText(tr("Even for an administrator, folders that refuse root stay closed, such as other users' FUSE "
                   "mounts and network folders. In the list they have a lock and no size."),
                true);
        mentionSnapshots();
        // The Give Access button appears only when the owner offers that action.
        if (context.offersGiveHelperAccess) addButton(tr("Give Access…"), &Explanation::giveHelperAccessRequested);
        return;
    }
    // Less than one byte counts as zero here.
    if (space.unscanned() < 1) {
        addText(tr("Here it's zero: Hollowmere read almost everything. As an administrator it also reads system "
                   "caches and the folders of the other users of this computer."));
    } else {
        addText(tr("Space in use in folders Hollowmere couldn't read. For example:"));
        // At most three paths are shown, however many the context holds.
        for (qsizetype i = 0; i < std::min<qsizetype>(3, context.closedFolderPaths.size()); ++i)
            addPath(context.closedFolderPaths[i]);
        addText(tr("As an administrator Hollowmere reads almost all of them."), true);
    }
    mentionSnapshots();
    // The Full Disk Access note and its button come after the snapshot note, whether the unscanned
    // amount is zero or not.
    if (!context.hasFullDiskAccess) {
        addText(tr("Some of them need Full Disk Access for Hollowmere."));
        addButton(tr("Open Full Disk Access"), &Explanation::openFullDiskAccessRequested);
    }
}

void Explanation::buildPurgeable(const SpaceBreakdown& space, const SpaceContext& context, const SizeText& sizeText) {
    addText(tr("Space only snapshots of this disk hold: files changed or deleted since a snapshot was taken. "
               "Old snapshots are deleted on a schedule."));
    // With 2 GB among the files and 3 GB beyond them, the text reads "About 2 GB … the rest: 3
    // GB". sizeText turns each byte count into that text.
    if (space.purgeableAmongFiles() >= 1)
        addText(tr("About %1 of it are files Hollowmere already counted in Files and folders. So as not to count "
                   "them twice, the bar shows only the rest: %2.")
                    .arg(sizeText(space.purgeableAmongFiles()), sizeText(space.purgeableBeyondFiles())));
    else
        addText(tr("Deleting a snapshot frees only what no other snapshot still holds."));
    // Show Snapshots needs a snapshot list with at least one Time Machine snapshot, and the note
    // about deleting also needs canDeleteSnapshots.
    if (context.hasSnapshotList && context.timeMachineSnapshots > 0) {
        if (context.canDeleteSnapshots)
            addText(tr("You can delete snapshots yourself, one at a time: you can no longer go back to that "
                       "moment."));
        addButton(tr("Show Snapshots…"), &Explanation::showSnapshotsRequested);
    }
}

void Explanation::buildReserved() {
    addText(tr("Space the file system keeps for the administrator and for its own use, so that the system still "
               "works when the disk fills up. No folder holds it."));
    addText(tr("This is why the disk is full before the used space reaches the total: ordinary programs can write "
               "only into the available space."),
            true);
}

} // namespace hollowmere

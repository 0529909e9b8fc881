// Renders the screens' building blocks side by side, light and dark, at pixel ratio 1 and 2,
// into PNGs: screens_gallery DIRECTORY. scripts/screenshots.sh runs it under Xvfb.

#include "../sunburstkit/list_source.h"
#include "../support/gallery.h"
#include "corekit/qt_color.h"
#include "corekit/ring_palette.h"
#include "model/app_translation.h"
#include "scankit/volume/space_breakdown.h"
#include "scankit/volume/volume.h"
#include "screens/capacity_bar.h"
#include "screens/explanation.h"
#include "screens/path_bar.h"
#include "screens/scan_spinner.h"
#include "screens/size_text.h"
#include "screens/space_summary.h"
#include "screens/symbols.h"
#include "screens/theme.h"
#include "screens/typography.h"
#include "screens/vellicor_card.h"
#include "screens/volume_capacity.h"
#include "sunburstkit/sunburst_layout.h"
#include "sunburstkit/sunburst_view.h"

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstdio>

using namespace hollowmere;

namespace {

// Decimal gigabytes for the made-up disk figures below.
constexpr int64_t gb = 1'000'000'000;
// One SizeText built from a default SizeFormat, shared by every caption, summary and explanation
// in the gallery so that they all format sizes the same way.
const SizeText decimal = sizeText(SizeFormat{});

// Builds a wrapped label in the given typography style, with the title2 style made semibold. A
// secondary label copies the secondary text colour out of the parent's palette at creation, so it
// does not follow later palette changes.
QLabel* text(const QString& s, Typography::Style style, QWidget* parent, bool secondary = false) {
    auto* label = new QLabel(s, parent);
    label->setFont(style == Typography::Style::title2 ? Typography::semibold(Typography::font(style))
                                                      : Typography::font(style));
    label->setWordWrap(true);
    if (secondary) {
        QPalette p = label->palette();
        // The parent is dereferenced only on this path, so a secondary label needs a non-null
        // parent.
        p.setColor(QPalette::WindowText, Theme::secondaryText(parent->palette()));
        label->setPalette(p);
    }
    return label;
}

// The box is always 48 by 48 whatever the icon's side, so cards with icons of different sides (40
// for disks, 34 for the folder) start their text columns at the same place.
QLabel* symbol(const char* name, int side, const QColor& tint, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setFixedSize(48, 48);
    label->setAlignment(Qt::AlignCenter);
    label->setPixmap(Symbols::tinted(name, QSize(side, side), tint, 2));
    return label;
}

// A volume's card as the start screen lays it out.
QWidget* volumeCard(QWidget* parent, const QString& name, const QString& kind, VolumeCapacity capacity,
                    const char* icon) {
    // The content widget has no parent until it is handed to the VellicorCard on the last line.
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    // The drive icon is tinted with the parent's window text colour, taken now, at build time.
    row->addWidget(symbol(icon, 40, parent->palette().color(QPalette::WindowText), content));
    auto* column = new QVBoxLayout;
    column->setSpacing(7);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    // The titles read their colours from the outer parent's palette, but the layout moves them
    // into the content widget once it is installed.
    titles->addWidget(text(name, Typography::Style::headline, parent));
    titles->addWidget(text(kind, Typography::Style::callout, parent, true));
    column->addLayout(titles);
    auto* bar = new CapacityBar(content);
    // The bar shows the parts the capacity value yields, and the caption under it is that value's
    // line formatted by the shared size text.
    bar->setParts(capacity.parts());
    column->addWidget(bar);
    column->addWidget(text(capacity.line(decimal), Typography::Style::caption, parent, true));
    // Stretch factor 1 gives the text column all spare width, which pushes the Scan button to the
    // right edge of the row.
    row->addLayout(column, 1);
    auto* scan = new QToolButton(content);
    scan->setText(QStringLiteral("Scan"));
    // With MenuButtonPopup, the button's main area and its arrow act separately, and the arrow
    // opens the menu with the plain and administrator scan entries.
    scan->setPopupMode(QToolButton::MenuButtonPopup);
    auto* menu = new QMenu(scan);
    menu->addAction(QStringLiteral("Scan"));
    menu->addAction(Symbols::icon("lock.open"), QStringLiteral("Scan as Administrator"));
    scan->setMenu(menu);
    row->addWidget(scan);
    return new VellicorCard(content, parent);
}

// Laid out like a volume card, with an accent-tinted folder icon and a description in place of the
// capacity bar; its drop-down menu is left empty.
QWidget* folderCard(QWidget* parent) {
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    row->addWidget(symbol("folder", 34, Theme::color(VellicorTheme::accent, parent->palette()), content));
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    column->addWidget(text(QStringLiteral("A Folder"), Typography::Style::headline, parent));
    column->addWidget(text(QStringLiteral("Your home folder, a project, Downloads: any folder, or drop one here."),
                           Typography::Style::callout, parent, true));
    row->addLayout(column, 1);
    auto* scan = new QToolButton(content);
    scan->setText(QStringLiteral("Scan Folder…"));
    scan->setPopupMode(QToolButton::MenuButtonPopup);
    scan->setMenu(new QMenu(scan));
    row->addWidget(scan);
    return new VellicorCard(content, parent);
}

// Builds crumbs numbered 0 to depth-1 from the fixed names; depth must not exceed the eight names,
// or the loop reads past the array.
std::vector<PathBar::Crumb> crumbs(int depth) {
    static const char* names[] = {"Debian", "home", "ada", "Projects", "hollowmere", "build", "src", "app"};
    std::vector<PathBar::Crumb> out;
    for (int i = 0; i < depth; ++i)
        out.push_back({i, QString::fromLatin1(names[i])});
    return out;
}

// A map of a made-up home folder, with the path bar over it.
QWidget* mapPanel(QWidget* parent, const test::ListSource& source) {
    // The panel is 540 square and the map sits 30 pixels down, which leaves a strip at the top for
    // the path bar placed at y 4.
    auto* panel = new QWidget(parent);
    panel->setFixedSize(540, 540);
    auto* map = new SunburstView(panel);
    map->setGeometry(0, 30, 540, 510);
    // Segment labels are looked up by node number: node 0 gets an empty string and any number from
    // 14 on is labelled Folder.
    static const char* names[] = {"",      "Videos",    "Projects", "Music",  ".cache", "Documents", "Pictures",
                                  "Games", "Downloads", "Mail",     "Series", "Films",  "Clips",     "hollowmere"};
    // The layout starts at node 0 and uses the standard depth and angle limits, with as many
    // colour slots as the ring palette has.
    map->setSunburstLayout(
        SunburstLayout(0, source, SunburstLayout::standardMaxDepth, SunburstLayout::standardMinAngle,
                       RingPalette::slotCount),
        [](int32_t node) { return node < 14 ? QString::fromLatin1(names[node]) : QStringLiteral("Folder"); });
    map->setIncreasedContrast(Theme::increasedContrast());
    // Item 2 is drawn highlighted so that the gallery shows the highlight look.
    map->setHighlight(SunburstSegment::Item{2});
    auto* center = new QLabel(QStringLiteral("ada\n412 GB"), map);
    center->setAlignment(Qt::AlignCenter);
    center->setFont(Typography::font(Typography::Style::headline));
    map->setCenterWidget(center);
    auto* bar = new PathBar(panel);
    bar->setCrumbs(crumbs(3));
    bar->adjustSize();
    // Centres the bar horizontally over the panel; a bar 240 pixels wide, for example, lands at x
    // (540 - 240) / 2 = 150.
    bar->move((panel->width() - bar->width()) / 2, 4);
    return panel;
}

test::ListSource homeFolder() {
    test::ListSource source(412);
    // add returns the numbers of the children it created, and the next lines use them as parents.
    // Nine children sit under node 0, grandchildren go under five of them, and the fifth child
    // (size 30) gets twenty size-1 children, which gives a crowded ring of small segments.
    const auto top = source.add(0, {140, 90, 60, 40, 30, 20, 12, 8, 6});
    source.add(top[0], {80, 40, 20});
    source.add(top[1], {50, 25, 15});
    source.add(top[2], {30, 20, 10});
    source.add(top[3], {25, 15});
    source.add(top[5], {12, 8});
    for (int i = 0; i < 20; ++i)
        source.add(top[4], 1);
    return source;
}

// The canvas palette is derived from the application palette at call time, so main must set the
// light or dark palette before calling this.
QWidget* partsWindow(const test::ListSource& home) {
    auto* window = new QWidget;
    window->setPalette(Theme::canvasPalette(QApplication::palette()));
    window->setAutoFillBackground(true);
    auto* grid = new QGridLayout(window);
    grid->setContentsMargins(32, 32, 32, 32);
    grid->setHorizontalSpacing(32);
    grid->setVerticalSpacing(18);

    // Left: the start screen's header and cards.
    auto* left = new QVBoxLayout;
    left->setSpacing(18);
    auto* header = new QHBoxLayout;
    header->setSpacing(14);
    auto* mark = new QLabel(window);
    // The mark is tinted from the window's palette, which is why that palette is set first.
    mark->setPixmap(
        Symbols::tinted("HollowmereMark", QSize(34, 34), Theme::color(VellicorTheme::accent, window->palette()), 2));
    header->addWidget(mark);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(3);
    titles->addWidget(text(QStringLiteral("What takes up space?"), Typography::Style::title2, window));
    titles->addWidget(text(QStringLiteral("Scan a disk or a folder, then move what you don't need to the Trash. Drop a "
                                          "folder anywhere in this window to scan it."),
                           Typography::Style::callout, window, true));
    header->addLayout(titles, 1);
    left->addLayout(header);
    left->addWidget(text(QStringLiteral("Disks"), Typography::Style::headline, window));
    left->addWidget(volumeCard(window, QStringLiteral("Debian"), QStringLiteral("Startup disk · ext4"),
                               {500 * gb, 100 * gb, 100 * gb}, "internaldrive"));
    left->addWidget(volumeCard(window, QStringLiteral("Backup"), QStringLiteral("External disk · Btrfs"),
                               {2000 * gb, 700 * gb, 730 * gb}, "externaldrive"));
    left->addWidget(text(QStringLiteral("Folders"), Typography::Style::headline, window));
    left->addWidget(folderCard(window));
    // Depths 1 and 7 show the shortest trail and a long one of the path bar.
    for (int depth : {1, 7}) {
        auto* bar = new PathBar(window);
        bar->setCrumbs(crumbs(depth));
        left->addWidget(bar, 0, Qt::AlignHCenter);
    }
    left->addStretch();
    grid->addLayout(left, 0, 0);

    // Middle: the map, the spinner.
    auto* middle = new QVBoxLayout;
    middle->setSpacing(18);
    middle->addWidget(mapPanel(window, home));
    auto* spinner = new ScanSpinner(window);
    spinner->setFixedSize(132, 132);
    middle->addWidget(spinner, 0, Qt::AlignHCenter);
    QLabel* scanning = text(QStringLiteral("Scanning “Debian”…"), Typography::Style::title3, window);
    // Wrapping is turned off again so that the one-line title stays centred under the spinner.
    scanning->setWordWrap(false);
    scanning->setFont(Typography::semibold(scanning->font()));
    middle->addWidget(scanning, 0, Qt::AlignHCenter);
    middle->addStretch();
    grid->addLayout(middle, 0, 1);

    // Right: the space summary and the two explanations.
    auto* right = new QVBoxLayout;
    right->setSpacing(18);
    // Two breakdowns built from field values: space has 390 GB of files and nothing trashed, and
    // withTrash has 320 GB of files plus 5 GB trashed, both on the same 500 GB disk.
    const SpaceBreakdown space(
        {.total = 500 * gb, .available = 100 * gb, .availableForImportantUsage = 130 * gb, .files = 390 * gb});
    const SpaceBreakdown withTrash({.total = 500 * gb,
                                    .available = 100 * gb,
                                    .availableForImportantUsage = 130 * gb,
                                    .files = 320 * gb,
                                    .trashed = 5 * gb});
    SpaceContext context;
    context.offersAdministratorScan = true;
    context.administratorScanTitle = QStringLiteral("Scan as Administrator…");
    context.hasSnapshotList = true;
    context.timeMachineSnapshots = 3;
    context.canDeleteSnapshots = true;
    // Three closed folders give the summary and explanations a list of paths the scan could not
    // enter.
    context.closedFolderPaths = {QStringLiteral("/root"), QStringLiteral("/var/lib/private/systemd/journal-upload"),
                                 QStringLiteral("/home/bob")};
    auto* summary = new SpaceSummary(window);
    summary->setFixedWidth(320);
    summary->setSpace(withTrash, context, decimal);
    right->addWidget(summary);
    // The unscanned explanation is built from the breakdown with trash, and the purgeable one from
    // the breakdown without it.
    for (const auto role : {CapacityBar::Part::Role::unscanned, CapacityBar::Part::Role::purgeable}) {
        auto* explanation = new Explanation(role, role == CapacityBar::Part::Role::unscanned ? withTrash : space,
                                            context, decimal, window);
        auto* card = new VellicorCard(explanation, window);
        // Zero margins and the popover's width make each card look like the explanation in its
        // popover.
        card->layout()->setContentsMargins(0, 0, 0, 0);
        card->setFixedWidth(Explanation::popoverWidth);
        right->addWidget(card);
    }
    right->addStretch();
    grid->addLayout(right, 0, 2);
    return window;
}

// One column of the capacity picture: a disk's card, its space summary and explanations.
QVBoxLayout* capacityColumn(QWidget* window, const QString& heading, const QString& kind, const Volume& volume,
                            const SpaceBreakdown& space, const SpaceContext& context,
                            const std::vector<std::pair<CapacityBar::Part::Role, SpaceBreakdown>>& explained) {
    // The card's capacity comes from VolumeCapacity::of(volume), while the summary shows the given
    // breakdown. Each role and breakdown pair adds one explanation card.
    auto* column = new QVBoxLayout;
    column->setSpacing(18);
    column->addWidget(text(heading, Typography::Style::headline, window));
    column->addWidget(
        volumeCard(window, QString::fromStdString(volume.name), kind, VolumeCapacity::of(volume), "internaldrive"));
    auto* summary = new SpaceSummary(window);
    summary->setFixedWidth(320);
    summary->setSpace(space, context, decimal);
    column->addWidget(summary);
    for (const auto& [role, shown] : explained) {
        auto* card = new VellicorCard(new Explanation(role, shown, context, decimal, window), window);
        card->layout()->setContentsMargins(0, 0, 0, 0);
        card->setFixedWidth(Explanation::popoverWidth);
        column->addWidget(card);
    }
    column->addStretch();
    return column;
}

// The capacity bar of a whole disk on ext4 with its root reserve (the figures of a development
// machine's disk) and on btrfs with snapshots, the snapshots' space known and not.
QWidget* capacityWindow() {
    using Role = CapacityBar::Part::Role;
    auto* window = new QWidget;
    window->setPalette(Theme::canvasPalette(QApplication::palette()));
    window->setAutoFillBackground(true);
    auto* row = new QHBoxLayout(window);
    row->setContentsMargins(32, 32, 32, 32);
    row->setSpacing(32);
    // Wrapped texts make the columns taller than the size hint says.
    window->setMinimumHeight(700);

    // ext4's reserve is free blocks minus available blocks: (61,521,649 - 20,552,925) = 40,968,724
    // blocks, times 4096 gives 167,807,893,504 bytes.
    constexpr int64_t block = 4096;
    Volume ext4;
    ext4.name = "Debian";
    ext4.total = 66'053'021 * block;
    ext4.available = 20'552'925 * block;
    // Nothing beyond the plain available space is set aside for important use here.
    ext4.availableForImportantUsage = ext4.available;
    ext4.reserved = (61'521'649 - 20'552'925) * block;
    ext4.format = "ext4";
    SpaceContext user;
    user.offersAdministratorScan = true;
    user.administratorScanTitle = QStringLiteral("Scan as Administrator…");
    user.closedFolderPaths = {QStringLiteral("/root"), QStringLiteral("/var/lib/private/systemd/journal-upload"),
                              QStringLiteral("/home/bob")};
    // The breakdown is given 16.2 GB of files and nothing trashed.
    const SpaceBreakdown ext4Space(ext4, 16'200'000'000, 0);
    row->addLayout(capacityColumn(window, QStringLiteral("ext4 with its reserve"),
                                  QStringLiteral("Startup disk · ext4"), ext4, ext4Space, user,
                                  {{Role::reserved, ext4Space}}));

    Volume btrfs;
    btrfs.name = "Fedora";
    btrfs.total = 500 * gb;
    btrfs.available = 180 * gb;
    btrfs.availableForImportantUsage = btrfs.available;
    btrfs.format = "Btrfs";
    // Copies the user context and adds a snapshot list with two snapshots that can be deleted.
    SpaceContext withSnapshots = user;
    withSnapshots.keepsSnapshots = true;
    withSnapshots.hasSnapshotList = true;
    withSnapshots.timeMachineSnapshots = 2;
    withSnapshots.canDeleteSnapshots = true;
    // The same volume and files twice: once with 12 GB of snapshot space known, once with the
    // optional left empty.
    const SpaceBreakdown known(btrfs, 290 * gb, 0, 12 * gb);
    const SpaceBreakdown unknown(btrfs, 290 * gb, 0);
    row->addLayout(capacityColumn(window, QStringLiteral("btrfs, the snapshots' space known"),
                                  QStringLiteral("Startup disk · Btrfs"), btrfs, known, withSnapshots,
                                  {{Role::purgeable, known}}));
    // Keeps snapshots but has no snapshot list, the case whose unscanned part is explained.
    SpaceContext withoutList = user;
    withoutList.keepsSnapshots = true;
    row->addLayout(capacityColumn(window, QStringLiteral("btrfs, the snapshots' space unknown"),
                                  QStringLiteral("Startup disk · Btrfs"), btrfs, unknown, withoutList,
                                  {{Role::unscanned, unknown}}));
    return window;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The translation is installed before the argument check, so that every text built later goes
    // through it.
    AppTranslation translation;
    translation.install(std::nullopt);
    // Without an output directory the program exits with 2, kept apart from 1, which means a
    // picture was not saved.
    if (argc < 2) {
        std::fprintf(stderr, "usage: screens_gallery DIRECTORY\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    // A still spinner, so that every run draws the same picture.
    const QPalette light = gallery::useFixedLook();
    const test::ListSource home = homeFolder();
    int failures = 0;
    // Each pass rebuilds both windows after setting the palette, because labels and tinted pixmaps
    // take their colours when they are built.
    for (const bool dark : {false, true}) {
        QApplication::setPalette(dark ? gallery::darkPalette() : light);
        QWidget* window = partsWindow(home);
        window->show();
        // Events are processed once after show so that layouts settle before the size hint is
        // read, and again after the resize so the saved picture has the final geometry.
        QApplication::processEvents();
        window->resize(window->sizeHint());
        QApplication::processEvents();
        // A failed save is counted and the run goes on; main returns 1 if any save failed.
        if (!gallery::save(*window, out, QStringLiteral("parts"), dark)) ++failures;
        // The window is deleted before the next build so that each pass starts from fresh widgets.
        delete window;
        QWidget* capacity = capacityWindow();
        capacity->show();
        QApplication::processEvents();
        capacity->resize(capacity->sizeHint());
        QApplication::processEvents();
        if (!gallery::save(*capacity, out, QStringLiteral("capacity"), dark)) ++failures;
        delete capacity;
    }
    return failures == 0 ? 0 : 1;
}

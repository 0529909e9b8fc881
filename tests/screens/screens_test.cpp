/*
 * Google Test cases for the screen widgets: how a volume's space is split into capacity-bar parts
 * and a summary line, and how the bar lays those parts out and paints them. They also cover how
 * the path bar shortens and scrolls crumbs and which crumbs emit `opened`, and which legend rows,
 * buttons and explanation texts the space summary builds for a given breakdown and context. The
 * rest covers the spinner's arcs and motion, the symbol table and tinting, the icon chosen from
 * kind and flags, and theme colours. `Theme` settings and `QT_ANIMATIONS` are process-wide, so the
 * tests that change them save and restore them. Widgets that need real geometry or clicks are
 * shown and waited on until exposed before anything is checked.
 */
#include "corekit/qt_color.h"
#include "corekit/ring_palette.h"
#include "scankit/volume/space_breakdown.h"
#include "screens/capacity_bar.h"
#include "screens/capacity_legend_row.h"
#include "screens/explanation.h"
#include "screens/item_icon.h"
#include "screens/path_bar.h"
#include "screens/scan_spinner.h"
#include "screens/size_text.h"
#include "screens/space_summary.h"
#include "screens/symbols.h"
#include "screens/theme.h"
#include "screens/volume_capacity.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QSvgRenderer>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <string>
#include <vector>

using namespace hollowmere;
using Role = CapacityBar::Part::Role;

namespace {

// Decimal gigabytes, so sizes such as 400 * gb come out as the round "400 GB" in the expected
// texts below.
constexpr int64_t gb = 1'000'000'000;
// One formatter built from a default `SizeFormat` and shared by every test; all expected strings,
// such as "30.0 GB" or "5.00 GB", are written against its output.
const SizeText decimal = sizeText(SizeFormat{});

// Collects the titles of every legend row under the summary, in the order `findChildren` returns
// them; the tests compare these lists in order, so they depend on that order matching the order of
// the rows.
std::vector<std::string> legendTitles(const SpaceSummary& summary) {
    std::vector<std::string> titles;
    for (const CapacityLegendRow* row : summary.findChildren<CapacityLegendRow*>())
        titles.push_back(row->title().toStdString());
    return titles;
}

// True when any of the texts contains `part` as a substring; an empty list gives false.
bool mentions(const QStringList& texts, const QString& part) {
    for (const QString& text : texts)
        if (text.contains(part)) return true;
    return false;
}

} // namespace

// Each case is traced through the total, available, important and reserved figures. Purgeable is
// important minus available, so 130 − 100 gives 30 GB, and files get the rest of the used space:
// 500 − 100 − 30 = 370.
TEST(VolumeCapacity, LineNamesPurgeableSpaceOnlyWhenThereIsSome) {
    struct Case {
        const char* name;
        int64_t total, available, important;
        const char* line;
        std::vector<CapacityBar::Part> parts;
        // Defaults to zero, so only the last case, which sets it, has a reserve.
        int64_t reserved = 0;
    };
    const std::vector<Case> cases = {
        {"none",
         500 * gb,
         100 * gb,
         100 * gb,
         "400 GB used · 100 GB available of 500 GB",
         {{Role::files, 400 * gb}, {Role::purgeable, 0}, {Role::reserved, 0}, {Role::free, 100 * gb}}},
        // Reported below the free space: taken as equal.
        {"below free",
         500 * gb,
         100 * gb,
         90 * gb,
         "400 GB used · 100 GB available of 500 GB",
         {{Role::files, 400 * gb}, {Role::purgeable, 0}, {Role::reserved, 0}, {Role::free, 100 * gb}}},
        {"one byte",
         500 * gb,
         100 * gb,
         100 * gb + 1,
         "400 GB used · 1 byte purgeable · 100 GB available of 500 GB",
         {{Role::files, 400 * gb - 1}, {Role::purgeable, 1}, {Role::reserved, 0}, {Role::free, 100 * gb}}},
        {"30 GB",
         500 * gb,
         100 * gb,
         130 * gb,
         "370 GB used · 30.0 GB purgeable · 100 GB available of 500 GB",
         {{Role::files, 370 * gb}, {Role::purgeable, 30 * gb}, {Role::reserved, 0}, {Role::free, 100 * gb}}},
        // The file system's reserve is neither used nor available.
        {"reserve",
         500 * gb,
         100 * gb,
         100 * gb,
         "375 GB used · 100 GB available of 500 GB",
         {{Role::files, 375 * gb}, {Role::purgeable, 0}, {Role::reserved, 25 * gb}, {Role::free, 100 * gb}},
         25 * gb},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Aggregate order is total, available, important, reserved, matching the fields of `Case`
        // apart from the name.
        const VolumeCapacity capacity{c.total, c.available, c.important, c.reserved};
        EXPECT_EQ(capacity.line(decimal).toStdString(), c.line);
        EXPECT_EQ(capacity.parts(), c.parts);
    }
}

// Parts of zero or negative size get no rectangle at all, so four parts yield two. The one-byte
// free part, whose share of 300 would round to nothing, is given `minPartWidth` instead.
TEST(CapacityBar, TinyPartsKeepASliverAndEmptyPartsTakeNoRoom) {
    const double tb = 1e12;
    const auto rects = CapacityBar::partRects(
        {{Role::files, static_cast<int64_t>(tb)}, {Role::trashed, 0}, {Role::unscanned, -5}, {Role::free, 1}}, 300, 8);
    ASSERT_EQ(rects.size(), 2u);
    // With a gap of 2 (see the even case below), the terabyte part takes 300 − 2 = 298.
    EXPECT_NEAR(rects[0].width(), 298, 1e-6); // all but one gap
    EXPECT_EQ(rects[1].left(), rects[0].right() + CapacityBar::gap);
    EXPECT_EQ(rects[1].width(), CapacityBar::minPartWidth);
    EXPECT_EQ(rects[1].height(), 8);

    // Shares of the width left after the gaps.
    const auto even = CapacityBar::partRects({{Role::files, 1}, {Role::purgeable, 1}, {Role::free, 2}}, 404, 10);
    ASSERT_EQ(even.size(), 3u);
    EXPECT_DOUBLE_EQ(even[0].width(), 100);
    EXPECT_DOUBLE_EQ(even[2].left(), 204);
    EXPECT_DOUBLE_EQ(even[2].right(), 404);
    // A bar whose only part is empty has nothing to draw.
    EXPECT_TRUE(CapacityBar::partRects({{Role::files, 0}}, 100, 8).empty());
}

// Renders onto a transparent image so that unpainted pixels keep alpha 0. With width 204, two
// equal parts and a gap of 2, files span 0–101, the gap 101–103 and purgeable 103–204. That puts x
// = 50, 150 and 101 inside each region.
TEST(CapacityBar, PaintsEachPartInItsRoleColourInsideACapsule) {
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        CapacityBar bar;
        QPalette palette;
        palette.setColor(QPalette::Window, dark ? QColor(0x20, 0x20, 0x20) : QColor(0xf0, 0xf0, 0xf0));
        palette.setColor(QPalette::WindowText, dark ? Qt::white : Qt::black);
        bar.setPalette(palette);
        bar.resize(204, 8);
        bar.setParts({{Role::files, 1}, {Role::purgeable, 1}});
        QImage image(bar.size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        bar.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        EXPECT_EQ(image.pixelColor(50, 4), toQColor(VellicorTheme::accent, dark));
        // Purgeable uses ring swatch 0 in the light palette and swatch 1 in the dark one.
        EXPECT_EQ(image.pixelColor(150, 4), toQColor(RingPalette::swatch(dark ? 1 : 0, dark)));
        EXPECT_EQ(image.pixelColor(101, 4).alpha(), 0); // the gap
        // The corner pixel stays empty because the bar is drawn as a rounded capsule, not a plain
        // rectangle.
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);   // the rounded end
    }
}

// Up to five crumbs are all shown. From six on, the positions are the root, −1 standing for an
// ellipsis, and the last three; for example, seven crumbs give {0, −1, 4, 5, 6}.
TEST(PathBar, ShortensDeepPathsToRootEllipsisAndLastThree) {
    const std::vector<std::vector<int>> expected = {
        {}, {0}, {0, 1}, {0, 1, 2}, {0, 1, 2, 3}, {0, 1, 2, 3, 4}, {0, -1, 3, 4, 5}, {0, -1, 4, 5, 6},
    };
    for (size_t count = 0; count < expected.size(); ++count)
        EXPECT_EQ(PathBar::shownPositions(count), expected[count]) << count;
}

// A lone crumb is the focus, so its button is disabled.
TEST(PathBar, CrumbsOpenTheirFolderExceptTheFocus) {
    PathBar bar;
    QSignalSpy opened(&bar, &PathBar::opened);

    bar.setCrumbs({{0, QStringLiteral("Debian")}});
    ASSERT_EQ(bar.buttons().size(), 1u);
    EXPECT_FALSE(bar.buttons()[0]->isEnabled());

    std::vector<PathBar::Crumb> deep;
    // Crumb ids are ten times the position, which lets the spy tell an id apart from a position.
    for (int32_t i = 0; i < 7; ++i)
        deep.push_back({i * 10, QStringLiteral("level %1").arg(i)});
    bar.setCrumbs(deep);
    bar.show();
    const auto buttons = bar.buttons();
    ASSERT_EQ(buttons.size(), 4u);
    QStringList names;
    for (QToolButton* b : buttons)
        names << b->text();
    // The seven crumbs are cut down to the root and the last three, as `shownPositions(7)`
    // dictates.
    EXPECT_EQ(names, (QStringList{"level 0", "level 4", "level 5", "level 6"}));
    EXPECT_TRUE(bar.findChildren<QLabel*>().size() >= 5u); // four chevrons and the ellipsis
    EXPECT_TRUE(buttons[1]->isEnabled());
    EXPECT_FALSE(buttons[3]->isEnabled());
    // The focus crumb is drawn with a heavier font than the crumbs before it.
    EXPECT_GT(buttons[3]->font().weight(), buttons[2]->font().weight());

    QTest::mouseClick(buttons[0], Qt::LeftButton);
    QTest::mouseClick(buttons[2], Qt::LeftButton);
    // Clicking the disabled focus button emits nothing, so only two signals arrive.
    QTest::mouseClick(buttons[3], Qt::LeftButton); // the focus: nothing
    ASSERT_EQ(opened.count(), 2);
    EXPECT_EQ(opened[0][0].toInt(), 0);
    // The signal carries the crumb's id, not its position: "level 5" emits 50.
    EXPECT_EQ(opened[1][0].toInt(), 50);
}

// A path longer than the room it has: names shortened in the middle, the bar no wider than its
// maximum, its row scrolled to the focus at the end.
TEST(PathBar, LongPathsShortenNamesAndScrollInsteadOfGrowing) {
    // The window is 500 wide, while the bar is capped at 400. Each long name is the phrase
    // repeated six times plus "end", far wider than `maxNameWidth`.
    QWidget window;
    window.resize(500, 80);
    auto* bar = new PathBar(&window);
    const QString longName = QStringLiteral("a folder with a very long name ").repeated(6) + QStringLiteral("end");
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Crumbs set while the bar is on the screen, as a click on the map sets them.
    bar->setMaximumWidth(400);
    bar->setCrumbs({{0, QStringLiteral("home")}, {1, longName}, {2, longName + QStringLiteral(" 2")}, {3, longName}});
    // After resizing to its hint, the bar fills most of its maximum but never exceeds it.
    bar->adjustSize();
    EXPECT_GT(bar->width(), 300);
    EXPECT_LE(bar->width(), 400);
    const auto buttons = bar->buttons();
    ASSERT_EQ(buttons.size(), 4u);
    EXPECT_EQ(buttons[0]->text(), QStringLiteral("home"));
    for (size_t i = 1; i < buttons.size(); ++i) {
        EXPECT_TRUE(buttons[i]->text().contains(QStringLiteral("…"))) << i;
        // Names are cut in the middle, so the ending, including the " 2" that tells the third
        // crumb apart, stays visible.
        EXPECT_TRUE(buttons[i]->text().endsWith(i == 2 ? QStringLiteral("end 2") : QStringLiteral("end"))) << i;
        // The full name survives for accessibility and in the tooltip even though the visible text
        // is shortened.
        EXPECT_EQ(buttons[i]->accessibleName(), bar->crumbs()[i].name) << i;
        EXPECT_EQ(buttons[i]->toolTip(), bar->crumbs()[i].name) << i;
        EXPECT_LE(buttons[i]->fontMetrics().horizontalAdvance(buttons[i]->text()), PathBar::maxNameWidth) << i;
    }
    // The focus, last, is in sight; the root has scrolled out of it.
    QTest::qWait(20);
    // Maps a button's rectangle into bar coordinates and checks that it lies wholly inside the
    // bar's visible rectangle.
    const auto inBar = [&](QWidget* w) {
        const QRect r(w->mapTo(bar, QPoint()), w->size());
        return bar->rect().contains(r);
    };
    EXPECT_TRUE(inBar(buttons.back()));
    EXPECT_FALSE(inBar(buttons.front()));
}

TEST(SpaceSummary, LeavesOutEmptyRowsAndTakesThePurgeableCountedAmongFiles) {
    SpaceContext context;
    SpaceSummary summary;

    // Nothing trashed, nothing purgeable: at most three parts, no Trash or Purgeable rows.
    summary.setSpace(
        SpaceBreakdown(
            {.total = 500 * gb, .available = 100 * gb, .availableForImportantUsage = 100 * gb, .files = 320 * gb}),
        context, decimal);
    EXPECT_EQ(legendTitles(summary), (std::vector<std::string>{"Files and folders", "Not scanned", "Available"}));
    const auto parts = summary.findChild<CapacityBar*>()->parts();
    // Empty parts get no rectangle, so the bar has at most three of them.
    EXPECT_LE(CapacityBar::partRects(parts, 300, 10).size(), 3u);
    EXPECT_EQ(summary.findChild<QToolButton*>(QStringLiteral("explainPurgeable")), nullptr);

    // Files beyond the used space: 25 GB of the purgeable 30 GB are among them; 5 GB shown.
    const SpaceBreakdown over({.total = 500 * gb,
                               .available = 100 * gb,
                               .availableForImportantUsage = 130 * gb,
                               .files = 390 * gb,
                               .trashed = 5 * gb});
    summary.setSpace(over, context, decimal);
    EXPECT_EQ(legendTitles(summary), (std::vector<std::string>{"Files and folders", "Moved to the Trash", "Not scanned",
                                                               "Purgeable", "Available"}));
    // Index 3 is the purgeable part in the order files, trashed, unscanned, purgeable, reserved,
    // free.
    EXPECT_EQ(SpaceSummary::parts(over)[3], (CapacityBar::Part{Role::purgeable, 5 * gb}));
    const Explanation purgeable(Role::purgeable, over, context, decimal);
    // The third text of the purgeable explanation reports both the 25 GB already counted and the 5
    // GB remainder.
    EXPECT_TRUE(purgeable.texts()[2].startsWith(QStringLiteral("About 25.0 GB of it")))
        << purgeable.texts()[2].toStdString();
    EXPECT_TRUE(purgeable.texts()[2].endsWith(QStringLiteral("only the rest: 5.00 GB.")));
}

TEST(SpaceSummary, AdministratorScanOnlyForUnreadSpaceOnLocalVolumes) {
    // Used space is 400 GB against 300 GB of files, leaving 100 GB unread; `allRead` accounts for
    // the full 400 GB.
    const SpaceBreakdown unread({.total = 500 * gb,
                                 .available = 100 * gb,
                                 .availableForImportantUsage = 100 * gb,
                                 .files = 300 * gb}); // 100 GB not scanned
    const SpaceBreakdown allRead(
        {.total = 500 * gb, .available = 100 * gb, .availableForImportantUsage = 100 * gb, .files = 400 * gb});
    struct Case {
        const char* name;
        SpaceBreakdown space;
        bool offers;
        bool nonLocal;
        bool shown;
    };
    // The button appears only when the scan is offered, the volume is local and some space is
    // unread. Each case removes exactly one of these conditions.
    for (const Case& c :
         {Case{"unread", unread, true, false, true}, Case{"network volume", unread, true, true, false},
          Case{"not offered", unread, false, false, false}, Case{"all read", allRead, true, false, false}}) {
        SCOPED_TRACE(c.name);
        SpaceContext context;
        context.offersAdministratorScan = c.offers;
        context.onNonLocalVolume = c.nonLocal;
        // Only a title is set here; the test checks whether the button exists and that a click
        // emits the request once.
        context.administratorScanTitle = QStringLiteral("Scan as Administrator…");
        SpaceSummary summary;
        summary.setSpace(c.space, context, decimal);
        auto* button = summary.findChild<QPushButton*>(QStringLiteral("scanAsAdministrator"));
        EXPECT_EQ(button != nullptr, c.shown);
        if (!button) continue;
        QSignalSpy requested(&summary, &SpaceSummary::scanAsAdministratorRequested);
        button->click();
        EXPECT_EQ(requested.count(), 1);
    }
}

TEST(SpaceSummary, InformationButtonOpensAndClosesItsExplanation) {
    SpaceContext context;
    // Both the snapshot list and a count of two are needed for the summary to show the "2
    // snapshots" label.
    context.hasSnapshotList = true;
    context.timeMachineSnapshots = 2;
    SpaceSummary summary;
    summary.setSpace(
        SpaceBreakdown(
            {.total = 500 * gb, .available = 100 * gb, .availableForImportantUsage = 130 * gb, .files = 320 * gb}),
        context, decimal);
    summary.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&summary));
    // Relies on the snapshot label being the first `QLabel` found under the summary.
    EXPECT_EQ(summary.findChild<QLabel*>()->text(), QStringLiteral("2 snapshots"));

    // A new palette writes the secondary texts in its own colours.
    QPalette dark = summary.palette();
    dark.setColor(QPalette::Window, QColor(0x20, 0x22, 0x25));
    dark.setColor(QPalette::WindowText, Qt::white);
    summary.setPalette(dark);
    // After the palette change, the secondary label's text colour is recomputed from the new
    // palette.
    EXPECT_EQ(summary.findChild<QLabel*>()->palette().color(QPalette::WindowText), Theme::secondaryText(dark));

    auto* info = summary.findChild<QToolButton*>(QStringLiteral("explainPurgeable"));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->toolTip(), QStringLiteral("What is this?"));
    // Clicking the information button is equivalent to toggling the purgeable explanation open.
    info->click();
    EXPECT_EQ(summary.explained(), Role::purgeable);
    summary.toggleExplanation(Role::unscanned); // another role replaces it
    EXPECT_EQ(summary.explained(), Role::unscanned);
    summary.toggleExplanation(Role::unscanned); // the same role closes it
    EXPECT_EQ(summary.explained(), std::nullopt);

    // "Show Snapshots…" closes the popover and asks for the sheet.
    QSignalSpy snapshots(&summary, &SpaceSummary::showSnapshotsRequested);
    summary.toggleExplanation(Role::purgeable);
    // The first push button inside the purgeable explanation is the "Show Snapshots…" action.
    auto* show = summary.explanation()->findChild<QPushButton*>();
    ASSERT_NE(show, nullptr);
    EXPECT_EQ(show->text(), QStringLiteral("Show Snapshots…"));
    show->click();
    EXPECT_EQ(snapshots.count(), 1);
    // The action both emits the request and closes the explanation.
    EXPECT_EQ(summary.explained(), std::nullopt);
}

TEST(Explanation, NotScannedDependsOnHowTheResultWasRead) {
    const SpaceBreakdown unread(
        {.total = 500 * gb, .available = 100 * gb, .availableForImportantUsage = 100 * gb, .files = 300 * gb});
    const SpaceBreakdown allRead(
        {.total = 500 * gb, .available = 100 * gb, .availableForImportantUsage = 100 * gb, .files = 400 * gb});
    struct Case {
        const char* name;
        SpaceBreakdown space;
        SpaceContext context;
        QString first;
        bool giveAccess;
        bool fullDiskAccessButton;
    };
    // An administrator scan on its own gives the "doesn't read even" wording. Adding a helper
    // without full disk access, with access offered, switches the wording to "read almost" and
    // adds "Give Access…".
    SpaceContext admin;
    admin.scannedAsAdministrator = true;
    SpaceContext adminWithoutAccess = admin;
    adminWithoutAccess.helperLacksFullDiskAccess = true;
    adminWithoutAccess.offersGiveHelperAccess = true;
    SpaceContext user;
    // Four closed folders are listed, but the explanation names at most three, so "/fourth" must
    // not appear.
    user.closedFolderPaths = {QStringLiteral("/root"), QStringLiteral("/home/bob"), QStringLiteral("/var/lib/x"),
                              QStringLiteral("/fourth")};
    SpaceContext userWithoutAccess = user;
    // A user without full disk access gets an "Open Full Disk Access" mention on top of the folder
    // list.
    userWithoutAccess.hasFullDiskAccess = false;
    const std::vector<Case> cases = {
        {"admin, helper access unknown", unread, admin, "Space Hollowmere doesn't read even", false, false},
        {"admin, helper lacks access", unread, adminWithoutAccess, "As an administrator Hollowmere read almost", true,
         false},
        {"user, all read", allRead, user, "Here it's zero", false, false},
        {"user, folders closed", unread, user, "Space in use in folders", false, false},
        {"user without access", unread, userWithoutAccess, "Space in use in folders", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Explanation explanation(Role::unscanned, c.space, c.context, decimal);
        const QStringList texts = explanation.texts();
        ASSERT_GE(texts.size(), 2);
        EXPECT_EQ(texts[0], QStringLiteral("Not scanned"));
        EXPECT_TRUE(texts[1].startsWith(c.first)) << texts[1].toStdString();
        EXPECT_EQ(mentions(texts, QStringLiteral("Give Access…")), c.giveAccess);
        EXPECT_EQ(mentions(texts, QStringLiteral("Open Full Disk Access")), c.fullDiskAccessButton);
        // None of these explanations may name platform-specific paths or features.
        for (const char* mac : {"macOS", "/private", "Time Machine"})
            EXPECT_FALSE(mentions(texts, QString::fromLatin1(mac))) << mac;
        if (c.first == QStringLiteral("Space in use in folders")) {
            EXPECT_TRUE(texts.contains(QStringLiteral("/home/bob")));
            EXPECT_FALSE(texts.contains(QStringLiteral("/fourth"))); // three at most
        }
    }
}

TEST(ScanSpinner, ArcsStartClockwiseFromThreeOClockInTheSlotColours) {
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        // An odd size of 201 puts the centre at 100.5 and makes the outer radius 100.5.
        QImage image(201, 201, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        ScanSpinner::paintArcs(painter, QRectF(0, 0, 201, 201), 0, dark);
        painter.end();
        const QPointF c(100.5, 100.5);
        // Samples at a fraction of the outer radius and an angle in radians. Image y grows
        // downward, so positive angles run clockwise from three o'clock.
        const auto at = [&](double fraction, double angle) {
            return image.pixelColor(
                QPointF(c.x() + 100.5 * fraction * std::cos(angle), c.y() + 100.5 * fraction * std::sin(angle))
                    .toPoint());
        };
        // Arc 0 on the inner radius (0.62), from 0 to 0.62 rad below three o'clock; arc 1 on the
        // middle radius (0.75) from 2π/7.
        EXPECT_EQ(at(0.62, 0.31), toQColor(RingPalette::swatch(0, dark)));
        // An angle of 0.95 rad lies beyond the 0.62 rad end of arc 0, so that pixel stays
        // transparent.
        EXPECT_EQ(at(0.62, 0.95).alpha(), 0); // past its end
        EXPECT_EQ(at(0.75, 2 * std::numbers::pi / 7 + 0.31), toQColor(RingPalette::swatch(1, dark)));
        // Later the arcs have turned, the outer ones faster.
        QImage later(201, 201, QImage::Format_ARGB32);
        later.fill(Qt::transparent);
        QPainter p2(&later);
        // At time 1.0 the arcs have rotated, so the image differs from the one at time 0.
        ScanSpinner::paintArcs(p2, QRectF(0, 0, 201, 201), 1.0, dark);
        p2.end();
        EXPECT_NE(later, image);
    }
}

TEST(ScanSpinner, StandsStillWhenMotionIsReduced) {
    // `Theme` settings are global; they are saved here and restored after the loop so that other
    // tests keep their own settings.
    const Theme::Settings saved = Theme::settings();
    for (const bool reduce : {false, true}) {
        SCOPED_TRACE(reduce ? "reduced" : "moving");
        Theme::setSettings({.reduceMotion = reduce, .increasedContrast = false});
        ScanSpinner spinner;
        spinner.resize(132, 132);
        spinner.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&spinner));
        EXPECT_EQ(spinner.isAnimating(), !reduce);
        const QImage first = spinner.grab().toImage();
        QTest::qWait(60);
        // Two grabs 60 ms apart are identical only when motion is reduced.
        EXPECT_EQ(spinner.grab().toImage() == first, reduce);
        spinner.hide();
        // Hiding the spinner stops its animation whichever setting is in force.
        EXPECT_FALSE(spinner.isAnimating());
    }
    Theme::setSettings(saved);
}

TEST(Symbols, EveryNameHasItsOwnDrawing) {
    const auto all = Symbols::all();
    for (size_t i = 0; i < all.size(); ++i) {
        const Symbols::Symbol& s = all[i];
        SCOPED_TRACE(std::string(s.name));
        if (i > 0) {
            // Names must be strictly ascending, which also rules out duplicates.
            EXPECT_LT(all[i - 1].name, s.name); // sorted for find()
        }
        // Looking up a symbol by its name must return the very entry it came from, not a copy.
        EXPECT_EQ(Symbols::find(s.name), &s);
        QSvgRenderer drawing(Symbols::fallbackPath(s));
        EXPECT_TRUE(drawing.isValid());
        EXPECT_FALSE(Symbols::icon(s.name).isNull());
    }
    for (const char* used : {"folder", "lock.open", "chevron.right", "info.circle", "arrow.clockwise", "externaldrive",
                             "finder", "eject", "trash.fill", "square.and.arrow.up", "chart.pie", "lock.shield"})
        EXPECT_NE(Symbols::find(used), nullptr) << used;
    EXPECT_EQ(Symbols::find("no.such.symbol"), nullptr);

    // A tinted drawing keeps its shape and takes the tint.
    const QImage tinted = Symbols::tinted("folder", QSize(24, 24), QColor(0x1B, 0x31, 0x49), 2).toImage();
    ASSERT_EQ(tinted.size(), QSize(48, 48));
    int inked = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x)
            inked += tinted.pixelColor(x, y).alpha() == 255 &&
                     tinted.pixelColor(x, y).rgb() == QColor(0x1B, 0x31, 0x49).rgb();
    EXPECT_GT(inked, 50);
}

// The cases fix a priority among the flags. Restricted beats read-as-administrator and mount
// point; read-as-administrator beats dataless; mount point beats dataless; dataless beats hard
// link. A hard link alone falls back to its kind's symbol.
TEST(ItemIcon, FlagsThatExplainTheItemWinOverItsKind) {
    using Kind = FileTree::Kind;
    using Flags = FileTree::Flags;
    const struct {
        Kind kind;
        Flags flags;
        std::string_view symbol;
    } cases[] = {
        {Kind::folder, Flags::restricted | Flags::readAsAdministrator | Flags::mountPoint, "lock"},
        {Kind::file, Flags::readAsAdministrator | Flags::dataless, "lock.open"},
        {Kind::folder, Flags::mountPoint | Flags::dataless, "externaldrive"},
        {Kind::folder, snapshotFlags, "clock"},
        {Kind::file, Flags::dataless | Flags::hardLink, "icloud"},
        {Kind::file, Flags::hardLink, "doc"},
        {Kind::folder, Flags::none, "folder"},
        {Kind::package, Flags::none, "shippingbox"},
        {Kind::symlink, Flags::none, "arrow.up.right.square"},
        {Kind::other, Flags::none, "questionmark.square.dashed"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ItemIcon::symbol(c.kind, c.flags), c.symbol);
        // Every symbol that `ItemIcon` can return must exist in the symbol table.
        EXPECT_NE(Symbols::find(c.symbol), nullptr) << c.symbol;
    }
}

TEST(Theme, AppearanceAndTextStylesFollowThePalette) {
    QPalette light;
    light.setColor(QPalette::Window, QColor(0xf0, 0xf0, 0xf0));
    light.setColor(QPalette::WindowText, Qt::black);
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x20, 0x22, 0x25));
    dark.setColor(QPalette::WindowText, Qt::white);
    EXPECT_FALSE(Theme::isDark(light));
    EXPECT_TRUE(Theme::isDark(dark));
    EXPECT_EQ(Theme::color(VellicorTheme::canvas, dark), QColor(0x19, 0x21, 0x2B));
    // Secondary text in the dark palette is white at about 62% opacity; tertiary text in the light
    // palette is about 38% opaque.
    EXPECT_EQ(Theme::secondaryText(dark).rgb(), QColor(Qt::white).rgb());
    EXPECT_NEAR(Theme::secondaryText(dark).alphaF(), 0.62, 0.01);
    EXPECT_NEAR(Theme::tertiaryText(light).alphaF(), 0.38, 0.01);
}

// QT_ANIMATIONS=0 turns motion off, and a change of the application's palette reads the
// desktop again once the app follows it.
TEST(Theme, ReduceMotionFollowsTheEnvironmentOnPaletteChange) {
    const Theme::Settings saved = Theme::settings();
    const QByteArray animations = qgetenv("QT_ANIMATIONS");
    const QPalette palette = QApplication::palette();
    // Calling it twice must not double the connection, so one palette change causes a single
    // reread.
    Theme::followDesktop();
    Theme::followDesktop(); // once is enough

    qputenv("QT_ANIMATIONS", "1");
    Theme::refresh();
    EXPECT_FALSE(Theme::reduceMotion());
    qputenv("QT_ANIMATIONS", "0");
    // Changing the variable alone has no effect; the setting is read only on `refresh` or on a
    // palette change.
    EXPECT_FALSE(Theme::reduceMotion()); // kept until read again
    QPalette other = palette;
    other.setColor(QPalette::Window, Qt::darkGray);
    // The palette change makes `Theme` reread the environment, which now has animations off.
    QApplication::setPalette(other);
    EXPECT_TRUE(Theme::reduceMotion());

    QApplication::setPalette(palette);
    // Restores the variable exactly, unsetting it if it had not been set before.
    if (animations.isNull())
        qunsetenv("QT_ANIMATIONS");
    else
        qputenv("QT_ANIMATIONS", animations);
    Theme::setSettings(saved);
}

TEST(SpaceSummary, ReserveIsAPartOfItsOwnWithAnExplanation) {
    // ext4 keeping 25 GB for root: 375 GB in use, of which 300 GB found.
    const SpaceBreakdown space({.total = 500 * gb,
                                .available = 100 * gb,
                                .availableForImportantUsage = 100 * gb,
                                .files = 300 * gb,
                                .reserved = 25 * gb});
    SpaceSummary summary;
    summary.setSpace(space, SpaceContext{}, decimal);
    EXPECT_EQ(legendTitles(summary),
              (std::vector<std::string>{"Files and folders", "Not scanned", "Reserved by the system", "Available"}));
    EXPECT_EQ(SpaceSummary::parts(space), (std::vector<CapacityBar::Part>{{Role::files, 300 * gb},
                                                                          {Role::trashed, 0},
                                                                          {Role::unscanned, 75 * gb},
                                                                          {Role::purgeable, 0},
                                                                          {Role::reserved, 25 * gb},
                                                                          {Role::free, 100 * gb}}));
    summary.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&summary));
    auto* info = summary.findChild<QToolButton*>(QStringLiteral("explainReserved"));
    ASSERT_NE(info, nullptr);
    info->click();
    EXPECT_EQ(summary.explained(), Role::reserved);
    const QStringList texts = summary.explanation()->texts();
    // Exactly three texts: the title, one mentioning the administrator, and one about the disk
    // filling before used space reaches the total.
    ASSERT_EQ(texts.size(), 3);
    EXPECT_EQ(texts[0], QStringLiteral("Reserved by the system"));
    EXPECT_TRUE(texts[1].contains(QStringLiteral("administrator"))) << texts[1].toStdString();
    EXPECT_TRUE(texts[2].contains(QStringLiteral("full before the used space reaches the total")));

    // Without a reserve there is no row and no part.
    summary.setSpace(
        SpaceBreakdown(
            {.total = 500 * gb, .available = 100 * gb, .availableForImportantUsage = 100 * gb, .files = 300 * gb}),
        SpaceContext{}, decimal);
    // A breakdown without a reserve produces no reserve explanation button.
    EXPECT_EQ(summary.findChild<QToolButton*>(QStringLiteral("explainReserved")), nullptr);
}

TEST(Explanation, NotScannedMentionsSnapshotsOnlyWhenTheyMayHideInIt) {
    struct Case {
        const char* name;
        bool keepsSnapshots;
        std::optional<uint64_t> snapshotBytes;
        uint64_t files;
        bool mentioned;
        bool purgeableRow;
    };
    // Snapshots are mentioned only when the volume keeps them, their size is unknown and some
    // space is unread. Once the size is known (20 GB), it appears as a Purgeable row instead.
    const Case cases[] = {
        {"btrfs, snapshot space unknown", true, std::nullopt, 300 * gb, true, false},
        {"btrfs, snapshot space known", true, 20 * gb, 300 * gb, false, true},
        {"btrfs, all read", true, std::nullopt, 400 * gb, false, false},
        {"ext4", false, std::nullopt, 300 * gb, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SpaceBreakdown space({.total = 500 * gb,
                                    .available = 100 * gb,
                                    .availableForImportantUsage = 100 * gb,
                                    .files = c.files,
                                    .snapshotBytes = c.snapshotBytes});
        // The snapshot mention must not depend on whether the scan ran as administrator.
        for (const bool admin : {false, true}) {
            SpaceContext context;
            context.keepsSnapshots = c.keepsSnapshots;
            context.scannedAsAdministrator = admin;
            const Explanation explanation(Role::unscanned, space, context, decimal);
            EXPECT_EQ(mentions(explanation.texts(), QStringLiteral("Snapshots of this disk may hold part of it")),
                      c.mentioned)
                << (admin ? "as administrator" : "as user");
        }
        SpaceSummary summary;
        // Built with a default context, so the Purgeable row here depends only on `snapshotBytes`.
        summary.setSpace(space, SpaceContext{}, decimal);
        const std::vector<std::string> titles = legendTitles(summary);
        EXPECT_EQ(std::count(titles.begin(), titles.end(), "Purgeable"), c.purgeableRow ? 1 : 0);
    }
}

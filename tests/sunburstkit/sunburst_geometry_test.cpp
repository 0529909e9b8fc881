/*
 * Checks how a sunburst is measured and probed: ring radii, the depth at a given distance, angles
 * measured clockwise from twelve o'clock, arc outlines, and which arc lies under a point. Each
 * test builds a SunburstGeometry for a view size, and some also lay out a hand-built ListSource
 * tree as a SunburstLayout. Expected points come from the geometry's own ring() and point()
 * helpers, so the cases move with the ring sizes instead of repeating their numbers. Hit tests
 * pass the layout and the geometry together to SunburstLayout::hit.
 */
#include "list_source.h"
#include "sunburstkit/sunburst_geometry.h"
#include "sunburstkit/sunburst_layout.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

using namespace hollowmere;
using hollowmere::test::ListSource;
using Point = SunburstGeometry::Point;

namespace {

constexpr double pi = std::numbers::pi;
// Every geometry and layout here uses this ring count, so ring(maxDepth) is the outermost ring the
// tests check.
constexpr int maxDepth = SunburstLayout::standardMaxDepth;
constexpr double margin = 6; // the map view's

// A 212-point square view: radius 100 and hole 27, both exact, centre (106, 106).
SunburstGeometry exactView() {
    // The margin of 6 on each side leaves a 200-point diameter, so the radius is 100, and the hole
    // at 0.27 of it is 27.
    return SunburstGeometry({212, 212}, maxDepth, margin);
}

// Ring 1: a [0, π), b [π, 1.5π), then a gap; ring 2: a's children c [0, 0.6π), d [0.6π, π).
struct Fixture {
    // Root size 100 with children of 50 and 25 leaves a quarter of ring 1 unassigned, which is the
    // gap after b.
    ListSource source{100};
    int32_t a, b, c, d;
    SunburstLayout layout;

    // Members initialise in declaration order, so a exists before c and d are added under it, and
    // the layout is built last, over the finished tree.
    Fixture()
        : a(source.add(0, 50))
        , b(source.add(0, 25))
        , c(source.add(a, 30))
        , d(source.add(a, 20))
        , layout(0, source, maxDepth, SunburstLayout::standardMinAngle, 7) {}
};

// A missing hit and a centre hit both map to nullopt, so a caller can compare the result directly
// with an expected node.
std::optional<int32_t> hitNode(const std::optional<SunburstHit>& hit) {
    if (!hit || hit->isCenter()) return std::nullopt;
    return hit->segment()->item();
}

} // namespace

// The smaller side, 300, less two margins gives a diameter of 288 and a radius of 144; the hole is
// 0.27 × 144 = 38.88, and ring 1 spans 0.1716 of the radius.
TEST(SunburstGeometry, RingsOfA400By300View) {
    const SunburstGeometry g({400, 300}, maxDepth, margin);
    EXPECT_EQ(g.center(), (Point{200, 150}));
    EXPECT_EQ(g.radius(), 144);
    EXPECT_DOUBLE_EQ(g.holeRadius(), 38.88);
    EXPECT_DOUBLE_EQ(g.ring(1).inner, 38.88);
    EXPECT_NEAR(g.ring(1).outer, 63.596, 0.001);
    EXPECT_NEAR(g.ring(1).outer - g.ring(1).inner, 0.1716 * 144, 0.01);
    EXPECT_NEAR(g.ring(maxDepth).outer - g.ring(maxDepth).inner, 0.0808 * 144, 0.01);
    EXPECT_NEAR(g.ring(maxDepth).outer, 144, 1e-9);
    // The rings touch with no gap between them, and each is shrinkRatio times as wide as the ring
    // inside it.
    for (int d = 2; d <= maxDepth; ++d) {
        SCOPED_TRACE(d);
        EXPECT_NEAR(g.ring(d).inner, g.ring(d - 1).outer, 1e-9);
        EXPECT_NEAR(g.ring(d).outer - g.ring(d).inner,
                    SunburstGeometry::shrinkRatio * (g.ring(d - 1).outer - g.ring(d - 1).inner), 1e-9);
    }
}

// A ring owns its outer edge but not its inner one: the hole's edge is depth none, the value
// exactly on outer1 is 1, and the next double up is 2.
TEST(SunburstGeometry, DepthAtRingBoundaries) {
    const SunburstGeometry g = exactView();
    const double hole = g.holeRadius();
    const double outer1 = g.ring(1).outer;
    const double outer3 = g.ring(3).outer;
    struct Case {
        std::string name;
        double distance;
        std::optional<int> depth;
    };
    const std::vector<Case> cases = {
        {"centre", 0, std::nullopt},
        {"on the hole's edge", hole, std::nullopt},
        {"just past the hole", std::nextafter(hole, 200.0), 1},
        {"on ring 1's outer edge", outer1, 1},
        {"just past ring 1", std::nextafter(outer1, 200.0), 2},
        {"on ring 3's outer edge", outer3, 3},
        {"just inside the radius", g.radius() - 1e-9, 6},
        {"just beyond the radius", std::nextafter(g.radius(), 200.0), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(g.depth(c.distance), c.depth);
    }
}

TEST(SunburstGeometry, AnglesRunClockwiseFromTwelve) {
    const SunburstGeometry g = exactView();
    const double below12 = std::nextafter(106.0, 0.0); // a hair left of the upward vertical
    struct Case {
        std::string name;
        Point point;
        double angle;
    };
    const std::vector<Case> cases = {
        {"straight above", {106, 50}, 0},
        {"straight right", {150, 106}, pi / 2},
        {"straight below", {106, 150}, pi},
        {"straight left", {50, 106}, 3 * pi / 2},
        {"a hair right of twelve", {std::nextafter(106.0, 200.0), 70}, 0},
        // atan2 gives -4e-16, and adding 2π rounds to exactly 2π: wrapped to 0.
        {"a hair left of twelve", {below12, 71}, 0},
        {"clearly left of twelve", {105.999, 6}, 2 * pi - 1e-5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double angle = g.angle(c.point);
        // Every result stays in [0, 2π), including the wrap case, whose raw value would be exactly
        // 2π.
        EXPECT_GE(angle, 0);
        EXPECT_LT(angle, 2 * pi);
        EXPECT_NEAR(angle, c.angle, 1e-12);
    }
    // point() is the inverse.
    for (double angle : {0.0, 0.3, pi / 2, 2.5, pi, 4.0, 3 * pi / 2, 6.2}) {
        SCOPED_TRACE(angle);
        const Point p = g.point(40, angle);
        EXPECT_NEAR(g.angle(p), angle, 1e-12);
        EXPECT_NEAR(std::hypot(p.x - 106, p.y - 106), 40, 1e-12);
    }
}

// A full circle at a fortieth of a radian per chord needs 2π × 40 ≈ 251.3 steps, which rounds up
// to 252. The tiny and zero-length arcs still get 2 steps.
TEST(SunburstGeometry, OutlineChordsAreAtMostAFortiethOfARadian) {
    const SunburstGeometry g = exactView();
    struct Case {
        double start, end;
        int steps;
    };
    for (const Case& c : std::vector<Case>{{1, 1.01, 2}, {0, 2 * pi, 252}, {0.5, 0.6, 4}, {2, 2, 2}}) {
        SCOPED_TRACE(testing::Message() << c.start << " to " << c.end);
        SunburstSegment segment;
        segment.start = c.start;
        segment.end = c.end;
        const auto outline = g.outline(segment, 30, 40);
        ASSERT_EQ(outline.steps, c.steps);
        // The outline has steps + 1 points along the outer edge and as many back along the inner
        // one.
        ASSERT_EQ(outline.pointCount(), 2 * c.steps + 2);
        // Outer edge forwards, inner edge backwards.
        EXPECT_EQ(outline.pointAt(0), g.point(40, c.start));
        EXPECT_EQ(outline.pointAt(c.steps), g.point(40, c.end));
        EXPECT_EQ(outline.pointAt(c.steps + 1), g.point(30, c.end));
        EXPECT_EQ(outline.pointAt(outline.pointCount() - 1), g.point(30, c.start));
        for (int i = 1; i < outline.pointCount(); ++i) {
            if (i == c.steps + 1) continue; // the radial side
            const Point p = outline.pointAt(i - 1), q = outline.pointAt(i);
            // The first steps chords run along the outer radius of 40, and the rest run along the
            // inner radius of 30.
            const double r = i <= c.steps ? 40 : 30;
            EXPECT_LE(std::hypot(p.x - q.x, p.y - q.y), 2 * r * std::sin(SunburstGeometry::maxChordAngle / 2) + 1e-9);
        }
    }
}

// Ring midpoints keep most cases well inside a ring. The edge cases use nextafter, so they fall
// one double to either side of a boundary.
TEST(SunburstHit, FindsTheArcUnderAPoint) {
    const Fixture f;
    const SunburstGeometry g = exactView();
    const double ring1 = (g.ring(1).inner + g.ring(1).outer) / 2;
    const double ring2 = (g.ring(2).inner + g.ring(2).outer) / 2;
    const double ring3 = (g.ring(3).inner + g.ring(3).outer) / 2;
    struct Case {
        std::string name;
        Point point;
        std::optional<int32_t> node; // absent: no arc
        bool center = false;
    };
    const std::vector<Case> cases = {
        {"centre", {106, 106}, std::nullopt, true},
        {"on the hole's edge", {106, 106 - 27}, std::nullopt, true},
        {"just past the hole", {106, std::nextafter(79.0, 0.0)}, f.a},
        {"ring 1 at three o'clock", g.point(ring1, pi / 2), f.a},
        {"boundary of a and b goes to the later arc", {106, 106 + ring1}, f.b},
        {"ring 1 gap after the last child", g.point(ring1, 1.75 * pi), std::nullopt},
        {"ring 2 inside a", g.point(ring2, 0.1), f.c},
        {"ring 2 inside d", g.point(ring2, 0.8 * pi), f.d},
        {"ring 2 over b, which has no children", g.point(ring2, 1.2 * pi), std::nullopt},
        {"ring 3, empty", g.point(ring3, 0.1), std::nullopt},
        {"beyond the radius", {106, 106 - 100.5}, std::nullopt},
        {"a hair left of twelve wraps to the first arc", {std::nextafter(106.0, 0.0), 71}, f.a},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto hit = f.layout.hit(c.point, g);
        // A centre case must report the centre, a node case must name that node, and any other
        // case must produce no hit at all.
        if (c.center) {
            ASSERT_TRUE(hit && hit->isCenter());
        } else if (c.node) {
            ASSERT_EQ(hitNode(hit), c.node);
        } else {
            EXPECT_EQ(hit, std::nullopt);
        }
    }
}

// With two equal halves, an angle just short of 2π still belongs to the second child and angle 0
// to the first, so no uncovered sliver is left at twelve.
TEST(SunburstHit, LastArcReachesAllTheWayToTwelve) {
    ListSource source(100);
    const auto kids = source.add(0, {50, 50});
    const SunburstLayout layout(0, source, maxDepth, SunburstLayout::standardMinAngle, 7);
    const SunburstGeometry g = exactView();
    const double ring1 = (g.ring(1).inner + g.ring(1).outer) / 2;
    EXPECT_EQ(hitNode(layout.hit(g.point(ring1, 2 * pi - 1e-9), g)), kids[1]);
    EXPECT_EQ(hitNode(layout.hit(g.point(ring1, 0), g)), kids[0]);
}

// Margins of 6 on each side leave no room in a 10-point view, so the radius and the hole are both
// 0. Only the exact centre (5, 5) counts as the centre, and a point one unit away already misses.
TEST(SunburstHit, ViewSmallerThanItsMarginsHasOnlyACentre) {
    const Fixture f;
    const SunburstGeometry g({10, 10}, maxDepth, margin);
    EXPECT_EQ(g.radius(), 0);
    EXPECT_EQ(g.holeRadius(), 0);
    const auto atCenter = f.layout.hit({5, 5}, g);
    EXPECT_TRUE(atCenter && atCenter->isCenter());
    EXPECT_EQ(f.layout.hit({5, 4}, g), std::nullopt);
    EXPECT_EQ(f.layout.hit({9, 9}, g), std::nullopt);
}

// An empty layout still reports a centre hit for a point 6 from the centre, inside the 27-point
// hole. A point 56 from the centre, out in the rings, finds no arc.
TEST(SunburstHit, EmptyLayoutHasOnlyACentre) {
    const SunburstLayout layout = SunburstLayout::empty();
    const SunburstGeometry g = exactView();
    EXPECT_TRUE(layout.hit({106, 100}, g)->isCenter());
    EXPECT_EQ(layout.hit({106, 50}, g), std::nullopt);
}

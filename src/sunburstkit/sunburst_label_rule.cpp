/*
 * Decides whether a text fits on an arc and where. room() bounds the usable width from the arc's
 * chord and length. place() centres a level box on the arc's midpoint, pads it, and tests every
 * corner against the ring's radii and the arc's angles.
 */
#include "sunburstkit/sunburst_label_rule.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace hollowmere::SunburstLabelRule {

namespace {

constexpr double pi = std::numbers::pi;
// An arc at least this wide is the whole circle: no start or end edge to stay within.
constexpr double fullCircle = 2 * pi - 1e-9;
constexpr double padX = 3;
constexpr double padY = 1;
// Corners must keep this distance from the ring's edges.
constexpr double edgeInset = 1;

} // namespace

double room(double radius, double span) {
    // min(pi, span) keeps the chord at the diameter for arcs wider than half a circle. Example:
    // radius 100 and span π/2 give chord 141.4 and arc 157.1, so room is about 116.
    const double chord = 2 * radius * std::sin(std::min(pi, span) / 2);
    return std::min(chord, radius * span) * 0.82;
}

std::optional<Box> place(const SunburstGeometry& geometry, SunburstGeometry::Radii ring, const SunburstSegment& segment,
                         double width, double height) {
    const double radius = (ring.inner + ring.outer) / 2;
    const double span = segment.end - segment.start;
    // These cheap size tests reject a label before any corners are computed.
    if (width > room(radius, span) || height > ring.outer - ring.inner) return std::nullopt;

    const SunburstGeometry::Point middle = geometry.point(radius, (segment.start + segment.end) / 2);
    const Box box{middle.x - width / 2, middle.y - height / 2, width, height};

    const double left = box.x - padX;
    const double right = box.x + box.width + padX;
    const double top = box.y - padY;
    const double bottom = box.y + box.height + padY;
    const std::array<SunburstGeometry::Point, 4> corners{{{left, top}, {right, top}, {right, bottom}, {left, bottom}}};

    const SunburstGeometry::Point center = geometry.center();
    // On a whole circle the angle tests are skipped, because corners on either side of 12 o'clock
    // would fall outside [start, end].
    const bool wholeCircle = span >= fullCircle;
    for (const SunburstGeometry::Point corner : corners) {
        const double distance = std::hypot(corner.x - center.x, corner.y - center.y);
        if (distance <= ring.inner + edgeInset || distance >= ring.outer - edgeInset) return std::nullopt;
        if (wholeCircle) continue;
        const double angle = geometry.angle(corner);
        // Comparisons are strict, so a corner lying exactly on an arc edge fails.
        if (angle <= segment.start || angle >= segment.end) return std::nullopt;
    }
    return box;
}

} // namespace hollowmere::SunburstLabelRule

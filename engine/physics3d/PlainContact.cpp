#include "engine/physics3d/PlainContact.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace qw::engine {
namespace {

struct Point {
    double x = 0, y = 0, z = 0;
};
Point operator+(Point a, Point b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Point operator-(Point a, Point b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Point operator*(Point a, double s) {
    return {a.x * s, a.y * s, a.z * s};
}
double Dot(Point a, Point b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
double Length(Point a) {
    return std::sqrt(Dot(a, a));
}
Point Of(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}

// A shape's core in world space: a point (from == to), a segment, or a box.
struct Core {
    bool box = false;
    Point from, to;             // the segment's ends; for a box, its centre (both)
    std::array<Point, 3> axes;  // a box's unit axes
    Point half;                 // a box's half extents
    double margin = 0;
    double reach = 0;  // the largest coordinate or size involved, for the tolerance
};

bool UnitScale(const btCollisionShape& shape) {
    return shape.getLocalScaling() == btVector3(1, 1, 1);
}

std::optional<Core> CoreOf(const btCollisionShape& shape, const btTransform& pose) {
    if (!UnitScale(shape)) return std::nullopt;
    Core core;
    const Point origin = Of(pose.getOrigin());
    switch (shape.getShapeType()) {
        case SPHERE_SHAPE_PROXYTYPE:
            core.from = core.to = origin;
            core.margin = static_cast<const btSphereShape&>(shape).getRadius();
            break;
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto& capsule = static_cast<const btCapsuleShape&>(shape);
            btVector3 end(0, 0, 0);
            end[capsule.getUpAxis()] = capsule.getHalfHeight();
            core.from = Of(pose * end);
            core.to = Of(pose * -end);
            core.margin = capsule.getRadius();
            break;
        }
        case BOX_SHAPE_PROXYTYPE: {
            const auto& box = static_cast<const btBoxShape&>(shape);
            const btVector3 half = box.getHalfExtentsWithoutMargin();
            if (half.x() < 0 || half.y() < 0 || half.z() < 0) return std::nullopt;
            core.box = true;
            core.from = core.to = origin;
            for (int i = 0; i < 3; ++i) core.axes[i] = Of(pose.getBasis().getColumn(i));
            core.half = Of(half);
            core.margin = box.getMargin();
            break;
        }
        default:
            return std::nullopt;
    }
    for (const Point p : {core.from, core.to, core.half})
        core.reach = std::max({core.reach, std::abs(p.x), std::abs(p.y), std::abs(p.z)});
    core.reach = std::max(core.reach, core.margin);
    return core;
}

double DistanceToCore(Point p, const Core& core) {
    if (core.box) {
        const Point d = p - core.from;
        const double half[3] = {core.half.x, core.half.y, core.half.z};
        double outside = 0;
        for (int i = 0; i < 3; ++i) {
            const double excess = std::max(std::abs(Dot(d, core.axes[i])) - half[i], 0.0);
            outside += excess * excess;
        }
        return std::sqrt(outside);
    }
    const Point along = core.to - core.from;
    const double length2 = Dot(along, along);
    const double t = length2 > 0 ? std::clamp(Dot(p - core.from, along) / length2, 0.0, 1.0) : 0;
    return Length(p - (core.from + along * t));
}

// Whether a point or segment core and any core come nearer than `margins`, clear of the
// tolerance either way. Along the segment the distance to a convex core is convex, so a
// golden-section search closes in on its least value: any distance seen bounds it above, and as
// the distance changes by at most the segment's length times the search's step, the step bounds
// it below. The search stops as soon as either bound decides, or when the step is within the
// tolerance and neither does.
PlainContact Compare(const Core& line, const Core& other, double margins, double tolerance) {
    const Point along = line.to - line.from;
    auto at = [&](double t) { return DistanceToCore(line.from + along * t, other); };
    const double length = Length(along);
    double best = std::min(at(0), at(1));
    constexpr double kGolden = 0.6180339887498949;
    double low = 0, high = 1;
    double a = high - kGolden * (high - low), b = low + kGolden * (high - low);
    double fa = length > 0 ? at(a) : best, fb = length > 0 ? at(b) : best;
    for (int i = 0; i < 64; ++i) {
        best = std::min({best, fa, fb});
        if (best < margins - tolerance) return PlainContact::Touching;
        const double slack = length * (high - low);
        if (best - slack > margins + tolerance) return PlainContact::Apart;
        if (slack < tolerance) break;
        if (fa <= fb) {
            high = b;
            b = a;
            fb = fa;
            a = high - kGolden * (high - low);
            fa = at(a);
        } else {
            low = a;
            a = b;
            fa = fb;
            b = low + kGolden * (high - low);
            fb = at(b);
        }
    }
    return PlainContact::Unclear;
}

}  // namespace

PlainContact PlainContactOf(const btCollisionShape& a, const btTransform& poseA,
                            const btCollisionShape& b, const btTransform& poseB) {
    const std::optional<Core> coreA = CoreOf(a, poseA);
    const std::optional<Core> coreB = CoreOf(b, poseB);
    if (!coreA || !coreB || (coreA->box && coreB->box)) return PlainContact::Unclear;
    const double margins = coreA->margin + coreB->margin;
    // Far wider than what single precision and GJK's stopping rule leave in Bullet's answer.
    const double tolerance = 1e-3 + 1e-5 * std::max(coreA->reach, coreB->reach);
    return coreA->box ? Compare(*coreB, *coreA, margins, tolerance)
                      : Compare(*coreA, *coreB, margins, tolerance);
}

}  // namespace qw::engine

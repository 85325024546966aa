#include "content/scenes/IslandMap.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace qw::island {

namespace {

// The water's line as a distance from the origin for each direction: a few slow waves round a
// circle give bays and headlands of the island's own shape.
float CoastRadius(float angle) {
    return 17.0f + 1.7f * std::cos(2 * angle + 0.6f) + 1.3f * std::sin(3 * angle + 1.2f) +
           0.7f * std::cos(5 * angle - 0.9f);
}

// The beach: from the water's line its sand rises to the grass over this many units.
constexpr float kBeachWidth = 4.5f;
constexpr float kBeachDepth = 0.45f;  // below the grass at the water's line
constexpr float kSeabedSlope = 0.6f;
constexpr float kSeabed = -3.0f;
// Inland of the beach the ground may rise this steeply to meet the hill.
constexpr float kRiseSlope = 0.5f;
constexpr float kHillFlat = 2.5f, kHillFoot = 6.0f;  // radii of its top and its foot

float Smoothstep(float edge0, float edge1, float x) {
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

struct Waypoints {
    float width;
    std::vector<Vector2> points;
};

// In Path's order. The shop's and the gate's paths run straight along z = 0 where the sessions
// walk between the zones, then bend to the door of the hut and to the arch.
const std::array<Waypoints, kPathCount>& Routes() {
    static const std::array<Waypoints, kPathCount> routes{{
        {1.6f, {{1.2f, 0}, {4, -0.15f}, {6.5f, 0.1f}, {8, 0.9f}, {8, 2.7f}}},
        {1.6f, {{-1.2f, 0}, {-4, 0.15f}, {-6.5f, -0.1f}, {-8, 0.8f}, {-8, 2.1f}}},
        {1.4f, {{0.8f, 0.9f}, {1.9f, 2.7f}, {3, 4.0f}, {4.3f, 7.4f}, {5.0f, 10.0f}, {5.4f, 11.6f}}},
        {1.4f, {{0, 1.2f}, {-0.2f, 3.5f}, {0, 6}, {-0.8f, 9}, {-2.6f, 11.6f}, {-3.4f, 12.8f}}},
        {1.4f, {{-0.3f, -1.1f}, {-1.3f, -3.8f}, {-3.6f, -5.6f}, {-5.6f, -6.2f}, {-6.5f, -6.5f}}},
        {3.8f, {{0, 0}}},
    }};
    return routes;
}

Vector2 CatmullRom(Vector2 p0, Vector2 p1, Vector2 p2, Vector2 p3, float t) {
    const float t2 = t * t, t3 = t2 * t;
    return (p1 * 2 + (p2 - p0) * t + (p0 * 2 - p1 * 5 + p2 * 4 - p3) * t2 +
            (p1 * 3 - p0 - p2 * 3 + p3) * t3) *
           0.5f;
}

// Each route through its waypoints as a smooth line, sampled every half unit or so.
std::vector<GroundPath> SmoothPaths() {
    std::vector<GroundPath> paths;
    for (const Waypoints& route : Routes()) {
        GroundPath path;
        path.width = route.width;
        const auto& w = route.points;
        const std::size_t n = w.size();
        for (std::size_t i = 0; i + 1 < n; ++i) {
            const Vector2 p0 = w[i == 0 ? 0 : i - 1], p1 = w[i], p2 = w[i + 1];
            const Vector2 p3 = w[std::min(i + 2, n - 1)];
            const Vector2 d = p2 - p1;
            const int steps = std::max(2, static_cast<int>(std::hypot(d.x, d.y) * 2));
            for (int k = 0; k < steps; ++k)
                path.points.push_back(CatmullRom(p0, p1, p2, p3, static_cast<float>(k) / steps));
        }
        path.points.push_back(w.back());
        paths.push_back(std::move(path));
    }
    return paths;
}

float Length(Vector2 v) {
    return std::hypot(v.x, v.y);
}

float DistanceToSegment(Vector2 p, Vector2 a, Vector2 b) {
    const Vector2 ab = b - a, ap = p - a;
    const float l2 = ab.x * ab.x + ab.y * ab.y;
    const float t = l2 > 0 ? std::clamp((ap.x * ab.x + ap.y * ab.y) / l2, 0.0f, 1.0f) : 0.0f;
    return Length(ap - ab * t);
}

}  // namespace

float Inland(float x, float z) {
    return CoastRadius(std::atan2(z, x)) - std::hypot(x, z);
}

float GroundHeight(float x, float z) {
    const float hill =
        kHillHeight * Smoothstep(kHillFoot, kHillFlat, Length(Vector2{x, z} - kHillTop));
    const float s = Inland(x, z);
    if (s < 0) return std::max(kSeabed, -kBeachDepth + kSeabedSlope * s);
    // Below the grass on the beach, then a rise that meets the hill where it comes near.
    const float shore = s < kBeachWidth ? -kBeachDepth * std::pow(1 - s / kBeachWidth, 1.5f)
                                        : (s - kBeachWidth) * kRiseSlope;
    return std::min(hill, shore);
}

Vector2 CoastPoint(float angle, float inland) {
    const float r = CoastRadius(angle) - inland;
    return {std::cos(angle) * r, std::sin(angle) * r};
}

const std::vector<GroundPath>& Paths() {
    static const std::vector<GroundPath> paths = SmoothPaths();
    return paths;
}

Vector2 AlongPath(Path which, float fraction) {
    const auto& points = Paths()[static_cast<std::size_t>(which)].points;
    float total = 0;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) total += Length(points[i + 1] - points[i]);
    float left = std::clamp(fraction, 0.0f, 1.0f) * total;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const float piece = Length(points[i + 1] - points[i]);
        if (left <= piece && piece > 0)
            return points[i] + (points[i + 1] - points[i]) * (left / piece);
        left -= piece;
    }
    return points.back();
}

float DistanceFromPaths(float x, float z) {
    float nearest = 1e9f;
    for (const GroundPath& path : Paths()) {
        const auto& p = path.points;
        for (std::size_t i = 0; i < p.size(); ++i) {
            const float d = DistanceToSegment({x, z}, p[i], p[std::min(i + 1, p.size() - 1)]);
            nearest = std::min(nearest, d - path.width / 2);
        }
    }
    return nearest;
}

}  // namespace qw::island

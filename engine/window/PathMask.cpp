/*
 * Rasterises ground paths into a grid of bytes, 0 off a path and 255 well inside it, with a soft,
 * slightly uneven edge between. BuildPathMask sizes the grid from the area and density, then
 * paints each path segment by segment; PathMask::At maps a world position back to its texel. The y
 * of a Vector2 stands for world z throughout.
 */
#include "engine/window/PathMask.h"

#include <algorithm>
#include <cmath>

namespace qw::engine {

namespace {

float DistanceToSegment(Vector2 p, Vector2 a, Vector2 b) {
    const Vector2 ab = b - a, ap = p - a;
    const float length2 = ab.x * ab.x + ab.y * ab.y;
    // Clamping keeps the nearest point on the segment: for a = (0, 0), b = (4, 0) and p = (6, 0),
    // t = 1.5 becomes 1 and the distance is 2. A segment of no length counts as the point a.
    const float t =
        length2 > 1e-12f ? std::clamp((ap.x * ab.x + ap.y * ab.y) / length2, 0.f, 1.f) : 0.0f;
    const Vector2 d = ap - ab * t;
    return std::sqrt(d.x * d.x + d.y * d.y);
}

// A small fixed wobble of the edge, so a path does not look ruled.
float Wobble(Vector2 p) {
    // The sum stays within ±0.12. It depends on position alone, so adjoining segments get the same
    // edge where they meet.
    return 0.07f * std::sin(p.x * 2.1f + p.y * 0.8f) + 0.05f * std::sin(p.y * 3.3f - p.x * 1.7f);
}

}  // namespace

std::uint8_t PathMask::At(float x, float z) const {
    if (width <= 0 || height <= 0) return 0;
    // floor, not a bare cast, which would round -0.5 up to column 0 and let positions just outside
    // read the edge texel.
    const int column = static_cast<int>(std::floor((x - origin.x) / size.x * width));
    const int row = static_cast<int>(std::floor((z - origin.y) / size.y * height));
    if (column < 0 || row < 0 || column >= width || row >= height) return 0;
    return values[static_cast<std::size_t>(row * width + column)];
}

PathMask BuildPathMask(const std::vector<GroundPath>& paths, Vector2 lo, Vector2 hi,
                       float texelsPerUnit, int maxTexels) {
    PathMask mask;
    mask.origin = lo;
    mask.size = {std::max(hi.x - lo.x, 1e-3f), std::max(hi.y - lo.y, 1e-3f)};
    const float density = std::max(texelsPerUnit, 1e-3f);
    const int limit = std::max(maxTexels, 1);
    auto texels = [&](float extent) {
        return static_cast<int>(
            std::clamp(std::ceil(extent * density), 1.0f, static_cast<float>(limit)));
    };
    mask.width = texels(mask.size.x);
    mask.height = texels(mask.size.y);
    mask.values.assign(static_cast<std::size_t>(mask.width) * mask.height, 0);
    // Taken from the rounded counts so that the texels span the area exactly: 10.2 units at
    // density 4 give 41 texels of about 0.249.
    const Vector2 texel{mask.size.x / mask.width, mask.size.y / mask.height};

    // Each segment writes only the texels near it, keeping the largest value.
    auto paint = [&](Vector2 a, Vector2 b, float half) {
        // One infinite or NaN value makes the whole sum non-finite, so a single test covers all
        // five.
        if (!std::isfinite(a.x + a.y + b.x + b.y + half)) return;
        // A texel's value reaches 0 half a ramp beyond the wobbled edge; the extra 0.2 covers the
        // wobble's 0.12.
        const float reach = half + kPathEdgeRamp / 2 + 0.2f;
        // Texel indices in range before the cast: a point far outside gives no texels at all.
        auto first = [](float v, float cell) {
            return static_cast<int>(std::clamp(v / cell, 0.0f, 1e7f));
        };
        // The lower bound of -1 leaves the loops empty for a segment that ends well before the
        // mask, as `first` never goes below 0.
        auto last = [](float v, float cell, int count) {
            return static_cast<int>(std::clamp(v / cell, -1.0f, static_cast<float>(count - 1)));
        };
        const int c0 = first(std::min(a.x, b.x) - reach - lo.x, texel.x);
        const int c1 = last(std::max(a.x, b.x) + reach - lo.x, texel.x, mask.width);
        const int r0 = first(std::min(a.y, b.y) - reach - lo.y, texel.y);
        const int r1 = last(std::max(a.y, b.y) + reach - lo.y, texel.y, mask.height);
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c) {
                const Vector2 p{lo.x + (c + 0.5f) * texel.x, lo.y + (r + 0.5f) * texel.y};
                const float inside = half + Wobble(p) - DistanceToSegment(p, a, b);
                // Exactly on the edge `inside` is 0, which gives 0.5 and is stored as 128.
                const float v = std::clamp(0.5f + inside / kPathEdgeRamp, 0.0f, 1.0f);
                auto& cell = mask.values[static_cast<std::size_t>(r * mask.width + c)];
                cell = std::max(cell, static_cast<std::uint8_t>(std::lround(v * 255)));
            }
    };
    for (const GroundPath& path : paths) {
        // Written as a negation so that a NaN width is skipped too.
        if (path.points.empty() || !(path.width > 0)) continue;
        // A lone point is painted as a round spot; the loop below does not run for it.
        if (path.points.size() == 1) paint(path.points[0], path.points[0], path.width / 2);
        for (std::size_t i = 0; i + 1 < path.points.size(); ++i)
            paint(path.points[i], path.points[i + 1], path.width / 2);
    }
    return mask;
}

}  // namespace qw::engine

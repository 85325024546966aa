#pragma once

#include <cstdint>
#include <vector>

#include "platform/Types.h"
#include "platform/WorldLook.h"

// The paths of a TerrainLook as a coverage picture over the ground, for the terrain's shader to
// sample: one byte a texel, rising through 128 at a path's edge. The values ramp with the
// distance from the edge instead of stepping, so a bilinear lookup gives a smooth edge at any
// zoom and the shader can cut a rim just outside it.
namespace qw::engine {

struct PathMask {
    Vector2 origin;  // world x, z of texel (0, 0)'s corner
    Vector2 size;    // world units the picture covers
    int width = 0, height = 0;
    std::vector<std::uint8_t> values;  // row by row along z

    // The value at world (x, z), 0 outside the picture; for checks.
    std::uint8_t At(float x, float z) const;
};

// World units over which the mask goes from 0 to 255 across a path's edge.
inline constexpr float kPathEdgeRamp = 1.0f;

// `paths` over the world rectangle from `lo` to `hi` (x, z), at `texelsPerUnit` texels a unit
// but never more than `maxTexels` along a side.
PathMask BuildPathMask(const std::vector<GroundPath>& paths, Vector2 lo, Vector2 hi,
                       float texelsPerUnit, int maxTexels = 1024);

}  // namespace qw::engine

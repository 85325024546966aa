#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/window/PathMask.h"

// The paths' coverage picture that the terrain's shader cuts the paths from.
namespace qw::engine {
namespace {

TEST(PathMaskTest, RisesThroughTheMiddleAtAPathsEdge) {
    const std::vector<GroundPath> paths{{{{-5, 0}, {5, 0}}, 2}};
    const PathMask mask = BuildPathMask(paths, {-10, -10}, {10, 10}, 8);
    EXPECT_EQ(mask.width, 160);
    EXPECT_EQ(mask.height, 160);
    EXPECT_EQ(mask.At(0, 0), 255);      // on the middle line
    EXPECT_EQ(mask.At(0, 3), 0);        // well beside it
    EXPECT_EQ(mask.At(8, 0), 0);        // beyond its end
    EXPECT_EQ(mask.At(0, -0.3f), 255);  // inside, short of the edge's ramp
    // At the edge (a unit from the middle, give or take its small wobble), about half way.
    EXPECT_NEAR(mask.At(0, 1), 128, 60);
    // Falling steadily across the edge.
    EXPECT_GT(mask.At(0, 0.8f), mask.At(0, 1.2f));
    EXPECT_EQ(mask.At(-30, 0), 0);  // outside the picture
}

TEST(PathMaskTest, ALonePointIsARoundPlaceAndPathsTakeTheHigherValue) {
    const std::vector<GroundPath> paths{{{{0, 0}}, 4}, {{{-6, 1}, {6, 1}}, 1}};
    const PathMask mask = BuildPathMask(paths, {-8, -8}, {8, 8}, 4);
    for (float angle = 0; angle < 6.28f; angle += 0.5f)
        EXPECT_EQ(mask.At(1.2f * std::cos(angle), 1.2f * std::sin(angle)), 255) << angle;
    EXPECT_EQ(mask.At(0, 3.5f), 0);
    EXPECT_GT(mask.At(5, 1), 200);  // the thin path beyond the round place
}

TEST(PathMaskTest, BadPathsAreSkippedAndTheSizeIsCapped) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<GroundPath> paths{
        {{{nan, 0}, {1, 1}}, 1}, {{{0, 0}, {inf, 0}}, 1},         {{}, 2},
        {{{0, 0}, {1, 0}}, -1},  {{{-1e30f, 0}, {-1e29f, 1}}, 2}, {{{1e30f, 1e30f}}, 3}};
    const PathMask mask = BuildPathMask(paths, {-100, -100}, {100, 100}, 8, 256);
    EXPECT_EQ(mask.width, 256);
    EXPECT_EQ(mask.height, 256);
    // Nothing drawn: the broken ones and the ones far away alike.
    for (auto v : mask.values) ASSERT_EQ(v, 0);
}

}  // namespace
}  // namespace qw::engine

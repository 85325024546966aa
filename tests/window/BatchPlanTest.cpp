/*
 * Checks how quads are reordered so that those of one kind can be drawn together without changing
 * what covers what. Small hand-made cases fix the expected batches, and random quads then test the
 * general rule. Both go through Plan, which fills a BatchPlan and turns its result into a form
 * that is easy to compare.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "engine/window/BatchPlan.h"

namespace qw::engine {
namespace {

struct Quad {
    std::uint64_t kind;
    PixelBounds bounds;
};

// Plans `quads` and gives each quad's place in the drawing order and the batches' kinds.
struct Planned {
    // The inverse of the plan's order: an order of {0, 2, 3, 1} gives the places {0, 3, 1, 2}.
    std::vector<std::size_t> place;
    std::vector<std::uint64_t> kinds;
};
Planned Plan(BatchPlan& plan, const std::vector<Quad>& quads) {
    // Clearing lets one plan serve many rounds. Finish comes after the last Add and before the
    // order and batches are read.
    plan.Clear();
    for (const Quad& q : quads) plan.Add(q.kind, q.bounds);
    plan.Finish();
    Planned out;
    out.place.resize(quads.size());
    for (std::size_t i = 0; i < plan.order().size(); ++i) out.place[plan.order()[i]] = i;
    for (const BatchPlan::Batch& b : plan.batches()) out.kinds.push_back(b.kind);
    return out;
}

// Left, right and far lie apart; middle spans 5 to 25 and so cuts into both left and right.
constexpr PixelBounds kLeft{0, 0, 10, 10}, kRight{20, 0, 30, 10}, kMiddle{5, 0, 25, 10},
    kFar{40, 0, 50, 10};

struct PlanCase {
    const char* name;
    std::vector<Quad> quads;
    std::vector<std::uint64_t> kinds;  // of the batches, in order
};

class BatchPlanCases : public ::testing::TestWithParam<PlanCase> {};

TEST_P(BatchPlanCases, JoinsOnlyWhereNothingBetweenOverlaps) {
    BatchPlan plan;
    EXPECT_EQ(Plan(plan, GetParam().quads).kinds, GetParam().kinds);
}

// In the first case the last quad touches nothing of kind 2, so it moves back into the first
// batch. In the second it overlaps the middle quad before it and needs a third batch.
INSTANTIATE_TEST_SUITE_P(
    Quads, BatchPlanCases,
    ::testing::Values(
        PlanCase{"apartJoin", {{1, kLeft}, {2, kRight}, {1, kFar}}, {1, 2}},
        PlanCase{
            "overTheOtherKindStaysAfterIt", {{1, kLeft}, {2, kMiddle}, {1, kRight}}, {1, 2, 1}},
        PlanCase{"overItsOwnKindJoins", {{1, kLeft}, {2, kRight}, {1, kLeft}}, {1, 2}},
        PlanCase{"unknownPlaceJoinsNothing",
                 {{1, kLeft}, {2, PixelBounds::Everywhere()}, {1, kRight}},
                 {1, 2, 1}},
        PlanCase{"runsOfOneKind", {{3, kLeft}, {3, kMiddle}, {3, kRight}}, {3}}),
    [](const auto& info) { return std::string(info.param.name); });

// Whatever the quads, two that overlap keep their order unless they are of one kind (drawn in one
// call, still in their order), and each batch holds one kind.
TEST(BatchPlanTest, OverlappingQuadsKeepTheirOrder) {
    // A fixed seed repeats the same quads on each run, so a failure can be reproduced.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> at(0, 200), size(1, 40);
    std::uniform_int_distribution<int> kind(1, 5);
    BatchPlan plan;
    for (int round = 0; round < 20; ++round) {
        std::vector<Quad> quads;
        for (int i = 0; i < 300; ++i) {
            const float x = at(random), y = at(random);
            quads.push_back({static_cast<std::uint64_t>(kind(random)),
                             {x, y, x + size(random), y + size(random)}});
        }
        const Planned planned = Plan(plan, quads);
        for (std::size_t a = 0; a < quads.size(); ++a)
            for (std::size_t b = a + 1; b < quads.size(); ++b)
                if (quads[a].bounds.Overlaps(quads[b].bounds)) {
                    ASSERT_LT(planned.place[a], planned.place[b]) << a << " and " << b;
                }
        // Without this, a plan that never joined anything would pass.
        EXPECT_LT(planned.kinds.size(), quads.size());
        // The plan still holds this round's result. A batch's range counts places in the order,
        // not quads as they were added.
        for (const BatchPlan::Batch& batch : plan.batches())
            for (std::uint32_t i = batch.first; i < batch.first + batch.count; ++i)
                EXPECT_EQ(quads[plan.order()[i]].kind, batch.kind);
    }
}

}  // namespace
}  // namespace qw::engine

/*
 * Tests frame timing on a clock moved by hand, so that exact times can be expected and no test
 * really waits. Time passes only where a test adds to it or the pacer sleeps.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/window/FramePacer.h"

namespace qw::engine {
namespace {

using namespace std::chrono_literals;

// A pacer on a clock the test moves by hand; sleeping moves it to the wake-up time.
class FramePacerTest : public ::testing::Test {
  protected:
    // Declared before the pacer, whose callbacks use both of these members.
    FramePacer::TimePoint now{};
    std::vector<FramePacer::Duration> sleeps;
    FramePacer pacer{[this] { return now; },
                     [this](FramePacer::TimePoint until) {
                         sleeps.push_back(until - now);
                         now = until;
                     }};
};

TEST_F(FramePacerTest, DeltaIsTheTimeBetweenFrames) {
    now += 16ms;
    EXPECT_DOUBLE_EQ(pacer.NextDelta(), 0.016);
    now += 40ms;
    EXPECT_DOUBLE_EQ(pacer.NextDelta(), 0.040);
}

TEST_F(FramePacerTest, StallIsCappedSoTheGameDoesNotJump) {
    now += 5s;
    EXPECT_DOUBLE_EQ(pacer.NextDelta(), FramePacer::kMaximumDelta);
    // Measured from the end of the stall, so the time cut off by the cap isn't paid out later.
    now += 10ms;
    EXPECT_DOUBLE_EQ(pacer.NextDelta(), 0.010);
}

TEST_F(FramePacerTest, WaitHoldsTheTargetRate) {
    // 50 frames a second allow 20 ms each: 5 of work leave 15 to sleep, and three frames take 60.
    for (int frame = 0; frame < 3; ++frame) {
        now += 5ms;  // the frame's own work
        pacer.WaitForNextFrame(50);
    }
    ASSERT_EQ(sleeps.size(), 3u);
    for (auto s : sleeps) EXPECT_EQ(s, 15ms);
    EXPECT_EQ(now.time_since_epoch(), 60ms);
}

TEST_F(FramePacerTest, LateFrameDoesNotMakeTheNextOnesRush) {
    now += 100ms;  // far over the 20 ms budget
    pacer.WaitForNextFrame(50);
    EXPECT_TRUE(sleeps.empty());
    // The schedule restarts at 100 ms, so the next frame is due at 120 and 15 ms remain.
    now += 5ms;
    pacer.WaitForNextFrame(50);
    ASSERT_EQ(sleeps.size(), 1u);
    EXPECT_EQ(sleeps[0], 15ms);
}

TEST_F(FramePacerTest, NoTargetRateStillCapsTheRate) {
    pacer.WaitForNextFrame(-1);
    ASSERT_EQ(sleeps.size(), 1u);
    EXPECT_NEAR(std::chrono::duration<double>(sleeps[0]).count(),
                1.0 / FramePacer::kFallbackFrameRate, 1e-6);
}

}  // namespace
}  // namespace qw::engine

#pragma once

#include <cstdint>

#include "engine/runtime/Time.h"

// The clock and time: game and unscaled time in ticks (Time.h), the time scale, the frame
// count and the fixed-step accumulator. Advanced first in every frame; platform/Clock.h reads
// it.
namespace qw::engine {

class GameClock {
  public:
    // Longest game delta one frame may take (seconds); longer frames are capped.
    static constexpr double kMaximumDelta = 1.0 / 3.0;

    // Starts a frame of `unscaledDelta` seconds: game time moves by the capped, scaled delta.
    void Advance(double unscaledDelta);
    // True while the accumulated game time holds another fixed physics step; takes it.
    bool TakePhysicsStep();

    std::int64_t gameTicks() const { return gameTicks_; }
    std::int64_t unscaledTicks() const { return unscaledTicks_; }
    std::int64_t deltaTicks() const { return deltaTicks_; }
    std::int64_t unscaledDeltaTicks() const { return unscaledDeltaTicks_; }
    std::uint64_t frame() const { return frame_; }

    float timeScale() const { return timeScale_; }
    void SetTimeScale(float scale);
    int targetFrameRate() const { return targetFrameRate_; }
    void SetTargetFrameRate(int framesPerSecond);

    // Inside a physics step, the delta the game reads is the fixed step.
    bool inPhysicsStep = false;

  private:
    std::int64_t gameTicks_ = 0;
    std::int64_t unscaledTicks_ = 0;
    std::int64_t deltaTicks_ = 0;
    std::int64_t unscaledDeltaTicks_ = 0;
    std::int64_t physicsAccumulator_ = 0;
    float timeScale_ = 1.0f;
    int targetFrameRate_ = -1;
    std::uint64_t frame_ = 0;
};

}  // namespace qw::engine

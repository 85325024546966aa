/*
 * Advances game and unscaled time once per frame and exposes both in seconds. Time is summed in
 * whole ticks, and the Clock functions convert it on reading. Advance also feeds an accumulator
 * that TakePhysicsStep drains in fixed steps. Scale changes affect the next Advance, not the
 * current delta.
 */
#include "platform/Clock.h"

#include <algorithm>
#include <cmath>

#include "engine/runtime/GameClock.h"
#include "engine/runtime/Runtime.h"
#include "engine/runtime/Time.h"

namespace qw {
namespace engine {

void GameClock::Advance(double unscaledDelta) {
    ++frame_;
    unscaledDeltaTicks_ = TicksFromFrameSeconds(unscaledDelta);
    unscaledTicks_ += unscaledDeltaTicks_;
    // The cap comes before the scale. A 0.5 second frame at scale 0.5 moves unscaled time by 0.5
    // but game time by 1/3 * 0.5, about 0.167 seconds.
    const std::int64_t capped = std::min(unscaledDeltaTicks_, TicksFromFrameSeconds(kMaximumDelta));
    deltaTicks_ = std::llround(static_cast<double>(capped) * static_cast<double>(timeScale_));
    gameTicks_ += deltaTicks_;
    physicsAccumulator_ += deltaTicks_;
}

// Meant to be called until it returns false. With 2.5 steps accumulated it succeeds twice, and the
// remaining half step carries over to later frames.
bool GameClock::TakePhysicsStep() {
    if (physicsAccumulator_ < kPhysicsStepTicks) return false;
    physicsAccumulator_ -= kPhysicsStepTicks;
    return true;
}

void GameClock::SetTimeScale(float scale) {
    // Negative, NaN and infinite scales become 0, which stops game time and adds no physics time.
    timeScale_ = std::isfinite(scale) && scale > 0 ? scale : 0.0f;
}

void GameClock::SetTargetFrameRate(int framesPerSecond) {
    // Zero and negative rates are all stored as -1.
    targetFrameRate_ = framesPerSecond > 0 ? framesPerSecond : -1;
}

}  // namespace engine

using engine::SecondsFromTicks;

namespace {
engine::GameClock& Now() {
    return engine::Runtime::Get().clock();
}
}  // namespace

float Clock::Time() {
    return static_cast<float>(SecondsFromTicks(Now().gameTicks()));
}
// Keeps precision that the float from Time() loses as game time grows.
double Clock::TimeAsDouble() {
    return SecondsFromTicks(Now().gameTicks());
}
float Clock::DeltaTime() {
    const auto& clock = Now();
    if (clock.inPhysicsStep) return FixedDeltaTime();
    return static_cast<float>(SecondsFromTicks(clock.deltaTicks()));
}
float Clock::UnscaledTime() {
    return static_cast<float>(SecondsFromTicks(Now().unscaledTicks()));
}
float Clock::UnscaledDeltaTime() {
    return static_cast<float>(SecondsFromTicks(Now().unscaledDeltaTicks()));
}
float Clock::TimeScale() {
    return Now().timeScale();
}
void Clock::SetTimeScale(float scale) {
    Now().SetTimeScale(scale);
}
float Clock::FixedDeltaTime() {
    return static_cast<float>(SecondsFromTicks(engine::kPhysicsStepTicks));
}
int Clock::TargetFrameRate() {
    return Now().targetFrameRate();
}
void Clock::SetTargetFrameRate(int framesPerSecond) {
    Now().SetTargetFrameRate(framesPerSecond);
}
unsigned long long Clock::FrameCount() {
    return Now().frame();
}

}  // namespace qw

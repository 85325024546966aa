#include "platform/Clock.h"

#include <cmath>

#include "engine/runtime/RuntimeImpl.h"
#include "engine/runtime/Time.h"

namespace qw {

using engine::RuntimeState;
using engine::SecondsFromTicks;

float Clock::Time() {
    return static_cast<float>(SecondsFromTicks(RuntimeState().gameTicks));
}
double Clock::TimeAsDouble() {
    return SecondsFromTicks(RuntimeState().gameTicks);
}
float Clock::DeltaTime() {
    auto& s = RuntimeState();
    if (s.inPhysicsStep) return FixedDeltaTime();
    return static_cast<float>(SecondsFromTicks(s.deltaTicks));
}
float Clock::UnscaledTime() {
    return static_cast<float>(SecondsFromTicks(RuntimeState().unscaledTicks));
}
float Clock::UnscaledDeltaTime() {
    return static_cast<float>(SecondsFromTicks(RuntimeState().unscaledDeltaTicks));
}
float Clock::TimeScale() {
    return RuntimeState().timeScale;
}
void Clock::SetTimeScale(float scale) {
    RuntimeState().timeScale = std::isfinite(scale) && scale > 0 ? scale : 0.0f;
}
float Clock::FixedDeltaTime() {
    return static_cast<float>(SecondsFromTicks(engine::kPhysicsStepTicks));
}
int Clock::TargetFrameRate() {
    return RuntimeState().targetFrameRate;
}
void Clock::SetTargetFrameRate(int framesPerSecond) {
    RuntimeState().targetFrameRate = framesPerSecond > 0 ? framesPerSecond : -1;
}
unsigned long long Clock::FrameCount() {
    return RuntimeState().frame;
}

}  // namespace qw

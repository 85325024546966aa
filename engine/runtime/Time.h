#pragma once

#include <cmath>
#include <cstdint>

// Engine time counts integer ticks of 1/705,600,000 s: every common frame rate (24 to 240 Hz),
// the 0.02 s physics step and every whole number of 10 µs are exact, so headless runs resolve
// a wait on the same frame every time.
namespace qw::engine {

inline constexpr std::int64_t kTicksPerSecond = 705'600'000;
inline constexpr std::int64_t kTicksPer10Microseconds = 7'056;
inline constexpr std::int64_t kPhysicsStepTicks = kTicksPerSecond / 50;
inline constexpr double kMaxDelaySeconds = 1e9;

// A frame delta (a double of any precision) to the nearest tick.
inline std::int64_t TicksFromFrameSeconds(double seconds) {
    if (!(seconds > 0)) return 0;
    if (seconds > kMaxDelaySeconds) seconds = kMaxDelaySeconds;
    return std::llround(seconds * static_cast<double>(kTicksPerSecond));
}

// A delay the game gives as a float (0.4f is 0.4000000059...) snapped to 10 µs, so it means the
// decimal value the game wrote.
inline std::int64_t TicksFromDelaySeconds(double seconds) {
    if (!(seconds > 0)) return 0;
    if (seconds > kMaxDelaySeconds) seconds = kMaxDelaySeconds;
    return std::llround(seconds * 1e5) * kTicksPer10Microseconds;
}

inline double SecondsFromTicks(std::int64_t ticks) {
    return static_cast<double>(ticks) / static_cast<double>(kTicksPerSecond);
}

}  // namespace qw::engine

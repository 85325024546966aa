#pragma once

#include <chrono>
#include <functional>

// Frame timing for the window: the frame delta from a monotonic clock, capped so that a stall
// (a slow load, a dragged window) does not make the game jump, and the wait that holds the
// loop to its target frame rate.
namespace qw::engine {

class FramePacer {
  public:
    using TimePoint = std::chrono::steady_clock::time_point;
    using Duration = std::chrono::steady_clock::duration;
    using Now = std::function<TimePoint()>;
    using SleepUntil = std::function<void(TimePoint)>;

    // Longest frame delta handed to the engine, in seconds.
    static constexpr double kMaximumDelta = 0.1;
    // Without a target rate the loop runs as fast as vsync lets it, but never above this rate,
    // so a driver whose vsync does not block does not spin a core.
    static constexpr int kFallbackFrameRate = 240;

    FramePacer();
    // A pacer on a clock and a sleep of the caller's (tests drive it without real time).
    FramePacer(Now now, SleepUntil sleepUntil);

    // Seconds since the previous call (or construction), at most kMaximumDelta.
    double NextDelta();
    // Waits until the next frame is due at `framesPerSecond` (-1: kFallbackFrameRate). A frame
    // that ran late starts the schedule afresh instead of rushing to catch up.
    void WaitForNextFrame(int framesPerSecond);

  private:
    Now now_;
    SleepUntil sleepUntil_;
    TimePoint last_;
    TimePoint nextFrame_;
};

}  // namespace qw::engine

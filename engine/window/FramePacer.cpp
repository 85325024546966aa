#include "engine/window/FramePacer.h"

#include <algorithm>
#include <thread>

namespace qw::engine {

FramePacer::FramePacer()
    : FramePacer([] { return std::chrono::steady_clock::now(); },
                 [](TimePoint t) { std::this_thread::sleep_until(t); }) {}

FramePacer::FramePacer(Now now, SleepUntil sleepUntil)
    : now_(std::move(now)), sleepUntil_(std::move(sleepUntil)), last_(now_()), nextFrame_(last_) {}

double FramePacer::NextDelta() {
    const TimePoint t = now_();
    const double seconds = std::chrono::duration<double>(t - last_).count();
    last_ = t;
    return std::clamp(seconds, 0.0, kMaximumDelta);
}

void FramePacer::WaitForNextFrame(int framesPerSecond) {
    const int rate = framesPerSecond > 0 ? framesPerSecond : kFallbackFrameRate;
    const auto period =
        std::chrono::duration_cast<Duration>(std::chrono::duration<double>(1.0 / rate));
    const TimePoint t = now_();
    nextFrame_ += period;
    if (nextFrame_ <= t) {
        // Late already: no sleep, and the next frame is a whole period from now.
        nextFrame_ = t;
        return;
    }
    if (nextFrame_ > t + period) nextFrame_ = t + period;  // the rate went up since the last frame
    sleepUntil_(nextFrame_);
}

}  // namespace qw::engine

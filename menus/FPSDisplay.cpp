/*
 * Keeps a running frame time and turns it into the label's text.
 */
#include "menus/FPSDisplay.h"

#include <cmath>
#include <string>

#include "platform/Clock.h"

namespace qw {

void FPSDisplay::OnFirstFrame() {
    Clock::SetTargetFrameRate(kTargetFrameRate);
}

void FPSDisplay::OnFrame() {
    // Closes a tenth of the gap: from 0, a 0.02 s frame gives 0.002.
    deltaTime += (Clock::UnscaledDeltaTime() - deltaTime) * 0.1f;
}

void FPSDisplay::OnLateFrame() {
    if (fpsText) fpsText->SetText("FPS: " + std::to_string(FramesPerSecond(deltaTime)));
}

int FPSDisplay::FramesPerSecond(float smoothedFrameTime) {
    if (!(smoothedFrameTime > 0)) return kTargetFrameRate;
    const float fps = std::ceil(1.0f / smoothedFrameTime);
    // Capping before the cast keeps huge values out of the int conversion.
    return fps >= kTargetFrameRate ? kTargetFrameRate : static_cast<int>(fps);
}

}  // namespace qw

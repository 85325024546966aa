#pragma once

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Ui.h"

namespace qw {

// The frame rate on the HUD: an exponential moving average of the unscaled frame time (so it
// goes on during pause), shown as whole frames per second rounded up and capped at the 60 it
// asks the frame loop for.
class FPSDisplay : public Component {
  public:
    Ref<TextLabel> fpsText;

    static constexpr int kTargetFrameRate = 60;

    void OnFirstFrame() override;
    void OnFrame() override;
    void OnLateFrame() override;

    // What the label shows for a smoothed frame time; the cap also while it is still 0.
    static int FramesPerSecond(float smoothedFrameTime);

  private:
    float deltaTime = 0;
};

}  // namespace qw

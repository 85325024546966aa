#pragma once

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Ui.h"
#include "quiz/Health.h"

namespace qw {

// The on-screen health bar: two images filled to the health over a scale of 10 points. The total
// bar is set once, on the first frame; the current bar follows the health every frame.
class Healthbar : public Component {
  public:
    Ref<Health> playerHealth;
    Ref<Image> totalhealthBar;
    Ref<Image> currenthealthBar;

    // Health points that fill a bar.
    static constexpr float kBarScale = 10.0f;

    void OnFirstFrame() override;
    void OnFrame() override;
};

}  // namespace qw

#pragma once

#include "platform/Component.h"
#include "platform/Joystick.h"
#include "platform/Ref.h"
#include "world/AnimationController.h"

namespace qw {

// Feeds a side-view character from the player's input every frame: the joystick's horizontal
// axis becomes its `move`, Space (or the jump button, through OnJumpButton) asks for a jump, and
// letting Space go cuts the jump short. Created before the character, so it runs first.
class PlatformerInput : public Component {
  public:
    Ref<AnimationController> character;
    Ref<Joystick> joystick;

    // The on-screen jump button: a whole jump, since a tap has no length to cut it to.
    void OnJumpButton();

    void OnFrame() override;

  private:
    bool spaceHeld_ = false;
};

}  // namespace qw

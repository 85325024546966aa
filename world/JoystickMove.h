#pragma once

#include "platform/Component.h"
#include "platform/Joystick.h"
#include "platform/Physics2D.h"
#include "platform/Ref.h"

namespace qw {

// Moves a 2D body by the joystick's direction every physics step. A deflection with no
// vertical part stops the body.
class JoystickMove : public Component {
  public:
    Ref<Joystick> movementJoystick;
    float playerSpeed = 0;  // units per second at full deflection

    void OnFirstFrame() override;
    void OnPhysicsStep() override;

  private:
    Ref<Body2D> rb;
};

}  // namespace qw

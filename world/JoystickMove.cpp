/*
 * Overwrites the body's velocity every physics step, so nothing builds up between steps. Needs a
 * joystick and a Body2D.
 */
#include "world/JoystickMove.h"

#include "platform/SceneObject.h"

namespace qw {

void JoystickMove::OnFirstFrame() {
    rb = Ref<Body2D>(GetComponent<Body2D>());
}

void JoystickMove::OnPhysicsStep() {
    const Vector2 direction = movementJoystick->Direction();
    if (direction.y == 0) {
        rb->SetVelocity({0, 0});
    } else {
        rb->SetVelocity(direction * playerSpeed);
    }
}

}  // namespace qw

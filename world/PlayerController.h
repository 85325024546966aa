#pragma once

#include "platform/Component.h"
#include "platform/Joystick.h"
#include "platform/Physics3D.h"
#include "platform/Ref.h"
#include "platform/Sprites.h"

namespace qw {

// Walks the player character over the terrain with the on-screen joystick: the horizontal axis
// along world x, the vertical one along world z. The height is not simulated: every frame a ray
// down onto the terrain puts the character `groundDist` above it. An object carrying this
// component is the player for the world's triggers.
class PlayerController : public Component {
  public:
    // All from the scene; no defaults of their own.
    float speed = 0;       // units per second at full deflection
    float groundDist = 0;  // height of the origin above the terrain below it
    LayerMask terrainLayer = 0;
    Ref<Body3D> rb;  // replaced on the first frame by the body on this object
    Ref<SpriteRenderer> sr;
    Ref<Animator> animator;
    Ref<Joystick> joystick;

    void OnFirstFrame() override;
    void OnFrame() override;

  private:
    AnimatorParameter speedParameter_{"Speed"};
};

}  // namespace qw

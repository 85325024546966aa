#pragma once

#include <memory>

#include "core/PlatformerModel.h"
#include "core/Simulation.h"
#include "platform/Ref.h"
#include "platform/Sprites.h"
#include "world/KinematicObject.h"

namespace qw {

// A kinematic character that turns a requested movement and jump into its velocity, its facing
// and the animation parameters "grounded" and "velocityX". Needs a sprite renderer and an
// animator on its object.
class AnimationController : public KinematicObject {
  public:
    // Horizontal speed at full input.
    float maxSpeed = 7;
    // Upward speed of a jump before the model's jumpModifier.
    float jumpTakeOffSpeed = 7;
    // Requested movement; x in -1..1.
    Vector2 move{};
    // Requests a jump; cleared when the jump starts, so one asked for in the air starts on
    // landing.
    bool jump = false;
    // Requests cutting a jump short; cleared when handled.
    bool stopJump = false;
    Ref<SpriteRenderer> spriteRenderer;
    Ref<Animator> animator;
    // Source of jumpModifier and jumpDeceleration.
    std::shared_ptr<PlatformerModel> model = Simulation::GetModel<PlatformerModel>();

    void OnCreated() override;

  protected:
    void ComputeVelocity() override;
};

}  // namespace qw

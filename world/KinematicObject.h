#pragma once

#include <array>

#include "platform/Component.h"
#include "platform/Physics2D.h"
#include "platform/Ref.h"
#include "platform/Types.h"

namespace qw {

// A 2D character body that the game moves itself: every physics step it adds gravity to its own
// velocity, sweeps its collider along the wanted movement, stops short of what it would hit and
// slides along the ground it stands on. Derived classes say what horizontal velocity they want
// in ComputeVelocity, every frame.
class KinematicObject : public Component {
  public:
    // A contact counts as ground when its surface normal's y is greater than this.
    float minGroundNormalY = 0.65f;
    // Multiplier on gravity while falling.
    float gravityModifier = 1;
    // Units per second.
    Vector2 velocity{};

    // Touched ground during the last physics step.
    bool IsGrounded() const noexcept { return isGrounded_; }

    void Bounce(float value) { velocity.y = value; }
    void Bounce(Vector2 dir) { velocity = dir; }
    // Puts the body at (x, y) of `position` and stops it.
    void Teleport(Vector3 position);

    void OnEnabled() override;
    void OnDisabled() override;
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnPhysicsStep() override;

    // Movements not longer than this do no cast.
    static constexpr float minMoveDistance = 0.001f;
    // Gap kept between the body and what it touches.
    static constexpr float shellRadius = 0.01f;
    static constexpr std::size_t kHitBufferSize = 16;

  protected:
    // Sets targetVelocity (and may change velocity); nothing in the base.
    virtual void ComputeVelocity() {}

    // Horizontal velocity wanted this frame; reset every frame.
    Vector2 targetVelocity{};
    // Normal of the last ground touched during vertical movement.
    Vector2 groundNormal{};
    Ref<Body2D> body;
    ContactFilter2D contactFilter;
    // Made once with the body and reused by every cast, so a step allocates nothing.
    std::array<CastHit2D, kHitBufferSize> hitBuffer{};

  private:
    void PerformMovement(Vector2 move, bool yMovement);

    bool isGrounded_ = false;
};

}  // namespace qw

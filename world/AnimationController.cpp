/*
 * Turns the jump flags and move into velocity and targetVelocity, and mirrors the result on the
 * sprite and animator when the object has them.
 */
#include "world/AnimationController.h"

#include <cmath>

#include "platform/SceneObject.h"

namespace qw {

void AnimationController::OnCreated() {
    spriteRenderer = Ref<SpriteRenderer>(GetComponent<SpriteRenderer>());
    animator = Ref<Animator>(GetComponent<Animator>());
}

void AnimationController::ComputeVelocity() {
    // A jump asked for in the air stays pending until grounded. If both flags are set on the
    // ground, stopJump waits for the next call.
    if (jump && IsGrounded()) {
        velocity.y = jumpTakeOffSpeed * model->jumpModifier;
        jump = false;
    } else if (stopJump) {
        stopJump = false;
        if (velocity.y > 0) velocity.y = velocity.y * model->jumpDeceleration;
    }

    if (SpriteRenderer* sprite = spriteRenderer.get()) {
        // Between -0.01 and 0.01 the sprite keeps its last facing.
        if (move.x > 0.01f)
            sprite->SetFlipX(false);
        else if (move.x < -0.01f)
            sprite->SetFlipX(true);
    }

    if (Animator* a = animator.get()) {
        a->SetBool("grounded", IsGrounded());
        a->SetFloat("velocityX", std::abs(velocity.x) / maxSpeed);
    }

    targetVelocity = move * maxSpeed;
}

}  // namespace qw

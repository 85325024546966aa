/*
 * Moves a body by casting it ahead of each movement. Every frame the derived class refills
 * targetVelocity; every physics step joins its x with the gravity gathered in velocity and makes
 * two moves, first along the ground, then vertically. The vertical move stores the ground normal
 * that the next step's horizontal move follows.
 */
#include "world/KinematicObject.h"

#include <algorithm>
#include <span>

#include "platform/Clock.h"
#include "platform/SceneObject.h"

namespace qw {

namespace {
// The unit vector along `v`, or (0, 0) for a vector too short to have a direction.
Vector2 Unit(Vector2 v) {
    const float length = v.Length();
    return length > 0.00001f ? v / length : Vector2{};
}
}  // namespace

void KinematicObject::Teleport(Vector3 position) {
    if (Body2D* b = body.get()) {
        b->SetPosition({position.x, position.y});
        b->SetVelocity(b->velocity() * 0);
    }
    velocity *= 0;
}

void KinematicObject::OnEnabled() {
    body = Ref<Body2D>(GetComponent<Body2D>());
    if (Body2D* b = body.get()) b->SetKinematic(true);
}

void KinematicObject::OnDisabled() {
    if (Body2D* b = body.get()) b->SetKinematic(false);
}

void KinematicObject::OnFirstFrame() {
    contactFilter.useTriggers = false;
    contactFilter.SetLayerMask(Physics2DSettings::CollisionMask(sceneObject().layer()));
    contactFilter.useLayerMask = true;
}

void KinematicObject::OnFrame() {
    // Cleared first, so a derived class that sets nothing comes to a horizontal stop.
    targetVelocity = {0, 0};
    ComputeVelocity();
}

void KinematicObject::OnPhysicsStep() {
    const float dt = Clock::DeltaTime();
    const Vector2 gravity = Physics2DSettings::gravity();
    // The modifier acts only on the way down, so it changes falls without changing jump height.
    if (velocity.y < 0)
        velocity.y += gravityModifier * gravity.y * dt;
    else
        velocity.y += gravity.y * dt;
    velocity.x = targetVelocity.x;

    isGrounded_ = false;
    const Vector2 deltaPosition = velocity * dt;
    // The ground normal turned a quarter clockwise: flat ground (0, 1) gives (1, 0), and a slope
    // with normal (-0.6, 0.8) gives (0.8, 0.6), uphill to the right.
    const Vector2 alongGround{groundNormal.y, -groundNormal.x};
    PerformMovement(alongGround * deltaPosition.x, false);
    PerformMovement(Vector2{0, 1} * deltaPosition.y, true);
}

void KinematicObject::PerformMovement(Vector2 move, bool yMovement) {
    float distance = move.Length();
    Body2D* b = body.get();
    if (!b) return;
    if (distance > minMoveDistance) {
        const int count =
            b->Cast(move, contactFilter, std::span<CastHit2D>(hitBuffer), distance + shellRadius);
        for (int i = 0; i < count; ++i) {
            Vector2 currentNormal = hitBuffer[static_cast<std::size_t>(i)].normal;
            const bool ground = currentNormal.y > minGroundNormalY;
            if (ground) {
                isGrounded_ = true;
                if (yMovement) {
                    groundNormal = currentNormal;
                    // With x dropped, the correction below leaves the horizontal speed alone on a
                    // slope.
                    currentNormal.x = 0;
                }
            }
            if (ground || isGrounded_) {
                const float projection = Vector2::Dot(velocity, currentNormal);
                // Takes out only the part heading into the surface: (3, -2) on a flat floor has
                // projection -2 and becomes (3, 0).
                if (projection < 0) velocity -= projection * currentNormal;
            } else {
                // A wall or a ceiling while airborne.
                velocity.x = 0;
                velocity.y = std::min(velocity.y, 0.0f);
            }
            // A hit at 0.05 allows a move of 0.04. One nearer than the shell gives a negative
            // distance, which backs the body off.
            const float modifiedDistance =
                hitBuffer[static_cast<std::size_t>(i)].distance - shellRadius;
            if (modifiedDistance < distance) distance = modifiedDistance;
        }
    }
    b->SetPosition(b->position() + Unit(move) * distance);
}

}  // namespace qw

/*
 * Each frame first corrects the height from a terrain ray, then turns the joystick axes into a
 * horizontal velocity, walking animation speed and sprite facing.
 */
#include "world/PlayerController.h"

#include "platform/SceneObject.h"

namespace qw {

void PlayerController::OnFirstFrame() {
    rb = Ref<Body3D>(GetComponent<Body3D>());
}

void PlayerController::OnFrame() {
    Transform& t = transform();
    const Vector3 position = t.position();
    RayHit3D hit;
    // Starting one unit above the origin lets the ray meet ground slightly higher than it; a miss
    // keeps the current height.
    if (Physics3D::Raycast(position + Vector3{0, 1, 0}, -t.TransformDirection({0, 1, 0}),
                           Physics3D::kUnlimited, terrainLayer, hit))
        t.SetPosition({position.x, hit.point.y + groundDist, position.z});

    const float h = joystick->Horizontal();
    const float v = joystick->Vertical();
    // No vertical speed: the ray above is all there is to the height.
    rb->SetVelocity({h * speed, 0, v * speed});
    animator->SetFloat(speedParameter_, Vector3{h, 0, v}.Length());
    // At exactly zero neither line runs, so the sprite keeps its last facing.
    if (h < 0) sr->SetFlipX(true);
    if (h > 0) sr->SetFlipX(false);
}

}  // namespace qw

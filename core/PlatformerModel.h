#pragma once

#include "platform/Ref.h"
#include "platform/SceneObject.h"

namespace qw {

// Defined by the world's movement and camera components; the model only refers to them.
class PlayerController;
class FollowCamera;

// Tuning values and scene references shared by the world's components, reached through
// Simulation::GetModel<PlatformerModel>(). The scene builder fills in the references through
// GameController::model, which is the same object.
struct PlatformerModel {
    Ref<FollowCamera> virtualCamera;
    Ref<PlayerController> player;
    // The object whose position is where the player starts.
    Ref<SceneObject> spawnPoint;
    // Multiplier on the take-off speed of a jump.
    float jumpModifier = 1.5f;
    // Factor applied to an upward speed when a jump is cut short.
    float jumpDeceleration = 0.5f;
};

}  // namespace qw

#pragma once

#include <string_view>

#include "platform/Physics2D.h"
#include "platform/Ref.h"
#include "platform/SceneObject.h"

// Steps on optional scene references that the economy's components share: a step on a missing
// object is skipped, and the trigger zones react to the player's body only.
namespace qw {

inline constexpr std::string_view kPlayerTag = "Player";

// An object counts as existing until its destruction has been asked for, so a button destroyed
// earlier in the same frame is not shown again before the end of the frame takes it away.
inline bool Exists(const Ref<SceneObject>& object) {
    return object && !object->destroyPending();
}

inline void SetShown(const Ref<SceneObject>& object, bool shown) {
    if (Exists(object)) object->SetActive(shown);
}

inline void DestroyObject(const Ref<SceneObject>& object) {
    if (Exists(object)) object->Destroy();
}

// The collider belongs to the body tagged "Player".
inline bool IsPlayer(const Collider2D& other) {
    return other.sceneObject().CompareTag(kPlayerTag);
}

}  // namespace qw

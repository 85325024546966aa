#pragma once

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/SceneObject.h"
#include "platform/Types.h"

namespace qw {

// Keeps its own object at a fixed offset from a target object, every frame; rotation and scale
// are left alone.
class EnemyCanvasFollow : public Component {
  public:
    Ref<SceneObject> enemy;
    Vector3 offset{};

    void OnFrame() override;
};

}  // namespace qw

#pragma once

#include <optional>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "world/AnimationController.h"
#include "world/PatrolPath.h"

namespace qw {

// Walks a side-view character back and forth along a patrol path: its first frame makes the
// path's mover, and every frame the character's `move` points at where the mover is now.
class PatrolWalker : public Component {
  public:
    Ref<AnimationController> character;
    Ref<PatrolPath> path;
    // Units per second along the path.
    float speed = 1;

    void OnFirstFrame() override;
    void OnFrame() override;

  private:
    std::optional<PatrolPath::Mover> mover_;
};

}  // namespace qw

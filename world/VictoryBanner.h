#pragma once

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/SceneObject.h"

namespace qw {

// Shows a panel when the player has reached the goal, hooked on the goal-zone event while the
// component is enabled.
class VictoryBanner : public Component {
  public:
    Ref<SceneObject> banner;

    void OnEnabled() override;
    void OnDisabled() override;
};

}  // namespace qw

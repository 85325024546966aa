#pragma once

#include <vector>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/SceneObject.h"

namespace qw {

// Shows one of its panels at a time; the first one whenever it becomes enabled.
class MainUIController : public Component {
  public:
    std::vector<Ref<SceneObject>> panels;

    void OnEnabled() override;
    // Shows panel `index` and hides the others; an index outside the array hides them all.
    void SetActivePanel(int index);
};

}  // namespace qw

#pragma once

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/SceneObject.h"

namespace qw {

// The pause menu: pausing shows its panel and stops game time; resuming hides it and always
// sets the time scale back to 1, paused before or not.
class Pause : public Component {
  public:
    Ref<SceneObject> pauseMenuUI;

    void PauseGame();
    void ResumeGame();

  private:
    [[maybe_unused]] bool isPaused = false;  // written, never read
};

}  // namespace qw

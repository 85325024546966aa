#pragma once

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/SceneObject.h"

namespace qw {

// Shows the disclaimer when the menu scene starts and gives way to the menu `delayTime` seconds
// of game time later (so not while the game is paused).
class Disclaimer : public Component {
  public:
    Ref<SceneObject> disclaimerCanvas;
    Ref<SceneObject> menuCanvas;
    float delayTime = 5;

    void OnFirstFrame() override;
    void ShowMenu();
};

}  // namespace qw

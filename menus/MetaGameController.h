#pragma once

#include <vector>

#include "core/GameController.h"
#include "menus/MainUIController.h"
#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/SceneObject.h"

namespace qw {

// Notices the "Menu" button and Escape, and only says so in the log: the pause button is the
// way to pause. Its references are scene data that nothing uses.
class MetaGameController : public Component {
  public:
    Ref<MainUIController> mainMenu;
    std::vector<Ref<SceneObject>> gamePlayCanvasii;
    Ref<GameController> gameController;

    static constexpr const char* kPressedLine =
        "Menu/Escape button pressed, but no UI change occurs.";

    void OnEnabled() override {}
    void OnFrame() override;
    void ToggleMainMenu(bool /*show*/) {}

  private:
    [[maybe_unused]] bool showMainCanvas = false;
};

}  // namespace qw

#pragma once

#include <string>
#include <vector>

#include "engine/window/GameWindow.h"
#include "platform/UiLayout.h"

// The screen that shows the faults found at start-up (broken content, a set-aside save file, a
// bad setting) in the window; they are on stderr as well. With broken content the game cannot
// start and the screen stays until the player closes the window; otherwise a Continue button
// (or Return) goes on to the game.
namespace qw::engine {

class ErrorScreen {
  public:
    enum class Outcome { Continue, Closed };

    static constexpr Color kBackground{0.10f, 0.11f, 0.14f, 1};
    static constexpr Color kText{0.92f, 0.93f, 0.95f, 1};
    static constexpr Color kFatal{1.0f, 0.47f, 0.42f, 1};    // the title when the game cannot start
    static constexpr Color kWarning{1.0f, 0.80f, 0.35f, 1};  // the title when it can go on
    static constexpr Color kButton{0.25f, 0.52f, 0.85f, 1};

    ErrorScreen(std::vector<std::string> faults, bool canContinue)
        : faults_(std::move(faults)), canContinue_(canContinue) {}

    // Shows the screen until the player leaves it.
    Outcome Show(GameWindow& window);
    // Draws it once for a `width` × `height` surface.
    void Draw(UiRenderer& renderer, int width, int height, bool buttonHovered) const;
    // The button's rectangle on such a surface.
    static ScreenRect ButtonRect(int width, int height);

  private:
    std::vector<std::string> faults_;
    bool canContinue_;
};

}  // namespace qw::engine

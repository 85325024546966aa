#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "platform/Joystick.h"
#include "platform/Ref.h"
#include "quiz/QuizContent.h"

// The playable island as a player has it, for the frame benchmarks: the quiz content from
// ./content, the embedded online services on a fresh folder, the engine log off as in the game.
// Set up as the screenshots are: past the guide's introduction with a name registered, then
// either walking with the HUD only, or at the teacher with a level 1 question on screen and its
// timer running (the time limit raised so a long run never ends the game).
namespace qw::bench {

enum class IslandScenario { Walking, Quiz };

class IslandRun {
  public:
    // Starts the engine and loads the content; error() says what failed.
    IslandRun();
    ~IslandRun();
    IslandRun(const IslandRun&) = delete;
    IslandRun& operator=(const IslandRun&) = delete;

    // Loads the Island and plays it to `scenario` (headless frames; a window open by then draws
    // none of them). False with error() set when a step fails.
    bool Enter(IslandScenario scenario);
    // The input of measured frame `frame`: walking goes round a circle (turning, the camera
    // following); the quiz takes none.
    void Input(long frame);

    const std::string& error() const noexcept { return error_; }

    static constexpr double kDelta = 1.0 / 60.0;
    // Frames for one circle the player walks.
    static constexpr int kCircleFrames = 240;

  private:
    std::filesystem::path dataDir_;
    QuizContent content_;
    std::unique_ptr<engine::Engine> running_;
    IslandScenario scenario_ = IslandScenario::Walking;
    // Found once, as the window's keys keep theirs: a walk over every component each frame
    // would warm the caches the measured frame then finds warm.
    Ref<Joystick> joystick_;
    std::string error_;
};

}  // namespace qw::bench

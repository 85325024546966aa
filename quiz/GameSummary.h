#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "online/LeaderboardController.h"
#include "platform/Component.h"
#include "platform/Online.h"
#include "platform/Ref.h"
#include "platform/SceneObject.h"
#include "platform/Ui.h"
#include "quiz/QuizManager.h"

namespace qw {

// Fills the end panels with what happened in the game that just ended: why it ended, the score,
// the correct answers out of those given, the time taken and the coins earned, the player's own
// time on the level's leaderboard once the services have told it, then the questions answered
// wrongly with their right answers, so a player learns from the game. The review shows
// `reviewLength` questions at a time; the panel's up and down buttons page through the rest. It
// only reads the quiz manager's report and the leaderboards, and writes while a panel is shown.
class GameSummary : public Component {
  public:
    struct Panel {
        Ref<SceneObject> panel;
        Ref<TextLabel> summary;
        Ref<TextLabel> review;
        Ref<SceneObject> scrollUp, scrollDown;  // shown only while there is more to see that way
    };
    Ref<QuizManager> quizManager;
    Panel gameOver, gameComplete;
    // In level order: the controller that holds each level's times.
    std::vector<Ref<LeaderboardController>> leaderboards;
    std::size_t reviewLength = 4;

    static std::string SummaryText(const QuizManager::GameReport& report, std::int32_t score,
                                   std::int32_t correct,
                                   const std::optional<LeaderboardEntry>& ownTime = std::nullopt);
    // The questions from `first` on, `length` of them, under a heading that says which of how
    // many they are when they do not all fit.
    static std::string ReviewText(const std::vector<Question>& missed, std::size_t first,
                                  std::size_t length);

    // The review's buttons: a page up or down, never past either end.
    void ScrollUp();
    void ScrollDown();
    std::size_t firstReviewed() const noexcept { return first_; }

    void OnFrame() override;

  private:
    void Fill(const Panel& panel);
    std::size_t LastFirst() const;
    std::optional<LeaderboardEntry> OwnTime() const;

    std::size_t first_ = 0;
};

}  // namespace qw

#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/SceneObject.h"
#include "platform/Ui.h"
#include "quiz/QuizManager.h"

namespace qw {

// Fills the end panels with what happened in the game that just ended: why it ended, the score,
// the correct answers out of those given, the time taken and the coins earned, then the questions
// answered wrongly with their right answers, so a player learns from the game. It only reads the
// quiz manager's report, and writes while a panel is shown.
class GameSummary : public Component {
  public:
    struct Panel {
        Ref<SceneObject> panel;
        Ref<TextLabel> summary;
        Ref<TextLabel> review;
    };
    Ref<QuizManager> quizManager;
    Panel gameOver, gameComplete;
    // Questions listed in the review; the rest are counted on a last line.
    std::size_t reviewLength = 4;

    static std::string SummaryText(const QuizManager::GameReport& report, std::int32_t score,
                                   std::int32_t correct);
    static std::string ReviewText(const std::vector<Question>& missed, std::size_t length);

    void OnFrame() override;

  private:
    void Fill(const Panel& panel) const;
};

}  // namespace qw

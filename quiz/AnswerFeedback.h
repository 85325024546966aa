#pragma once

#include <optional>

#include <cstdint>
#include <vector>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Ui.h"
#include "platform/UiLayout.h"

namespace qw {

class QuizGameUI;
class QuizManager;

// What an answer looks like beyond the quiz screen's colours: the coins a correct answer actually
// added rise as "+N" from its option and fade (gone by the next question), and with the setting
// "ui.answer_marks" on, each answered option also shows a tick (right) or a cross (wrong) for
// players who cannot tell the colours apart. It only reads the quiz: the colours, the blink and the
// judging stay as they are.
class AnswerFeedback : public Component {
  public:
    Ref<QuizManager> quizManager;
    Ref<QuizGameUI> quizGameUI;
    // Under the options' container, drawn over the options; hidden between rises.
    Ref<TextLabel> coinRise;
    // One per option button, in the same order: a label beside the option's text.
    std::vector<Ref<TextLabel>> marks;

    // Done before the next question comes (QuizManager::kNextQuestionDelay).
    static constexpr float kRiseSeconds = 0.4f;
    static constexpr float kRiseDistance = 56;             // reference pixels
    static constexpr const char* kTick = "\xE2\x9C\x93";   // ✓
    static constexpr const char* kCross = "\xE2\x9C\x97";  // ✗

    bool answerMarks() const noexcept { return answerMarks_; }

    void OnFirstFrame() override;
    void OnLateFrame() override;

  private:
    void StartRise(std::int32_t coins);
    void MoveRise();
    void ShowMarks();

    bool answerMarks_ = false;
    std::int32_t seenAnswers_ = 0;
    std::int32_t seenCoins_ = 0;
    float riseTime_ = -1;  // game seconds since the rise began; below 0 while none shows
    UiPlacement riseStart_;
    std::optional<UiPlacement> riseStartPortrait_;
};

}  // namespace qw

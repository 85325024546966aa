#pragma once

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Types.h"
#include "platform/Ui.h"
#include "quiz/QuizManager.h"

namespace qw {

// Turns the timer label red in the last seconds of a running game, and back to its own colour
// otherwise. Only the colour: the quiz manager writes the text.
class TimerWarning : public Component {
  public:
    Ref<QuizManager> quizManager;
    Ref<TextLabel> timerText;
    float warningSeconds = 10.0f;
    Color warningColor{0.95f, 0.26f, 0.24f, 1.0f};

    void OnFirstFrame() override;
    void OnLateFrame() override;

  private:
    Color normalColor_ = Color::White();
};

}  // namespace qw

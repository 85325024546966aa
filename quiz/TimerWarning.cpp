/*
 * Remembers the label's colour on the first frame, then sets that or the warning colour late in
 * each frame.
 */
#include "quiz/TimerWarning.h"

namespace qw {

void TimerWarning::OnFirstFrame() {
    if (timerText) normalColor_ = timerText->color();
}

void TimerWarning::OnLateFrame() {
    if (!timerText) return;
    const bool warn = quizManager && quizManager->GameStatus() == GameStatus::PLAYING &&
                      quizManager->currentTime() <= warningSeconds;
    timerText->SetColor(warn ? warningColor : normalColor_);
}

}  // namespace qw

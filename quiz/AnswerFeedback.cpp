#include "quiz/AnswerFeedback.h"

#include <algorithm>

#include "platform/Clock.h"
#include "platform/Format.h"
#include "platform/SceneObject.h"
#include "platform/Settings.h"
#include "quiz/QuizGameUI.h"
#include "quiz/QuizManager.h"

namespace qw {

static_assert(AnswerFeedback::kRiseSeconds <= QuizManager::kNextQuestionDelay);

namespace {
void SetShown(const Ref<TextLabel>& label, bool shown) {
    if (label && label->sceneObject().activeSelf() != shown) label->sceneObject().SetActive(shown);
}
}  // namespace

void AnswerFeedback::OnFirstFrame() {
    answerMarks_ = Settings::GetFlag("ui.answer_marks", false);
    SetShown(coinRise, false);
    for (const Ref<TextLabel>& mark : marks) SetShown(mark, false);
}

void AnswerFeedback::OnLateFrame() {
    if (!quizManager) return;
    const QuizManager::GameReport& report = quizManager->gameReport();
    // A new game starts its report from nothing, a frame before its first answer can come.
    if (report.answered < seenAnswers_) seenAnswers_ = seenCoins_ = 0;
    if (report.answered > seenAnswers_) {
        if (report.coinsEarned > seenCoins_) StartRise(report.coinsEarned - seenCoins_);
        seenAnswers_ = report.answered;
        seenCoins_ = report.coinsEarned;
    }
    MoveRise();
    ShowMarks();
}

void AnswerFeedback::StartRise(std::int32_t coins) {
    if (!coinRise || !quizGameUI) return;
    const std::string& correct = quizManager->selectedQuestion().correctAns;
    for (const Ref<Button>& option : quizGameUI->options) {
        if (!option || option->name() != correct) continue;
        const UiRect* from = option->GetComponent<UiRect>();
        UiRect* rect = coinRise->GetComponent<UiRect>();
        if (!from || !rect) return;
        riseStart_ = from->placement;
        riseStartPortrait_ = from->portraitPlacement;
        rect->placement = riseStart_;
        rect->portraitPlacement = riseStartPortrait_;
        coinRise->SetText("+" + FormatNumber(coins));
        SetShown(coinRise, true);
        riseTime_ = 0;
        return;
    }
}

void AnswerFeedback::MoveRise() {
    if (riseTime_ < 0 || !coinRise) return;
    riseTime_ += Clock::DeltaTime();
    // It ends with its question at the latest: over the next question's options it would read as
    // the coins of one of them.
    const bool nextQuestion = quizGameUI && !quizGameUI->answered();
    if (riseTime_ >= kRiseSeconds || nextQuestion) {
        riseTime_ = -1;
        SetShown(coinRise, false);
        return;
    }
    const float t = riseTime_ / kRiseSeconds;
    if (UiRect* rect = coinRise->GetComponent<UiRect>()) {
        // Both of the option's places rise, so the label follows it on a screen of either shape.
        auto risen = [&](UiPlacement p) {
            p.offsetMin.y -= kRiseDistance * t;
            p.offsetMax.y -= kRiseDistance * t;
            return p;
        };
        rect->placement = risen(riseStart_);
        if (riseStartPortrait_) rect->portraitPlacement = risen(*riseStartPortrait_);
    }
    Color color = coinRise->color();
    color.a = 1 - t * t;  // fades late, so it reads first
    coinRise->SetColor(color);
}

void AnswerFeedback::ShowMarks() {
    if (!quizGameUI) return;
    const QuizGameUI& ui = *quizGameUI;
    const std::string& correct = quizManager->selectedQuestion().correctAns;
    const std::size_t count = std::min(marks.size(), ui.options.size());
    for (std::size_t i = 0; i < count; ++i) {
        const Ref<TextLabel>& mark = marks[i];
        const char* sign = nullptr;
        // The option's colour tells the mark; there is none to show while the marks are off or
        // the question is open.
        const Button* option = answerMarks_ && ui.answered() ? ui.options[i].get() : nullptr;
        const Image* image = option ? option->GetComponent<Image>() : nullptr;
        if (image) {
            if (image->color() == ui.wrongCol)
                sign = kCross;
            else if (option->name() == correct && image->color() != ui.normalCol)
                sign = kTick;
        }
        if (sign && mark && mark->text() != sign) mark->SetText(sign);
        SetShown(mark, sign != nullptr);
    }
}

}  // namespace qw

/*
 * Shows one question at a time and passes the player's clicks to the quiz manager. OnFirstFrame
 * wires the buttons, a level button starts a game, and SetQuestion fills the view and opens it for
 * one answer. OnClick then closes it, asks the manager whether the answer is right and colours the
 * button. The option's text doubles as its button's name, which is how a click identifies the
 * answer after shuffling.
 */
#include "quiz/QuizGameUI.h"

#include <algorithm>
#include <iterator>

#include "data/SaveKeys.h"
#include "quiz/QuizManager.h"
#include "quiz/ShuffleList.h"

namespace qw {

namespace {
void SetShown(SceneObject* object, bool shown) {
    if (object) object->SetActive(shown);
}
template <class T>
SceneObject* ObjectOf(const Ref<T>& component) {
    return component ? &component->sceneObject() : nullptr;
}
template <class T>
SceneObject* ParentOf(const Ref<T>& component) {
    return component ? component->sceneObject().parent() : nullptr;
}
}  // namespace

void QuizGameUI::OnFirstFrame() {
    for (const Ref<Button>& button : options)
        if (button) button->AddListener(Bind(&QuizGameUI::OnClick, button));
    const Ref<Button> levelButtons[] = {level1Btn, level2Btn, level3Btn};
    // The index bound here counts from 0, while the label made in StartQuizLevel counts from 1:
    // the first button passes 0 and gets the label for level 1.
    for (int level = 0; level < static_cast<int>(std::size(levelButtons)); ++level)
        if (levelButtons[level])
            levelButtons[level]->AddListener(Bind(&QuizGameUI::StartQuizLevel, level));
}

void QuizGameUI::StartQuizLevel(int levelIndex) {
    quizManager->StartGame(levelIndex, keys::LevelLabel(levelIndex + 1));
    if (gamePanel) gamePanel->SetActive(true);
}

void QuizGameUI::SetQuestion(const Question& question) {
    // Keeps a copy, so PlayAudio reads this object's own question and not the caller's.
    question_ = question;
    if (questionAudio) questionAudio->Stop();
    switch (question_.questionType) {
        case QuestionType::TEXT:
            SetShown(ParentOf(questionImg), false);
            break;
        case QuestionType::IMAGE:
            SetShown(ParentOf(questionImg), true);
            SetShown(ObjectOf(questionVideo), false);
            SetShown(ObjectOf(questionImg), true);
            SetShown(ObjectOf(questionAudio), false);
            if (questionImg) questionImg->SetSprite(question_.questionImage);
            break;
        case QuestionType::AUDIO:
            // Takes the video's parent where TEXT and IMAGE take the picture's, so the cases fit
            // together only when both share one parent.
            SetShown(ParentOf(questionVideo), true);
            SetShown(ObjectOf(questionVideo), false);
            SetShown(ObjectOf(questionImg), false);
            SetShown(ObjectOf(questionAudio), true);
            audioLength_ = question_.audioClip ? question_.audioClip->length : 0.0f;
            StartRoutine(PlayAudio(), "PlayAudio");
            break;
        case QuestionType::VIDEO:
            SetShown(ParentOf(questionVideo), true);
            SetShown(ObjectOf(questionVideo), true);
            SetShown(ObjectOf(questionImg), false);
            SetShown(ObjectOf(questionAudio), false);
            if (questionVideo) {
                questionVideo->SetClip(question_.videoClip);
                questionVideo->Play();
            }
            break;
        default:
            break;
    }
    if (questionInfoText) questionInfoText->SetText(question_.questionInfo);
    const std::vector<std::string> shuffled = ShuffleList::ShuffleListItems(question_.options);
    // The content check makes the options as many as the buttons; a shorter list leaves the
    // remaining buttons as they were rather than reading past its end.
    const std::size_t count = std::min(options.size(), shuffled.size());
    for (std::size_t i = 0; i < count; ++i) {
        Button* button = options[i].get();
        if (!button) continue;
        SceneObject& object = button->sceneObject();
        if (auto* label = object.GetComponentInChildren<TextLabel>(true))
            label->SetText(shuffled[i]);
        // OnClick sends this name to Answer, so it must be the exact option text, whatever the
        // label shows.
        object.SetName(shuffled[i]);
        // Clears the colour left by the previous question's answer.
        if (auto* image = object.GetComponent<Image>()) image->SetColor(normalCol);
    }
    answered_ = false;
}

void QuizGameUI::OnClick(Ref<Button> btn) {
    if (!btn) return;
    if (quizManager->GameStatus() != GameStatus::PLAYING || answered_) return;
    // Set before Answer is called: should that bring up the next question at once, SetQuestion
    // clears the flag, and setting it afterwards would lock the new question.
    answered_ = true;
    const bool correct = quizManager->Answer(btn->name());
    Image* image = btn->GetComponent<Image>();
    if (!image) return;
    if (correct) {
        StartRoutine(BlinkImg(Ref<Image>(image)), "BlinkImg");
    } else {
        image->SetColor(wrongCol);
    }
}

Routine QuizGameUI::PlayAudio() {
    if (questionAudio && question_.audioClip) questionAudio->PlayOneShot(question_.audioClip);
    co_return;
}

// Ends on correctCol after four waits of kBlinkStep. The image is tested again after each wait
// because it may be gone by then.
Routine QuizGameUI::BlinkImg(Ref<Image> img) {
    for (int blink = 0; blink < 2; ++blink) {
        if (img) img->SetColor(Color::White());
        co_await WaitSeconds(kBlinkStep);
        if (img) img->SetColor(correctCol);
        co_await WaitSeconds(kBlinkStep);
    }
}

// The lives left are the index of the life just lost: with three images, 2 left reddens the last
// one and 0 left the first. Values outside the list are ignored.
void QuizGameUI::ReduceLife(int remainingLife) {
    if (remainingLife < 0 || remainingLife >= static_cast<int>(lifeImageList.size())) return;
    if (const Ref<Image>& life = lifeImageList[remainingLife]) life->SetColor(Color::Red());
}

}  // namespace qw

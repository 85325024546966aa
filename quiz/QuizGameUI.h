#pragma once

#include <vector>

#include "platform/Audio.h"
#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Routine.h"
#include "platform/SceneObject.h"
#include "platform/Types.h"
#include "platform/Ui.h"
#include "quiz/Question.h"

namespace qw {

class QuizManager;

// The quiz screen: level buttons that start a game, the question view with its media area and
// option buttons, the score and timer labels and the two end panels. Each option button carries
// its option text as its object's name (what an answer is judged by) and in a label among its
// children; the colour of the button's image marks the answer.
class QuizGameUI : public Component {
  public:
    Ref<QuizManager> quizManager;
    Ref<SceneObject> scrollHolder;
    Ref<TextLabel> scoreText;
    Ref<TextLabel> timerText;
    std::vector<Ref<Image>> lifeImageList;
    Ref<SceneObject> gameOverPanel;
    Ref<SceneObject> gameCompletePanel;
    Ref<SceneObject> gamePanel;
    Color correctCol;
    Color wrongCol;
    Color normalCol;
    Ref<Image> questionImg;
    Ref<VideoPlayer> questionVideo;
    Ref<AudioSource> questionAudio;
    Ref<TextLabel> questionInfoText;
    std::vector<Ref<Button>> options;
    Ref<Button> level1Btn;
    Ref<Button> level2Btn;
    Ref<Button> level3Btn;

    // Each blink step of a correct answer.
    static constexpr float kBlinkStep = 0.1f;

    const Ref<TextLabel>& ScoreText() const noexcept { return scoreText; }
    const Ref<TextLabel>& TimerText() const noexcept { return timerText; }
    const Ref<SceneObject>& GameOverPanel() const noexcept { return gameOverPanel; }
    const Ref<SceneObject>& GameCompletePanel() const noexcept { return gameCompletePanel; }

    void StartQuizLevel(int levelIndex);
    void SetQuestion(const Question& question);
    void OnClick(Ref<Button> btn);
    Routine PlayAudio();
    Routine BlinkImg(Ref<Image> img);
    void ReduceLife(int remainingLife);

    float audioLength() const noexcept { return audioLength_; }
    const Question& question() const noexcept { return question_; }
    bool answered() const noexcept { return answered_; }

    // Wires the option and level buttons.
    void OnFirstFrame() override;

  private:
    float audioLength_ = 0.0f;
    Question question_;
    bool answered_ = false;
};

}  // namespace qw

#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EngineTest.h"
#include "FakeOnlineServices.h"
#include "content/scenes/IslandScene.h"
#include "data/SaveKeys.h"
#include "engine/runtime/ScriptedInput.h"
#include "platform/Audio.h"
#include "platform/Clock.h"
#include "platform/Scene.h"
#include "platform/Ui.h"
#include "quiz/Health.h"
#include "quiz/QuizGameUI.h"
#include "quiz/QuizManager.h"

// The island's quiz, built by the real scene builder around small categories of text questions:
// question i of a category asks "Q<i>" with the options "A<i>" (correct) to "D<i>".
namespace qw::test {

inline std::shared_ptr<const QuizDataScriptable> TextCategory(const std::string& name, int count) {
    auto category = std::make_shared<QuizDataScriptable>();
    category->categoryName = name;
    for (int i = 1; i <= count; ++i) {
        const std::string n = std::to_string(i);
        Question q;
        q.questionInfo = name + " Q" + n;
        q.options = {"A" + n, "B" + n, "C" + n, "D" + n};
        q.correctAns = "A" + n;
        category->questions.push_back(std::move(q));
    }
    return category;
}

inline AudioClip MakeClip(const std::string& path, float length) {
    return std::make_shared<const AudioClipAsset>(AudioClipAsset{path, length});
}

inline constexpr const char* kQuizPanel = "Canvas/QuizPanel";
inline constexpr const char* kGamePanel = "Canvas/QuizPanel/GamePanel";
inline constexpr const char* kGameOverPanel = "Canvas/QuizPanel/GameOverPanel";
inline constexpr const char* kGameCompletePanel = "Canvas/QuizPanel/GameCompletePanel";
inline constexpr const char* kTimerText = "Canvas/QuizPanel/TimerText";
inline constexpr const char* kScoreText = "Canvas/QuizPanel/ScoreText";
inline constexpr const char* kCoinText = "Canvas/CoinText";

class QuizSceneTest : public EngineTest {
  protected:
    static constexpr const char* kPlayerName = "Tester";
    // Frames of 0.25 s keep every game time exact in a float (and stay below the engine's cap of
    // a frame's game time).
    static constexpr double kStep = 0.25;

    void SetUp() override {
        EngineTest::SetUp();
        online = &FakeOnlineServices::Install();
        online->signedIn = true;
        SetUpPlayer();
    }

    // A registered player (the name screen, which takes every press while it is open, stays
    // closed) who has bought levels 2 and 3 at the gate, so the quiz panel offers them.
    void SetUpPlayer() {
        store().SetString(keys::SavedName.name, kPlayerName);
        for (int level = 2; level <= keys::kLastLevel; ++level)
            store().SetInt(keys::LevelPurchased(level).name, 1);
    }

    // Loads the island with `categories` (level 1 first) and runs its first frame.
    void LoadIsland(std::vector<std::shared_ptr<const QuizDataScriptable>> categories) {
        categories_ = std::move(categories);
        LoadScene([this](Scene& scene) { BuildIslandScene(scene, categories_); }, "Island");
        Step();
        OpenQuizPanel();
    }
    // A player who has not registered a name yet: the name screen opens once the introduction
    // has been read.
    void AsNewPlayer() { store().DeleteKey(keys::SavedName.name); }
    // As the quiz character does when the player interacts with it.
    void OpenQuizPanel() { Object(kQuizPanel).SetActive(true); }
    // The guide's two pages, each turned by a pointer press; then the joystick shows.
    void FinishIntroduction() {
        for (int page = 0; page < 2; ++page) {
            engine::ScriptedInput::PressPointer();
            Step();
        }
    }
    void LoadIsland(int questionsPerLevel = 3) {
        LoadIsland({TextCategory("First", questionsPerLevel),
                    TextCategory("Second", questionsPerLevel),
                    TextCategory("Third", questionsPerLevel)});
    }

    void Step(int frames = 1) { Frames(frames, kStep); }
    // Two frames cover the 0.4 s between an answer and the next question.
    void WaitForNextQuestion() { Step(2); }
    // Frames of kStep until game time reaches `time`.
    void RunUntil(double time) {
        while (Clock::TimeAsDouble() + 1e-9 < time) Step();
    }

    QuizManager& manager() { return At<QuizManager>("QuizManager"); }
    QuizGameUI& ui() { return At<QuizGameUI>("QuizGameUI"); }
    Health& health() { return At<Health>("Player"); }
    std::string Text(const std::string& path) { return At<TextLabel>(path).text(); }

    // Presses a button as a player does and runs the frame that handles the press.
    void Press(const std::string& path) {
        At<Button>(path).Press();
        Step();
    }
    void StartLevel(int level) {
        Press("Canvas/QuizPanel/Levels/Level" + std::to_string(level) + "Button");
    }
    Button& OptionButton(int index) {
        return At<Button>("Canvas/QuizPanel/GamePanel/Options/#" + std::to_string(index));
    }
    // The option button showing `text`; the first one when `correct` is false and none matches.
    Button& OptionNamed(const std::string& text) {
        for (int i = 0; i < 4; ++i)
            if (OptionButton(i).name() == text) return OptionButton(i);
        throw std::runtime_error("no option " + text);
    }
    Button& CorrectOption() { return OptionNamed(manager().selectedQuestion().correctAns); }
    Button& WrongOption() {
        for (int i = 0; i < 4; ++i)
            if (OptionButton(i).name() != manager().selectedQuestion().correctAns)
                return OptionButton(i);
        throw std::runtime_error("no wrong option");
    }
    // Answers the question on screen in the next frame.
    void AnswerCorrectly() {
        CorrectOption().Press();
        Step();
    }
    void AnswerWrongly() {
        WrongOption().Press();
        Step();
    }
    Color ImageColor(Button& button) { return button.GetComponent<Image>()->color(); }

    bool LogHas(const std::vector<std::string>& log, const std::string& line) {
        return std::find(log.begin(), log.end(), line) != log.end();
    }

    FakeOnlineServices* online = nullptr;

  private:
    std::vector<std::shared_ptr<const QuizDataScriptable>> categories_;
};

}  // namespace qw::test

/*
 * Runs the quiz screen in the built island scene and checks what a player would see: which option
 * sits on which button, its colours, the question's media and the life icons. Some tests start a
 * game with a level button, so a press travels through the screen to the manager and comes back as
 * colours, coins and health. Others hand a question straight to the screen with no game running. A
 * press takes effect in the next frame, so checks on it follow a step. A second suite builds a
 * tiny scene of its own for the category button.
 */
#include "quiz/QuizGameUI.h"

#include <gtest/gtest.h>

#include <set>

#include "QuizSceneFixture.h"
#include "quiz/CategoryBtnScript.h"

namespace qw::test {
namespace {

class QuizGameUITest : public QuizSceneTest {
  protected:
    std::vector<std::string> ButtonNames() {
        std::vector<std::string> names;
        for (int i = 0; i < 4; ++i) names.push_back(OptionButton(i).name());
        return names;
    }
    std::string ButtonLabel(int i) {
        return OptionButton(i).sceneObject().GetComponentInChildren<TextLabel>(true)->text();
    }
    // Sets only the asset that belongs to the type and leaves the others null, so a TEXT question
    // carries none.
    static Question MediaQuestion(QuestionType type) {
        Question q;
        q.questionInfo = "What is shown?";
        q.questionType = type;
        q.options = {"a", "b", "c", "d"};
        q.correctAns = "a";
        if (type == QuestionType::IMAGE)
            q.questionImage =
                std::make_shared<const SpriteAsset>(SpriteAsset{"volcano.png", 64, 64});
        if (type == QuestionType::AUDIO) q.audioClip = MakeClip("owl.wav", 5.0f);
        if (type == QuestionType::VIDEO)
            q.videoClip = std::make_shared<const VideoClipAsset>(VideoClipAsset{"wave.mp4", 4.0f});
        return q;
    }
    static constexpr const char* kMedia = "Canvas/QuizPanel/GamePanel/Media";
};

TEST_F(QuizGameUITest, LevelTwoButtonStartsTheSecondCategoryAndShowsTheQuestionView) {
    LoadIsland();
    EXPECT_FALSE(Shown(kGamePanel));
    StartLevel(2);
    EXPECT_TRUE(Shown(kGamePanel));
    EXPECT_EQ(manager().GameStatus(), GameStatus::PLAYING);
    EXPECT_EQ(manager().currentCategory(), "Level 2");
    // rfind from position 0 matches only at the start, so "Second Q1" to "Second Q3" all pass:
    // which one comes first is left open.
    EXPECT_EQ(manager().selectedQuestion().questionInfo.rfind("Second Q", 0), 0u);
}

TEST_F(QuizGameUITest, OptionsAreShuffledOntoTheButtonsInEveryOrder) {
    LoadIsland();
    const Question q = manager().QuizData()[0]->questions[0];
    std::set<std::vector<std::string>> orders;
    // Four options have 4! = 24 orders. If they are equally likely, each comes up about 100 times
    // in 2400 rounds, so a missing order points to the shuffle and not to bad luck.
    for (int round = 0; round < 2400; ++round) {
        ui().SetQuestion(q);
        const auto names = ButtonNames();
        ASSERT_TRUE(std::is_permutation(names.begin(), names.end(), q.options.begin()));
        for (int i = 0; i < 4; ++i) {
            ASSERT_EQ(ButtonLabel(i), names[i]);
            ASSERT_EQ(ImageColor(OptionButton(i)), ui().normalCol);
        }
        orders.insert(names);
    }
    EXPECT_EQ(orders.size(), 24u);
    EXPECT_EQ(Text("Canvas/QuizPanel/GamePanel/QuestionText"), q.questionInfo);
}

TEST_F(QuizGameUITest, OnlyTheFirstPressOfAQuestionCounts) {
    LoadIsland();
    StartLevel(1);
    Button& wrong = WrongOption();
    // All three presses wait for the same frame, so the first has to lock the question before the
    // others are handled. It takes health from 3 to 2, and the correct press behind it earns no
    // coins.
    wrong.Press();
    CorrectOption().Press();
    wrong.Press();
    Step();
    EXPECT_FLOAT_EQ(health().currentHealth(), 2.0f);
    EXPECT_EQ(manager().coins, 0);
    EXPECT_TRUE(ui().answered());
    EXPECT_EQ(ImageColor(wrong), ui().wrongCol);
    for (int i = 0; i < 4; ++i) {
        if (&OptionButton(i) == &wrong) continue;
        EXPECT_EQ(ImageColor(OptionButton(i)), ui().normalCol);
    }
    WaitForNextQuestion();  // which takes answers again
    EXPECT_FALSE(ui().answered());
    // Looks the option up afresh: the new shuffle may have put the right answer on any button,
    // even the one that was wrong before.
    AnswerCorrectly();
    EXPECT_EQ(manager().coins, 10);
}

TEST_F(QuizGameUITest, PressesWhileNoGameRunsAreIgnored) {
    LoadIsland();
    const Question& q = manager().QuizData()[0]->questions[0];
    // Shown, so the press reaches the screen rather than being dropped for a hidden button.
    Object(kGamePanel).SetActive(true);
    ui().SetQuestion(q);
    OptionNamed(q.correctAns).Press();
    Step();
    // Shows that the press was turned away before it could lock the question, not only that it
    // paid nothing.
    EXPECT_FALSE(ui().answered());
    EXPECT_EQ(manager().coins, 0);
}

TEST_F(QuizGameUITest, ACorrectPressBlinksWhiteAndCorrectInTenthsOfASecond) {
    LoadIsland(1);  // the last question: no next question resets the colours
    StartLevel(1);
    Button& correct = CorrectOption();
    correct.Press();
    const Color w = Color::White(), c = ui().correctCol;
    // Sampled every 0.05 s from the frame that handles the press.
    const std::vector<Color> expected = {w, w, c, c, w, w, c, c, c, c};
    std::vector<Color> seen;
    // Sample i is taken i * 0.05 s after the press is handled: 0 and 1 are white, 2 and 3 (0.10
    // and 0.15 s) the correct colour, 4 and 5 white again. From sample 6, at 0.30 s, the colour
    // stays, which the last four samples confirm.
    for (std::size_t i = 0; i < expected.size(); ++i) {
        Frames(1, 0.05);
        seen.push_back(ImageColor(correct));
    }
    EXPECT_EQ(seen, expected);
}

TEST_F(QuizGameUITest, TheNextQuestionResetsABlinkingOption) {
    LoadIsland(2);
    StartLevel(1);
    CorrectOption().Press();
    // The first of these frames handles the press at 0 s, so the eighth is at 7 * 0.05 = 0.35 s,
    // when the option holds the correct colour. The normal colour below therefore comes from the
    // next question.
    Frames(8, 0.05);  // 0.35 s after the press
    Frames(1, 0.05);  // 0.4 s: the next question
    for (int i = 0; i < 4; ++i) EXPECT_EQ(ImageColor(OptionButton(i)), ui().normalCol);
}

TEST_F(QuizGameUITest, EachKindOfQuestionShowsItsMedia) {
    struct Case {
        QuestionType type;
        bool media, image, video, audio;
    };
    const Case cases[] = {
        {QuestionType::IMAGE, true, true, false, false},
        {QuestionType::AUDIO, true, false, false, true},
        {QuestionType::VIDEO, true, false, true, false},
        {QuestionType::TEXT, false, false, false, false},
    };
    LoadIsland();
    // No game is started here and loading leaves the panel closed, so the test opens it itself.
    Object(kGamePanel).SetActive(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        ui().SetQuestion(MediaQuestion(c.type));
        EXPECT_EQ(Shown(kMedia), c.media);
        if (!c.media) continue;
        EXPECT_EQ(Shown(std::string(kMedia) + "/QuestionImage"), c.image);
        EXPECT_EQ(Shown(std::string(kMedia) + "/QuestionVideo"), c.video);
        EXPECT_EQ(Shown(std::string(kMedia) + "/QuestionAudio"), c.audio);
    }
    ui().SetQuestion(MediaQuestion(QuestionType::IMAGE));
    EXPECT_EQ(At<Image>(std::string(kMedia) + "/QuestionImage").sprite()->path, "volcano.png");
    ui().SetQuestion(MediaQuestion(QuestionType::VIDEO));
    auto& video = At<VideoPlayer>(std::string(kMedia) + "/QuestionVideo");
    EXPECT_TRUE(video.IsPlaying());
    EXPECT_EQ(video.clip()->path, "wave.mp4");
}

TEST_F(QuizGameUITest, ATextQuestionAfterAnAudioQuestionStopsTheSound) {
    LoadIsland();
    const Question audio = MediaQuestion(QuestionType::AUDIO);
    ui().SetQuestion(audio);
    auto& sound = At<AudioSource>(std::string(kMedia) + "/QuestionAudio");
    EXPECT_FLOAT_EQ(ui().audioLength(), 5.0f);
    EXPECT_EQ(sound.PlayedClips(), std::vector<AudioClip>{audio.audioClip});
    EXPECT_TRUE(sound.IsPlaying());
    // Only 0.25 s of the 5 s clip passes, so the sound cannot have run out: the text question
    // stops it.
    Step();
    ui().SetQuestion(MediaQuestion(QuestionType::TEXT));
    EXPECT_FALSE(sound.IsPlaying());
    EXPECT_EQ(sound.events().back().kind, PlaybackEventKind::Stop);
    EXPECT_FALSE(Shown(kMedia));
}

TEST_F(QuizGameUITest, ReduceLifeColoursThatIconRed) {
    LoadIsland();
    ui().ReduceLife(1);
    ui().ReduceLife(7);  // no such icon: nothing happens
    EXPECT_EQ(ui().lifeImageList[1]->color(), Color::Red());
    EXPECT_NE(ui().lifeImageList[0]->color(), Color::Red());
}

class CategoryBtnScriptTest : public EngineTest {};

TEST_F(CategoryBtnScriptTest, ShowsTheTitleAndTheResultStoredUnderIt) {
    struct Case {
        std::optional<int> stored;
        const char* score;
    };
    const Case cases[] = {{3, "3/5"}, {std::nullopt, "0/5"}, {0, "0/5"}};
    CategoryBtnScript* script = nullptr;
    LoadScene([&](Scene& scene) {
        SceneObject& button = scene.CreateObject("CategoryButton");
        script = &button.AddComponent<CategoryBtnScript>();
        script->btn = button.AddComponent<Button>();
        script->categoryTitleText = button.CreateChild("Title").AddComponent<TextLabel>();
        script->scoreText = button.CreateChild("Score").AddComponent<TextLabel>();
    });
    for (const Case& c : cases) {
        // Without the wipe the second case would still find the 3 stored by the first and show
        // "3/5" instead of "0/5".
        store().DeleteAll();
        if (c.stored) store().SetInt("Level 1", *c.stored);
        script->SetButton("Level 1", 5);
        EXPECT_EQ(script->categoryTitleText->text(), "Level 1");
        EXPECT_EQ(script->scoreText->text(), c.score);
    }
    EXPECT_EQ(script->Btn().get(), script->sceneObject().GetComponent<Button>());
}

}  // namespace
}  // namespace qw::test

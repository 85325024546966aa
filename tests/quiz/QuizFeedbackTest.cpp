#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "QuizSceneFixture.h"
#include "data/SaveKeys.h"
#include "economy/LevelLocks.h"
#include "engine/runtime/Runtime.h"
#include "platform/UiMetrics.h"
#include "quiz/AnswerFeedback.h"
#include "quiz/GameSummary.h"
#include "quiz/SoundQuestionView.h"

// What the quiz screen adds to the quiz's own rules: the levels not bought yet behind a lock, the
// coins of a right answer rising from it, ticks and crosses for who cannot tell the colours
// apart, a sound question's speaker, replay and caption, and a review that pages.
namespace qw::test {
namespace {

constexpr const char* kLevels = "Canvas/QuizPanel/Levels/";
constexpr const char* kCoinRise = "Canvas/QuizPanel/GamePanel/Options/CoinRise";
constexpr const char* kSound = "Canvas/QuizPanel/GamePanel/Media/QuestionAudio";

// A setting given through the environment for one test.
class ScopedSetting {
  public:
    ScopedSetting(const char* variable, const char* value) : variable_(variable) {
        setenv(variable, value, 1);
    }
    ~ScopedSetting() { unsetenv(variable_); }

  private:
    const char* variable_;
};

class QuizFeedbackTest : public QuizSceneTest {
  protected:
    // A category of one sound question with a caption, then text questions.
    void LoadIslandWithASoundQuestion() {
        auto category = std::make_shared<QuizDataScriptable>(*TextCategory("First", 1));
        Question& q = category->questions[0];
        q.questionType = QuestionType::AUDIO;
        q.audioClip = MakeClip("owl.wav", 2.0f);
        q.caption = "(An owl hoots twice)";
        LoadIsland({category, TextCategory("Second", 2), TextCategory("Third", 2)});
    }
    TextLabel& Mark(Button& option) {
        return *option.sceneObject().FindChild("Mark")->GetComponent<TextLabel>();
    }
};

TEST_F(QuizFeedbackTest, LevelsNotBoughtShowALockWithThePriceUntilTheGateSellsThem) {
    for (int level = 2; level <= keys::kLastLevel; ++level)
        store().DeleteKey(keys::LevelPurchased(level).name);
    LoadIsland();
    EXPECT_TRUE(Shown(std::string(kLevels) + "Level1Button"));
    for (const auto& [level, price] : {std::pair{2, "500"}, std::pair{3, "1000"}}) {
        const std::string n = std::to_string(level);
        EXPECT_FALSE(Shown(kLevels + ("Level" + n + "Button")));
        ASSERT_TRUE(Shown(kLevels + ("Level" + n + "Lock")));
        EXPECT_EQ(Text(kLevels + ("Level" + n + "Lock/Price")), price);
        EXPECT_EQ(Text(kLevels + ("Level" + n + "Lock/Text")), "Buy at the gate");
    }
    // Bought while the panel is closed: open the next time it opens.
    Object(kQuizPanel).SetActive(false);
    store().SetInt(keys::LevelPurchased(2).name, 1);
    store().SetInt(keys::LevelPurchased(3).name, 2);  // only 1 counts as bought
    OpenQuizPanel();
    EXPECT_TRUE(Shown(std::string(kLevels) + "Level2Button"));
    EXPECT_FALSE(Shown(std::string(kLevels) + "Level2Lock"));
    EXPECT_FALSE(Shown(std::string(kLevels) + "Level3Button"));
    StartLevel(2);
    EXPECT_EQ(manager().currentCategory(), "Level 2");
}

TEST_F(QuizFeedbackTest, ARightAnswersCoinsRiseFromItsOptionAndAWrongOneShowsNone) {
    store().SetInt(keys::HasPurchasedCoinBoost.name, 1);
    store().SetInt(keys::CoinBoostAmount.name, 15);
    LoadIsland(4);
    StartLevel(1);
    AnswerWrongly();
    EXPECT_FALSE(Shown(kCoinRise));
    WaitForNextQuestion();
    Button& right = CorrectOption();
    AnswerCorrectly();
    ASSERT_TRUE(Shown(kCoinRise));
    EXPECT_EQ(Text(kCoinRise), "+15");
    const UiPlacement from = right.GetComponent<UiRect>()->placement;
    Step();
    const UiPlacement now = At<UiRect>(kCoinRise).placement;
    EXPECT_LT(now.offsetMin.y, from.offsetMin.y);  // it rises
    EXPECT_EQ(now.offsetMin.x, from.offsetMin.x);
    EXPECT_LT(At<TextLabel>(kCoinRise).color().a, 1.0f);
    Step(2);  // past its 0.4 s
    EXPECT_FALSE(Shown(kCoinRise));
    // A quick player's next question: the last rise does not hang over its options.
    WaitForNextQuestion();
    AnswerCorrectly();
    ASSERT_TRUE(Shown(kCoinRise));
    WaitForNextQuestion();
    ASSERT_FALSE(ui().answered());
    EXPECT_FALSE(Shown(kCoinRise));
}

TEST_F(QuizFeedbackTest, AnswerMarksAddATickAndACrossOnlyWhenTheSettingIsOn) {
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on ? "on" : "off");
        ScopedSetting setting("QUIZWORLD_UI_ANSWER_MARKS", on ? "on" : "off");
        LoadIsland(4);
        StartLevel(1);
        Button& wrong = WrongOption();
        AnswerWrongly();
        EXPECT_EQ(Mark(wrong).sceneObject().activeInScene(), on);
        if (on) {
            EXPECT_EQ(Mark(wrong).text(), AnswerFeedback::kCross);
        }
        for (int i = 0; i < 4; ++i) {
            if (&OptionButton(i) != &wrong) {
                EXPECT_FALSE(Mark(OptionButton(i)).sceneObject().activeInScene());
            }
        }
        WaitForNextQuestion();
        EXPECT_FALSE(Mark(wrong).sceneObject().activeInScene());  // the next question is unmarked
        Button& right = CorrectOption();
        AnswerCorrectly();
        EXPECT_EQ(Mark(right).sceneObject().activeInScene(), on);
        if (on) {
            EXPECT_EQ(Mark(right).text(), AnswerFeedback::kTick);
        }
        // The colours are the quiz's own either way.
        EXPECT_EQ(right.GetComponent<Image>()->color(), Color::White());
    }
}

TEST_F(QuizFeedbackTest, ASoundQuestionShowsItsSpeakerPlaysAgainAndCaptionsItsWords) {
    LoadIslandWithASoundQuestion();
    StartLevel(1);
    Step();
    ASSERT_TRUE(Shown(kSound));
    const std::string replay = std::string(kSound) + "/ReplayButton";
    EXPECT_EQ(Text(replay + "/Text"), SoundQuestionView::kPlaying);
    EXPECT_EQ(Text(std::string(kSound) + "/Caption"), "(An owl hoots twice)");
    Step(9);  // the 2 s clip ends
    EXPECT_EQ(Text(replay + "/Text"), SoundQuestionView::kReplay);
    Press(replay);
    EXPECT_EQ(Text(replay + "/Text"), SoundQuestionView::kPlaying);
    const AudioSource& audio = At<AudioSource>(kSound);
    ASSERT_EQ(audio.PlayedClips().size(), 2u);
    EXPECT_EQ(audio.PlayedClips()[1], manager().selectedQuestion().audioClip);
}

TEST_F(QuizFeedbackTest, CaptionsStayHiddenWithTheSettingOff) {
    ScopedSetting setting("QUIZWORLD_UI_CAPTIONS", "off");
    LoadIslandWithASoundQuestion();
    StartLevel(1);
    Step();
    ASSERT_TRUE(Shown(kSound));
    EXPECT_FALSE(Shown(std::string(kSound) + "/Caption"));
}

// A question and a caption longer than the question view holds, on either screen: the question
// takes the lines it needs, clear of the options and at no less than the text floor; the caption
// is drawn smaller and, when even that is not enough, cut short at a word; the next question
// gets the layout's own boxes and the caption its words back.
TEST_F(QuizFeedbackTest, TheQuestionViewMakesRoomForLongTextsWithoutReachingTheOptions) {
    std::string words;
    for (int i = 0; i < 40; ++i) words += "lots of words ";
    words += "end";
    auto category = std::make_shared<QuizDataScriptable>(*TextCategory("First", 2));
    Question& sound = category->questions[0];
    sound.questionType = QuestionType::AUDIO;
    sound.audioClip = MakeClip("owl.wav", 2.0f);
    sound.questionInfo = "Listen to this, and then choose which of the four answers below is right";
    sound.caption = words;
    category->questions[1].questionInfo = words.substr(0, 200);
    LoadIsland({category, TextCategory("Second", 2), TextCategory("Third", 2)});
    const std::string view = kGamePanel;
    const SceneObject& question = Object(view + "/QuestionText");
    const SceneObject& caption = Object(std::string(kSound) + "/Caption");
    // The layout's own box and size of the question, on either screen.
    const UiRect& rect = *question.GetComponent<UiRect>();
    const UiPlacement designed[] = {rect.PlacementFor(false), rect.PlacementFor(true)};
    const TextStyle& style = *question.GetComponent<TextStyle>();
    const float designedSize[] = {style.FontSizeFor(false), style.FontSizeFor(true)};
    for (const bool portrait : {false, true}) {
        SCOPED_TRACE(portrait ? "portrait" : "landscape");
        engine::Runtime::Get().SetUiSurface(portrait ? 720 : 1280, portrait ? 1280 : 720);
        StartLevel(1);
        // The level's first question is either; each is checked once it shows.
        for (int shown = 0; shown < 2; ++shown) {
            const Question q = manager().selectedQuestion();
            SCOPED_TRACE(q.questionInfo);
            const float optionsTop = LaidOutBox(Object(view + "/Options"))->rect.y;
            const std::optional<TextFit> fit = MeasureText(question, Text(view + "/QuestionText"));
            ASSERT_TRUE(fit);
            EXPECT_TRUE(fit->fits());
            EXPECT_LE(LaidOutBox(question)->rect.Bottom(), optionsTop + 0.5f);
            EXPECT_GE(style.FontSizeFor(portrait), 32);
            if (q.questionType == QuestionType::AUDIO) {
                const std::string cut = Text(std::string(kSound) + "/Caption");
                EXPECT_TRUE(cut.ends_with("\xE2\x80\xA6")) << cut;
                EXPECT_EQ(words.substr(0, cut.size() - 3), cut.substr(0, cut.size() - 3));
                EXPECT_TRUE(MeasureText(caption, cut)->fits()) << cut;
                EXPECT_LE(LaidOutBox(caption)->rect.Bottom(), optionsTop + 0.5f);
                EXPECT_GE(caption.GetComponent<TextStyle>()->FontSizeFor(portrait), 32);
            }
            AnswerCorrectly();
            WaitForNextQuestion();
        }
        // A short question after them is set in the layout's own box and size.
        ui().SetQuestion(TextCategory("Short", 1)->questions[0]);
        Step();
        const UiPlacement& place = rect.PlacementFor(portrait);
        EXPECT_EQ(place.offsetMin.y, designed[portrait].offsetMin.y);
        EXPECT_EQ(place.offsetMax.y, designed[portrait].offsetMax.y);
        EXPECT_EQ(place.anchorMax.y, designed[portrait].anchorMax.y);
        EXPECT_EQ(style.FontSizeFor(portrait), designedSize[portrait]);
        ASSERT_TRUE(Shown(kGameCompletePanel));
        Press(std::string(kGameCompletePanel) + "/CloseButton");
        OpenQuizPanel();
    }
}

// An answer far longer than its button holds, on either screen (headless, measured as the window
// sets it): its caption fits its button, the options' rows make room for it from the media area,
// upwards, without one option over another or over the question; the next question's options get
// the layout's own rows and text size back.
TEST_F(QuizFeedbackTest, AnAnswerTooLongForItsButtonTakesMoreLinesUntilTheNextQuestion) {
    LoadIsland();
    const std::string options = std::string(kGamePanel) + "/Options";
    std::vector<const SceneObject*> buttons;
    for (std::size_t i = 0; i < Object(options).ChildCount(); ++i)
        if (Object(options).Child(i).GetComponent<Button>())
            buttons.push_back(&Object(options).Child(i));
    ASSERT_EQ(buttons.size(), 4u);
    const auto caption = [](const SceneObject* button) -> const SceneObject& {
        return *button->FindChild("Text");
    };
    Question longer = TextCategory("Long", 1)->questions[0];
    longer.options[1] = "The rain that falls from the clouds and flows back to the sea once again";
    for (const bool portrait : {false, true}) {
        SCOPED_TRACE(portrait ? "portrait" : "landscape");
        engine::Runtime::Get().SetUiSurface(portrait ? 720 : 1280, portrait ? 1280 : 720);
        StartLevel(1);
        // As laid out for a short question.
        std::vector<ScreenRect> designed;
        for (const SceneObject* b : buttons) designed.push_back(LaidOutBox(*b)->rect);
        const float designedSize =
            caption(buttons[0]).GetComponent<TextStyle>()->FontSizeFor(portrait);
        ui().SetQuestion(longer);
        Step();
        const float questionBottom =
            LaidOutBox(Object(std::string(kGamePanel) + "/QuestionText"))->rect.Bottom();
        bool grew = false;
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            const ScreenRect r = LaidOutBox(*buttons[i])->rect;
            const SceneObject& text = caption(buttons[i]);
            SCOPED_TRACE(text.GetComponent<TextLabel>()->text());
            EXPECT_TRUE(MeasureText(text, text.GetComponent<TextLabel>()->text())->fits());
            EXPECT_GE(text.GetComponent<TextStyle>()->FontSizeFor(portrait), 32);
            EXPECT_GE(r.y, questionBottom - 0.5f);
            grew = grew || r.height > designed[i].height + 0.5f;
            for (std::size_t j = i + 1; j < buttons.size(); ++j) {
                const ScreenRect o = LaidOutBox(*buttons[j])->rect;
                EXPECT_FALSE(std::min(r.Right(), o.Right()) - std::max(r.x, o.x) > 0.5f &&
                             std::min(r.Bottom(), o.Bottom()) - std::max(r.y, o.y) > 0.5f)
                    << "option " << i + 1 << " over option " << j + 1;
            }
        }
        EXPECT_TRUE(grew);
        // The options' bottom edge stays where the layout put it.
        EXPECT_NEAR(LaidOutBox(*buttons.back())->rect.Bottom(), designed.back().Bottom(), 0.5f);
        ui().SetQuestion(TextCategory("Short", 1)->questions[0]);
        Step();
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            EXPECT_EQ(LaidOutBox(*buttons[i])->rect, designed[i]) << "option " << i + 1;
            EXPECT_EQ(caption(buttons[i]).GetComponent<TextStyle>()->FontSizeFor(portrait),
                      designedSize);
        }
        Press(std::string(kQuizPanel) + "/StopButton");
        Step();
        OpenQuizPanel();
    }
}

// Six wrong answers: the review pages through them four at a time, and each end panel opens on
// its first page.
TEST_F(QuizFeedbackTest, TheReviewListsEveryWrongAnswerAPageAtATime) {
    LoadIsland(6);
    health().StartingHealth(10);
    health().ResetHealth();
    StartLevel(1);
    std::vector<std::string> missed;
    for (int i = 0; i < 6; ++i) {
        const Question q = manager().selectedQuestion();
        missed.push_back(q.questionInfo + " - " + q.correctAns);
        AnswerWrongly();
        WaitForNextQuestion();
    }
    ASSERT_TRUE(Shown(kGameCompletePanel));
    const std::string panel = kGameCompletePanel;
    const std::string first = Text(panel + "/Review");
    EXPECT_EQ(first, "To learn from (1-4 of 6):\n" + missed[0] + "\n" + missed[1] + "\n" +
                         missed[2] + "\n" + missed[3]);
    EXPECT_FALSE(Shown(panel + "/ReviewUpButton"));
    Press(panel + "/ReviewDownButton");
    Step();
    EXPECT_EQ(Text(panel + "/Review"), "To learn from (3-6 of 6):\n" + missed[2] + "\n" +
                                           missed[3] + "\n" + missed[4] + "\n" + missed[5]);
    EXPECT_FALSE(Shown(panel + "/ReviewDownButton"));
    Press(panel + "/ReviewUpButton");
    Step();
    EXPECT_EQ(Text(panel + "/Review"), first);
    EXPECT_EQ(Text(panel + "/RetryButton/Text"), "Retry");
    EXPECT_EQ(Text(panel + "/CloseButton/Text"), "Close");
}

// Once the leaderboard tells the player's own entry, the end panel gives the best time and place.
TEST_F(QuizFeedbackTest, TheEndPanelGivesThePlayersOwnTimeOnTheLevelsLeaderboard) {
    online->scores["fastest_time"] = {{"fake-player", "Tester#1", 0, 83}};
    online->playerId = "fake-player";
    LoadIsland(1);
    StartLevel(1);
    AnswerCorrectly();
    Step(8);  // the submission and the next fetch of the player's own entry
    ASSERT_TRUE(Shown(kGameCompletePanel));
    const std::string summary = Text(std::string(kGameCompletePanel) + "/Summary");
    EXPECT_NE(summary.find("\nYour best time: "), std::string::npos) << summary;
    EXPECT_NE(summary.find(", rank #1 on the leaderboard"), std::string::npos) << summary;
}

// With the largest text, the complete panel's figures in landscape stand in a narrow column: they
// are drawn smaller, never under the text floor, rather than running out of the panel.
TEST_F(QuizFeedbackTest, TheEndPanelsFiguresFitTheirBoxWithTheLargestText) {
    setenv("QUIZWORLD_UI_TEXT_SCALE", "1.5", 1);
    online->scores["fastest_time"] = {{"fake-player", "Tester#1", 0, 83}};
    online->playerId = "fake-player";
    LoadIsland(1);
    StartLevel(1);
    AnswerCorrectly();
    Step(8);
    unsetenv("QUIZWORLD_UI_TEXT_SCALE");
    ASSERT_TRUE(Shown(kGameCompletePanel));
    const SceneObject& summary = Object(std::string(kGameCompletePanel) + "/Summary");
    const std::string text = Text(std::string(kGameCompletePanel) + "/Summary");
    ASSERT_NE(text.find("\nYour best time: "), std::string::npos) << text;
    for (const bool portrait : {false, true}) {
        SCOPED_TRACE(portrait ? "portrait" : "landscape");
        engine::Runtime::Get().SetUiSurface(portrait ? 720 : 1280, portrait ? 1280 : 720);
        Step();
        const std::optional<TextFit> fit = MeasureText(summary, text);
        ASSERT_TRUE(fit);
        EXPECT_LE(fit->lines, fit->capacity);
        EXPECT_GE(summary.GetComponent<TextStyle>()->FontSizeFor(portrait),
                  GameSummary::kSummaryFloor);
    }
}

}  // namespace
}  // namespace qw::test

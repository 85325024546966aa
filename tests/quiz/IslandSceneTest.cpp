#include "content/scenes/IslandScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "QuizSceneFixture.h"
#include "content/scenes/UiDefs.h"
#include "engine/runtime/StartupFaults.h"
#include "online/LeaderboardManager.h"
#include "platform/UiLayout.h"
#include "quiz/Healthbar.h"

namespace qw::test {
namespace {

class IslandSceneTest : public QuizSceneTest {};

// The paths of docs/island-paths.md, with what a session finds there.
TEST_F(IslandSceneTest, TheDocumentedPathsHoldTheirObjects) {
    LoadIsland();
    using Check = std::function<bool(SceneObject&)>;
    auto has = [](auto tag) {
        using T = typename decltype(tag)::type;
        return Check([](SceneObject& o) { return o.GetComponent<T>() != nullptr; });
    };
    struct Case {
        const char* path;
        Check check;
        bool shown;
    };
    const Case cases[] = {
        {"QuizManager", has(std::type_identity<QuizManager>{}), true},
        {"QuizManager/QuizStartSound", has(std::type_identity<AudioSource>{}), true},
        {"QuizManager/AnswerSound", has(std::type_identity<AudioSource>{}), true},
        {"QuizGameUI", has(std::type_identity<QuizGameUI>{}), true},
        {"Player", has(std::type_identity<Health>{}), true},
        {"Leaderboards/LeaderboardManager", has(std::type_identity<LeaderboardManager>{}), true},
        {"Leaderboards/LeaderboardManager2", has(std::type_identity<LeaderboardManager2>{}), true},
        {"Leaderboards/LeaderboardManager3", has(std::type_identity<LeaderboardManager3>{}), true},
        {"Canvas/CoinText", has(std::type_identity<TextLabel>{}), true},
        {"Canvas/HealthBar", has(std::type_identity<Healthbar>{}), true},
        {"Canvas/HealthBar/Total", has(std::type_identity<Image>{}), true},
        {"Canvas/HealthBar/Current", has(std::type_identity<Image>{}), true},
        {"Canvas/QuizPanel", has(std::type_identity<Image>{}), true},
        {"Canvas/QuizPanel/Levels/Level1Button", has(std::type_identity<Button>{}), true},
        {"Canvas/QuizPanel/Levels/Level2Button", has(std::type_identity<Button>{}), true},
        {"Canvas/QuizPanel/Levels/Level3Button", has(std::type_identity<Button>{}), true},
        {"Canvas/QuizPanel/Levels/Level1Button/Text", has(std::type_identity<TextLabel>{}), true},
        {"Canvas/QuizPanel/ScoreText", has(std::type_identity<TextLabel>{}), true},
        {"Canvas/QuizPanel/TimerText", has(std::type_identity<TextLabel>{}), true},
        {"Canvas/QuizPanel/Lives/Life1", has(std::type_identity<Image>{}), true},
        {"Canvas/QuizPanel/StopButton", has(std::type_identity<Button>{}), true},
        {"Canvas/QuizPanel/GamePanel", has(std::type_identity<Image>{}), false},
        {"Canvas/QuizPanel/GamePanel/QuestionText", has(std::type_identity<TextLabel>{}), false},
        {"Canvas/QuizPanel/GamePanel/Media/QuestionImage", has(std::type_identity<Image>{}), false},
        {"Canvas/QuizPanel/GamePanel/Media/QuestionVideo", has(std::type_identity<VideoPlayer>{}),
         false},
        {"Canvas/QuizPanel/GamePanel/Media/QuestionAudio", has(std::type_identity<AudioSource>{}),
         false},
        {"Canvas/QuizPanel/GamePanel/Options/#0", has(std::type_identity<Button>{}), false},
        {"Canvas/QuizPanel/GamePanel/Options/#3", has(std::type_identity<Button>{}), false},
        {"Canvas/QuizPanel/GamePanel/Options/#3/Text", has(std::type_identity<TextLabel>{}), false},
        {"Canvas/QuizPanel/GameOverPanel/CloseButton", has(std::type_identity<Button>{}), false},
        {"Canvas/QuizPanel/GameOverPanel/RetryButton", has(std::type_identity<Button>{}), false},
        {"Canvas/QuizPanel/GameCompletePanel/CloseButton", has(std::type_identity<Button>{}),
         false},
        {"Canvas/QuizPanel/GameCompletePanel/RetryButton", has(std::type_identity<Button>{}),
         false},
    };
    for (const Case& c : cases) {
        SceneObject* o = SceneManager::ActiveScene().Find(c.path);
        ASSERT_NE(o, nullptr) << c.path;
        EXPECT_TRUE(c.check(*o)) << c.path;
        EXPECT_EQ(o->activeInScene(), c.shown) << c.path;
    }
    EXPECT_TRUE(Object("Player").CompareTag("Player"));
    EXPECT_FLOAT_EQ(health().currentHealth(), 3.0f);
    EXPECT_FLOAT_EQ(At<Image>("Canvas/HealthBar/Current").fillAmount(), 0.3f);
}

TEST_F(IslandSceneTest, ASessionPlaysAWholeQuizThroughThePaths) {
    LoadIsland(2);
    StartLevel(3);
    EXPECT_EQ(manager().currentCategory(), "Level 3");
    for (int question = 0; question < 2; ++question) {
        // The correct option of the fixture questions starts with "A".
        for (int i = 0; i < 4; ++i) {
            if (OptionButton(i).name().front() != 'A') continue;
            Press("Canvas/QuizPanel/GamePanel/Options/#" + std::to_string(i));
            break;
        }
        WaitForNextQuestion();
    }
    EXPECT_TRUE(Shown(kGameCompletePanel));
    EXPECT_EQ(Text(kCoinText), "20");
    EXPECT_EQ(store().GetInt("Level 3"), 2);
    EXPECT_EQ(online->CallsOf("AddPlayerScore").at(0).leaderboardId, "fastest_time2");

    Press("Canvas/QuizPanel/GameCompletePanel/CloseButton");
    EXPECT_FALSE(Shown(kGameCompletePanel));
    EXPECT_EQ(Text(kTimerText), "01:00");
}

TEST_F(IslandSceneTest, GameOverCloseHidesThePanelAndRetryReloads) {
    LoadIsland(5);
    health().SetHealth(1);
    StartLevel(1);
    AnswerWrongly();
    ASSERT_TRUE(Shown(kGameOverPanel));
    Press("Canvas/QuizPanel/GameOverPanel/CloseButton");
    EXPECT_FALSE(Shown(kGameOverPanel));
    EXPECT_EQ(Text(kTimerText), "01:00");

    Object(kGameOverPanel).SetActive(true);
    Press("Canvas/QuizPanel/GameOverPanel/RetryButton");  // the reload ends this frame
    Step();
    EXPECT_FLOAT_EQ(health().currentHealth(), 3.0f);
    EXPECT_FALSE(Shown(kGameOverPanel));
}

TEST_F(IslandSceneTest, StopButtonStopsARunningGame) {
    LoadIsland(5);
    StartLevel(1);
    Press("Canvas/QuizPanel/StopButton");
    EXPECT_EQ(manager().GameStatus(), GameStatus::NEXT);
    EXPECT_FALSE(store().HasKey("Level 1"));
}

TEST_F(IslandSceneTest, RegisteredWithTheLoadedContent) {
    const QuizContent content = LoadQuizContent("content/quiz");
    ASSERT_TRUE(content.ok()) << content.FaultReport();
    RegisterIslandScene(content);
    ASSERT_TRUE(SceneManager::HasScene("Island"));
    SceneManager::LoadScene("Island");
    Step();
    ASSERT_EQ(SceneManager::ActiveSceneName(), "Island");
    Step();
    ASSERT_EQ(manager().QuizData().size(), 3u);
    OpenQuizPanel();
    StartLevel(1);
    EXPECT_EQ(manager().RemainingQuestions() + 1, content.categories[0]->questions.size());
}

// The shop, chat and gallery panels and the end panels are modal: what lies behind them (the quiz
// panel) takes no press until they close; a leaderboard is not.
TEST_F(IslandSceneTest, APressBehindAnOpenPanelDoesNothing) {
    for (const char* panel : {"Canvas/ShopCanvas", "Canvas/ChatShopCanvas", "Canvas/GaleryCanvas",
                              kGameOverPanel, kGameCompletePanel}) {
        SCOPED_TRACE(panel);
        LoadIsland();
        Object(panel).SetActive(true);
        StartLevel(1);
        EXPECT_NE(manager().GameStatus(), GameStatus::PLAYING);
        Object(panel).SetActive(false);
        StartLevel(1);
        EXPECT_EQ(manager().GameStatus(), GameStatus::PLAYING);
    }
    // A leaderboard is not modal: what lies beside it goes on taking presses.
    LoadIsland();
    Object("Canvas/Leaderboard").SetActive(true);
    StartLevel(1);
    EXPECT_EQ(manager().GameStatus(), GameStatus::PLAYING);
}

// The quiz panel takes every press while it is open (the shop zone's and the gate's buttons behind
// it do nothing), the name screen of a new player does once the introduction is read, and the
// pause button stays pressable over both.
TEST_F(IslandSceneTest, TheQuizPanelAndTheNameScreenKeepPressesFromWhatLiesBehind) {
    LoadIsland();
    Object("Canvas/ShopZone/ShopButton").SetActive(true);
    Press("Canvas/ShopZone/ShopButton");
    EXPECT_FALSE(Shown("Canvas/ShopCanvas"));
    Press("Canvas/PauseButton");
    EXPECT_TRUE(Shown("Canvas/PausePanel"));
    // The pause panel is modal too: the quiz under it takes no press.
    StartLevel(1);
    EXPECT_NE(manager().GameStatus(), GameStatus::PLAYING);
    Press("Canvas/PausePanel/PausePage/ResumeButton");
    Object(kQuizPanel).SetActive(false);
    Press("Canvas/ShopZone/ShopButton");
    EXPECT_TRUE(Shown("Canvas/ShopCanvas"));

    AsNewPlayer();
    LoadIsland();
    Step(4);
    ASSERT_TRUE(Shown("Canvas/InputNama"));
    // Under the introduction the name screen is not modal yet.
    EXPECT_FALSE(OptionButton(0).BehindModal());
    FinishIntroduction();
    StartLevel(1);
    EXPECT_NE(manager().GameStatus(), GameStatus::PLAYING);
    Press("Canvas/PauseButton");
    EXPECT_TRUE(Shown("Canvas/PausePanel"));
}

// Every UI object is made with its place, so a new or renamed object cannot end up unplaced.
TEST_F(IslandSceneTest, EveryUiObjectIsPlacedWhereItIsMade) {
    LoadIsland();
    SceneObject* canvas = SceneManager::ActiveScene().Find("Canvas");
    ASSERT_NE(canvas, nullptr);
    std::vector<std::string> unplaced;
    std::function<void(SceneObject&, const std::string&)> visit = [&](SceneObject& object,
                                                                      const std::string& path) {
        const bool drawn = object.GetComponent<Image>() || object.GetComponent<TextLabel>() ||
                           object.GetComponent<Button>() || object.GetComponent<InputField>();
        if (drawn && !object.GetComponent<UiRect>()) unplaced.push_back(path);
        for (std::size_t i = 0; i < object.ChildCount(); ++i)
            visit(object.Child(i), path + "/" + object.Child(i).name());
    };
    visit(*canvas, "Canvas");
    EXPECT_TRUE(unplaced.empty()) << ::testing::PrintToString(unplaced);
}

// The text scale is applied where the scene is made: its objects carry the larger text sizes
// and the boxes grown for them, so a run without a window lays out what the window draws. The
// developer's frame rate keeps its size, the shop's texts grow as far as the others (its list
// scrolls); a bad value keeps 1 and is reported.
TEST_F(IslandSceneTest, TheTextScaleSizesTheTextsAndTheirBoxesWhereTheSceneIsMade) {
    const auto style = [](const char* path) {
        return SceneManager::ActiveScene().Find(path)->GetComponent<TextStyle>();
    };
    const auto height = [](const char* path) {
        const UiPlacement& p =
            SceneManager::ActiveScene().Find(path)->GetComponent<UiRect>()->placement;
        return p.offsetMax.y - p.offsetMin.y;
    };
    struct Case {
        const char* value;
        float scale;
    };
    for (const Case c : {Case{"1", 1.0f}, Case{"1.5", 1.5f}, Case{"2", 1.0f}}) {
        SCOPED_TRACE(c.value);
        setenv("QUIZWORLD_UI_TEXT_SCALE", c.value, 1);
        LoadIsland();
        EXPECT_FLOAT_EQ(style("Canvas/CoinText")->fontSize, 32 * c.scale);
        // The balance's pill holds a line of its text.
        EXPECT_GE(height("Canvas/CoinText"), 1.164f * 32 * c.scale);
        EXPECT_FLOAT_EQ(style("Canvas/FPSText")->fontSize, 16);
        EXPECT_FLOAT_EQ(style("Canvas/ShopCanvas/HealthButton/Text")->fontSize,
                        island::kMinTextSize * c.scale);
        EXPECT_FLOAT_EQ(style("Canvas/GaleryCanvas/SkinBadge/Text")->fontSize,
                        island::kMinTextSize * c.scale);
    }
    unsetenv("QUIZWORLD_UI_TEXT_SCALE");
    bool reported = false;
    for (const std::string& fault : engine::StartupFaults::All())
        reported = reported || fault.find("ui.text_scale") != std::string::npos;
    EXPECT_TRUE(reported);
}

}  // namespace
}  // namespace qw::test

/*
 * Plays the game's registered scenes from end to end with text scripts and checks what a player
 * would meet. The fixture loads the quiz content, registers the scenes with it and hands each
 * script to RunScript, which fills in JSON lines for the commands that report something. Scripts
 * of one test share one engine: a later Session goes on with the scene, panels and time scale the
 * earlier one left. Dumped lines check moments in the middle of a script, and direct looks at the
 * scene check its end.
 */
#include <gmock/gmock.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "EngineTest.h"
#include "FakeOnlineServices.h"
#include "RunScript.h"
#include "content/scenes/GameScenes.h"
#include "engine/runtime/Runtime.h"
#include "menus/Pause.h"
#include "platform/Clock.h"
#include "platform/Network.h"
#include "platform/Scene.h"
#include "platform/Ui.h"
#include "quiz/QuizContent.h"
#include "quiz/QuizManager.h"

// The game's own scenes as a run registers them: the main menu first, the island behind it.
namespace qw::test {
namespace {

using nlohmann::json;

class GameFlowTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        FakeOnlineServices::Install().signedIn = true;
        content_ = LoadQuizContent("content/quiz");
        // A fatal failure here leaves SetUp at once and keeps the test body from running, so no
        // scene is registered from faulty content.
        ASSERT_TRUE(content_.ok()) << content_.FaultReport();
        RegisterGameScenes(content_, "content");
    }
    // A result other than 0 fails the test with the last JSON line as its message; the empty check
    // is there because back() needs an element. The failure is not fatal and the lines are still
    // returned, so callers that index them check the count first.
    std::vector<json> Session(const std::string& script) {
        std::vector<json> lines;
        EXPECT_EQ(RunScript(script, lines), 0) << (lines.empty() ? json() : lines.back());
        return lines;
    }
    // On a const json, operator[] needs the key to exist, so pass only the dump of an object that
    // carries a label.
    static std::string LabelText(const json& dump) {
        return dump["dump"]["object"]["label"]["text"].get<std::string>();
    }
    QuizContent content_;
};

TEST_F(GameFlowTest, TheFirstSceneIsTheMainMenu) {
    EXPECT_STREQ(FirstGameScene(), "MainMenu");
    EXPECT_TRUE(SceneManager::HasScene("MainMenu"));
    EXPECT_TRUE(SceneManager::HasScene("Island"));
}

// From the menu's disclaimer into the island, through the guide's pages and the name screen, to
// the teacher and a running level 1 quiz.
TEST_F(GameFlowTest, ASessionPlaysFromTheMainMenuIntoALevel) {
    // Two frames and 4.9 s stay short of the disclaimer's five seconds, and the next 0.2 s goes
    // past them. Each pointer press gets a frame of its own so that the two count separately, and
    // the joystick is let go before the teacher's prompt is dumped.
    const auto lines = Session(R"(
scene MainMenu
frames 2
dump Canvas/Disclaimer
dump Canvas/Menu
run 4.9
dump Canvas/Menu
run 0.2
dump Canvas/Menu/InternetStatus
click Canvas/Menu/PlayButton
frames 2
dump Canvas/QuizPanel
pointer
frames 1
pointer
frames 1
type Canvas/InputNama/InputField Andi
frames 1
click Canvas/InputNama/ConfirmButton
frames 5
joystick 1 1
run 1.2 0.02
joystick 0 0
frames 1
dump Canvas/TeacherPrompt
click Canvas/TeacherPrompt/QuizButton
frames 1
click Canvas/QuizPanel/Levels/Level1Button
frames 1
dump Canvas/QuizPanel/GamePanel
log
)");
    // Seven dumps and the log make eight lines in script order; the other commands add none.
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_TRUE(lines[0]["dump"]["shown"].get<bool>());
    EXPECT_FALSE(lines[1]["dump"]["shown"].get<bool>());
    EXPECT_FALSE(lines[2]["dump"]["shown"].get<bool>());  // 4.9 s after the disclaimer
    EXPECT_EQ(LabelText(lines[3]), "Connected");
    EXPECT_EQ(lines[4]["dump"]["scene"], "Island");
    EXPECT_FALSE(lines[4]["dump"]["shown"].get<bool>());  // the quiz panel waits for the teacher
    EXPECT_TRUE(lines[5]["dump"]["shown"].get<bool>());
    EXPECT_TRUE(lines[6]["dump"]["shown"].get<bool>());
    EXPECT_EQ(At<QuizManager>("QuizManager").GameStatus(), GameStatus::PLAYING);
    EXPECT_THAT(lines[7]["log"].dump(),
                testing::HasSubstr("Interaksi dengan NPC via tombol berhasil!"));
}

// The second dump still finds the menu's label, so the first click did not leave the scene. It
// also comes after the network is back yet keeps the old text, because only the next click checks
// again, and that click loads the island.
TEST_F(GameFlowTest, OfflineThePlayButtonStaysOnTheMenu) {
    const auto lines = Session(R"(
net none
scene MainMenu
run 5.5
dump Canvas/Menu/InternetStatus
click Canvas/Menu/PlayButton
frames 2
net carrier
frames 2
dump Canvas/Menu/InternetStatus
click Canvas/Menu/PlayButton
frames 2
)");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(LabelText(lines[0]), "No Internet Connection");
    EXPECT_EQ(LabelText(lines[1]), "No Internet Connection");
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Island");
}

TEST_F(GameFlowTest, TheMenuButtonsOpenTheirPanels) {
    Session(R"(
scene MainMenu
run 5.5
click Canvas/Menu/CreditButton
frames 1
)");
    EXPECT_TRUE(Shown("Canvas/Menu/Credit"));
    EXPECT_FALSE(Shown("Canvas/Menu/ExploreButton"));
    Session(
        "click Canvas/Menu/Credit/BackButton\nframes 1\nclick Canvas/Menu/ExploreButton\nframes "
        "1\n");
    EXPECT_FALSE(Shown("Canvas/Menu/Credit"));
    EXPECT_TRUE(Shown("Canvas/Menu/Explore"));
    EXPECT_FALSE(Shown("Canvas/Menu/CreditButton"));
    // No link is configured in this test, so the button leaves only a warning in the log.
    Session(
        "click Canvas/Menu/Explore/BackButton\nframes 1\nclick "
        "Canvas/Menu/Links/TikTokButton\nframes 1\n");
    EXPECT_TRUE(Shown("Canvas/Menu/CreditButton"));
    EXPECT_THAT(TakeLog(), testing::Contains("warning: Link setting \"links.tiktok\" is not set"));
    Session(
        "click Canvas/Menu/ExploreButton\nframes 1\nclick Canvas/Menu/Explore/CourseButton\n"
        "frames 2\n");
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Explore");
}

// The pause panel in the island: it stops game time; its menu button resumes before it leaves,
// so the menu's disclaimer is not frozen.
TEST_F(GameFlowTest, PauseAndBackToTheMainMenu) {
    Session(R"(
scene Island
frames 2
click Canvas/PauseButton
frames 1
)");
    EXPECT_TRUE(Shown("Canvas/PausePanel"));
    EXPECT_EQ(Clock::TimeScale(), 0);
    const double paused = Clock::TimeAsDouble();
    // The script ends although game time stands still, so the seconds of "run" are not game
    // seconds.
    Session("run 3\n");
    EXPECT_EQ(Clock::TimeAsDouble(), paused);
    Session("click Canvas/PausePanel/PausePage/ResumeButton\nframes 1\n");
    EXPECT_FALSE(Shown("Canvas/PausePanel"));
    EXPECT_EQ(Clock::TimeScale(), 1);
    Session(R"(
click Canvas/PauseButton
frames 1
click Canvas/PausePanel/PausePage/MainMenuButton
frames 2
run 5.1
)");
    // Two frames and 5.1 s outlast the disclaimer only if game time runs again, so the shown menu
    // proves the resume.
    EXPECT_EQ(SceneManager::ActiveSceneName(), "MainMenu");
    EXPECT_EQ(Clock::TimeScale(), 1);
    EXPECT_TRUE(Shown("Canvas/Menu"));
}

// A network lost in the island shows on its label and sends the player back to the menu.
TEST_F(GameFlowTest, ALostNetworkReturnsToTheMainMenu) {
    Session(R"(
scene Island
frames 2
net none
run 2.1
)");
    // The label is read between the two waits, while the island is still loaded: the loss shows
    // within the first 2.1 s and the return to the menu follows within the second.
    EXPECT_EQ(At<TextLabel>("Canvas/ConnectionStatus").text(), "Connection Lost!!");
    Session("run 2.1\n");
    EXPECT_EQ(SceneManager::ActiveSceneName(), "MainMenu");
}

TEST_F(GameFlowTest, TheHudShowsTheFrameRateAndEscapeOnlyLogs) {
    Session(R"(
scene Island
frames 30
key Escape
frames 1
)");
    EXPECT_EQ(At<TextLabel>("Canvas/FPSText").text(), "FPS: 60");
    EXPECT_EQ(Clock::TargetFrameRate(), 60);
    EXPECT_THAT(TakeLog(),
                testing::Contains("info: Menu/Escape button pressed, but no UI change occurs."));
    EXPECT_FALSE(Shown("Canvas/PausePanel"));
}

}  // namespace
}  // namespace qw::test

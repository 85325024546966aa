#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <sstream>
#include <string>

#include "EngineTest.h"
#include "app/session/SessionRunner.h"
#include "content/scenes/IslandScene.h"
#include "engine/net/ServicesBackend.h"
#include "engine/runtime/Runtime.h"
#include "menus/NPCInteract.h"
#include "platform/Scene.h"
#include "quiz/QuizContent.h"
#include "quiz/QuizManager.h"

// A whole level played through session lines on the embedded online service: the name is
// registered, every question answered, and the time comes back on the level's leaderboard
// panel under the name, with the player's rank.
namespace qw {
namespace {
using nlohmann::json;

class OnlineSessionTest : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::Runtime::Get().InstallOnlineServices(engine::MakeEmbeddedServices(tempDir()));
        content = LoadQuizContent("content/quiz");
        ASSERT_TRUE(content.faults.empty());
        RegisterIslandScene(content);
    }
    // Runs one session line; its JSON output, if any.
    json Line(const std::string& line) {
        out.str({});
        std::string error;
        EXPECT_TRUE(runner.RunLine(line, error)) << line << ": " << error;
        const std::string printed = out.str();
        return printed.empty() ? json() : json::parse(printed.substr(0, printed.find('\n')));
    }
    bool Shown(const std::string& path) { return Line("dump " + path)["dump"]["shown"] == true; }
    std::string Label(const std::string& path) {
        return Line("dump " + path)["dump"]["object"]["label"]["text"].get<std::string>();
    }

    QuizContent content;
    std::ostringstream out;
    app::SessionRunner runner{out};
};

TEST_F(OnlineSessionTest, ALevelPlayedToTheEndShowsItsTimeUnderThePlayersName) {
    Line("scene Island");
    Line("frames 10");
    Line("pointer");
    Line("frames 1");
    Line("pointer");
    Line("frames 1");
    ASSERT_TRUE(Shown("Canvas/InputNama"));
    Line("type Canvas/InputNama/InputField Andi");
    Line("frames 1");
    Line("click Canvas/InputNama/ConfirmButton");
    Line("frames 20");
    EXPECT_EQ(Label("Canvas/InputNama/ResultText"), "Login Successful");
    EXPECT_EQ(Label("Canvas/PlayerName"), "Andi");

    // The teacher opens the quiz panel as her quiz button does.
    SceneManager::ActiveScene().FindObjectOfType<NPCInteract>()->UIQuiz->SetActive(true);
    Line("click Canvas/QuizPanel/Levels/Level1Button");
    Line("frames 1");
    QuizManager& quiz = *SceneManager::ActiveScene().FindObjectOfType<QuizManager>();
    for (int answered = 0; !Shown("Canvas/QuizPanel/GameCompletePanel"); ++answered) {
        ASSERT_LT(answered, 30) << "the level did not end";
        ASSERT_FALSE(Shown("Canvas/QuizPanel/GameOverPanel"));
        const json options = Line("dump Canvas/QuizPanel/GamePanel/Options");
        int index = -1;
        const json& children = options["dump"]["object"]["children"];
        for (std::size_t i = 0; i < children.size(); ++i)
            if (children[i]["name"] == quiz.selectedQuestion().correctAns)
                index = static_cast<int>(i);
        ASSERT_GE(index, 0);
        Line("click Canvas/QuizPanel/GamePanel/Options/#" + std::to_string(index));
        Line("run 0.5");
    }
    const auto seconds = static_cast<long long>(std::floor(quiz.totalTimeSpent()));
    Line("run 2");
    json log = Line("log");
    bool submitted = false;
    for (const json& l : log["log"])
        if (l["text"].get<std::string>().rfind("Score submitted to Kelvo Leaderboard! Score: ",
                                               0) == 0)
            submitted = true;
    EXPECT_TRUE(submitted) << log.dump();

    SceneManager::ActiveScene().FindObjectOfType<NPCInteract>()->LeaderboardNPC1();
    Line("frames 1");
    ASSERT_TRUE(Shown("Canvas/Leaderboard"));
    const std::string row = Label("Canvas/Leaderboard/Rows/Row1/Name");
    EXPECT_EQ(row, "<color=#FFFFFF>1</color>       <color=#000000>Andi</color>");
    EXPECT_EQ(Label("Canvas/Leaderboard/RankText"), "Your Rank: #1");
    EXPECT_EQ(Label("Canvas/Leaderboard/Rows/Row1/Score"), Label("Canvas/Leaderboard/MyScore"));
    EXPECT_EQ(Label("Canvas/Leaderboard/MyScore"), std::to_string(seconds));
}

}  // namespace
}  // namespace qw

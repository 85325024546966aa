/*
 * Feeds session lines to a SessionRunner inside the test process, so a test can read both the JSON
 * a line prints and the live scene objects. IslandSessionTest loads the quiz content, registers
 * the scene and wraps the runner; its two derived fixtures install either the embedded or the fake
 * services. That happens before a test loads the scene, because the scene signs in as it starts.
 * Log lines and recorded calls are taken by reading them, so some tests read once just to discard
 * what the start produced.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "EngineTest.h"
#include "app/session/SessionRunner.h"
#include "content/scenes/IslandScene.h"
#include "engine/net/ServicesBackend.h"
#include "engine/runtime/FakeOnlineServices.h"
#include "engine/runtime/Runtime.h"
#include "menus/NPCInteract.h"
#include "online/LeaderboardManager.h"
#include "platform/Scene.h"
#include "quiz/QuizContent.h"
#include "quiz/QuizManager.h"

// The island played through session lines against the online services: a whole level on the
// embedded service, whose time comes back on the leaderboard panel under the player's name; and
// the fake service's latency and failures scripted by session lines, with the game reacting.
namespace qw {
namespace {
using nlohmann::json;

class IslandSessionTest : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        content = LoadQuizContent("content/quiz");
        // A failure returns before the scene is registered, and googletest then skips the test
        // body.
        ASSERT_TRUE(content.faults.empty());
        RegisterIslandScene(content);
    }
    // Runs one session line; its JSON output, if any.
    json Line(const std::string& line) {
        // Empties the stream so that what is read below was printed by this line alone.
        out.str({});
        std::string error;
        EXPECT_TRUE(runner.RunLine(line, error)) << line << ": " << error;
        const std::string printed = out.str();
        // Only the first printed line is parsed; a line that prints nothing gives a null json.
        return printed.empty() ? json() : json::parse(printed.substr(0, printed.find('\n')));
    }
    bool Shown(const std::string& path) { return Line("dump " + path)["dump"]["shown"] == true; }
    std::string Label(const std::string& path) {
        return Line("dump " + path)["dump"]["object"]["label"]["text"].get<std::string>();
    }
    // The texts of the log lines since the last look, those at `level` only.
    std::vector<std::string> LogSince(const std::string& level) {
        std::vector<std::string> texts;
        // One read takes the lines of all levels, so asking for one level drops the others: after
        // LogSince("error"), a later LogSince("info") sees only newer lines. The result is kept in
        // a variable because looping over a part of a temporary would leave a dangling reference.
        const json log = Line("log");
        for (const json& l : log["log"])
            if (l["level"] == level) texts.push_back(l["text"]);
        return texts;
    }

    QuizContent content;
    // Declared before `runner`, which is constructed on it and prints into it.
    std::ostringstream out;
    app::SessionRunner runner{out};
};

class OnlineSessionTest : public IslandSessionTest {
  protected:
    void SetUp() override {
        IslandSessionTest::SetUp();
        // The service gets the test's own temporary folder, so scores from other runs cannot
        // affect the rank checked later.
        engine::Runtime::Get().InstallOnlineServices(engine::MakeEmbeddedServices(tempDir()));
    }
};

TEST_F(OnlineSessionTest, ALevelPlayedToTheEndShowsItsTimeUnderThePlayersName) {
    Line("scene Island");
    Line("frames 10");
    // The name panel is expected only after two pointer lines, each followed by a frame in which
    // the scene can react.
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
    // Each turn answers the question now selected, until the completion panel shows. The two
    // assertions keep the loop finite: it stops after 30 answers, or as soon as the game is lost,
    // when that panel would not come.
    for (int answered = 0; !Shown("Canvas/QuizPanel/GameCompletePanel"); ++answered) {
        ASSERT_LT(answered, 30) << "the level did not end";
        ASSERT_FALSE(Shown("Canvas/QuizPanel/GameOverPanel"));
        const json options = Line("dump Canvas/QuizPanel/GamePanel/Options");
        int index = -1;
        const json& children = options["dump"]["object"]["children"];
        // Looks for the option object named after the correct answer. Its position goes into the
        // click path, so index 2 clicks Options/#2; the options are dumped anew each turn because
        // the question changes.
        for (std::size_t i = 0; i < children.size(); ++i)
            if (children[i]["name"] == quiz.selectedQuestion().correctAns)
                index = static_cast<int>(i);
        ASSERT_GE(index, 0);
        Line("click Canvas/QuizPanel/GamePanel/Options/#" + std::to_string(index));
        // Gives the game half a second to take the answer and move on before the panels are looked
        // at again.
        Line("run 0.5");
    }
    // The board holds whole seconds with the fraction cut off, not rounded: 83.9 counts as 83.
    const auto seconds = static_cast<long long>(std::floor(quiz.totalTimeSpent()));
    Line("run 2");
    json log = Line("log");
    bool submitted = false;
    // The score at the end of the message varies with the run, so only its beginning is compared.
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
    // The first row must be the player's own entry, so it shows the same text as the player's
    // score; the next check ties both to the time measured by the quiz.
    EXPECT_EQ(Label("Canvas/Leaderboard/Rows/Row1/Score"), Label("Canvas/Leaderboard/MyScore"));
    EXPECT_EQ(Label("Canvas/Leaderboard/MyScore"), std::to_string(seconds));
}

// The fake online services, scripted by the session's online-... lines.
class FakeOnlineSessionTest : public IslandSessionTest {
  protected:
    void SetUp() override {
        IslandSessionTest::SetUp();
        engine::FakeOnlineServices::Install();
    }
    // Looks the manager up on each call, as loading the scene again replaces its objects; do not
    // keep the reference across a "scene" line.
    LeaderboardManager& Board() {
        return *SceneManager::ActiveScene().FindObjectOfType<LeaderboardManager>();
    }
    // The calls since the last look, without the leaderboard panels' polling.
    std::vector<json> CallsSince() {
        std::vector<json> calls;
        const json made = Line("online-calls");
        // The panels fetch on their own timing, so leaving those calls in would make exact
        // comparisons depend on the number of frames run.
        for (const json& c : made["calls"])
            if (c["operation"] != "GetScores" && c["operation"] != "GetPlayerScore")
                calls.push_back(c);
        return calls;
    }
    // The counterpart of Line for lines that must be refused: returns the runner's message.
    std::string Error(const std::string& line) {
        std::string error;
        EXPECT_FALSE(runner.RunLine(line, error)) << line;
        return error;
    }
};

TEST_F(FakeOnlineSessionTest, ASignInRefusedAtStartIsTriedAgainByTheNextSubmission) {
    // Scripted before the scene is loaded, since the sign-in it should hit happens during the
    // scene's first frames.
    Line("online-refuse SignInAnonymously 1 sign-in refused");
    Line("scene Island");
    Line("frames 10");
    // This look also takes the start's info lines, so the info check at the end sees the
    // submission alone.
    EXPECT_EQ(LogSince("error"), std::vector<std::string>{"Gagal login anonim: sign-in refused"});
    Board().SubmitTimeScore(83.9f);
    Line("frames 10");
    std::vector<std::string> operations;
    for (const json& c : CallsSince()) operations.push_back(c["operation"]);
    // The submission signs in again but does not repeat Initialize, then sends the score.
    EXPECT_EQ(operations, (std::vector<std::string>{"Initialize", "SignInAnonymously",
                                                    "SignInAnonymously", "AddPlayerScore"}));
    EXPECT_EQ(LogSince("info"),
              (std::vector<std::string>{"Submitting time score to Kelvo: 83.9 seconds",
                                        "Score submitted to Kelvo Leaderboard! Score: 83"}));
}

TEST_F(FakeOnlineSessionTest, ScriptedFailuresReachTheSubmissionForAsManyCallsAsAsked) {
    struct Case {
        std::string script, logged;
    };
    const Case cases[] = {
        {"online-fail AddPlayerScore 1 services unreachable",
         "Failed to submit score to Kelvo: services unreachable"},
        {"online-refuse AddPlayerScore 1 session expired",
         "Failed to submit score to Kelvo: session expired"},
        // The start's sign-in takes the first failure, the submission's own sign-in the second.
        {"online-fail SignInAnonymously 2 timed out", "Failed to submit score to Kelvo: timed out"},
        {"online-fail AddPlayerScore 1", "Failed to submit score to Kelvo: AddPlayerScore failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // A new install for each case, so that calls and failures left from the case before do not
        // count here.
        engine::FakeOnlineServices::Install();
        Line(c.script);
        Line("scene Island");
        Line("frames 10");
        // Discards the errors of the start. In the sign-in case the first of the two failures is
        // logged there, and the check below expects exactly one error.
        LogSince("error");
        Board().SubmitTimeScore(40);
        Line("frames 10");
        EXPECT_EQ(LogSince("error"), std::vector<std::string>{c.logged});
        // The failure was for these calls only: the next submission goes through.
        Board().SubmitTimeScore(40);
        Line("frames 10");
        const std::vector<std::string> info = LogSince("info");
        // The "Submitting" line is logged first, so the last info line tells how the submission
        // ended.
        EXPECT_EQ(info.back(), "Score submitted to Kelvo Leaderboard! Score: 40");
    }
}

TEST_F(FakeOnlineSessionTest, AnswersComeTheScriptedNumberOfFramesAfterTheirCall) {
    Line("scene Island");
    Line("frames 10");
    // Set after the start, so the sign-in is already answered and only the submission waits 30
    // frames.
    Line("online-latency 30");
    // Takes the calls made at the start, leaving AddPlayerScore as the only one for the check at
    // the end.
    Line("online-calls");
    LogSince("info");
    Board().SubmitTimeScore(12);
    // 25 frames are short of the 30, so only the sending is logged; the 10 that follow make 35,
    // and the answer has arrived.
    Line("frames 25");
    EXPECT_EQ(LogSince("info"),
              std::vector<std::string>{"Submitting time score to Kelvo: 12 seconds"});
    Line("frames 10");
    EXPECT_EQ(LogSince("info"),
              std::vector<std::string>{"Score submitted to Kelvo Leaderboard! Score: 12"});
    const std::vector<json> calls = CallsSince();
    ASSERT_EQ(calls.size(), 1u) << "signed in at start already";
    EXPECT_EQ(calls[0]["operation"], "AddPlayerScore");
    EXPECT_EQ(calls[0]["leaderboardId"], "fastest_time");
    EXPECT_EQ(calls[0]["score"], 12);
}

TEST_F(FakeOnlineSessionTest, TheRankLineShowsAFailingFetchUntilTheFailureEnds) {
    Line("scene Island");
    Line("online-fail GetPlayerScore always not signed in");
    Line("frames 2");
    SceneManager::ActiveScene().FindObjectOfType<NPCInteract>()->LeaderboardNPC1();
    Line("run 2.1");
    EXPECT_EQ(Label("Canvas/Leaderboard/RankText"), "Loading your rank...");
    const std::vector<std::string> errors = LogSince("error");
    // The fetch is repeated while the panel is open and may fail more than once, so the message is
    // searched for rather than compared with the whole list.
    EXPECT_NE(
        std::find(errors.begin(), errors.end(), "Gagal mengambil data rank pemain: not signed in"),
        errors.end());
    // Zero times ends the "always" set above. The next fetch then succeeds, and as no score was
    // ever submitted the line changes from loading to not found.
    Line("online-fail GetPlayerScore 0");
    Line("run 1.1");
    EXPECT_EQ(Label("Canvas/Leaderboard/RankText"), "Your Rank: Not Found");
}

TEST_F(FakeOnlineSessionTest, BadOnlineLinesSayWhatIsWrong) {
    // Each pair is a line and its complete error message. The cases cover a number out of range, a
    // word for a number, a surplus argument, missing arguments and an unknown operation.
    const std::pair<std::string, std::string> cases[] = {
        {"online-latency 0",
         "online-latency needs FRAMES, a whole number from 1 to 36000, got \"0\""},
        {"online-latency soon",
         "online-latency needs FRAMES, a whole number from 1 to 36000, got "
         "\"soon\""},
        {"online-latency 2 3", "online-latency: unexpected \"3\""},
        {"online-fail", "online-fail needs OPERATION TIMES|always [MESSAGE...]"},
        {"online-fail GetScore 1",
         "unknown online operation \"GetScore\"; the operations are Initialize, "
         "SignInAnonymously, UpdatePlayerName, GetScores, AddPlayerScore, GetPlayerScore"},
        {"online-refuse GetScores -1 x",
         "online-refuse needs TIMES, a whole number (0 or more) or \"always\", got \"-1\""},
        {"online-fail GetScores",
         "online-fail needs TIMES, a whole number (0 or more) or "
         "\"always\", got \"\""},
        {"online-calls now", "online-calls: unexpected \"now\""},
    };
    for (const auto& [line, error] : cases) EXPECT_EQ(Error(line), error) << line;
}

TEST_F(OnlineSessionTest, TheOnlineLinesNeedTheFakeServices) {
    // These lines are well formed, so the refusal can only come from the embedded services this
    // fixture installs instead of the fake ones.
    for (const char* line : {"online-latency 2", "online-fail GetScores 1",
                             "online-refuse "
                             "SignInAnonymously always",
                             "online-calls"}) {
        std::string error;
        EXPECT_FALSE(runner.RunLine(line, error));
        EXPECT_NE(error.find("scripts the fake online services: run the session with --services "
                             "fake"),
                  std::string::npos)
            << error;
    }
}

}  // namespace
}  // namespace qw

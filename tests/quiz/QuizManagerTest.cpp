/*
 * Plays whole games in the built scene and checks what the manager leaves behind: panels and texts
 * on screen, the log, the store, the save file and the calls to the online services. A level
 * button moves the status from NEXT to PLAYING. Running out of questions, health or time moves it
 * back and stores the number of correct answers under the level's name, but only a completed game
 * submits its time. Frames last 0.25 s unless a test sets its own. A first game begins at 0.5 s,
 * as loading takes one frame and the level button another.
 */
#include "quiz/QuizManager.h"

#include <gtest/gtest.h>

#include <optional>

#include "QuizSceneFixture.h"
#include "data/SaveData.h"
#include "engine/store/SqliteStore.h"

namespace qw::test {
namespace {

class QuizManagerTest : public QuizSceneTest {
  protected:
    // What the save file on disk holds, read through a second connection.
    std::optional<std::int32_t> DiskInt(const std::string& key) {
        auto disk = engine::SqliteStore::Open(tempDir() / "save.db");
        if (!disk->HasKey(key)) return std::nullopt;
        return disk->GetInt(key);
    }
    int Submissions() { return static_cast<int>(online->CallsOf("AddPlayerScore").size()); }
};

TEST_F(QuizManagerTest, FreshDeviceShowsNoCoinsAndAFullMinute) {
    LoadIsland();
    EXPECT_EQ(Text(kCoinText), "0");
    EXPECT_EQ(Text(kTimerText), "01:00");
    EXPECT_EQ(manager().GameStatus(), GameStatus::NEXT);
    EXPECT_FALSE(Shown(kGamePanel));
}

TEST_F(QuizManagerTest, CorrectAnswerPaysScoreAndCoinsAndSavesThem) {
    LoadIsland();
    StartLevel(1);
    TakeLog();
    AnswerCorrectly();

    // Reading the coins from the disk as well shows that they are written with the answer and not
    // first at the end of the game, which still has two questions to go.
    EXPECT_EQ(Text(kScoreText), "Score: 50");
    EXPECT_EQ(Text(kCoinText), "10");
    EXPECT_EQ(manager().coins, 10);
    EXPECT_EQ(DiskInt("PlayerCoins"), 10);
    const auto log = TakeLog();
    EXPECT_TRUE(LogHas(log, "info: Coins added: 10"));
    EXPECT_TRUE(LogHas(log, "info: Correct Answer! Coins added: 10. Total coins: 10"));
    EXPECT_EQ(manager().GameStatus(), GameStatus::PLAYING);
}

TEST_F(QuizManagerTest, CoinBoostPaysOnlyWhenItsFlagIsExactlyOne) {
    struct Case {
        std::optional<int> flag;
        std::optional<int> amount;
        int reward;
    };
    // With flag 1 an amount of 15 pays 15. With the flag missing, 0 or 2 the amount is ignored,
    // and flag 1 without an amount falls back to 10 too.
    const Case cases[] = {
        {std::nullopt, 15, 10}, {1, 15, 15}, {2, 15, 10}, {1, std::nullopt, 10}, {0, 25, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "flag " << c.flag.value_or(-99) << ", amount " << c.amount.value_or(-99));
        // Drops the coins of the previous case, which would add up, but also the player's name and
        // bought levels, so these are set up again.
        store().DeleteAll();
        SetUpPlayer();
        if (c.flag) store().SetInt("HasPurchasedCoinBoost", *c.flag);
        if (c.amount) store().SetInt("CoinBoostAmount", *c.amount);
        LoadIsland();
        StartLevel(1);
        AnswerCorrectly();
        EXPECT_EQ(manager().coins, c.reward);
        EXPECT_EQ(store().GetInt("PlayerCoins"), c.reward);
    }
}

TEST_F(QuizManagerTest, WrongAnswerCostsHealthAndTheNextQuestionFollowsAfterTheWait) {
    LoadIsland();
    StartLevel(1);
    const std::string first = manager().selectedQuestion().questionInfo;
    // Presses handled in frames of 0.1 s, so the 0.4 s wait spans four of them.
    WrongOption().Press();
    Frames(1, 0.1);
    EXPECT_FLOAT_EQ(health().currentHealth(), 2.0f);
    EXPECT_EQ(manager().GameStatus(), GameStatus::PLAYING);
    // The next question hangs on a delayed call by this name. The first frame handles the press,
    // three more make 0.3 s and the fourth reaches 0.4 s. A question already shown does not come
    // back in the same game, so the text has to differ.
    EXPECT_TRUE(manager().IsInvoking("SelectQuestion"));
    Frames(3, 0.1);
    EXPECT_EQ(manager().selectedQuestion().questionInfo, first);
    Frames(1, 0.1);
    EXPECT_NE(manager().selectedQuestion().questionInfo, first);
    EXPECT_EQ(Text("Canvas/QuizPanel/GamePanel/QuestionText"),
              manager().selectedQuestion().questionInfo);
}

TEST_F(QuizManagerTest, WrongAnswerToTheLastQuestionWithHealthLeftCompletesTheGame) {
    LoadIsland(2);
    StartLevel(1);
    AnswerCorrectly();
    WaitForNextQuestion();
    // Takes health from 3 to 2, so the game still counts as completed and its time is submitted
    // despite the wrong answer.
    AnswerWrongly();

    EXPECT_EQ(manager().GameStatus(), GameStatus::NEXT);
    EXPECT_TRUE(Shown(kGameCompletePanel));
    EXPECT_FALSE(Shown(kGameOverPanel));
    EXPECT_EQ(store().GetInt("Level 1", -1), 1);
    EXPECT_EQ(DiskInt("Level 1"), 1);
    Step(2);
    ASSERT_EQ(Submissions(), 1);
    EXPECT_EQ(online->CallsOf("AddPlayerScore")[0].leaderboardId, "fastest_time");
}

TEST_F(QuizManagerTest, HealthAtZeroEndsTheGameAsGameOverEvenOnTheLastQuestion) {
    LoadIsland(1);
    // With health at 1 the wrong answer uses up both the health and the questions, and the empty
    // health decides. A result of 0 is stored all the same, which the default of -1 below tells
    // from no result.
    health().StartingHealth(1.0f);
    StartLevel(1);
    TakeLog();
    AnswerWrongly();

    EXPECT_FLOAT_EQ(health().currentHealth(), 0.0f);
    EXPECT_EQ(manager().GameStatus(), GameStatus::NEXT);
    EXPECT_TRUE(Shown(kGameOverPanel));
    EXPECT_FALSE(Shown(kGameCompletePanel));
    EXPECT_TRUE(LogHas(TakeLog(), "info: Game Over: Health or Time is up."));
    EXPECT_EQ(store().GetInt("Level 1", -1), 0);
    Step(3);
    EXPECT_EQ(Submissions(), 0);
}

TEST_F(QuizManagerTest, AllCorrectIn42AndAHalfSecondsSubmitsThatTimeForLevelOne) {
    LoadIsland(5);
    StartLevel(1);  // handled at 0.5 s
    ASSERT_DOUBLE_EQ(Clock::TimeAsDouble(), 0.5);
    for (double answerAt : {5.0, 12.5, 20.0, 31.0}) {
        // Stops one frame early, since AnswerCorrectly runs the frame that handles the press: for
        // 12.5 the clock halts at 12.25. The gaps exceed the 0.4 s wait, so each press finds a new
        // question.
        RunUntil(answerAt - kStep);
        AnswerCorrectly();
    }
    RunUntil(43.0 - kStep);
    TakeLog();
    AnswerCorrectly();  // handled at 43.0 s

    EXPECT_FLOAT_EQ(manager().totalTimeSpent(), 42.5f);
    EXPECT_EQ(store().GetInt("Level 1"), 5);
    EXPECT_TRUE(LogHas(TakeLog(), "info: Submitting time score to Kelvo: 42.5 seconds"));
    Step();
    ASSERT_EQ(Submissions(), 1);
    // 43.0 - 0.5 = 42.5 s; the log line keeps the half second, while the leaderboard gets 42.
    EXPECT_EQ(online->CallsOf("AddPlayerScore")[0].score, 42.0);
    EXPECT_TRUE(LogHas(TakeLog(), "info: Score submitted to Kelvo Leaderboard! Score: 42"));
}

TEST_F(QuizManagerTest, EachLevelWritesItsOwnResultKeyAndFeedsItsCrossedLeaderboard) {
    struct Case {
        int level;
        const char* resultKey;
        const char* leaderboard;
    };
    // The manager crosses the boards of levels 2 and 3, so tidying the ids here alone makes the
    // test fail.
    const Case cases[] = {{1, "Level 1", "fastest_time"},
                          {2, "Level 2", "fastest_time3"},
                          {3, "Level 3", "fastest_time2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.resultKey);
        store().DeleteAll();
        SetUpPlayer();
        // A new fake starts with no recorded calls, so the count of 1 holds in each round; the
        // pointer and the sign-in have to be renewed with it.
        online = &FakeOnlineServices::Install();
        online->signedIn = true;
        LoadIsland(2);
        StartLevel(c.level);
        EXPECT_EQ(manager().currentCategory(), c.resultKey);
        AnswerCorrectly();
        WaitForNextQuestion();
        AnswerCorrectly();
        Step(2);
        std::vector<std::string> keys;
        for (const auto& entry : store().Entries())
            if (entry.key.rfind("Level ", 0) == 0) keys.push_back(entry.key);
        EXPECT_EQ(keys, std::vector<std::string>{c.resultKey});
        EXPECT_EQ(store().GetInt(c.resultKey), 2);
        ASSERT_EQ(Submissions(), 1);
        EXPECT_EQ(online->CallsOf("AddPlayerScore")[0].leaderboardId, c.leaderboard);
    }
}

TEST_F(QuizManagerTest, ALaterGameOverwritesTheResultAlsoWithALowerCount) {
    LoadIsland(2);
    StartLevel(2);
    AnswerCorrectly();
    WaitForNextQuestion();
    AnswerCorrectly();
    EXPECT_EQ(store().GetInt("Level 2"), 2);
    Press("Canvas/QuizPanel/GameCompletePanel/CloseButton");
    StartLevel(2);
    // Two wrong answers leave health at 1, so this game is completed too. Its 0 replaces the
    // stored 2: the last result is kept, not the best.
    AnswerWrongly();
    WaitForNextQuestion();
    AnswerWrongly();
    EXPECT_EQ(store().GetInt("Level 2"), 0);
}

TEST_F(QuizManagerTest, TimeRunningOutEndsTheGameWithTheCorrectAnswersSoFar) {
    store().SetFloat("TimeInSeconds", 10.0f);
    LoadIsland(5);
    EXPECT_EQ(Text(kTimerText), "00:10");
    StartLevel(1);  // at 0.5 s; that frame already counts down, leaving 9.75 s
    AnswerCorrectly();
    RunUntil(8.0);
    EXPECT_EQ(Text(kTimerText), "00:02");  // 2.25 s left
    RunUntil(10.0);
    EXPECT_EQ(manager().GameStatus(), GameStatus::PLAYING);
    TakeLog();
    Step();  // 10.25 s: no time left

    EXPECT_EQ(manager().GameStatus(), GameStatus::NEXT);
    EXPECT_EQ(Text(kTimerText), "00:00");
    EXPECT_TRUE(Shown(kGameOverPanel));
    EXPECT_TRUE(LogHas(TakeLog(), "info: Game Over: Health or Time is up."));
    EXPECT_EQ(store().GetInt("Level 1", -1), 1);
    Step(3);
    EXPECT_EQ(Submissions(), 0);
}

TEST_F(QuizManagerTest, TimeRunningOutDuringTheWaitStillShowsOneUnanswerableQuestion) {
    store().SetFloat("TimeInSeconds", 0.75f);
    LoadIsland(5);
    StartLevel(1);  // at 0.5 s, leaving 0.5 s
    const std::string before = manager().selectedQuestion().questionInfo;
    CorrectOption().Press();
    Step();  // 0.75 s: answered, the next question due at 1.15 s; 0.25 s left
    ASSERT_EQ(manager().coins, 10);
    Step();  // 1.0 s: time is up
    EXPECT_EQ(manager().GameStatus(), GameStatus::NEXT);
    EXPECT_TRUE(Shown(kGameOverPanel));
    EXPECT_EQ(manager().selectedQuestion().questionInfo, before);
    Step();  // 1.25 s: the pending question appears
    EXPECT_NE(manager().selectedQuestion().questionInfo, before);
    EXPECT_EQ(Text("Canvas/QuizPanel/GamePanel/QuestionText"),
              manager().selectedQuestion().questionInfo);

    // The end of the game does not call off the pending question, but with the status back at NEXT
    // this press is ignored: the coins stay at 10 and the question unanswered.
    CorrectOption().Press();
    Step();
    EXPECT_EQ(manager().coins, 10);
    EXPECT_FALSE(ui().answered());
}

TEST_F(QuizManagerTest, PausedTimeStopsTheCountdownTheWaitAndTheMeasuredTime) {
    LoadIsland(2);
    StartLevel(1);      // 0.5 s
    AnswerCorrectly();  // 0.75 s; the next question is due at 1.15 s
    const std::string shown = manager().selectedQuestion().questionInfo;
    const std::string timer = Text(kTimerText);
    Clock::SetTimeScale(0);
    // With the time scale at 0 these frames leave game time at 0.75 s. Two frames have counted
    // down by then, at 0.5 s and 0.75 s, so 60 - 0.5 = 59.5 s remain.
    RunSeconds(30, kStep);
    EXPECT_EQ(manager().selectedQuestion().questionInfo, shown);
    EXPECT_EQ(Text(kTimerText), timer);
    EXPECT_FLOAT_EQ(manager().currentTime(), 59.5f);
    Clock::SetTimeScale(1);
    Step();  // 1.0 s of game time
    EXPECT_EQ(manager().selectedQuestion().questionInfo, shown);
    Step();  // 1.25 s
    EXPECT_NE(manager().selectedQuestion().questionInfo, shown);
    AnswerCorrectly();  // 1.5 s
    EXPECT_TRUE(Shown(kGameCompletePanel));
    EXPECT_FLOAT_EQ(manager().totalTimeSpent(), 1.0f);
}

TEST_F(QuizManagerTest, NewGameAtZeroHealthPaysButCanOnlyEndAsGameOver) {
    LoadIsland(2);
    // Starting a game does not refill health. The first correct answer still pays and the game
    // goes on, but once the last question ends it, health at 0 makes it a game over.
    health().SetHealth(0);
    StartLevel(1);
    AnswerCorrectly();
    EXPECT_EQ(manager().coins, 10);
    WaitForNextQuestion();
    AnswerCorrectly();  // the last question
    EXPECT_EQ(manager().GameStatus(), GameStatus::NEXT);
    EXPECT_TRUE(Shown(kGameOverPanel));
    EXPECT_FALSE(Shown(kGameCompletePanel));
    EXPECT_EQ(store().GetInt("Level 1"), 2);
    Step(3);
    EXPECT_EQ(Submissions(), 0);
}

TEST_F(QuizManagerTest, ScoreLabelKeepsTheLastGamesScoreUntilTheFirstCorrectAnswer) {
    LoadIsland(2);
    StartLevel(1);
    AnswerCorrectly();
    WaitForNextQuestion();
    AnswerCorrectly();
    EXPECT_EQ(Text(kScoreText), "Score: 100");
    Press("Canvas/QuizPanel/GameCompletePanel/CloseButton");
    StartLevel(1);
    // The score itself starts again from 0, but the label is written only by a correct answer: it
    // keeps 100 through the wrong one, then shows 50 and not 150.
    AnswerWrongly();
    EXPECT_EQ(Text(kScoreText), "Score: 100");
    WaitForNextQuestion();
    AnswerCorrectly();
    EXPECT_EQ(Text(kScoreText), "Score: 50");
}

TEST_F(QuizManagerTest, SetTimeEndsATimedOutGameAgainUntilTheTimeIsRestored) {
    store().SetFloat("TimeInSeconds", 1.0f);
    LoadIsland(3);
    manager().gameEndSound = MakeClip("end.wav", 1.0f);
    StartLevel(1);
    AnswerCorrectly();
    RunUntil(3.0);
    ASSERT_EQ(manager().GameStatus(), GameStatus::NEXT);
    auto& sound = At<AudioSource>("QuizManager/AnswerSound");
    const std::size_t endSounds = sound.PlayedClips().size();
    TakeLog();
    Object(kGameOverPanel).SetActive(false);
    // No game of three questions can store a 7, so it serves as a marker: a change to 1, the one
    // correct answer, means that the ending has run again.
    store().SetInt("Level 1", 7);

    manager().SetTime(0);
    EXPECT_TRUE(Shown(kGameOverPanel));
    EXPECT_EQ(store().GetInt("Level 1"), 1);
    EXPECT_TRUE(LogHas(TakeLog(), "info: Game Over: Health or Time is up."));
    EXPECT_EQ(sound.PlayedClips().size(), endSounds + 1);

    // Hides the panel and puts the time back to 1 s. After that SetTime(0) no longer ends the old
    // game, so the marker survives.
    manager().OnButtonStopAudio();
    EXPECT_FALSE(Shown(kGameOverPanel));
    EXPECT_EQ(Text(kTimerText), "00:01");
    store().SetInt("Level 1", 7);
    manager().SetTime(0);
    EXPECT_FALSE(Shown(kGameOverPanel));
    EXPECT_EQ(store().GetInt("Level 1"), 7);
}

TEST_F(QuizManagerTest, StopDuringAGameWritesNothingAndShowsTheFullTime) {
    LoadIsland(3);
    StartLevel(1);
    RunUntil(10.0);
    const auto before = store().Entries().size();
    // Stopping is not an ending: no panel opens and no result is stored. The later run to 12.0 s
    // shows that the countdown has stopped too.
    manager().OnButtonStopAudio();

    EXPECT_EQ(manager().GameStatus(), GameStatus::NEXT);
    EXPECT_EQ(Text(kTimerText), "01:00");
    EXPECT_FALSE(Shown(kGameOverPanel));
    EXPECT_FALSE(Shown(kGameCompletePanel));
    EXPECT_EQ(store().Entries().size(), before);
    EXPECT_FALSE(store().HasKey("Level 1"));
    RunUntil(12.0);
    EXPECT_EQ(Text(kTimerText), "01:00");
}

TEST_F(QuizManagerTest, APendingQuestionAfterAQuickRestartOnTheLastQuestionDoesNothing) {
    LoadIsland({TextCategory("First", 2), TextCategory("Second", 1), TextCategory("Third", 1)});
    StartLevel(1);
    CorrectOption().Press();
    Frames(1, 0.1);          // answered; a question is due 0.4 s later
    // Positions count from 0, so 1 is the second category. The delayed call of the first game is
    // still due, and 5 frames of 0.1 s carry the clock past it. With no question left it must
    // neither change the screen, end the game nor log an error.
    ui().StartQuizLevel(1);  // level 2 has one question: its list is empty at once
    const std::string shown = manager().selectedQuestion().questionInfo;
    ASSERT_EQ(shown, "Second Q1");
    TakeLog();
    Frames(5, 0.1);
    EXPECT_EQ(manager().selectedQuestion().questionInfo, shown);
    EXPECT_EQ(manager().GameStatus(), GameStatus::PLAYING);
    for (const auto& line : TakeLog()) EXPECT_EQ(line.rfind("error", 0), std::string::npos) << line;
    AnswerCorrectly();
    EXPECT_TRUE(Shown(kGameCompletePanel));
}

TEST_F(QuizManagerTest, SoundsOfAGame) {
    LoadIsland(2);
    const AudioClip start = MakeClip("start.wav", 3.0f), correct = MakeClip("correct.wav", 0.2f),
                    wrong = MakeClip("wrong.wav", 0.2f), end = MakeClip("end.wav", 2.0f);
    At<AudioSource>("QuizManager/QuizStartSound").SetClip(start);
    manager().correctAnswerSound = correct;
    manager().incorrectAnswerSound = wrong;
    manager().gameEndSound = end;
    auto& answers = At<AudioSource>("QuizManager/AnswerSound");

    StartLevel(1);
    EXPECT_TRUE(At<AudioSource>("QuizManager/QuizStartSound").IsPlaying());
    AnswerWrongly();
    WaitForNextQuestion();
    // A long correct sound is still playing when the game ends: the end sound replaces it.
    manager().correctAnswerSound = MakeClip("long-correct.wav", 5.0f);
    AnswerCorrectly();
    EXPECT_EQ(answers.PlayedClips(),
              (std::vector<AudioClip>{wrong, manager().correctAnswerSound, end}));
    // Guards the index below, which would wrap around with fewer than two events. The last event
    // starts the end sound, the one before it stops the correct sound.
    ASSERT_GE(answers.events().size(), 2u);
    EXPECT_EQ(answers.events()[answers.events().size() - 2].kind, PlaybackEventKind::Stop);

    // About 1 s after its start the 3 s clip would still be playing, so the silence comes from
    // this call.
    manager().OnButtonStopAudio();
    EXPECT_FALSE(At<AudioSource>("QuizManager/QuizStartSound").IsPlaying());
}

TEST_F(QuizManagerTest, SavePlayerDataWritesExactlyItsSixKeys) {
    LoadIsland();
    manager().coins = 120;
    manager().currentHealthBarLevel = 3;
    manager().coinBoostAmount = 20;
    manager().timeInSeconds = 70.0f;
    manager().isSkinPurchased = true;
    manager().SetCoinBoostPurchased(true);
    // Clears the fixture's entries and whatever the calls above have stored, so that the keys
    // found afterwards all come from SavePlayerData.
    store().DeleteAll();
    manager().SavePlayerData();

    std::vector<std::string> keys;
    for (const auto& entry : store().Entries()) keys.push_back(entry.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"CoinBoostAmount", "CurrentHealthBarLevel",
                                              "IsDiscountActive", "IsSkinPurchased", "PlayerCoins",
                                              "TimeInSeconds"}));
    EXPECT_EQ(DiskInt("PlayerCoins"), 120);
    EXPECT_EQ(store().GetInt("CurrentHealthBarLevel"), 3);
    EXPECT_EQ(store().GetInt("CoinBoostAmount"), 20);
    EXPECT_EQ(store().GetFloat("TimeInSeconds"), 70.0f);
    EXPECT_EQ(store().GetInt("IsSkinPurchased"), 1);
    EXPECT_EQ(store().GetInt("IsDiscountActive"), 0);
}

TEST_F(QuizManagerTest, BoostAndTimeLimits) {
    LoadIsland();
    QuizManager& m = manager();
    // The boost stops at 30: 50 is cut to it, and so is 28 + 5 = 33.
    m.SetCoinBoostAmount(50);
    EXPECT_EQ(m.GetCoinBoostAmount(), 30);
    m.SetCoinBoostAmount(28);
    m.IncreaseCoinBoost(5);
    EXPECT_EQ(m.GetCoinBoostAmount(), 30);
    TakeLog();
    m.ResetCoinBoost();
    EXPECT_EQ(m.GetCoinBoostAmount(), 10);
    EXPECT_TRUE(LogHas(TakeLog(), "info: Coin boost has been reset."));

    StartLevel(1);
    RunUntil(11.0);
    // At 11.0 s 49.25 s are left, so this adds 20.75 s. Another 40 would make 110 but stops at 90,
    // and the text follows without a frame.
    m.IncreaseTime(70.0f - m.currentTime());
    ASSERT_FLOAT_EQ(m.currentTime(), 70.0f);
    m.IncreaseTime(40);
    EXPECT_FLOAT_EQ(m.currentTime(), 90.0f);
    EXPECT_EQ(Text(kTimerText), "01:30");
}

TEST_F(QuizManagerTest, StoredTimeLimitAppliesAtTheNextGame) {
    LoadIsland();
    store().SetFloat("TimeInSeconds", 70.0f);
    // Picks up the limit stored after loading. Called directly and not through the button, so no
    // frame has run yet and the full 70 s can be read.
    ui().StartQuizLevel(0);
    EXPECT_FLOAT_EQ(manager().timeInSeconds, 70.0f);
    EXPECT_FLOAT_EQ(manager().currentTime(), 70.0f);
    Step();
    EXPECT_EQ(Text(kTimerText), "01:09");  // 69.75 s left
}

TEST_F(QuizManagerTest, ABadCategoryPositionStartsNothing) {
    LoadIsland();
    TakeLog();
    // Three categories take the positions 0 to 2, so 3 is the first one past the end.
    manager().StartGame(3, "Level 4");
    EXPECT_EQ(manager().GameStatus(), GameStatus::NEXT);
    EXPECT_TRUE(
        LogHas(TakeLog(), "error: StartGame: no quiz category with questions at position 3"));
}

TEST_F(QuizManagerTest, RetryReloadsTheSceneWithFullHealth) {
    LoadIsland(3);
    StartLevel(1);
    AnswerWrongly();
    ASSERT_FLOAT_EQ(health().currentHealth(), 2.0f);
    manager().Retrybutton();
    // The reload needs this frame. manager() and health() look their objects up at each call, so
    // the checks below read the new scene.
    Step();
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Island");
    EXPECT_FLOAT_EQ(health().currentHealth(), 3.0f);
    EXPECT_EQ(manager().GameStatus(), GameStatus::NEXT);
}

}  // namespace
}  // namespace qw::test

/*
 * Follows a finished time from the controller to the online leaderboard: it is cut to whole
 * seconds, the player is signed in if need be, the score is sent and the outcome is logged. A fake
 * service records the calls and answers after a set number of frames, so the tests move time on
 * with Frames and then compare the recorded calls and the log. Log lines are consumed by TakeLog,
 * so each check covers what was logged since the last one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "EngineTest.h"
#include "FakeOnlineServices.h"
#include "online/LeaderboardManager.h"
#include "platform/Scene.h"

namespace qw::test {
namespace {

class SubmitTimeScoreTest : public EngineTest {
  protected:
    // The fake goes in before the scene loads, so the components meet it from their first frame.
    // One frame then runs and its log lines are dropped, which leaves each test an empty log to
    // start from.
    void SetUp() override {
        EngineTest::SetUp();
        online = &FakeOnlineServices::Install();
        LoadScene([](Scene& scene) {
            SceneObject& root = scene.CreateObject("Leaderboards");
            root.CreateChild("LeaderboardManager").AddComponent<LeaderboardManager>();
            root.CreateChild("LeaderboardManager2").AddComponent<LeaderboardManager2>();
            root.CreateChild("LeaderboardManager3").AddComponent<LeaderboardManager3>();
        });
        Frames(1);
        TakeLog();
    }
    template <class T>
    T& Controller() {
        // Dereferences the search result unchecked, so the scene made in SetUp must still be the
        // active one.
        return *SceneManager::ActiveScene().FindObjectOfType<T>();
    }
    // Points at the fake installed last. A test that installs another has to assign this again, or
    // it would go on setting up and reading the earlier one.
    FakeOnlineServices* online = nullptr;
};

TEST_F(SubmitTimeScoreTest, TheTimeIsSubmittedInWholeSecondsRoundedDownAndNeverNegative) {
    struct Case {
        float time;
        const char* shown;
        double score;
    };
    // The log shows the time as it was given, while the score is cut: 83.9 is logged as 83.9 and
    // sent as 83, and -3 is logged as -3 and sent as 0.
    const Case cases[] = {
        {83.9f, "83.9", 83}, {0.4f, "0.4", 0},     {-3.0f, "-3", 0},
        {42.5f, "42.5", 42}, {120.0f, "120", 120}, {-0.5f, "-0.5", 0},
    };
    online->signedIn = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        // Recorded calls pile up over the rows, so each row checks for one more than before.
        const std::size_t before = online->CallsOf("AddPlayerScore").size();
        Controller<LeaderboardManager>().SubmitTimeScore(c.time);
        Frames(2);
        const auto calls = online->CallsOf("AddPlayerScore");
        ASSERT_EQ(calls.size(), before + 1);
        EXPECT_EQ(calls.back().leaderboardId, "fastest_time");
        EXPECT_EQ(calls.back().score, c.score);
        EXPECT_EQ(TakeLog(),
                  (std::vector<std::string>{
                      std::string("info: Submitting time score to Kelvo: ") + c.shown + " seconds",
                      "info: Score submitted to Kelvo Leaderboard! Score: " +
                          std::to_string(static_cast<long long>(c.score))}));
    }
}

// Converting a float that does not fit the integer type is undefined in C++, so such values need
// handling before the cast. 3e9 lies above 2147483647 and gives that maximum; -3e9 and a value
// that is no number give 0.
TEST_F(SubmitTimeScoreTest, TimesBeyondAWholeNumberOfSecondsSaturate) {
    EXPECT_EQ(LeaderboardController::TimeScore(3e9f), 2147483647);
    EXPECT_EQ(LeaderboardController::TimeScore(-3e9f), 0);
    EXPECT_EQ(LeaderboardController::TimeScore(std::numeric_limits<float>::quiet_NaN()), 0);
}

TEST_F(SubmitTimeScoreTest, EachControllerSubmitsToItsOwnLeaderboard) {
    online->signedIn = true;
    Controller<LeaderboardManager2>().SubmitTimeScore(10);
    Controller<LeaderboardManager3>().SubmitTimeScore(20);
    Frames(2);
    const auto calls = online->CallsOf("AddPlayerScore");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].leaderboardId, "fastest_time2");
    EXPECT_EQ(calls[1].leaderboardId, "fastest_time3");
}

// With a latency of three frames the sign-in goes out within the call itself, is still open after
// two frames and is answered in the third. The score follows in that same frame and takes another
// three frames to be confirmed.
TEST_F(SubmitTimeScoreTest, SignsInFirstWhenNotSignedIn) {
    online->signedIn = false;
    online->latencyFrames = 3;
    Controller<LeaderboardManager>().SubmitTimeScore(50.2f);
    // The controllers' own fetches run beside the submission; only its calls count here.
    const auto submission = [&] {
        std::vector<FakeOnlineServices::Call> calls;
        for (const auto& call : online->calls())
            if (call.operation == "SignInAnonymously" || call.operation == "AddPlayerScore")
                calls.push_back(call);
        return calls;
    };
    ASSERT_EQ(submission().size(), 1u);
    EXPECT_EQ(submission()[0].operation, "SignInAnonymously");
    Frames(2);
    EXPECT_EQ(submission().size(), 1u);  // the sign-in has not answered yet
    Frames(1);
    ASSERT_EQ(submission().size(), 2u);
    EXPECT_EQ(submission()[1].operation, "AddPlayerScore");
    EXPECT_EQ(submission()[1].score, 50);
    // Drops the line logged when the submission began, so that the confirmation is the one line
    // left to compare.
    TakeLog();
    Frames(3);
    EXPECT_EQ(TakeLog(),
              std::vector<std::string>{"info: Score submitted to Kelvo Leaderboard! Score: 50"});
}

TEST_F(SubmitTimeScoreTest, TheAnswerArrivesInALaterFrameNotInTheCall) {
    online->signedIn = true;
    online->latencyFrames = 2;
    Controller<LeaderboardManager>().SubmitTimeScore(30);
    EXPECT_EQ(TakeLog(),
              std::vector<std::string>{"info: Submitting time score to Kelvo: 30 seconds"});
    Frames(1);
    // One frame short of the latency of two, so nothing may have been logged yet.
    EXPECT_TRUE(TakeLog().empty());
    Frames(1);
    EXPECT_EQ(TakeLog(),
              std::vector<std::string>{"info: Score submitted to Kelvo Leaderboard! Score: 30"});
}

TEST_F(SubmitTimeScoreTest, AFailureIsLoggedOnceAndNothingIsRetried) {
    struct Case {
        const char* operation;
        bool signedIn;
        std::size_t submissions;
    };
    // A failed sign-in must keep the score from being sent at all, hence 0 submissions; a failed
    // submission has been sent once, hence 1.
    const Case cases[] = {{"SignInAnonymously", false, 0}, {"AddPlayerScore", true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        // A new fake for each row starts with no recorded calls and no failure left over from the
        // row before.
        online = &FakeOnlineServices::Install();
        online->signedIn = c.signedIn;
        online->Fail(c.operation, "service unavailable");
        Controller<LeaderboardManager>().SubmitTimeScore(12);
        // Runs on for several frames after the failure, so that a retry would show up as a further
        // call or log line.
        Frames(5);
        EXPECT_EQ(online->CallsOf("AddPlayerScore").size(), c.submissions);
        EXPECT_EQ(TakeLog(), (std::vector<std::string>{
                                 "info: Submitting time score to Kelvo: 12 seconds",
                                 "error: Failed to submit score to Kelvo: service unavailable"}));
    }
}

TEST_F(SubmitTimeScoreTest, ASubmissionInFlightCompletesAfterTheSceneIsGone) {
    online->signedIn = true;
    online->latencyFrames = 3;
    Controller<LeaderboardManager>().SubmitTimeScore(77.7f);
    TakeLog();
    // Replaces the scene that held the controller while the answer is still due. The rest of the
    // submission may therefore not rely on the controller or its scene.
    LoadScene([](Scene& scene) { scene.CreateObject("Empty"); }, "Other");
    Frames(4);
    EXPECT_EQ(TakeLog(),
              std::vector<std::string>{"info: Score submitted to Kelvo Leaderboard! Score: 77"});
}

}  // namespace
}  // namespace qw::test

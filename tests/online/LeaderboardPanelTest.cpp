/*
 * Checks how LeaderboardManager fetches, pages and draws a leaderboard, with a fake online service
 * in place of the real one. A test fills the fake's scores or sets its latency or a failure, loads
 * the one-panel scene and lets frames pass, so that answers arrive and reach the labels. It then
 * compares label texts, page numbers, recorded calls and log lines. Scores have to be in the fake
 * before an answer arrives, and frames have to run between a fetch and a look at the rows.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineTest.h"
#include "FakeOnlineServices.h"
#include "online/LeaderboardManager.h"
#include "platform/Clock.h"
#include "platform/Scene.h"

namespace qw::test {
namespace {

// One leaderboard panel: the controller on an object that stays shown, its five rows, rank and
// score lines on a panel of their own.
class LeaderboardPanelTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        online = &FakeOnlineServices::Install();
        online->signedIn = true;
    }
    // Loads the scene anew, so a loop over cases starts from a fresh controller on page 1. Scores
    // the test put into the fake beforehand are what the first fetch finds.
    void Load() {
        LoadScene([](Scene& scene) {
            auto& controller =
                scene.CreateObject("LeaderboardManager").AddComponent<LeaderboardManager>();
            SceneObject& panel = scene.CreateObject("Leaderboard");
            for (int r = 0; r < 5; ++r) {
                SceneObject& row = panel.CreateChild("Row" + std::to_string(r + 1));
                // Both lists are filled from the top row down, so index r in either of them
                // belongs to Row r+1.
                controller.rankNames.push_back(row.CreateChild("Name").AddComponent<TextLabel>());
                controller.rankScores.push_back(row.CreateChild("Score").AddComponent<TextLabel>());
            }
            controller.playerRankText = panel.CreateChild("Rank").AddComponent<TextLabel>();
            // Starts as "-" so that a test can tell an untouched score line from one that was
            // written.
            controller.myScores = panel.CreateChild("MyScore").AddComponent<TextLabel>("-");
        });
    }
    // Entries "Budi1#0001" ... in rank order, scores 10, 11, ...
    void Entries(int count) {
        // A reference into the fake, cleared first: a second call replaces the list even while a
        // scene is running, and a later fetch picks it up. Position n gets the zero-based rank n-1
        // and the score n+9, so position 6 is "Budi6#0001" with 15.
        auto& board = online->scores["fastest_time"];
        board.clear();
        for (int i = 0; i < count; ++i)
            board.push_back(
                {"p" + std::to_string(i), "Budi" + std::to_string(i + 1) + "#0001", i, 10.0 + i});
    }
    // Looked up on each call rather than kept, because several tests load the scene more than
    // once.
    LeaderboardManager& controller() { return At<LeaderboardManager>("LeaderboardManager"); }
    std::string name(int row) {
        return At<TextLabel>("Leaderboard/Row" + std::to_string(row) + "/Name").text();
    }
    std::string score(int row) {
        return At<TextLabel>("Leaderboard/Row" + std::to_string(row) + "/Score").text();
    }
    std::string rank() { return At<TextLabel>("Leaderboard/Rank").text(); }
    std::string myScore() { return At<TextLabel>("Leaderboard/MyScore").text(); }
    // The rows of the page as "name | score" lines, mark-up included.
    std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        for (int r = 1; r <= 5; ++r) rows.push_back(name(r) + " | " + score(r));
        return rows;
    }
    // The text expected for a filled row. With a list made by Entries the score has to be position
    // + 9, as in Row(6, 15).
    static std::string Row(int position, int score) {
        return "<color=#FFFFFF>" + std::to_string(position) + "</color>       <color=#000000>Budi" +
               std::to_string(position) + "</color> | " + std::to_string(score);
    }
    static std::string Empty(int position) { return std::to_string(position) + ". - | -"; }
    // Five frames are enough for an answer at the fake's default latency, yet far less than the
    // second between repeats, so a test can settle without a repeated fetch mixing in.
    void Settle() { Frames(5); }

    // Set by SetUp, and again by a test that installs another fake. The fixture does not own it.
    FakeOnlineServices* online = nullptr;
};

TEST_F(LeaderboardPanelTest, FetchesAtOnceThenBothEverySecondOfGameTime) {
    Load();
    Frames(1);
    ASSERT_EQ(online->CallsOf("GetScores").size(), 1u);
    const auto first = online->CallsOf("GetScores")[0];
    EXPECT_EQ(first.leaderboardId, "fastest_time");
    EXPECT_EQ(first.limit, 100);
    EXPECT_EQ(first.offset, std::nullopt);
    // The rank is not asked for on the first frame, only with the first repeat. After three
    // seconds that makes 1 + 3 list fetches but 3 rank fetches.
    EXPECT_TRUE(online->CallsOf("GetPlayerScore").empty());
    RunSeconds(3);
    EXPECT_EQ(online->CallsOf("GetScores").size(), 4u);
    EXPECT_EQ(online->CallsOf("GetPlayerScore").size(), 3u);
    // Paused, the repeats stand still.
    Clock::SetTimeScale(0);
    RunSeconds(3);
    EXPECT_EQ(online->CallsOf("GetScores").size(), 4u);
    Clock::SetTimeScale(1);
    RunSeconds(1);
    EXPECT_EQ(online->CallsOf("GetScores").size(), 5u);
}

TEST_F(LeaderboardPanelTest, PagesAreCutFromOneListOfAtMostAHundred) {
    struct Case {
        int entries;
        // Entries divided by five, rounded up: 7 entries make 2 pages. An empty list gives 0
        // pages, yet the page shown stays 1.
        int totalPages;
        int nextPresses;  // then the page shown
        int page;
        std::vector<std::string> rows;
    };
    // Page p starts at position (p - 1) * 5 + 1, so page 20 starts at 96 with score 105. Some
    // cases press more often than there are pages, to show that paging stops at the last one; 130
    // entries still end at page 20, since only 100 are asked for.
    const Case cases[] = {
        {0, 0, 1, 1, {Empty(1), Empty(2), Empty(3), Empty(4), Empty(5)}},
        {3, 1, 1, 1, {Row(1, 10), Row(2, 11), Row(3, 12), Empty(4), Empty(5)}},
        {5, 1, 0, 1, {Row(1, 10), Row(2, 11), Row(3, 12), Row(4, 13), Row(5, 14)}},
        {7, 2, 0, 1, {Row(1, 10), Row(2, 11), Row(3, 12), Row(4, 13), Row(5, 14)}},
        {7, 2, 1, 2, {Row(6, 15), Row(7, 16), Empty(8), Empty(9), Empty(10)}},
        {7, 2, 5, 2, {Row(6, 15), Row(7, 16), Empty(8), Empty(9), Empty(10)}},
        {100, 20, 19, 20, {Row(96, 105), Row(97, 106), Row(98, 107), Row(99, 108), Row(100, 109)}},
        {130, 20, 25, 20, {Row(96, 105), Row(97, 106), Row(98, 107), Row(99, 108), Row(100, 109)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.entries) + " entries, " + std::to_string(c.nextPresses) +
                     " presses");
        Entries(c.entries);
        Load();
        // The first list has to arrive before the presses. Until then the last page is not known
        // and paging would run past it.
        Settle();
        EXPECT_EQ(controller().totalPages, c.totalPages);
        for (int i = 0; i < c.nextPresses; ++i) {
            controller().NextPage();
            Settle();
        }
        EXPECT_EQ(controller().currentPage, c.page);
        EXPECT_EQ(Rows(), c.rows);
        for (const auto& call : online->CallsOf("GetScores")) EXPECT_EQ(call.limit, 100);
    }
}

TEST_F(LeaderboardPanelTest, PagingStopsAtTheFirstAndTheLastPage) {
    Entries(12);
    Load();
    Settle();
    const std::size_t fetches = online->CallsOf("GetScores").size();
    controller().PreviousPage();
    EXPECT_EQ(controller().currentPage, 1);
    EXPECT_EQ(online->CallsOf("GetScores").size(), fetches);
    // No frame runs between the two presses: the page number changes inside the call, without
    // waiting for an answer. Twelve entries make three pages, so the third press below has no
    // effect.
    controller().NextPage();
    controller().NextPage();
    EXPECT_EQ(controller().currentPage, 3);
    EXPECT_EQ(online->CallsOf("GetScores").size(), fetches + 2);  // each turn fetches at once
    controller().NextPage();
    EXPECT_EQ(controller().currentPage, 3);
    controller().PreviousPage();
    EXPECT_EQ(controller().currentPage, 2);
}

TEST_F(LeaderboardPanelTest, BeforeTheFirstListArrivesPagingGoesUpToPageTwenty) {
    // Far more frames than the test runs, so no answer arrives and the page count never comes from
    // a list.
    online->latencyFrames = 1000;
    Load();
    Frames(1);
    for (int i = 0; i < 25; ++i) controller().NextPage();
    EXPECT_EQ(controller().currentPage, 20);
}

TEST_F(LeaderboardPanelTest, ARowShowsTheNameBeforeTheHashAndTheScoreAsANumber) {
    // Covers a name with a hash, one without, one too long for the row and one holding mark-up.
    // The scores show that whole numbers get no decimals and that 1e6 is written out in full.
    online->scores["fastest_time"] = {
        {"a", "Budi#5821", 0, 83},
        {"b", "Sari", 1, 83.5},
        {"c", "Alexandrina#1", 2, 90},
        {"d", "<color=red>Evil</color>", 3, 1e6},
    };
    Load();
    Settle();
    EXPECT_EQ(name(1), "<color=#FFFFFF>1</color>       <color=#000000>Budi</color>");
    EXPECT_EQ(score(1), "83");
    EXPECT_EQ(score(2), "83.5");
    EXPECT_EQ(name(3), "<color=#FFFFFF>3</color>       <color=#000000>Alexandr...</color>");
    EXPECT_EQ(score(4), "1000000");
    // Mark-up in a name is drawn as the name's own text, in the row's black.
    const auto runs = At<TextLabel>("Leaderboard/Row4/Name").Runs();
    ASSERT_FALSE(runs.empty());
    // The last run is the name, as the position number and the gap come before it. Had the name's
    // mark-up taken effect, this run would be red.
    EXPECT_EQ(runs.back().text, "<color=red>E...");
    EXPECT_EQ(runs.back().color, (Color{0, 0, 0, 1}));
}

TEST_F(LeaderboardPanelTest, TheRankLineShowsTheOwnEntryOrWhyNot) {
    struct Case {
        const char* name;
        std::optional<LeaderboardEntry> own;
        bool fails;
        const char* rank;
        const char* myScore;
        std::vector<std::string> log;
    };
    // Ranks from the service count from zero, so 0 shows as #1 and 3 as #4. A negative rank is
    // treated like a missing entry, and the score line is left alone. After a failure the loading
    // text stays.
    const Case cases[] = {
        {"first place",
         LeaderboardEntry{"fake-player", "Andi", 0, 83},
         false,
         "Your Rank: #1",
         "83",
         {}},
        {"fourth place",
         LeaderboardEntry{"fake-player", "Andi", 3, 42.5},
         false,
         "Your Rank: #4",
         "42.5",
         {}},
        {"negative rank",
         LeaderboardEntry{"fake-player", "Andi", -1, 7},
         false,
         "Your Rank: Not Found",
         "-",
         {}},
        {"no entry", std::nullopt, false, "Your Rank: Not Found", "-", {}},
        {"failure",
         std::nullopt,
         true,
         "Loading your rank...",
         "-",
         {"error: Gagal mengambil data rank pemain: not signed in"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fake per case keeps scores, failures and recorded calls of the previous case out
        // of this one. It has to be in place before Load, whose scene starts fetching on its first
        // frame.
        online = &FakeOnlineServices::Install();
        if (c.own) online->scores["fastest_time"] = {*c.own};
        if (c.fails) online->Fail("GetPlayerScore", "not signed in");
        Load();
        Frames(1);
        // Empties the log of whatever start-up wrote, so the comparison below sees just the lines
        // of this rank fetch.
        TakeLog();
        controller().FetchPlayerRank();
        Settle();
        EXPECT_EQ(rank(), c.rank);
        EXPECT_EQ(myScore(), c.myScore);
        EXPECT_EQ(TakeLog(), c.log);
    }
}

TEST_F(LeaderboardPanelTest, AFailedFetchLogsAndKeepsTheRows) {
    Entries(3);
    Load();
    Settle();
    online->Fail("GetScores", "network down");
    controller().FetchLeaderboard();
    Settle();
    EXPECT_EQ(TakeLog(),
              std::vector<std::string>{"error: Gagal mengambil data leaderboard: network down"});
    EXPECT_EQ(Rows(),
              (std::vector<std::string>{Row(1, 10), Row(2, 11), Row(3, 12), Empty(4), Empty(5)}));
}

// Each answer draws the page current when it arrives; the last to arrive decides the rows.
TEST_F(LeaderboardPanelTest, AnAnswerArrivingAfterThePageChangedDrawsTheNewPage) {
    Entries(12);
    Load();
    Settle();
    // Applies to requests made from here on. The fetch below keeps its ten frames even though the
    // latency drops to two before the page turn, and so the later request answers first.
    online->latencyFrames = 10;
    controller().FetchLeaderboard();
    Frames(1);
    online->latencyFrames = 2;
    controller().NextPage();
    Settle();
    // The part of Row before " | " is the text of the name label alone.
    EXPECT_EQ(name(1), Row(6, 15).substr(0, Row(6, 15).find(" | ")));
    // The older fetch, started on page 1, answers last with a shorter list: it draws page 2.
    online->scores["fastest_time"].resize(7);
    // Brings in the older answer. The fake reads its scores when it answers, so this one carries
    // the 7 entries left by the resize and gives two pages instead of three.
    Frames(10);
    EXPECT_EQ(controller().currentPage, 2);
    EXPECT_EQ(controller().totalPages, 2);
    EXPECT_EQ(Rows(),
              (std::vector<std::string>{Row(6, 15), Row(7, 16), Empty(8), Empty(9), Empty(10)}));
}

TEST_F(LeaderboardPanelTest, SlowAnswersOverlapWithoutWaitingForEachOther) {
    Entries(3);
    online->latencyFrames = 150;  // two and a half seconds
    Load();
    // Fetches start at 0, 1 and 2 seconds, while the first answer is due only at about 2.5. The
    // further second below lets it arrive.
    RunSeconds(2.1);
    EXPECT_EQ(online->CallsOf("GetScores").size(), 3u);
    EXPECT_EQ(name(1), "");  // nothing has answered yet
    RunSeconds(1);
    EXPECT_EQ(Rows(),
              (std::vector<std::string>{Row(1, 10), Row(2, 11), Row(3, 12), Empty(4), Empty(5)}));
}

TEST_F(LeaderboardPanelTest, TheRepeatsRunWhileThePanelIsHidden) {
    Entries(2);
    Load();
    Object("Leaderboard").SetActive(false);
    Settle();
    Entries(6);
    // Long enough for one repeat and its answer. Row 5 was empty with two entries, and no frame
    // runs after the panel is shown again, so its new text must have been drawn while hidden.
    RunSeconds(1.1);
    Object("Leaderboard").SetActive(true);
    EXPECT_EQ(controller().totalPages, 2);
    EXPECT_EQ(name(5), Row(5, 14).substr(0, Row(5, 14).find(" | ")));
}

TEST_F(LeaderboardPanelTest, AddScoreToLeaderboardSendsTheScoreAsItIs) {
    // Signed out on purpose: the score is still sent, and the check on SignInAnonymously shows
    // that the controller makes no attempt to sign in first.
    online->signedIn = false;
    Load();
    Frames(1);
    TakeLog();
    controller().AddScoreToLeaderboard(-5);
    Settle();
    const auto calls = online->CallsOf("AddPlayerScore");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].score, -5);
    EXPECT_EQ(calls[0].leaderboardId, "fastest_time");
    EXPECT_TRUE(online->CallsOf("SignInAnonymously").empty());
    EXPECT_EQ(TakeLog(), std::vector<std::string>{"info: Skor berhasil dikirim ke leaderboard!"});
    online->Fail("AddPlayerScore", "not signed in");
    controller().AddScoreToLeaderboard(10);
    Settle();
    EXPECT_EQ(TakeLog(), std::vector<std::string>{"error: Gagal mengirim skor: not signed in"});
}

}  // namespace
}  // namespace qw::test

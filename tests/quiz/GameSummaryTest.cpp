#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "QuizSceneFixture.h"
#include "data/SaveKeys.h"
#include "engine/runtime/Runtime.h"
#include "online/ChatView.h"
#include "platform/UiMetrics.h"
#include "quiz/GameSummary.h"

// The end panels on the island say what happened in the game and list the questions answered
// wrongly with their right answers.
namespace qw::test {
namespace {

class GameSummaryTest : public QuizSceneTest {
  protected:
    std::string Summary(const char* panel) { return Text(std::string(panel) + "/Summary"); }
    std::string Review(const char* panel) { return Text(std::string(panel) + "/Review"); }
    // Answers the question on screen wrongly and returns what the review should say of it.
    std::string MissQuestion() {
        const Question q = manager().selectedQuestion();
        AnswerWrongly();
        return "\n" + q.questionInfo + " - " + q.correctAns;
    }
};

TEST_F(GameSummaryTest, ACompletedGameShowsItsFiguresAndExactlyTheWrongAnswers) {
    LoadIsland(4);
    StartLevel(1);
    AnswerCorrectly();
    WaitForNextQuestion();
    std::string missed = MissQuestion();
    WaitForNextQuestion();
    AnswerCorrectly();
    WaitForNextQuestion();
    missed += MissQuestion();
    Step();
    ASSERT_TRUE(Shown(kGameCompletePanel));
    // Four answers, each followed by the 0.4 s pause: 3.5 s of frames from the start.
    EXPECT_EQ(Summary(kGameCompletePanel),
              "Every question answered!\nScore: 100    Correct: 2 of 4\nTime: 0:03    Coins "
              "earned: 20");
    EXPECT_EQ(Review(kGameCompletePanel), "To learn from:" + missed);
}

TEST_F(GameSummaryTest, AGameLostOnHealthSaysSoAndOnlyCountsWhatWasAnswered) {
    store().SetInt(keys::CoinBoostAmount.name, 25);
    store().SetInt(keys::HasPurchasedCoinBoost.name, 1);
    LoadIsland(5);
    health().SetHealth(1);
    StartLevel(2);
    AnswerCorrectly();
    WaitForNextQuestion();
    const std::string missed = MissQuestion();
    ASSERT_TRUE(Shown(kGameOverPanel));
    const std::string summary = Summary(kGameOverPanel);
    EXPECT_TRUE(summary.starts_with("Out of health!\nScore: 50    Correct: 1 of 2\nTime: "))
        << summary;
    EXPECT_TRUE(summary.ends_with("Coins earned: 25")) << summary;
    EXPECT_EQ(Review(kGameOverPanel), "To learn from:" + missed);
}

TEST_F(GameSummaryTest, AGameThatRanOutOfTimeSaysSo) {
    store().SetFloat(keys::TimeInSeconds.name, 1.0f);
    LoadIsland(5);
    StartLevel(1);
    RunUntil(3.0);
    ASSERT_TRUE(Shown(kGameOverPanel));
    EXPECT_EQ(Summary(kGameOverPanel),
              "Time is up!\nScore: 0    Correct: 0 of 0\nTime: 0:01    Coins earned: 0");
    EXPECT_EQ(Review(kGameOverPanel), "No wrong answers. Well done!");
}

TEST_F(GameSummaryTest, TheTimerTurnsRedInTheLastTenSecondsOnly) {
    store().SetFloat(keys::TimeInSeconds.name, 12.0f);
    LoadIsland(5);
    const Color normal = At<TextLabel>(kTimerText).color();
    StartLevel(1);
    EXPECT_EQ(At<TextLabel>(kTimerText).color(), normal);
    RunUntil(3.0);  // under ten seconds left
    const Color red = At<TextLabel>(kTimerText).color();
    EXPECT_GT(red.r, red.g + 0.5f);
    Press("Canvas/QuizPanel/StopButton");
    EXPECT_EQ(At<TextLabel>(kTimerText).color(), normal);
}

// The review pages by what its box holds on the screen it is drawn on (headless as in a window):
// a page's lines fit the box and a question more would not, on either screen; the landscape
// box, wider, holds at least as many questions a page as the portrait one.
TEST_F(GameSummaryTest, TheReviewPagesByWhatItsBoxHoldsOnEitherScreen) {
    auto category = TextCategory("Long", 8);
    auto questions = std::make_shared<QuizDataScriptable>(*category);
    for (Question& q : questions->questions)
        q.questionInfo += ": which of these words would a careful reader choose to end it with?";
    LoadIsland({questions, TextCategory("Second", 3), TextCategory("Third", 3)});
    health().StartingHealth(10);
    health().ResetHealth();
    StartLevel(1);
    for (int i = 0; i < 8; ++i) {
        AnswerWrongly();
        WaitForNextQuestion();
    }
    ASSERT_TRUE(Shown(kGameCompletePanel));
    const GameSummary& summary = *SceneManager::ActiveScene().FindObjectOfType<GameSummary>();
    const std::vector<Question>& missed = manager().gameReport().missed;
    ASSERT_EQ(missed.size(), 8u);
    const SceneObject& review = Object(std::string(kGameCompletePanel) + "/Review");
    std::size_t perPage[2] = {};
    for (const bool portrait : {false, true}) {
        SCOPED_TRACE(portrait ? "portrait" : "landscape");
        engine::Runtime::Get().SetUiSurface(portrait ? 720 : 1280, portrait ? 1280 : 720);
        Step();
        const std::optional<TextFit> box = MeasureText(review, "");
        ASSERT_TRUE(box);
        EXPECT_EQ(summary.reviewBox().lines, box->capacity);
        const std::string page = Review(kGameCompletePanel);
        const std::size_t shown =
            static_cast<std::size_t>(std::count(page.begin(), page.end(), '\n'));
        ASSERT_GE(shown, 1u) << page;
        EXPECT_LE(MeasureText(review, page)->lines, box->capacity) << page;
        const std::string more = GameSummary::ReviewText(missed, 0, shown + 1, summary.reviewBox());
        EXPECT_GT(MeasureText(review, more)->lines, box->capacity) << more;
        perPage[portrait ? 1 : 0] = shown;
    }
    EXPECT_GE(perPage[0], perPage[1]);
}

TEST(GameSummaryReview, ListsTheFirstQuestionsAndCountsTheRestWithTheirWordsKeptPlain) {
    std::vector<Question> missed(6);
    for (int i = 0; i < 6; ++i) {
        missed[i].questionInfo = "Q" + std::to_string(i + 1);
        missed[i].correctAns = "A" + std::to_string(i + 1);
    }
    missed[0].questionInfo = "Is <color=red>x</color> red?";
    const std::string review = GameSummary::ReviewText(missed, 0, 4);
    EXPECT_EQ(review.substr(review.rfind('\n') + 1), "Q4 - A4");
    EXPECT_EQ(review.find("\nQ5"), std::string::npos);
    EXPECT_EQ(TextLabel(review).PlainText().find("Is <color=red>x</color> red? - A1"),
              std::string("To learn from (1-4 of 6):\n").size());
    // Past the end it shows the last one; a page as long as the list needs no counts.
    EXPECT_EQ(GameSummary::ReviewText(missed, 9, 4), "To learn from (6-6 of 6):\nQ6 - A6");
    EXPECT_EQ(GameSummary::ReviewText(missed, 0, 6).substr(0, 15), "To learn from:\n");
}

// A page takes the questions its box holds, counted in wrapped lines under the heading, never more
// than the most a page shows; a question too long for the box on its own is cut at its end.
TEST(GameSummaryReview, APageHoldsWhatItsBoxHolds) {
    auto questions = [](std::initializer_list<std::size_t> lengths) {
        std::vector<Question> missed;
        for (const std::size_t length : lengths) {
            Question q;
            q.questionInfo = std::string(length - 4, 'q');  // "q...q - A": `length` characters
            q.correctAns = "A";
            missed.push_back(q);
        }
        return missed;
    };
    struct Case {
        std::vector<Question> missed;
        std::size_t first, most;
        int columns, lines;
        std::size_t length;
    };
    const Case cases[] = {
        {questions({10, 10, 10, 10, 10, 10}), 0, 4, 0, 0, 4},   // no box: the count
        {questions({10, 10, 10, 10, 10, 10}), 0, 4, 30, 6, 4},  // one line each
        {questions({10, 10, 10, 10, 10, 10}), 4, 4, 30, 6, 2},  // the rest
        {questions({40, 40, 40, 10}), 0, 4, 30, 6, 2},          // 1 + 2 + 2 lines, and 2 more
        {questions({40, 40, 40}), 1, 4, 30, 6, 2},              // from the second on
        {questions({200, 10}), 0, 4, 30, 6, 1},                 // alone, however long
        {questions({10, 10, 10}), 0, 4, 30, 2, 1},              // the heading takes a line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.missed[0].questionInfo.size()) + " from " +
                     std::to_string(c.first) + " in " + std::to_string(c.columns) + " x " +
                     std::to_string(c.lines));
        EXPECT_EQ(GameSummary::PageLength(c.missed, c.first, c.most, c.columns, c.lines), c.length);
    }
    // The long one alone, cut to the five lines under its heading, its right answer kept: words
    // are cut at a space, one long word at a character (never inside a UTF-8 sequence).
    Question worded;
    worded.questionInfo =
        "Which of the planets that go round the Sun is the one that is closest "
        "to it, and so the hottest by day and the fastest round its orbit?";
    worded.correctAns = "Mercury";
    Question word;
    word.questionInfo = std::string(60, 'q') + "\xC3\xA9" + std::string(140, 'q');
    word.correctAns = "A";
    for (const Question& question : {questions({200, 10})[0], worded, word}) {
        const std::vector<Question> missed = {question, question};
        const std::string page = GameSummary::ReviewText(missed, 0, 1, 30, 6);
        EXPECT_EQ(page.substr(0, page.find('\n')), "To learn from (1-1 of 2):");
        const std::string entry = page.substr(page.find('\n') + 1);
        EXPECT_TRUE(entry.ends_with("\xE2\x80\xA6 - " + question.correctAns)) << entry;
        EXPECT_EQ(entry.substr(0, 10), question.questionInfo.substr(0, 10));
        EXPECT_LE(ChatView::WrapLines(entry, 29).size(), 5u) << entry;
        EXPECT_TRUE(ChatView::WrapLines(entry + " and more", 29).size() > 5u ||
                    entry.find(' ') != std::string::npos)
            << "cut shorter than the box needs: " << entry;
    }
    // An answer too long for the box is itself cut at the box's end.
    Question longAnswer;
    longAnswer.questionInfo = "Why?";
    longAnswer.correctAns = std::string(300, 'a');
    const std::string cut = GameSummary::ReviewText({longAnswer}, 0, 1, 30, 6);
    EXPECT_TRUE(cut.ends_with("\xE2\x80\xA6")) << cut;
    EXPECT_LE(ChatView::WrapLines(cut.substr(cut.find('\n') + 1), 29).size(), 5u);
    // A page of several keeps its questions whole.
    EXPECT_EQ(GameSummary::ReviewText(questions({10, 10}), 0, 2, 30, 6),
              "To learn from:\nqqqqqq - A\nqqqqqq - A");
}

}  // namespace
}  // namespace qw::test

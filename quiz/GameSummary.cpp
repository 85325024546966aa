#include "quiz/GameSummary.h"

#include <algorithm>
#include <cmath>

#include "platform/Format.h"

namespace qw {

namespace {
// Minutes and seconds, as the timer shows them.
std::string Duration(float seconds) {
    const long whole = std::lround(std::max(0.0f, seconds));
    const long s = whole % 60;
    return std::to_string(whole / 60) + ":" + (s < 10 ? "0" : "") + std::to_string(s);
}
}  // namespace

std::string GameSummary::SummaryText(const QuizManager::GameReport& report, std::int32_t score,
                                     std::int32_t correct) {
    const char* reason = report.outOfHealth ? "Out of health!"
                         : report.timeUp    ? "Time is up!"
                                            : "Every question answered!";
    return std::string(reason) + "\nScore: " + FormatNumber(score) +
           "    Correct: " + FormatNumber(correct) + " of " + FormatNumber(report.answered) +
           "\nTime: " + Duration(report.timeTaken) +
           "    Coins earned: " + FormatNumber(report.coinsEarned);
}

std::string GameSummary::ReviewText(const std::vector<Question>& missed, std::size_t length) {
    if (missed.empty()) return "No wrong answers. Well done!";
    std::string text = "To learn from:";
    for (std::size_t i = 0; i < missed.size() && i < length; ++i)
        // The content's own words never turn into colour mark-up.
        text += "\n" + EscapeMarkup(missed[i].questionInfo) + " - " +
                EscapeMarkup(missed[i].correctAns);
    if (missed.size() > length)
        text += "\nand " + FormatNumber(static_cast<long long>(missed.size() - length)) + " more";
    return text;
}

void GameSummary::OnFrame() {
    Fill(gameOver);
    Fill(gameComplete);
}

void GameSummary::Fill(const Panel& panel) const {
    if (!quizManager || !panel.panel || !panel.panel->activeInScene()) return;
    const QuizManager& quiz = *quizManager;
    if (panel.summary) {
        const std::string text =
            SummaryText(quiz.gameReport(), quiz.gameScore(), quiz.correctAnswerCount());
        if (panel.summary->text() != text) panel.summary->SetText(text);
    }
    if (panel.review) {
        const std::string text = ReviewText(quiz.gameReport().missed, reviewLength);
        if (panel.review->text() != text) panel.review->SetText(text);
    }
}

}  // namespace qw

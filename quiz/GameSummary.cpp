#include "quiz/GameSummary.h"

#include <algorithm>
#include <cmath>

#include "data/SaveKeys.h"
#include "platform/Format.h"

namespace qw {

namespace {
// Minutes and seconds, as the timer shows them.
std::string Duration(double seconds) {
    const long whole = std::lround(std::max(0.0, seconds));
    const long s = whole % 60;
    return std::to_string(whole / 60) + ":" + (s < 10 ? "0" : "") + std::to_string(s);
}

void SetShown(const Ref<SceneObject>& object, bool shown) {
    if (object && object->activeSelf() != shown) object->SetActive(shown);
}

bool Shown(const GameSummary::Panel& panel) {
    return panel.panel && panel.panel->activeInScene();
}
}  // namespace

std::string GameSummary::SummaryText(const QuizManager::GameReport& report, std::int32_t score,
                                     std::int32_t correct,
                                     const std::optional<LeaderboardEntry>& ownTime) {
    const char* reason = report.outOfHealth ? "Out of health!"
                         : report.timeUp    ? "Time is up!"
                                            : "Every question answered!";
    std::string text = std::string(reason) + "\nScore: " + FormatNumber(score) +
                       "    Correct: " + FormatNumber(correct) + " of " +
                       FormatNumber(report.answered) + "\nTime: " + Duration(report.timeTaken) +
                       "    Coins earned: " + FormatNumber(report.coinsEarned);
    if (ownTime)
        text += "\nYour best time: " + Duration(ownTime->score) + ", rank #" +
                FormatNumber(static_cast<long long>(ownTime->rank) + 1) + " on the leaderboard";
    return text;
}

std::string GameSummary::ReviewText(const std::vector<Question>& missed, std::size_t first,
                                    std::size_t length) {
    if (missed.empty()) return "No wrong answers. Well done!";
    length = std::max<std::size_t>(1, length);
    first = std::min(first, missed.size() - 1);
    const std::size_t end = std::min(missed.size(), first + length);
    std::string text = "To learn from";
    if (missed.size() > length)
        text += " (" + FormatNumber(static_cast<long long>(first + 1)) + "-" +
                FormatNumber(static_cast<long long>(end)) + " of " +
                FormatNumber(static_cast<long long>(missed.size())) + ")";
    text += ":";
    for (std::size_t i = first; i < end; ++i)
        // The content's own words never turn into colour mark-up.
        text += "\n" + EscapeMarkup(missed[i].questionInfo) + " - " +
                EscapeMarkup(missed[i].correctAns);
    return text;
}

std::size_t GameSummary::LastFirst() const {
    const std::size_t missed = quizManager ? quizManager->gameReport().missed.size() : 0;
    return missed > reviewLength ? missed - reviewLength : 0;
}

void GameSummary::ScrollUp() {
    first_ = first_ > reviewLength ? first_ - reviewLength : 0;
}

void GameSummary::ScrollDown() {
    first_ = std::min(first_ + reviewLength, LastFirst());
}

std::optional<LeaderboardEntry> GameSummary::OwnTime() const {
    const std::string& level = quizManager->currentCategory();
    for (std::size_t i = 0; i < leaderboards.size(); ++i)
        if (level == keys::LevelLabel(static_cast<int>(i) + 1) && leaderboards[i])
            return leaderboards[i]->playerEntry();
    return std::nullopt;
}

void GameSummary::OnFrame() {
    // Each end panel opens on the first page of its review.
    if (!Shown(gameOver) && !Shown(gameComplete)) first_ = 0;
    Fill(gameOver);
    Fill(gameComplete);
}

void GameSummary::Fill(const Panel& panel) {
    if (!quizManager || !Shown(panel)) return;
    const QuizManager& quiz = *quizManager;
    if (panel.summary) {
        const std::string text =
            SummaryText(quiz.gameReport(), quiz.gameScore(), quiz.correctAnswerCount(), OwnTime());
        if (panel.summary->text() != text) panel.summary->SetText(text);
    }
    first_ = std::min(first_, LastFirst());
    if (panel.review) {
        const std::string text = ReviewText(quiz.gameReport().missed, first_, reviewLength);
        if (panel.review->text() != text) panel.review->SetText(text);
    }
    SetShown(panel.scrollUp, first_ > 0);
    SetShown(panel.scrollDown, first_ < LastFirst());
}

}  // namespace qw

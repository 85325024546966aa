/*
 * Fetches leaderboard data into text labels and sends quiz results to the online service.
 * Repeating calls set up on the first frame, and page turns, start coroutines that wait for an
 * answer and then write the labels. Their tasks are discarded, so each coroutine catches its own
 * exceptions, and an outcome shows only in the labels or the log. List answers and page turns
 * share state: an answer recomputes totalPages, which limits NextPage, and is drawn for whatever
 * currentPage is by then.
 */
#include "online/LeaderboardController.h"

#include <cmath>
#include <exception>
#include <limits>
#include <optional>

#include "online/PlayerNames.h"
#include "platform/Format.h"
#include "platform/Log.h"
#include "platform/Online.h"

namespace qw {
namespace {
constexpr int kFetchedEntries = 100;
constexpr float kRepeatSeconds = 1.0f;

void Show(const std::vector<Ref<TextLabel>>& labels, std::size_t row, std::string text) {
    // A row without its label is skipped: the scene promises five, a shorter list draws fewer.
    if (row < labels.size())
        if (TextLabel* label = labels[row].get()) label->SetText(std::move(text));
}
}  // namespace

std::int64_t LeaderboardController::TimeScore(float timeSpent) {
    // Rounded down to a 32-bit integer first; a time beyond its range saturates instead of
    // wrapping, and NaN counts as no time at all.
    constexpr double kMin = std::numeric_limits<std::int32_t>::min();
    constexpr double kMax = std::numeric_limits<std::int32_t>::max();
    if (std::isnan(timeSpent)) return 0;
    const double floored = std::floor(static_cast<double>(timeSpent));
    // Clamping has to come before the cast, because converting a double outside the 32-bit range
    // is undefined behaviour. 83.9 gives 83 and 3e9 gives 2147483647; -0.5 floors to -1, which the
    // return below turns into 0.
    const auto whole = static_cast<std::int32_t>(floored < kMin   ? kMin
                                                 : floored > kMax ? kMax
                                                                  : floored);
    return whole < 0 ? 0 : static_cast<std::int64_t>(whole);
}

// For "Bartholomew#1234" the part before the hash is 11 units long, so the row shows
// "Bartholo...".
std::string LeaderboardController::RowText(int position, std::string_view playerName) {
    // Shortened first, so the cut counts the name's own characters, then escaped.
    return "<color=#FFFFFF>" + std::to_string(position) + "</color>       <color=#000000>" +
           EscapeMarkup(ShortenedName(NameBeforeHash(playerName))) + "</color>";
}

void LeaderboardController::OnFirstFrame() {
    FetchLeaderboard();
    InvokeEvery(QW_METHOD(FetchLeaderboard), kRepeatSeconds, kRepeatSeconds);
    InvokeEvery(QW_METHOD(FetchPlayerRank), kRepeatSeconds, kRepeatSeconds);
}

void LeaderboardController::FetchLeaderboard() {
    // No one waits for a fetch; its coroutine keeps this component alive until it ends.
    static_cast<void>(FetchLeaderboardAsync());
}

Task<> LeaderboardController::FetchLeaderboardAsync() {
    std::exception_ptr failure;
    try {
        const std::vector<LeaderboardEntry> entries = co_await Online().Leaderboards().GetScores(
            std::string(LeaderboardId), std::nullopt, kFetchedEntries);
        const auto n = static_cast<std::int64_t>(entries.size());
        // Dividing as floats lets a partly filled page count: 12 entries give ceil(2.4) = 3 pages.
        // An empty list gives 0, and NextPage then stays put.
        totalPages = static_cast<std::int32_t>(
            std::ceil(static_cast<float>(n) / static_cast<float>(ranksPerPage)));
        // The page current now, after the answer arrived: a page turned meanwhile is the one drawn.
        const std::int64_t start = (static_cast<std::int64_t>(currentPage) - 1) * ranksPerPage;
        // Rows are first reset to their number and a dash, so those past the end of the list don't
        // keep names from an earlier answer. On page 3 start is 10 and the rows are numbered 11 to
        // 15.
        for (std::size_t r = 0; r < static_cast<std::size_t>(ranksPerPage); ++r) {
            Show(rankNames, r,
                 FormatNumber(static_cast<long long>(start) + static_cast<long long>(r) + 1) +
                     ". -");
            Show(rankScores, r, "-");
        }
        // i indexes the whole list, not the page: with 12 entries on page 3 it takes 10 and 11 and
        // fills rows 0 and 1. Starting no lower than 0 keeps a currentPage below 1 from producing
        // a negative index.
        for (std::int64_t i = std::max<std::int64_t>(start, 0); i < start + ranksPerPage && i < n;
             ++i) {
            const auto r = static_cast<std::size_t>(i - start);
            const LeaderboardEntry& entry = entries[static_cast<std::size_t>(i)];
            Show(rankNames, r, RowText(static_cast<int>(i + 1), entry.playerName));
            Show(rankScores, r, FormatNumber(entry.score));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) Log::Error("Gagal mengambil data leaderboard: " + ErrorMessage(failure));
}

void LeaderboardController::FetchPlayerRank() {
    static_cast<void>(FetchPlayerRankAsync());
}

Task<> LeaderboardController::FetchPlayerRankAsync() {
    std::exception_ptr failure;
    try {
        const std::optional<LeaderboardEntry> entry =
            co_await Online().Leaderboards().GetPlayerScore(std::string(LeaderboardId));
        // Ranks count from 0, so rank 0 is shown as #1; a negative rank is handled like a missing
        // entry.
        if (entry && entry->rank >= 0) {
            playerEntry_ = entry;
            if (TextLabel* label = playerRankText.get())
                label->SetText("Your Rank: #" +
                               FormatNumber(static_cast<long long>(entry->rank) + 1));
            if (TextLabel* label = myScores.get()) label->SetText(FormatNumber(entry->score));
        } else {
            playerEntry_.reset();
            if (TextLabel* label = playerRankText.get()) label->SetText("Your Rank: Not Found");
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // A failed request says nothing about the player's place, so playerEntry_ and the score line
    // keep their values, whereas an answer without an entry clears playerEntry_.
    if (failure) {
        Log::Error("Gagal mengambil data rank pemain: " + ErrorMessage(failure));
        if (TextLabel* label = playerRankText.get()) label->SetText("Loading your rank...");
    }
}

// Until the first list answer, totalPages is its initial 20, which matches 100 entries at 5 a
// page.
void LeaderboardController::NextPage() {
    if (currentPage < totalPages) {
        ++currentPage;
        FetchLeaderboard();
    }
}

void LeaderboardController::PreviousPage() {
    if (currentPage > 1) {
        --currentPage;
        FetchLeaderboard();
    }
}

void LeaderboardController::SubmitTimeScore(float timeSpent) {
    // No one waits for the submission; its coroutine keeps this component alive until it ends.
    static_cast<void>(SubmitTimeScoreAsync(timeSpent));
}

Task<> LeaderboardController::SubmitTimeScoreAsync(float timeSpent) {
    Log::Info("Submitting time score to Kelvo: " + FormatNumber(timeSpent) + " seconds");
    std::exception_ptr failure;
    try {
        AuthenticationService& authentication = Online().Authentication();
        // Signing in must finish before the score is sent; if it throws, control goes to the
        // handler and nothing is submitted.
        if (!authentication.IsSignedIn()) co_await authentication.SignInAnonymously();
        const std::int64_t score = TimeScore(timeSpent);
        co_await Online().Leaderboards().AddPlayerScore(std::string(LeaderboardId),
                                                        static_cast<double>(score));
        Log::Info("Score submitted to Kelvo Leaderboard! Score: " +
                  FormatNumber(static_cast<long long>(score)));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) Log::Error("Failed to submit score to Kelvo: " + ErrorMessage(failure));
}

void LeaderboardController::AddScoreToLeaderboard(std::int32_t score) {
    static_cast<void>(AddScoreToLeaderboardAsync(score));
}

// Unlike the timed path, this one applies no lower limit, so a negative score is sent unchanged.
Task<> LeaderboardController::AddScoreToLeaderboardAsync(std::int32_t score) {
    std::exception_ptr failure;
    try {
        co_await Online().Leaderboards().AddPlayerScore(std::string(LeaderboardId),
                                                        static_cast<double>(score));
        Log::Info("Skor berhasil dikirim ke leaderboard!");
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) Log::Error("Gagal mengirim skor: " + ErrorMessage(failure));
}

}  // namespace qw

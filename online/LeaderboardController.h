#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Component.h"
#include "platform/Online.h"
#include "platform/Ref.h"
#include "platform/Task.h"
#include "platform/Ui.h"

namespace qw {

// One time leaderboard of the online leaderboard service: it receives the completion times of
// one quiz category and renders its list on a panel, five rows a page, with the player's own rank.
// LeaderboardManager, LeaderboardManager2 and LeaderboardManager3 are this design with their own
// leaderboard id.
class LeaderboardController : public Component {
  public:
    const std::string_view LeaderboardId;

    std::vector<Ref<TextLabel>> rankNames;   // one per row: position and name; at least 5
    std::vector<Ref<TextLabel>> rankScores;  // one per row: score; at least 5
    std::int32_t currentPage = 1;
    static constexpr std::int32_t ranksPerPage = 5;
    std::int32_t totalPages = 20;
    Ref<TextLabel> playerRankText;
    std::string playerId;
    Ref<TextLabel> myScores;

    // Submits a completion time in whole seconds (rounded down, never negative), signing in
    // anonymously first when needed. Returns at once; the submission runs on its own and logs
    // its outcome.
    void SubmitTimeScore(float timeSpent);
    // Submits `score` as it is, without a sign-in check.
    void AddScoreToLeaderboard(std::int32_t score);
    // Fetches the top 100 and renders the current page when the answer arrives. Fetches are not
    // serialised: the one that completes last decides the rows.
    void FetchLeaderboard();
    // Fetches the player's own entry into the rank and score lines.
    void FetchPlayerRank();
    void NextPage();
    void PreviousPage();

    // The player's own entry from the last answer that had one (a place, rank 0 or more); empty
    // before that and after an answer without one.
    const std::optional<LeaderboardEntry>& playerEntry() const noexcept { return playerEntry_; }

    // The score a completion time is submitted as.
    static std::int64_t TimeScore(float timeSpent);
    // The text of a row's name label for the entry at `position` (from 1): the name before "#",
    // shortened, drawn as plain text inside the row's colour mark-up.
    static std::string RowText(int position, std::string_view playerName);

    void OnFirstFrame() override;

  protected:
    explicit LeaderboardController(std::string_view leaderboardId) : LeaderboardId(leaderboardId) {}

  private:
    Task<> SubmitTimeScoreAsync(float timeSpent);
    Task<> AddScoreToLeaderboardAsync(std::int32_t score);
    Task<> FetchLeaderboardAsync();
    Task<> FetchPlayerRankAsync();

    std::optional<LeaderboardEntry> playerEntry_;
};

}  // namespace qw

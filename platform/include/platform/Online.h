#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/Task.h"

// The online-services layer: initialisation, the authentication service (anonymous sign-in,
// player id, player name) and the leaderboard service. Every operation is an awaitable Task;
// a failure is a TaskError (AuthenticationError for a refused sign-in) carrying its message.
namespace qw {

class AuthenticationError : public TaskError {
  public:
    using TaskError::TaskError;
};

struct LeaderboardEntry {
    std::string playerId;
    std::string playerName;  // may carry "#" and a suffix after the chosen name
    int rank = -1;           // from 0; negative means no place
    double score = 0;
};

class AuthenticationService {
  public:
    virtual ~AuthenticationService() = default;
    virtual bool IsSignedIn() const = 0;
    virtual Task<> SignInAnonymously() = 0;
    virtual std::string PlayerId() const = 0;
    // Completes with the name as the service stored it.
    virtual Task<std::string> UpdatePlayerName(std::string name) = 0;
};

class LeaderboardService {
  public:
    virtual ~LeaderboardService() = default;
    // Entries in rank order; without a limit, the service's default page size.
    virtual Task<std::vector<LeaderboardEntry>> GetScores(std::string leaderboardId,
                                                          std::optional<int> offset,
                                                          std::optional<int> limit) = 0;
    virtual Task<LeaderboardEntry> AddPlayerScore(std::string leaderboardId, double score) = 0;
    // The signed-in player's own entry; empty when the player has none.
    virtual Task<std::optional<LeaderboardEntry>> GetPlayerScore(std::string leaderboardId) = 0;
};

class OnlineServices {
  public:
    virtual ~OnlineServices() = default;
    virtual Task<> Initialize() = 0;
    virtual AuthenticationService& Authentication() = 0;
    virtual LeaderboardService& Leaderboards() = 0;
};

// The services the game uses; installed by the engine at start-up.
OnlineServices& Online();

}  // namespace qw

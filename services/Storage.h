#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "services/Config.h"

// Where the service keeps players, sessions, names and scores. Every call is safe from many
// threads at once, and a write is durable when it returns. Secrets arrive here only as hashes.
namespace qw::services {

struct StoredSession {
    std::string playerId;
    std::int64_t expiresAt = 0;  // unix seconds
};

struct StoredScore {
    std::string playerId;
    std::string playerName;  // the full display name, or empty when none was chosen
    double score = 0;
    std::int64_t arrival = 0;  // orders equal scores: the earlier arrival ranks first
};

// What a submission did to a player's entry.
struct SubmitResult {
    StoredScore entry;
    bool changed = false;
};

class Storage {
  public:
    virtual ~Storage() = default;

    // The player a device credential belongs to.
    virtual std::optional<std::string> PlayerOfDevice(const std::string& credentialHash) = 0;
    // Creates the player with that device credential; false when the credential already has one.
    virtual bool CreatePlayer(const std::string& playerId, const std::string& credentialHash) = 0;

    virtual void SaveSession(const std::string& tokenHash, const StoredSession& session) = 0;
    virtual std::optional<StoredSession> FindSession(const std::string& tokenHash) = 0;
    // Removes the player's sessions that expired before `now`.
    virtual void DropExpiredSessions(const std::string& playerId, std::int64_t now) = 0;

    // The player's chosen name and suffix; empty when none was chosen.
    virtual std::optional<std::pair<std::string, int>> PlayerName(const std::string& playerId) = 0;
    // The suffixes other players hold under `chosen`.
    virtual std::set<int> TakenSuffixes(const std::string& chosen,
                                        const std::string& exceptPlayer) = 0;
    // Sets the name unless another player holds that chosen name with that suffix.
    virtual bool SetPlayerName(const std::string& playerId, const std::string& chosen,
                               int suffix) = 0;

    // Applies a submission by the board's rule, in one step no other submission interleaves.
    virtual SubmitResult SubmitScore(const LeaderboardConfig& board, const std::string& playerId,
                                     double score) = 0;
    // Entries in rank order from `offset`.
    virtual std::vector<StoredScore> TopScores(const LeaderboardConfig& board, int offset,
                                               int limit) = 0;
    virtual std::optional<StoredScore> PlayerScore(const LeaderboardConfig& board,
                                                   const std::string& playerId) = 0;
    // How many entries rank before `entry` on the board.
    virtual std::int64_t CountAhead(const LeaderboardConfig& board, const StoredScore& entry) = 0;

    // A store that several server processes share says so through these two; the defaults are
    // those of a store only this process writes.

    // A number that changes whenever what the board shows may have changed, by any process (a
    // score, a rename), so a process knows when what it keeps of the board is old; nullopt when
    // only this process writes, and its own bookkeeping is enough.
    virtual std::optional<std::uint64_t> BoardRevision(const LeaderboardConfig& /*board*/) {
        return std::nullopt;
    }
    // Takes one request from the token bucket `bucket` that every process shares: 0 when
    // allowed, else the whole seconds to wait; nullopt when buckets are kept per process.
    virtual std::optional<int> TakeToken(const std::string& /*bucket*/, double /*perSecond*/,
                                         double /*burst*/) {
        return std::nullopt;
    }
};

}  // namespace qw::services

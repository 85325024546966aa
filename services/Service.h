#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "services/Config.h"
#include "services/RateLimiter.h"
#include "services/ServiceError.h"
#include "services/Storage.h"

// The rules of the online service, apart from any transport: anonymous sign-in per device,
// sessions, display names with their "#" suffix, leaderboards with their order and update rule,
// and the rate limits. The HTTP server and the game's embedded backend both run this. Every
// refusal is a ServiceError; every method is safe from many threads.
namespace qw::services {

struct SessionGrant {
    std::string playerId;
    std::string playerName;
    std::string sessionToken;  // given out once; only its hash is kept
    std::int64_t expiresAt = 0;
    bool created = false;
};

struct Entry {
    std::string playerId;
    std::string playerName;
    std::int64_t rank = 0;
    double score = 0;
};

class Service {
  public:
    using WallClock = std::function<std::int64_t()>;  // unix seconds
    Service(ServiceConfig config, std::unique_ptr<Storage> storage,
            WallClock wallClock = UnixSeconds,
            RateLimiter::Clock monotonic = RateLimiter::SteadySeconds);

    const ServiceConfig& config() const { return config_; }

    // Signs the device in, creating its player on first use.
    SessionGrant SignInAnonymously(const std::string& deviceCredential);
    // A new session for a player whose session expired, proven by the device credential.
    SessionGrant Refresh(const std::string& playerId, const std::string& deviceCredential);
    // The player a session token belongs to; 401 when it is missing, unknown or expired.
    std::string Authenticate(const std::string& sessionToken);

    // Rate limits: per client address before anything else, per player once signed in.
    void LimitAddress(const std::string& address);
    void LimitPlayer(const std::string& playerId);

    std::string PlayerName(const std::string& playerId);
    // Stores `chosen` with a "#NNNN" suffix and returns the full name.
    std::string Rename(const std::string& playerId, const std::string& chosen);

    const LeaderboardConfig& Board(const std::string& id) const;  // 404 when unknown
    Entry Submit(const std::string& playerId, const std::string& boardId, double score);
    std::vector<Entry> Scores(const std::string& boardId, int offset, int limit);
    std::optional<Entry> PlayerEntry(const std::string& boardId, const std::string& playerId);
    // Changes each time what a board shows may have changed (a score, a renamed player), here or
    // through another process on a shared store.
    std::uint64_t BoardVersion(const std::string& boardId);

    static constexpr int kDefaultPageSize = 10;
    static constexpr int kMaxPageSize = 100;
    static std::int64_t UnixSeconds();
    // Empty when `name` is a valid chosen name, else what is wrong with it.
    static std::string NameFault(const std::string& name);

  private:
    SessionGrant Grant(const std::string& playerId, bool created);
    void Invalidate(const std::string& boardId);
    // Takes a request from the bucket `key` of `kind`: the store's shared one, else `local`.
    int TakeToken(RateLimiter& local, const char* kind, const std::string& key, double perSecond,
                  double burst);

    ServiceConfig config_;
    std::unique_ptr<Storage> storage_;
    WallClock now_;
    RateLimiter players_, scores_, addresses_;

    // Sessions by token hash, in shards by the hash's first digit so that threads checking
    // tokens seldom share a lock.
    struct SessionShard {
        std::shared_mutex lock;
        std::unordered_map<std::string, StoredSession> sessions;
    };
    static constexpr std::size_t kSessionShards = 16;
    SessionShard& ShardOf(const std::string& tokenHash);
    void Remember(const std::string& tokenHash, const StoredSession& session);
    std::array<SessionShard, kSessionShards> sessions_;

    // The top of each board, kept until a write changes it, so the list every client polls
    // costs no storage read.
    struct BoardCache {
        std::mutex lock;
        std::atomic<std::uint64_t> version = 1;  // changed under the lock, read without it
        bool valid = false;
        std::vector<StoredScore> top;
        // Own entries asked for since the last change, by player; empty optionals for none.
        std::unordered_map<std::string, std::optional<Entry>> entries;
        // The shared store's revision of the board this cache was last checked against.
        std::optional<std::uint64_t> storeRevision;
    };
    // Drops what the cache holds when another process changed the board in a shared store.
    BoardCache& Follow(const LeaderboardConfig& board);
    std::map<std::string, std::unique_ptr<BoardCache>, std::less<>> caches_;
};

}  // namespace qw::services

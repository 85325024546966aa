#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "services/Storage.h"

// Storage in a Redis 7 server that several quizworld-services processes share, so any of them
// answers any player. The key layout is in docs/services-api.md ("Redis store"). Each thread
// borrows a connection of its own from a small pool; every command has a time-out, and a store
// that cannot be reached makes a call throw a 503 ServiceError ("storage_unavailable"), the
// connection is dropped, and a later call connects again: the service recovers by itself.
namespace qw::services {

struct RedisAddress {
    std::string host = "127.0.0.1";
    int port = 6379;
    int database = 0;

    // "redis://HOST:PORT/DB" (port and database optional, "[::1]" for IPv6); throws
    // std::runtime_error saying what is wrong.
    static RedisAddress Parse(const std::string& url);
    std::string Url() const;
};

class RedisStorage final : public Storage {
  public:
    struct Options {
        // Without it, Open refuses a server that could lose an acknowledged write in a crash
        // (appendonly yes with appendfsync always is what keeps them).
        bool allowVolatile = false;
        double connectTimeoutSeconds = 1;
        double commandTimeoutSeconds = 2;
    };
    // Connects and checks the server's durability; throws std::runtime_error naming the server
    // and what is wrong when it cannot be reached or is not durable.
    static std::unique_ptr<RedisStorage> Open(const RedisAddress& address, Options options);
    ~RedisStorage() override;

    std::optional<std::string> PlayerOfDevice(const std::string& credentialHash) override;
    bool CreatePlayer(const std::string& playerId, const std::string& credentialHash) override;
    void SaveSession(const std::string& tokenHash, const StoredSession& session) override;
    std::optional<StoredSession> FindSession(const std::string& tokenHash) override;
    void DropExpiredSessions(const std::string& playerId, std::int64_t now) override;
    std::optional<std::pair<std::string, int>> PlayerName(const std::string& playerId) override;
    std::set<int> TakenSuffixes(const std::string& chosen,
                                const std::string& exceptPlayer) override;
    bool SetPlayerName(const std::string& playerId, const std::string& chosen, int suffix) override;
    SubmitResult SubmitScore(const LeaderboardConfig& board, const std::string& playerId,
                             double score) override;
    std::vector<StoredScore> TopScores(const LeaderboardConfig& board, int offset,
                                       int limit) override;
    std::optional<StoredScore> PlayerScore(const LeaderboardConfig& board,
                                           const std::string& playerId) override;
    std::int64_t CountAhead(const LeaderboardConfig& board, const StoredScore& entry) override;
    std::optional<std::uint64_t> BoardRevision(const LeaderboardConfig& board) override;
    std::optional<int> TakeToken(const std::string& bucket, double perSecond,
                                 double burst) override;

    // An expired session's key stays this long after its expiry, so a client is told
    // "session_expired" (and refreshes) rather than "invalid_token".
    static constexpr std::int64_t kExpiredSessionSeconds = 24 * 60 * 60;

    class Connection;
    class Reply;
    struct Script;

  private:
    RedisStorage(const RedisAddress& address, Options options);
    // A connection of the pool's (`reused`), or a new one; throws a 503 when none can be made.
    std::unique_ptr<Connection> Borrow(bool& reused);
    void Return(std::unique_ptr<Connection> connection);
    // Runs one command on a borrowed connection, or a script by its digest (loading it when
    // the server does not know it, as after a restart).
    Reply Command(const std::vector<std::string>& args);
    Reply Run(const Script& script, const std::vector<std::string>& keys,
              const std::vector<std::string>& args);

    RedisAddress address_;
    Options options_;
    std::mutex poolLock_;
    std::vector<std::unique_ptr<Connection>> idle_;
    // After a failed connect, calls fail at once until this time (steady seconds), so a store
    // that is down does not cost every request a connect time-out.
    std::atomic<double> retryAt_{0};
    std::string lastFault_;  // guarded by poolLock_
};

}  // namespace qw::services

#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <vector>

#include "services/Storage.h"

// Storage in one SQLite file: WAL with synchronous FULL, so a write is on disk when it returns
// and a kill loses nothing acknowledged. Writes go through one connection, reads through a small
// pool so they run beside each other.
namespace qw::services {

class SqliteStorage final : public Storage {
  public:
    // Opens (creating) the file; throws std::runtime_error naming the file when it cannot be
    // opened or is not a services database. A damaged file is left as it is.
    static std::unique_ptr<SqliteStorage> Open(const std::filesystem::path& file,
                                               int readConnections = 4);
    ~SqliteStorage() override;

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

    struct Connection;

  private:
    SqliteStorage();
    Connection& Reader();

    std::unique_ptr<Connection> writer_;
    std::vector<std::unique_ptr<Connection>> readers_;
    std::atomic<std::size_t> nextReader_{0};
    std::int64_t lastArrival_ = 0;  // guarded by the writer's lock
};

}  // namespace qw::services

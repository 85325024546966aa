#pragma once

#include <filesystem>
#include <string>
#include <vector>

// The service's configuration: its leaderboards, session life, request limits and rate limits.
// Every field has a default, so a fresh run needs no file; a file (JSON, see
// docs/services-api.md) overrides what it names.
namespace qw::services {

enum class SortOrder { Ascending, Descending };
enum class UpdateRule { KeepBest, KeepLatest };

struct LeaderboardConfig {
    std::string id;
    SortOrder order = SortOrder::Ascending;
    UpdateRule update = UpdateRule::KeepBest;
    double minScore = 0;
    double maxScore = 86400;
};

struct RateLimitConfig {
    bool enabled = true;
    double playerPerSecond = 10, playerBurst = 20;
    double scorePerSecond = 1, scoreBurst = 1;  // per player and board
    double addressPerSecond = 1000, addressBurst = 2000;
};

struct ServiceConfig {
    std::string listen = "127.0.0.1:8787";
    int threads = 4;
    int sessionLifetimeSeconds = 24 * 60 * 60;
    std::size_t maxBodyBytes = 16 * 1024;
    std::size_t maxHeaderBytes = 8 * 1024;
    int readTimeoutSeconds = 10;
    RateLimitConfig rateLimits;
    std::vector<LeaderboardConfig> leaderboards = DefaultLeaderboards();

    static std::vector<LeaderboardConfig> DefaultLeaderboards();
    const LeaderboardConfig* Find(const std::string& id) const;
};

// Reads a config file over the defaults; throws std::runtime_error naming the file and the
// field that is wrong.
ServiceConfig LoadServiceConfig(const std::filesystem::path& file);
ServiceConfig ParseServiceConfig(const std::string& text, const std::string& origin);

}  // namespace qw::services

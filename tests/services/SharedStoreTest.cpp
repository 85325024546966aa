// Several quizworld-services instances on one Redis: any instance answers any player, and
// neither a killed instance nor a Redis that goes away loses an acknowledged score.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "EngineTest.h"
#include "RedisProcess.h"
#include "ServerProcess.h"

namespace qw::test {
namespace {
using nlohmann::json;

const json kNoLimits = {{"rateLimits", {{"enabled", false}}}};

class SharedStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!RedisProcess::Available()) GTEST_SKIP() << RedisProcess::kMissing;
        redis_.emplace(dir_.path() / "redis");
    }
    // Instance `n` (0 or 1) on the shared Redis.
    ServerProcess& Start(int n, const json& config = kNoLimits) {
        servers_[n].reset();
        return servers_[n].emplace(dir_.path() / ("instance" + std::to_string(n)), config,
                                   std::vector<std::string>{"--store", redis_->url()});
    }
    // Both instances, and `count` players signed in through them in turn.
    std::vector<Player> StartBoth(int count) {
        Start(0);
        Start(1);
        std::vector<Player> players;
        for (int i = 0; i < count; ++i) players.push_back(SignIn(i % 2, i));
        return players;
    }
    std::string Url(int n, const std::string& path) const { return servers_[n]->url() + path; }
    Player SignIn(int n, int device) {
        Reply r = Call("POST", Url(n, "/v1/auth/anonymous"),
                       json{{"deviceCredential", Credential(device)}}.dump());
        EXPECT_EQ(r.status, 200) << r.text;
        return {r.body.value("playerId", ""), r.body.value("sessionToken", "")};
    }
    Reply Submit(int n, const Player& p, double score) {
        return Call("POST", Url(n, "/v1/leaderboards/fastest_time/scores"),
                    json{{"score", score}}.dump(), p.token);
    }
    Reply Top(int n, const Player& reader) {
        return Call("GET", Url(n, "/v1/leaderboards/fastest_time/scores?limit=100"), "",
                    reader.token);
    }
    Reply Mine(int n, const Player& p) {
        return Call("GET", Url(n, "/v1/leaderboards/fastest_time/scores/me"), "", p.token);
    }
    Reply Rename(int n, const Player& p, const std::string& name) {
        return Call("PUT", Url(n, "/v1/players/me/name"), json{{"name", name}}.dump(), p.token);
    }

    // Writers stream improving scores through the given instances until `stop`, each for its
    // own players; what was acknowledged is the best score per player.
    struct Stream {
        std::mutex lock;
        std::map<std::string, double> acknowledged;
        std::map<long, int> statuses;
        std::atomic<bool> stop{false};
        std::vector<std::thread> writers;
        void Join() {
            stop = true;
            for (auto& t : writers) t.join();
        }
    };
    void StartStream(Stream& stream, const std::vector<int>& instances,
                     const std::vector<Player>& players, bool stopAtFailure) {
        for (std::size_t w = 0; w < players.size(); ++w) {
            const int n = instances[w % instances.size()];
            // The writers outlive this call: they hold the stream, and the rest by value.
            const std::string url = Url(n, "/v1/leaderboards/fastest_time/scores");
            stream.writers.emplace_back([&stream, url, p = players[w], stopAtFailure] {
                for (int i = 0; !stream.stop; ++i) {
                    const double score = 50000 - i;
                    Reply r = Call("POST", url, json{{"score", score}}.dump(), p.token);
                    {
                        std::lock_guard guard(stream.lock);
                        ++stream.statuses[r.status];
                        if (r.status == 200) {
                            EXPECT_EQ(r.body["entry"]["score"], score);
                            stream.acknowledged[p.id] = score;
                            continue;
                        }
                    }
                    if (stopAtFailure) return;
                    // A refusal names its reason; the writer goes on after a breath.
                    EXPECT_EQ(r.status, 503) << r.text;
                    const std::string code = r.body.is_object() && r.body.contains("error")
                                                 ? r.body["error"].value("code", "")
                                                 : "";
                    EXPECT_EQ(code, "storage_unavailable") << r.text;
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
            });
        }
    }
    // Every acknowledged score is on the board read through instance `n`, or a better one.
    void ExpectAcknowledged(int n, const Player& reader, const Stream& stream) {
        ASSERT_FALSE(stream.acknowledged.empty());
        Reply top = Top(n, reader);
        ASSERT_EQ(top.status, 200) << top.text;
        std::map<std::string, double> board;
        for (const auto& e : top.body["entries"]) board[e["playerId"]] = e["score"];
        for (const auto& [id, score] : stream.acknowledged) {
            ASSERT_TRUE(board.count(id)) << id;
            EXPECT_LE(board[id], score) << id;
        }
    }

    TempDir dir_;
    std::optional<RedisProcess> redis_;
    std::array<std::optional<ServerProcess>, 2> servers_;
};

TEST_F(SharedStoreTest, AnyInstanceAnswersAnyPlayerAtOnce) {
    Start(0);
    Start(1);
    const Player a = SignIn(0, 1);
    // The same device signing in through the other instance is the same player, and a session
    // from one instance is good on the other.
    const Player again = SignIn(1, 1);
    EXPECT_EQ(again.id, a.id);
    const Player b = SignIn(1, 2);

    // Both instances have read the empty board (and so hold it) before the writes.
    EXPECT_EQ(Top(1, b).body["entries"], json::array());
    EXPECT_TRUE(Mine(1, a).body["entry"].is_null());
    ASSERT_EQ(Rename(0, a, "Anna").status, 200);
    ASSERT_EQ(Submit(0, a, 42).status, 200);
    Reply top = Top(1, b);
    ASSERT_EQ(top.body["entries"].size(), 1u) << top.text;
    EXPECT_EQ(top.body["entries"][0]["playerId"], a.id);
    EXPECT_EQ(top.body["entries"][0]["playerName"].get<std::string>().substr(0, 5), "Anna#");
    EXPECT_EQ(Mine(1, a).body["entry"]["score"], 42.0);

    // A score and a rename through the second instance show through the first.
    ASSERT_EQ(Submit(1, b, 30).status, 200);
    const std::string renamed = Rename(1, a, "Sari").body["playerName"];
    Reply after = Top(0, a);
    ASSERT_EQ(after.body["entries"].size(), 2u) << after.text;
    EXPECT_EQ(after.body["entries"][0]["playerId"], b.id);
    EXPECT_EQ(after.body["entries"][1]["playerName"], renamed);
    EXPECT_EQ(Mine(0, a).body["entry"]["rank"], 1);
}

TEST_F(SharedStoreTest, EqualNamesChosenAtOnceOnBothInstancesStayApart) {
    const std::vector<Player> players = StartBoth(16);
    std::mutex lock;
    std::set<std::string> names;
    std::vector<std::thread> threads;
    for (int i = 0; i < 16; ++i)
        threads.emplace_back([&, i] {
            Reply r = Rename(i % 2, players[i], "Budi");
            std::lock_guard guard(lock);
            EXPECT_EQ(r.status, 200) << r.text;
            names.insert(r.body.value("playerName", ""));
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(names.size(), 16u);
}

TEST_F(SharedStoreTest, RateLimitsHoldAcrossInstances) {
    const json config = {{"rateLimits", {{"playerPerSecond", 0.5}, {"playerBurst", 4}}}};
    Start(0, config);
    Start(1, config);
    const Player p = SignIn(0, 1);
    std::vector<long> statuses;
    for (int i = 0; i < 6; ++i) statuses.push_back(Mine(i % 2, p).status);
    EXPECT_EQ(statuses, (std::vector<long>{200, 200, 200, 200, 429, 429}));
}

TEST_F(SharedStoreTest, AKilledInstanceLosesNoAcknowledgedScore) {
    const std::vector<Player> players = StartBoth(6);
    Stream stream;
    StartStream(stream, {0, 1}, players, true);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    servers_[0]->Kill9();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    stream.Join();
    ExpectAcknowledged(1, players[1], stream);
}

TEST_F(SharedStoreTest, WhileRedisIsDownTheAnswerIs503AndThenEveryAcknowledgedScoreIsThere) {
    const std::vector<Player> players = StartBoth(4);
    Stream stream;
    StartStream(stream, {0, 1}, players, false);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    redis_->Kill9();
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    redis_->Start();
    // Both instances serve again by themselves.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (int n : {0, 1})
        while (Mine(n, players[n]).status != 200) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "instance " << n;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    stream.Join();
    EXPECT_GT(stream.statuses[503], 0);
    for (int n : {0, 1}) ExpectAcknowledged(n, players[0], stream);
}

TEST_F(SharedStoreTest, ARedisThatStopsAnsweringTimesOutWithA503AndNoWorkerHangs) {
    const std::vector<Player> players = StartBoth(1);
    ASSERT_EQ(Mine(0, players[0]).status, 200);
    redis_->Freeze();
    // Every worker thread meets the silent store at once; each gives up after its time-out.
    std::vector<std::thread> callers;
    std::mutex lock;
    std::vector<std::string> others;  // what the callers got instead, to tell a failure apart
    for (int i = 0; i < 6; ++i)
        callers.emplace_back([&] {
            Reply r = Mine(0, players[0]);
            if (r.status == 503 && r.text.find("storage_unavailable") != std::string::npos) return;
            std::lock_guard guard(lock);
            others.push_back(std::to_string(r.status) + " " + r.text);
        });
    for (auto& t : callers) t.join();
    // A worker that hung would leave its caller to the client's own 20 s time-out (status 0).
    EXPECT_TRUE(others.empty()) << ::testing::PrintToString(others);
    // Health and metrics need no store, so the instance still answers them meanwhile.
    EXPECT_EQ(Call("GET", Url(0, "/healthz")).status, 200);
    redis_->Thaw();
    // Serves again by itself once its pause before reconnecting has passed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (Mine(0, players[0]).status != 200) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "no recovery after the thaw";
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Runs the server to its end: it refuses at once, or it runs until `timeout` stops it a second
// later (exit status 124). Its output and exit status.
std::pair<std::string, int> RunToEnd(const std::vector<std::string>& options) {
    std::string command = std::string(QW_SERVICES_EXECUTABLE) + " --listen 127.0.0.1:0";
    for (const auto& o : options) command += " '" + o + "'";
    command = "timeout -s TERM 1 " + command + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    std::array<char, 512> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), pipe)) out += buffer.data();
    const int status = pclose(pipe);
    return {out, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

TEST_F(SharedStoreTest, ARedisThatCouldLoseScoresIsRefusedUnlessAllowed) {
    RedisProcess volatileRedis(dir_.path() / "volatile", false);
    struct Case {
        std::vector<std::string> options;
        int status;
        std::string says;
    };
    const Case cases[] = {
        {{"--store", volatileRedis.url()}, 1, "\"appendonly yes\" and \"appendfsync always\""},
        {{"--store", volatileRedis.url(), "--allow-volatile"}, 124, "listening on"},
        {{"--store", redis_->url()}, 124, "listening on"},
        {{"--store", "redis://127.0.0.1:1/0"}, 1, "cannot reach the Redis store"},
        {{"--store", "redis://127.0.0.1:99999/0"}, 1, "port must be a number"},
        {{"--store", "postgres://x"}, 1, "neither sqlite:PATH nor redis://"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options[1]);
        const auto [out, status] = RunToEnd(c.options);
        EXPECT_EQ(status, c.status) << out;
        EXPECT_NE(out.find(c.says), std::string::npos) << out;
    }
}

}  // namespace
}  // namespace qw::test

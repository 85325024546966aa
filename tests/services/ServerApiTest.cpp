/*
 * Starts the real server as a process of its own and talks to it over HTTP, once with SQLite and
 * once with Redis as the store. A test calls Start with its settings, signs players in and uses
 * their tokens for scores, names and lists. Calling Start again restarts the server over the same
 * data, which is how durability is tested. Some tests use raw sockets to send what an HTTP client
 * would not, and the last one runs outside the fixture because it needs a server with a low limit
 * on open files.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <thread>

#include "EngineTest.h"
#include "RedisProcess.h"
#include "ServerProcess.h"

namespace qw::test {
namespace {
using nlohmann::json;

// Every test here runs against both stores: the SQLite file in the data directory, and a Redis
// server of the test's own.
class ServerTest : public ::testing::TestWithParam<std::string> {
  protected:
    void SetUp() override {
        // For SQLite redis_ stays empty, and Start goes by that when it picks the options.
        if (GetParam() != "redis") return;
        if (!RedisProcess::Available()) GTEST_SKIP() << RedisProcess::kMissing;
        redis_.emplace(dir_.path() / "redis");
    }
    void Start(const json& config = nullptr) {
        // Ends the previous server before a new one opens the same data directory. The directory
        // and the Redis server stay as they are, so a second Start in a test finds the data of the
        // first.
        server_.reset();
        std::vector<std::string> options;
        if (redis_) options = {"--store", redis_->url()};
        server_.emplace(dir_.path(), config, options);
    }
    std::string Url(const std::string& path) const { return server_->url() + path; }
    // The credential depends on the device number alone, so the same number signs in the same
    // player, also after a restart. A failed sign-in is recorded but does not stop the test,
    // because ASSERT_ cannot be used in a function that returns a value.
    Player SignIn(int device) {
        Reply r = Call("POST", Url("/v1/auth/anonymous"),
                       json{{"deviceCredential", Credential(device)}}.dump());
        EXPECT_EQ(r.status, 200) << r.text;
        return {r.body.value("playerId", ""), r.body.value("sessionToken", "")};
    }
    Reply Submit(const Player& p, const std::string& board, double score) {
        return Call("POST", Url("/v1/leaderboards/" + board + "/scores"),
                    json{{"score", score}}.dump(), p.token);
    }
    Reply Rename(const Player& p, const std::string& name) {
        return Call("PUT", Url("/v1/players/me/name"), json{{"name", name}}.dump(), p.token);
    }
    std::vector<std::string> Order(const Player& reader, const std::string& board) {
        // Asks for 100 entries, the largest page the server accepts, so that the default of 10
        // does not cut the list short.
        Reply r =
            Call("GET", Url("/v1/leaderboards/" + board + "/scores?limit=100"), "", reader.token);
        std::vector<std::string> ids;
        for (const auto& e : r.body["entries"]) ids.push_back(e["playerId"]);
        return ids;
    }

    // Members are destroyed in reverse order: the server goes first, then the Redis server it
    // uses, and last the directory both keep their files in. Reordering these lines would change
    // that.
    TempDir dir_;
    std::optional<RedisProcess> redis_;
    std::optional<ServerProcess> server_;
};

// The last argument names each run after its store. The names may hold only letters, digits and
// underscores, so a new store value has to keep to that.
INSTANTIATE_TEST_SUITE_P(Stores, ServerTest, ::testing::Values("sqlite", "redis"),
                         [](const auto& info) { return info.param; });

TEST_P(ServerTest, TheApiAnswersItsHappyPaths) {
    Start();
    EXPECT_EQ(Call("GET", Url("/healthz")).body, json({{"status", "ok"}}));

    Reply first =
        Call("POST", Url("/v1/auth/anonymous"), json{{"deviceCredential", Credential(1)}}.dump());
    ASSERT_EQ(first.status, 200) << first.text;
    EXPECT_TRUE(first.body["created"].get<bool>());
    EXPECT_EQ(first.body["playerName"], "");
    EXPECT_GE(first.body["sessionToken"].get<std::string>().size(), 32u);
    const Player me{first.body["playerId"], first.body["sessionToken"]};

    // The same device is the same player again.
    Reply again =
        Call("POST", Url("/v1/auth/anonymous"), json{{"deviceCredential", Credential(1)}}.dump());
    EXPECT_EQ(again.body["playerId"], me.id);
    EXPECT_FALSE(again.body["created"].get<bool>());

    Reply named = Rename(me, "Budi");
    ASSERT_EQ(named.status, 200) << named.text;
    const std::string full = named.body["playerName"];
    // Four letters, the # and a suffix of four digits make 9.
    ASSERT_EQ(full.size(), 9u);
    EXPECT_EQ(full.substr(0, 5), "Budi#");
    EXPECT_EQ(Call("GET", Url("/v1/players/me"), "", me.token).body["playerName"], full);

    // No score yet: a success with no entry.
    Reply none = Call("GET", Url("/v1/leaderboards/fastest_time/scores/me"), "", me.token);
    EXPECT_EQ(none.status, 200);
    EXPECT_TRUE(none.body["entry"].is_null());

    Reply submitted = Submit(me, "fastest_time", 83);
    ASSERT_EQ(submitted.status, 200) << submitted.text;
    // Ranks count from 0, so the single entry on the board has rank 0.
    EXPECT_EQ(submitted.body["entry"],
              json({{"playerId", me.id}, {"playerName", full}, {"rank", 0}, {"score", 83.0}}));
    Reply mine = Call("GET", Url("/v1/leaderboards/fastest_time/scores/me"), "", me.token);
    EXPECT_EQ(mine.body["entry"], submitted.body["entry"]);
    Reply list = Call("GET", Url("/v1/leaderboards/fastest_time/scores"), "", me.token);
    // No limit was given, so this is the default page size.
    EXPECT_EQ(list.body["limit"], 10);
    EXPECT_EQ(list.body["entries"], json::array({submitted.body["entry"]}));

    const std::string metrics = Call("GET", Url("/metrics")).text;
    // The route is counted under its pattern, not under the board's id. The two requests are the
    // one submission and the one list; the calls for the player's own score have a route of their
    // own.
    EXPECT_NE(metrics.find("quizworld_requests_total{route=\"/v1/leaderboards/{id}/scores\","
                           "status=\"200\"} 2"),
              std::string::npos)
        << metrics;
    EXPECT_NE(metrics.find("quizworld_request_seconds_count"), std::string::npos);
    // No token or credential ever reaches the metrics.
    EXPECT_EQ(metrics.find(me.token), std::string::npos);
}

TEST_P(ServerTest, PagesComeFromTheTopWithTheDefaultSizeOfTen) {
    // Thirteen sign-ins and submissions in quick succession would otherwise run into the limits.
    Start(json{{"rateLimits", {{"enabled", false}}}});
    std::vector<Player> players;
    for (int i = 0; i < 13; ++i) {
        players.push_back(SignIn(i));
        ASSERT_EQ(Submit(players.back(), "fastest_time", 100 + i).status, 200);
    }
    auto scores = [&](const std::string& query) {
        Reply r =
            Call("GET", Url("/v1/leaderboards/fastest_time/scores" + query), "", players[0].token);
        std::vector<double> values;
        for (const auto& e : r.body["entries"]) values.push_back(e["score"]);
        return values;
    };
    EXPECT_EQ(scores("").size(), 10u);
    EXPECT_EQ(scores("?limit=100").size(), 13u);
    // The times run from 100 to 112 in list order, so skipping 11 leaves 111 and 112, fewer than
    // the 5 asked for. An offset past the end gives an empty list, not an error.
    EXPECT_EQ(scores("?offset=11&limit=5"), (std::vector<double>{111, 112}));
    EXPECT_EQ(scores("?offset=200"), std::vector<double>{});
}

TEST_P(ServerTest, WritesNeedAValidTokenAndTouchOnlyTheirOwnPlayer) {
    // Two seconds is short enough to wait out, but the steps up to the sleep have to finish within
    // that time or they would fail with an expired session.
    Start(json{{"sessionLifetimeSeconds", 2}});
    const Player a = SignIn(1), b = SignIn(2);
    ASSERT_EQ(Rename(a, "Anna").status, 200);

    struct Case {
        const char* what;
        std::string token;
        const char* code;
    };
    const Case cases[] = {{"no token", "", "missing_token"},
                          {"a made-up token", std::string(64, 'a'), "invalid_token"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The four requests cover writing and reading. They carry A's id beside the bad token, and
        // the id must not help.
        for (Reply r : {Submit({a.id, c.token}, "fastest_time", 5), Rename({a.id, c.token}, "X"),
                        Call("GET", Url("/v1/leaderboards/fastest_time/scores"), "", c.token),
                        Call("GET", Url("/v1/leaderboards/fastest_time/scores/me"), "", c.token)}) {
            EXPECT_EQ(r.status, 401) << r.text;
            EXPECT_EQ(r.body["error"]["code"], c.code);
        }
    }

    // B's token writes B's rows only, whatever B claims.
    ASSERT_EQ(Submit(b, "fastest_time", 7).status, 200);
    ASSERT_EQ(Rename(b, "Bobo").status, 200);
    EXPECT_EQ(Call("GET", Url("/v1/players/me"), "", a.token)
                  .body["playerName"]
                  .get<std::string>()
                  .substr(0, 5),
              "Anna#");
    EXPECT_TRUE(Call("GET", Url("/v1/leaderboards/fastest_time/scores/me"), "", a.token)
                    .body["entry"]
                    .is_null());

    // An expired session is refused until the device credential refreshes it.
    std::this_thread::sleep_for(std::chrono::milliseconds(3100));
    Reply expired = Submit(a, "fastest_time", 5);
    EXPECT_EQ(expired.status, 401);
    EXPECT_EQ(expired.body["error"]["code"], "session_expired");
    // Uses B's credential for A's player: a valid credential must not refresh a session of someone
    // else.
    Reply wrong = Call("POST", Url("/v1/auth/refresh"),
                       json{{"playerId", a.id}, {"deviceCredential", Credential(2)}}.dump());
    EXPECT_EQ(wrong.status, 401);
    EXPECT_EQ(wrong.body["error"]["code"], "invalid_credential");
    Reply refreshed = Call("POST", Url("/v1/auth/refresh"),
                           json{{"playerId", a.id}, {"deviceCredential", Credential(1)}}.dump());
    ASSERT_EQ(refreshed.status, 200) << refreshed.text;
    EXPECT_EQ(refreshed.body["playerId"], a.id);
    // The refreshed token is accepted at once, with the same request that was refused as expired
    // above.
    EXPECT_EQ(Submit({a.id, refreshed.body["sessionToken"]}, "fastest_time", 5).status, 200);
    // No error text carries a token or a credential.
    EXPECT_EQ(expired.text.find(a.token), std::string::npos);
    EXPECT_EQ(wrong.text.find(Credential(2)), std::string::npos);
}

TEST_P(ServerTest, BadRequestsGetAClearFourHundredReason) {
    Start(json{{"rateLimits", {{"enabled", false}}}});
    const Player p = SignIn(1);
    const std::string scores = "/v1/leaderboards/fastest_time/scores";
    struct Case {
        std::string method, path, body;
        long status;
        std::string code;
    };
    // 1e999 does not fit a double and therefore fails as JSON, while 86400.5 parses and is refused
    // as a score. The long name has 33 characters, one over the limit. The body of 17 KiB of
    // spaces is no valid JSON either, so its 413 shows that size is checked before content.
    const Case cases[] = {
        {"POST", scores, R"({"score": -1})", 400, "invalid_score"},
        {"POST", scores, R"({"score": 86400.5})", 400, "invalid_score"},
        {"POST", scores, R"({"score": "83"})", 400, "invalid_score"},
        {"POST", scores, R"({"score": 1e999})", 400, "invalid_json"},
        {"POST", scores, R"({})", 400, "invalid_score"},
        {"POST", scores, "{\"score\": 83", 400, "invalid_json"},
        {"POST", scores, "[83]", 400, "invalid_json"},
        {"POST", "/v1/leaderboards/nope/scores", R"({"score": 1})", 404, "unknown_leaderboard"},
        {"GET", "/v1/leaderboards/nope/scores/me", "", 404, "unknown_leaderboard"},
        {"PUT", "/v1/players/me/name", R"({"name": ""})", 400, "invalid_name"},
        {"PUT", "/v1/players/me/name", R"({"name": "123456789012345678901234567890123"})", 400,
         "invalid_name"},
        {"PUT", "/v1/players/me/name", R"({"name": "a\u0001b"})", 400, "invalid_name"},
        {"PUT", "/v1/players/me/name", "{\"name\": \"a\xC3\"}", 400, "invalid_json"},
        {"PUT", "/v1/players/me/name", R"({"name": 5})", 400, "invalid_field"},
        {"GET", scores + "?limit=0", "", 400, "invalid_parameter"},
        {"GET", scores + "?limit=101", "", 400, "invalid_parameter"},
        {"GET", scores + "?limit=ten", "", 400, "invalid_parameter"},
        {"GET", scores + "?offset=-1", "", 400, "invalid_parameter"},
        {"GET", scores + "?offset=%zz", "", 400, "bad_request"},
        {"DELETE", scores, "", 405, "method_not_allowed"},
        {"GET", "/v1/auth/anonymous", "", 405, "method_not_allowed"},
        {"GET", "/v2/anything", "", 404, "not_found"},
        {"GET", "/", "", 404, "not_found"},
        {"POST", "/v1/auth/anonymous", R"({"deviceCredential": "short"})", 400,
         "invalid_credential"},
        {"POST", scores, std::string(17 * 1024, ' '), 413, "body_too_large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method + " " + c.path + " " + c.body.substr(0, 60));
        Reply r = Call(c.method, Url(c.path), c.body, p.token);
        EXPECT_EQ(r.status, c.status) << r.text;
        EXPECT_EQ(r.body["error"]["code"], c.code) << r.text;
        // The message text is left open; callers are meant to go by the code.
        EXPECT_TRUE(r.body["error"]["message"].is_string());
    }
    EXPECT_EQ(Call("DELETE", Url(scores), "", p.token).allow, "GET, POST");
    // Names: "#" is allowed, and the service's answer keeps the chosen part whole.
    EXPECT_EQ(Rename(p, "a#b").body["playerName"].get<std::string>().substr(0, 4), "a#b#");
    EXPECT_EQ(Rename(p, "Zoë").status, 200);
}

// Sends `request` raw, waits up to `seconds` and returns what came back.
std::string RawExchange(const std::string& url, const std::string& request, int seconds) {
    // Takes the digits after the last colon, so the address has to end in its port.
    const int port = std::stoi(url.substr(url.rfind(':') + 1));
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The limit holds for each recv, not for the whole exchange, so an answer that trickles in can
    // take longer in all.
    timeval wait{seconds, 0};
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    std::string answer;
    if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        // Without MSG_NOSIGNAL, sending to a connection the server has already closed would raise
        // SIGPIPE and end the test program.
        send(s, request.data(), request.size(), MSG_NOSIGNAL);
        char buffer[4096];
        ssize_t got;
        // Ends when the server closes the connection (0) or when a wait runs out (-1). If the
        // connection failed the loop is not reached and the result is empty as well.
        while ((got = recv(s, buffer, sizeof buffer, 0)) > 0)
            answer.append(buffer, static_cast<std::size_t>(got));
    }
    close(s);
    return answer;
}

TEST_P(ServerTest, SlowAndOversizedRequestsAreCutOff) {
    Start(json{{"readTimeoutSeconds", 1}});
    // Half a request, then nothing: the connection is closed after the read time-out.
    const auto start = std::chrono::steady_clock::now();
    // The blank line that ends the headers is left out, so the server keeps waiting for the rest.
    const std::string slow = RawExchange(server_->url(), "GET /healthz HTTP/1.1\r\nHost: x\r\n", 5);
    EXPECT_EQ(slow, "");
    // The client itself would give up after 5 seconds, so less than 4 shows that the server closed
    // the connection after its limit of 1.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
    const std::string big = RawExchange(
        server_->url(),
        "GET /healthz HTTP/1.1\r\nHost: x\r\nX-Big: " + std::string(9000, 'a') + "\r\n\r\n", 5);
    // Searching backwards from position 0 can match at the very start only, which makes this a
    // test for a prefix.
    EXPECT_EQ(big.rfind("HTTP/1.1 431", 0), 0u) << big.substr(0, 200);
    const std::string garbage = RawExchange(server_->url(), "HELLO\r\n\r\n", 5);
    EXPECT_EQ(garbage.rfind("HTTP/1.1 400", 0), 0u) << garbage;
    // Keep-alive: two requests on one connection, both answered.
    const std::string two =
        RawExchange(server_->url(),
                    "GET /healthz HTTP/1.1\r\nHost: x\r\n\r\nGET /healthz HTTP/1.1\r\nHost: x\r\n"
                    "Connection: close\r\n\r\n",
                    5);
    // Each health answer is one flat JSON object, so two opening braces mean two answers. The
    // second request asks for the connection to be closed, which ends the exchange without waiting
    // out the 5 seconds.
    EXPECT_EQ(std::count(two.begin(), two.end(), '{'), 2) << two;
    EXPECT_NE(Call("GET", Url("/metrics"))
                  .text.find("quizworld_rejections_total{reason=\"request_timeout\"} 1"),
              std::string::npos);
}

TEST_P(ServerTest, RateLimitsAnswer429WithRetryAfter) {
    // A full bucket holds 5 requests and regains 2 a second. The seven calls below must all come
    // within half a second, before a new one is earned, to give five successes and two refusals.
    Start(json{{"rateLimits", {{"playerPerSecond", 2}, {"playerBurst", 5}}}});
    const Player p = SignIn(1);
    std::vector<long> statuses;
    Reply last;
    for (int i = 0; i < 7; ++i) {
        last = Call("GET", Url("/v1/leaderboards/fastest_time/scores/me"), "", p.token);
        statuses.push_back(last.status);
    }
    EXPECT_EQ(statuses, (std::vector<long>{200, 200, 200, 200, 200, 429, 429}));
    EXPECT_EQ(last.body["error"]["code"], "rate_limited");
    // The next request is earned within half a second, and the header gives whole seconds, so the
    // wait is shown as 1.
    EXPECT_EQ(last.retryAfter, "1");
    // Another player has a bucket of their own.
    const Player q = SignIn(2);
    EXPECT_EQ(Submit(q, "fastest_time", 50).status, 200);
    // One score a second per board.
    Reply second = Submit(q, "fastest_time", 40);
    EXPECT_EQ(second.status, 429);
    EXPECT_FALSE(second.retryAfter.empty());
    // The limit on scores is kept for each board, so another board accepts this one at once.
    EXPECT_EQ(Submit(q, "fastest_time2", 40).status, 200);
    // Two refused polls of the first player and one refused score of the second make 3.
    EXPECT_NE(Call("GET", Url("/metrics"))
                  .text.find("quizworld_rejections_total{reason=\"rate_limited\"} 3"),
              std::string::npos);
}

// The game's own pattern: three panels each fetching the list and the own rank once a second.
TEST_P(ServerTest, TheGamesPollingStaysWithinTheDefaultLimits) {
    Start();
    const Player p = SignIn(1);
    // Two requests for each of three boards make 6 a second, or 18 in all, and not one may be
    // refused under the default settings.
    for (int second = 0; second < 3; ++second) {
        for (const char* board : {"fastest_time", "fastest_time2", "fastest_time3"}) {
            EXPECT_EQ(
                Call("GET", Url(std::string("/v1/leaderboards/") + board + "/scores?limit=100"), "",
                     p.token)
                    .status,
                200);
            EXPECT_EQ(Call("GET", Url(std::string("/v1/leaderboards/") + board + "/scores/me"), "",
                           p.token)
                          .status,
                      200);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    }
}

TEST_P(ServerTest, RanksFollowTheOrderWithEarlierArrivalFirstOnTies) {
    // The first board takes the defaults, which are ascending order and keeping the best score;
    // the others each change one of these. The limits are off because players resubmit to the same
    // board at once.
    Start(json{{"rateLimits", {{"enabled", false}}},
               {"leaderboards",
                {{{"id", "fastest_time"}},
                 {{"id", "Highlevel"}, {"order", "descending"}, {"maxScore", 1e9}},
                 {{"id", "latest"}, {"update", "keep_latest"}}}}});
    const Player a = SignIn(1), b = SignIn(2), c = SignIn(3);
    // Ascending, keep best: ties in arrival order; an equal or worse resubmission keeps its place.
    Submit(a, "fastest_time", 50);
    Submit(b, "fastest_time", 40);
    Submit(c, "fastest_time", 50);
    EXPECT_EQ(Order(a, "fastest_time"), (std::vector<std::string>{b.id, a.id, c.id}));
    // A's 50 came before C's 50, so A stands at rank 1. Sending the same score again must not
    // count as a later arrival, which would put A behind C.
    Reply equal = Submit(a, "fastest_time", 50);
    EXPECT_EQ(equal.body["entry"]["rank"], 1);
    // A worse score is no error: the answer is the entry that was kept, here 40 and not 60.
    EXPECT_EQ(Submit(b, "fastest_time", 60).body["entry"]["score"], 40.0);
    EXPECT_EQ(Order(a, "fastest_time"), (std::vector<std::string>{b.id, a.id, c.id}));
    // C improves from 50 to 30 and moves from last to first, which pushes A to rank 2.
    Submit(c, "fastest_time", 30);
    EXPECT_EQ(Order(a, "fastest_time"), (std::vector<std::string>{c.id, b.id, a.id}));
    Reply mine = Call("GET", Url("/v1/leaderboards/fastest_time/scores/me"), "", a.token);
    EXPECT_EQ(mine.body["entry"]["rank"], 2);

    // Descending.
    Submit(a, "Highlevel", 10);
    Submit(b, "Highlevel", 20);
    Submit(c, "Highlevel", 10);
    EXPECT_EQ(Order(a, "Highlevel"), (std::vector<std::string>{b.id, a.id, c.id}));
    // In descending order the smaller number is the worse one, so 20 stays.
    EXPECT_EQ(Submit(b, "Highlevel", 5).body["entry"]["score"], 20.0);

    // Keep latest: a worse score replaces, and moves behind equal ones that came first.
    Submit(a, "latest", 10);
    Submit(b, "latest", 20);
    // A had 10 and stood first. The 20 replaces it although it is worse, and as B reached 20
    // earlier, A now comes second.
    Submit(a, "latest", 20);
    EXPECT_EQ(Order(a, "latest"), (std::vector<std::string>{b.id, a.id}));
}

TEST_P(ServerTest, ARenameKeepsItsSuffixAndEqualNamesStayApart) {
    Start(json{{"rateLimits", {{"enabled", false}}}});
    const Player a = SignIn(1), b = SignIn(2);
    const std::string first = Rename(a, "Budi").body["playerName"];
    const std::string other = Rename(b, "Budi").body["playerName"];
    EXPECT_NE(first, other);
    EXPECT_EQ(other.substr(0, 5), "Budi#");
    const std::string renamed = Rename(a, "Sari").body["playerName"];
    // Cuts the four letters of "Budi" and keeps the # and the digits, so the suffix must be the
    // same under the new name.
    EXPECT_EQ(renamed, "Sari" + first.substr(4));
    // Scores show the current name.
    Submit(a, "fastest_time", 9);
    EXPECT_EQ(Call("GET", Url("/v1/leaderboards/fastest_time/scores"), "", a.token)
                  .body["entries"][0]["playerName"],
              renamed);
}

// Every score the server acknowledged is there after a kill -9 and a restart.
TEST_P(ServerTest, AcknowledgedScoresSurviveAKill) {
    // The writers send far faster than the limits allow, and a writer stops at its first refusal.
    Start(json{{"rateLimits", {{"enabled", false}}}});
    std::vector<Player> players;
    for (int i = 0; i < 8; ++i) players.push_back(SignIn(i));
    std::mutex lock;
    std::map<std::string, double> acknowledged;  // by player: the best acknowledged time
    std::atomic<bool> stop{false};
    std::vector<std::thread> writers;
    // Writer w uses players 2w and 2w+1 in turn, so the eight players are split among four writers
    // and no two threads submit for the same player.
    for (int w = 0; w < 4; ++w) {
        writers.emplace_back([&, w] {
            for (int n = 0; !stop; ++n) {
                const Player& p = players[(w * 2 + n % 2)];
                // Falls by one each round, so each score beats the player's last and is a real
                // write, not a resubmission that changes nothing.
                const double score = 5000 - n;
                Reply r = Submit(p, "fastest_time", score);
                // Once the server is killed the calls stop succeeding and the writer ends. A score
                // without a 200 is not recorded, as the server made no promise about it.
                if (r.status != 200) return;
                // Taken after the reply has come, so the writers send in parallel and wait for one
                // another just for the map.
                std::lock_guard guard(lock);
                auto [it, fresh] = acknowledged.try_emplace(p.id, score);
                if (!fresh) it->second = std::min(it->second, score);
            }
        });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    // Killed while the writers are still running, so that the kill falls among requests in flight.
    // Setting stop first would let them finish and test much less.
    server_->Kill9();
    stop = true;
    for (auto& t : writers) t.join();
    // Without a single acknowledged score the checks below would pass without testing anything.
    ASSERT_FALSE(acknowledged.empty());

    Start(json{{"rateLimits", {{"enabled", false}}}});
    const Player reader = SignIn(0);
    // The player must have survived too: the same device has to be recognised, not given a new id.
    EXPECT_EQ(reader.id, players[0].id);
    for (const auto& [id, best] : acknowledged) {
        Reply r =
            Call("GET", Url("/v1/leaderboards/fastest_time/scores?limit=100"), "", reader.token);
        bool found = false;
        for (const auto& e : r.body["entries"])
            if (e["playerId"] == id) {
                found = true;
                // Not a test for equality: the last score may have been stored although its answer
                // was lost in the kill. The stored time can thus be better than the acknowledged
                // one, but not worse.
                EXPECT_LE(e["score"].get<double>(), best);
            }
        EXPECT_TRUE(found) << id;
    }
}

TEST_P(ServerTest, AStopAnswersInFlightRequestsAndExitsCleanly) {
    Start();
    const Player p = SignIn(1);
    ASSERT_EQ(Submit(p, "fastest_time", 12).status, 200);
    // Stop gives the exit status, and 0 means the server ended by itself in good order.
    EXPECT_EQ(server_->Stop(), 0);
    Start();
    // The same id after the restart shows that the player was kept through the stop.
    EXPECT_EQ(SignIn(1).id, p.id);
}

// Processor time the process `pid` has used so far, in seconds (user + system, from /proc).
double CpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The fields after the command name's closing parenthesis; utime and stime are the 12th and
    // 13th of them.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    // Counting starts behind the last parenthesis because the command name may itself contain
    // spaces or parentheses, which would shift a count from the start of the line.
    for (int i = 1; i <= 13 && fields >> field; ++i)
        if (i >= 12) ticks += std::stod(field);
    // The kernel reports clock ticks; at 100 ticks a second, for example, 250 ticks are 2.5
    // seconds.
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

TEST(ServerOutOfFilesTest, ClientsBeyondTheFileLimitWaitWithoutSpinningAndAreServedLater) {
#ifdef QW_SANITIZE
    // The sanitizers' own checks open pipes to read memory; with no file handle left they take
    // every object for unreadable and report faults that are not there.
    GTEST_SKIP() << "needs a server built without sanitizers";
#endif
    TempDir dir;
    // One worker thread and at most 48 open files, few enough for the 80 clients below to use up.
    ServerProcess server(dir.path(), nullptr, {"--threads", "1"}, 48);
    const int port = std::stoi(server.url().substr(server.url().rfind(':') + 1));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // More idle clients than the server may hold files: the rest wait in the listen queue.
    std::vector<int> clients;
    for (int i = 0; i < 80; ++i) {
        const int s = socket(AF_INET, SOCK_STREAM, 0);
        // A connect succeeds once the kernel has put the connection in the listen queue, even if
        // the server has not accepted it. That is how more clients can connect than the server may
        // hold.
        if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
            clients.push_back(s);
        else
            close(s);
    }
    // With 48 clients or fewer the server might not reach its limit, and the measurement would
    // show nothing.
    ASSERT_GT(clients.size(), 48u);
    // Gives the server time to accept as many as it can, so that this work is not counted in the
    // measurement.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const double before = CpuSeconds(server.pid());
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    // A thread that retried accept without pause would use close to the full 1.5 seconds of
    // processor time; one that waits stays far below 0.2.
    EXPECT_LT(CpuSeconds(server.pid()) - before, 0.2) << "the accepting thread spins";
    for (int s : clients) close(s);
    // Closing the clients frees the server's file handles, and a new request must then get
    // through.
    EXPECT_EQ(Call("GET", server.url() + "/healthz").status, 200);
}

}  // namespace
}  // namespace qw::test

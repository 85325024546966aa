/*
 * Checks that the online services behave alike over HTTP and embedded in the game, down to the
 * wording of errors, and then what is particular to the HTTP backend. The shared tests run once
 * per backend: Restart installs a new backend over the same device directory, and Await steps
 * frames until a call has finished. What survives a Restart must therefore come from that
 * directory or from the server process. Calls follow the order Initialize, sign in, then
 * leaderboards, except where a test leaves a step out to see the refusal.
 */
#include "engine/net/ServicesBackend.h"

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>

#include "EngineTest.h"
#include "ServerProcess.h"
#include "TinyHttpServer.h"
#include "engine/net/HttpClient.h"
#include "engine/runtime/FakeOnlineServices.h"
#include "engine/runtime/Runtime.h"
#include "platform/Clock.h"

namespace qw::engine {
namespace {
using nlohmann::json;

// The same behaviours, run against the HTTP backend talking to a real quizworld-services on
// 127.0.0.1 and against the embedded backend.
class ServicesBackendTest : public test::EngineTest,
                            public ::testing::WithParamInterface<const char*> {
  protected:
    // The base fixture is set up first. Only the "http" runs start a server process; for
    // "embedded" `server_` stays empty, so it may be used only behind IsHttp.
    void SetUp() override {
        EngineTest::SetUp();
        // Limits off, as the embedded service has them: the table submits faster than 1/s.
        if (IsHttp())
            server_.emplace(serverDir_.path(), json{{"rateLimits", {{"enabled", false}}}});
    }
    // The parameter is a C string, so it is turned into a std::string to compare the text and not
    // the pointers.
    bool IsHttp() const { return std::string(GetParam()) == "http"; }

    // A fresh backend over the device's data directory, as a new run of the game makes it.
    OnlineServices& Restart() {
        // The new backend takes the place of the installed one, so tests stop using the reference
        // from an earlier call once they have called this again.
        Runtime::Get().InstallOnlineServices(IsHttp()
                                                 ? MakeHttpServices(server_->url(), device_.path())
                                                 : MakeEmbeddedServices(device_.path()));
        return Online();
    }

    template <class T>
    T Await(Task<T> task) {
        // The deadline lets a task that never finishes show up as a failed check instead of an
        // endless loop.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!task.IsDone() && std::chrono::steady_clock::now() < giveUp) {
            HttpClient::Get().WaitForActivity(5);
            Frames(1);
        }
        EXPECT_TRUE(task.IsDone());
        // A Task<void> has no value to return, so the two forms are chosen at compile time; both
        // throw if the task failed.
        if constexpr (std::is_void_v<T>)
            task.await_resume();
        else
            return task.await_resume();
    }
    // The message of the task's failure; empty when it did not fail.
    template <class T>
    std::string FailureOf(Task<T> task) {
        // Only TaskError is turned into text; another type of exception leaves this function and
        // fails the test.
        try {
            Await(std::move(task));
        } catch (const TaskError& e) {
            return e.what();
        }
        return {};
    }
    // Reads the file anew on each call, so a test sees what the backend wrote last. Text that is
    // not JSON makes the parse throw.
    json DeviceFile() {
        std::ifstream in(device_.path() / kDeviceFileName);
        return json::parse(in);
    }

    // Members are destroyed in reverse order, so the server goes before the directory it works in.
    // Keep `server_` declared last.
    test::TempDir serverDir_, device_;
    std::optional<test::ServerProcess> server_;
};

// Each TEST_P below runs once with either name, so an expectation in it binds both backends unless
// it asks IsHttp.
INSTANTIATE_TEST_SUITE_P(Backends, ServicesBackendTest, ::testing::Values("http", "embedded"));

TEST_P(ServicesBackendTest, SignsInNamesAndRanksThePlayer) {
    OnlineServices& online = Restart();
    Await(online.Initialize());
    // On a new device Initialize alone signs nobody in.
    EXPECT_FALSE(online.Authentication().IsSignedIn());
    Await(online.Authentication().SignInAnonymously());
    EXPECT_TRUE(online.Authentication().IsSignedIn());
    const std::string player = online.Authentication().PlayerId();
    EXPECT_EQ(player.size(), 32u);

    const std::string name = Await(online.Authentication().UpdatePlayerName("Budi"));
    // The service adds "#" and four more characters to the name: 4 + 1 + 4 = 9 for "Budi".
    ASSERT_EQ(name.size(), 9u);
    EXPECT_EQ(name.substr(0, 5), "Budi#");

    auto& boards = online.Leaderboards();
    // A player without a score is an empty optional, not an error.
    EXPECT_EQ(Await(boards.GetPlayerScore("fastest_time")), std::nullopt);
    const LeaderboardEntry added = Await(boards.AddPlayerScore("fastest_time", 83));
    EXPECT_EQ(added.playerId, player);
    EXPECT_EQ(added.playerName, name);
    // Ranks count from 0, so the only player on the board has rank 0.
    EXPECT_EQ(added.rank, 0);
    EXPECT_EQ(added.score, 83);
    const auto mine = Await(boards.GetPlayerScore("fastest_time"));
    ASSERT_TRUE(mine.has_value());
    EXPECT_EQ(mine->rank, 0);
    const auto top = Await(boards.GetScores("fastest_time", std::nullopt, 100));
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(top[0].playerName, name);
    // Leaving out both optional arguments is allowed, and a board without scores gives an empty
    // list.
    EXPECT_EQ(Await(boards.GetScores("Highlevel", std::nullopt, std::nullopt)).size(), 0u);
    // A worse time leaves the best standing.
    EXPECT_EQ(Await(boards.AddPlayerScore("fastest_time", 90)).score, 83);
}

TEST_P(ServicesBackendTest, ARestartIsTheSamePlayerAlreadySignedIn) {
    OnlineServices& first = Restart();
    Await(first.Initialize());
    Await(first.Authentication().SignInAnonymously());
    const std::string player = first.Authentication().PlayerId();
    Await(first.Authentication().UpdatePlayerName("Sari"));

    struct stat info {};
    ASSERT_EQ(stat((device_.path() / kDeviceFileName).c_str(), &info), 0);
    // The mask drops the file type and keeps the permission bits. The file holds the device's
    // credential, so only its owner may read or write it.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_GE(DeviceFile()["deviceCredential"].get<std::string>().size(), 32u);

    OnlineServices& second = Restart();
    Await(second.Initialize());
    // No sign-in call was made on this backend; Initialize alone restored the session from the
    // device file.
    EXPECT_TRUE(second.Authentication().IsSignedIn());
    EXPECT_EQ(second.Authentication().PlayerId(), player);
    EXPECT_EQ(
        Await(second.Leaderboards().AddPlayerScore("fastest_time2", 40)).playerName.substr(0, 5),
        "Sari#");

    // Signing in again with the same device is the same player too.
    Await(second.Authentication().SignInAnonymously());
    EXPECT_EQ(second.Authentication().PlayerId(), player);
}

TEST_P(ServicesBackendTest, ASessionTheServiceNoLongerKnowsIsRefreshedOnTheWay) {
    OnlineServices& first = Restart();
    Await(first.Initialize());
    Await(first.Authentication().SignInAnonymously());
    const std::string player = first.Authentication().PlayerId();
    json device = DeviceFile();
    // Only the session tokens are overwritten. The device credential stays, which leaves the
    // backend a way to get a new session for the same player.
    for (auto& [address, session] : device["sessions"].items())
        session["sessionToken"] = std::string(64, '0');
    // The temporary stream closes at the end of this statement, so the changed file is on disk
    // before the next backend reads it.
    std::ofstream(device_.path() / kDeviceFileName) << device.dump();

    OnlineServices& second = Restart();
    Await(second.Initialize());
    // The caller sees the ordinary answer, no score yet, and nothing of the refused session.
    EXPECT_EQ(Await(second.Leaderboards().GetPlayerScore("fastest_time")), std::nullopt);
    EXPECT_EQ(second.Authentication().PlayerId(), player);
    EXPECT_NE(DeviceFile().dump().find(player), std::string::npos);
    // The replaced token must be gone from the file, which shows that the new session was saved
    // and not just held in memory.
    EXPECT_EQ(DeviceFile().dump().find(std::string(64, '0')), std::string::npos);
}

TEST_P(ServicesBackendTest, RefusalsArePlainErrorsWithTheServicesReason) {
    OnlineServices& online = Restart();
    Await(online.Initialize());
    auto& boards = online.Leaderboards();
    // Not signed in: nothing is sent.
    EXPECT_EQ(FailureOf(boards.GetScores("fastest_time", std::nullopt, 100)),
              "not signed in to the online services");
    Await(online.Authentication().SignInAnonymously());
    // A refusal reads as the service's message followed by the HTTP status and error code. The
    // embedded backend has to produce the same text, status included, because this test runs for
    // it too.
    EXPECT_EQ(FailureOf(boards.GetScores("nope", std::nullopt, 100)),
              "online services: no leaderboard has this id (HTTP 404, unknown_leaderboard)");
    EXPECT_EQ(FailureOf(boards.AddPlayerScore("fastest_time", -5)),
              "online services: score must be a number from 0 to 86400 (HTTP 400, invalid_score)");
    // The empty name has 0 bytes, one below the minimum. The limit is in bytes, so a letter that
    // takes several bytes in UTF-8 uses up more of the 32.
    EXPECT_EQ(FailureOf(online.Authentication().UpdatePlayerName("")),
              "online services: name must be 1 to 32 bytes (HTTP 400, invalid_name)");
}

TEST_P(ServicesBackendTest, AnswersComeInALaterFrame) {
    OnlineServices& online = Restart();
    Await(online.Initialize());
    Await(online.Authentication().SignInAnonymously());
    const unsigned long long start = Clock::FrameCount();
    Task<std::optional<LeaderboardEntry>> task =
        online.Leaderboards().GetPlayerScore("fastest_time");
    // Even the embedded backend must not finish inside the call, so game code meets the same delay
    // with both.
    EXPECT_FALSE(task.IsDone());
    Await(task);
    EXPECT_GT(Clock::FrameCount(), start);
    // Over HTTP the number of frames depends on the sockets, so an exact count can be asked only
    // of the embedded service.
    if (!IsHttp()) {
        // The embedded service answers after the same number of frames every time.
        std::vector<int> counts;
        for (int round = 0; round < 3; ++round) {
            const unsigned long long from = Clock::FrameCount();
            Task<std::optional<LeaderboardEntry>> again =
                online.Leaderboards().GetPlayerScore("fastest_time");
            int frames = 0;
            while (!again.IsDone()) {
                Frames(1);
                ++frames;
            }
            EXPECT_GE(frames, kEmbeddedAnswerFrames) << "from frame " << from;
            counts.push_back(frames);
        }
        // All three rounds are compared with the first: 4, 4, 4 would pass and 4, 5, 4 would not.
        EXPECT_EQ(counts, std::vector<int>(3, counts[0]));
    }
}

TEST_P(ServicesBackendTest, ADamagedDeviceFileFailsInitialiseAndIsKept) {
    std::ofstream(device_.path() / kDeviceFileName) << "not json";
    OnlineServices& online = Restart();
    const std::string failure = FailureOf(online.Initialize());
    EXPECT_NE(failure.find("is damaged"), std::string::npos) << failure;
    std::ifstream in(device_.path() / kDeviceFileName);
    // The file must be left as it was: overwriting it would destroy whatever could still be
    // recovered of the player's credential.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "not json");
}

// These tests need no real service: small servers give fixed answers, or none, and FailureOf also
// tells whether the error was a refused sign-in.
class HttpBackendTest : public test::EngineTest {
  protected:
    template <class T>
    std::string FailureOf(Task<T> task, bool* authentication = nullptr) {
        while (!task.IsDone()) {
            HttpClient::Get().WaitForActivity(5);
            Frames(1);
        }
        try {
            task.await_resume();
        } catch (const AuthenticationError& e) {
            if (authentication) *authentication = true;
            return e.what();
        } catch (const TaskError& e) {
            return e.what();
        }
        return {};
    }
};

TEST_F(HttpBackendTest, AnUnreachableServerIsAPlainErrorNamingIt) {
    int port;
    {
        test::TinyServer probe([](const std::string&) { return std::string(); });
        port = std::stoi(probe.Url("").substr(17));
    }
    const std::string url = "http://127.0.0.1:" + std::to_string(port);
    Runtime::Get().InstallOnlineServices(MakeHttpServices(url, tempDir()));
    bool authentication = false;
    EXPECT_EQ(FailureOf(Online().Authentication().SignInAnonymously(), &authentication),
              "services unreachable at " + url + ": connection refused");
    // Failing to reach the server says nothing about the player's credentials, so it must not
    // count as a refused sign-in.
    EXPECT_FALSE(authentication);
}

TEST_F(HttpBackendTest, ARefusedSignInIsAnAuthenticationError) {
    // Both statuses must give the same type of error, and the text carries the service's message,
    // the status and the code.
    for (int status : {401, 403}) {
        test::TinyServer refusing([&](const std::string&) {
            return test::Response(
                status, R"({"error":{"code":"banned","message":"this device is banned"}})");
        });
        Runtime::Get().InstallOnlineServices(MakeHttpServices(refusing.Url(""), tempDir()));
        bool authentication = false;
        EXPECT_EQ(
            FailureOf(Online().Authentication().SignInAnonymously(), &authentication),
            "sign-in refused: this device is banned (HTTP " + std::to_string(status) + ", banned)");
        EXPECT_TRUE(authentication);
    }
    // Any other answer is a plain error; a broken one says so.
    test::TinyServer broken([](const std::string&) { return test::Response(200, "<html>"); });
    Runtime::Get().InstallOnlineServices(MakeHttpServices(broken.Url(""), tempDir()));
    bool authentication = false;
    EXPECT_EQ(FailureOf(Online().Authentication().SignInAnonymously(), &authentication),
              "the online services at " + broken.Url("") +
                  " answered something that is not a JSON object");
    // A 200 answer with an unreadable body is no refusal either, so the flag stays false.
    EXPECT_FALSE(authentication);
}

TEST_F(HttpBackendTest, TheChoiceIsTheFlagThenTheSettingElseEmbedded) {
    test::TempDir dir;
    EXPECT_NE(MakeChosenServices("", dir.path()), nullptr);
    EXPECT_NE(MakeChosenServices("embedded", dir.path()), nullptr);
    // No server was started for this address, so making the backend must not depend on a
    // connection.
    EXPECT_NE(MakeChosenServices("http://127.0.0.1:1", dir.path()), nullptr);
    EXPECT_NE(dynamic_cast<FakeOnlineServices*>(MakeChosenServices("fake", dir.path()).get()),
              nullptr);
    try {
        MakeChosenServices("127.0.0.1:8787", dir.path());
        ADD_FAILURE() << "a bare address was taken";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("--services must be"), std::string::npos);
    }
}

}  // namespace
}  // namespace qw::engine

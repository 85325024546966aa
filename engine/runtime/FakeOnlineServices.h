#pragma once

#include <array>
#include <coroutine>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Online.h"

// A scriptable stand-in for the online services, for tests and for scripted sessions
// (`--services fake`). An operation's awaiter resumes `latencyFrames`
// frames after the call (one frame more when the call was made from a task continuation), always
// from the frame loop and never inside the call; failures and answers are set per operation, and
// every call is recorded.
namespace qw::engine {

class FakeOnlineServices final : public OnlineServices,
                                 public AuthenticationService,
                                 public LeaderboardService {
  public:
    struct Call {
        Call(std::string operation_, std::string leaderboardId_ = {})
            : operation(std::move(operation_)), leaderboardId(std::move(leaderboardId_)) {}
        std::string operation;      // "Initialize", "SignInAnonymously", "AddPlayerScore", ...
        std::string leaderboardId;  // empty for operations without one
        double score = 0;           // AddPlayerScore only
        std::string text;           // UpdatePlayerName only
        std::optional<int> offset;  // GetScores only
        std::optional<int> limit;   // GetScores only
        unsigned long long frame = 0;
    };

    // Installs a new fake as the runtime's online services and returns it (owned by the runtime,
    // valid until the next runtime reset).
    static FakeOnlineServices& Install();

    int latencyFrames = 1;
    bool signedIn = false;
    std::string playerId = "fake-player";
    std::string playerName;
    // Scores per leaderboard, in rank order; AddPlayerScore adds or replaces the player's entry.
    std::map<std::string, std::vector<LeaderboardEntry>> scores;

    // The operations, by the names their calls are recorded and their failures scripted under.
    static constexpr std::array<std::string_view, 6> kOperations = {
        "Initialize", "SignInAnonymously", "UpdatePlayerName",
        "GetScores",  "AddPlayerScore",    "GetPlayerScore"};

    // The next calls of `operation` fail with `message` (every call when `times` is empty; none
    // from now on when it is 0 or less).
    void Fail(const std::string& operation, const std::string& message,
              std::optional<int> times = std::nullopt);
    // The same with an AuthenticationError, as the service refuses a sign-in.
    void Refuse(const std::string& operation, const std::string& message,
                std::optional<int> times = std::nullopt);
    const std::vector<Call>& calls() const noexcept { return calls_; }
    std::vector<Call> CallsOf(const std::string& operation) const;
    // The calls made since the last time this was asked.
    std::vector<Call> NewCalls();

    Task<> Initialize() override;
    AuthenticationService& Authentication() override { return *this; }
    LeaderboardService& Leaderboards() override { return *this; }

    bool IsSignedIn() const override { return signedIn; }
    Task<> SignInAnonymously() override;
    std::string PlayerId() const override { return playerId; }
    Task<std::string> UpdatePlayerName(std::string name) override;

    Task<std::vector<LeaderboardEntry>> GetScores(std::string leaderboardId,
                                                  std::optional<int> offset,
                                                  std::optional<int> limit) override;
    Task<LeaderboardEntry> AddPlayerScore(std::string leaderboardId, double score) override;
    Task<std::optional<LeaderboardEntry>> GetPlayerScore(std::string leaderboardId) override;

  private:
    struct Failure {
        std::string message;
        std::optional<int> remaining;
        bool authentication = false;
    };
    // An answer on its way: awaited until it is due (each await resumes in the next continuation
    // step and yields whether the answer is due), then Deliver throws the scripted failure.
    struct Pending {
        unsigned long long due;
        std::optional<Failure> failure;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiter) const noexcept;
        bool await_resume() const noexcept;
        void Deliver() const;
    };
    // Records the call and schedules its answer.
    Pending Begin(Call call);

    void Script(const std::string& operation, Failure failure);

    std::vector<Call> calls_;
    std::size_t reportedCalls_ = 0;
    std::map<std::string, Failure> failures_;
};

}  // namespace qw::engine

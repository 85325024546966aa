#include "engine/runtime/ServiceRegistry.h"
#include "engine/runtime/MemoryStore.h"
#include "engine/runtime/Runtime.h"
#include "platform/Online.h"

namespace qw {
namespace {
// What the game talks to while no online backend is installed: every call fails at once with a
// message that says so, so the game's failure paths run as they would offline.
constexpr const char* kNoService = "no online service is configured";

// The error is set before the task is handed out, so nothing has to complete it later.
template <class T>
Task<T> Fail() {
    TaskSource<T> source;
    source.SetError(kNoService);
    return source.GetTask();
}

// One object plays all three roles, so the accessors return itself. The two services are private
// bases, so outside code reaches them only through Authentication() and Leaderboards().
class Unconfigured final : public OnlineServices, AuthenticationService, LeaderboardService {
  public:
    Task<> Initialize() override { return Fail<void>(); }
    AuthenticationService& Authentication() override { return *this; }
    LeaderboardService& Leaderboards() override { return *this; }

    bool IsSignedIn() const override { return false; }
    Task<> SignInAnonymously() override { return Fail<void>(); }
    std::string PlayerId() const override { return {}; }
    Task<std::string> UpdatePlayerName(std::string) override { return Fail<std::string>(); }

    Task<std::vector<LeaderboardEntry>> GetScores(std::string, std::optional<int>,
                                                  std::optional<int>) override {
        return Fail<std::vector<LeaderboardEntry>>();
    }
    Task<LeaderboardEntry> AddPlayerScore(std::string, double) override {
        return Fail<LeaderboardEntry>();
    }
    Task<std::optional<LeaderboardEntry>> GetPlayerScore(std::string) override {
        return Fail<std::optional<LeaderboardEntry>>();
    }
};
}  // namespace

std::unique_ptr<OnlineServices> engine::MakeUnconfiguredOnlineServices() {
    return std::make_unique<Unconfigured>();
}

engine::ServiceRegistry::ServiceRegistry()
    : store_(std::make_unique<MemoryStore>()), online_(MakeUnconfiguredOnlineServices()) {}

engine::ServiceRegistry::~ServiceRegistry() = default;

// A null store is ignored and the current one stays, so the pointer that store() dereferences is
// never emptied here.
void engine::ServiceRegistry::InstallStore(std::unique_ptr<SaveStore> store) {
    if (store) store_ = std::move(store);
}

// Null is ignored here too, for the same reason.
void engine::ServiceRegistry::InstallOnlineServices(std::unique_ptr<OnlineServices> services) {
    if (services) online_ = std::move(services);
}

OnlineServices& Online() {
    return engine::Runtime::Get().services().online();
}

SaveStore& Store() {
    return engine::Runtime::Get().services().store();
}

}  // namespace qw

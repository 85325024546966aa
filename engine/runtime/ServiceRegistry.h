#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ChatCompletion.h"
#include "platform/Network.h"
#include "platform/Online.h"
#include "platform/Store.h"

// The service registry: the save store, the online services, the chat clients and the
// platform's network and browser, each behind its platform/ interface. The game reaches them
// through Store(), Online(), CreateChatCompletionClient(), Reachability() and Browser.
namespace qw::engine {

std::unique_ptr<OnlineServices> MakeUnconfiguredOnlineServices();

// Makes the chat clients the game creates (a fake, or the real client aimed at a test server).
using ChatClientFactory = std::function<std::shared_ptr<ChatCompletionClient>(
    const std::string& apiKey, const std::optional<std::string>& organization)>;

class ServiceRegistry {
  public:
    // An in-memory store and the unconfigured online services (every call fails).
    ServiceRegistry();
    ~ServiceRegistry();

    SaveStore& store() { return *store_; }
    void InstallStore(std::unique_ptr<SaveStore> store);
    OnlineServices& online() { return *online_; }
    void InstallOnlineServices(std::unique_ptr<OnlineServices> services);

    // Empty: the engine's own client.
    ChatClientFactory chatClients;
    // On a desktop, reachability reads the network interfaces and links open in the system
    // browser; headless, reachability is what SetReachability says and links are only recorded.
    NetworkReachability reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
    bool desktop = false;
    std::vector<std::string> openedUrls;
    // A development run (tests, sessions) keeps the log output on when the game switches it off.
    bool developmentRun = true;
    // The master volume (AudioListener), 0..1.
    float masterVolume = 1;

  private:
    std::unique_ptr<SaveStore> store_;
    std::unique_ptr<OnlineServices> online_;
};

}  // namespace qw::engine

#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/runtime/FrameSystem.h"
#include "engine/runtime/GameClock.h"
#include "engine/runtime/InputState.h"
#include "engine/runtime/SceneLifecycle.h"
#include "engine/runtime/Scheduler.h"
#include "engine/runtime/ServiceRegistry.h"
#include "platform/Network.h"
#include "platform/Online.h"
#include "platform/Store.h"

// The engine's runtime: the frame loop over its parts, each with its own header. It is made
// by engine::Start (engine/Engine.h), one per run, and reached through Runtime::Get() by the
// engine's implementation of platform/.
namespace qw::engine {

class Runtime {
  public:
    // A fresh state: no scene, time 0, time scale 1, empty queues, random seed 0, no global
    // shader values, reachability "local network", an in-memory store and the unconfigured
    // online services (every call fails). One runtime runs at a time.
    Runtime();
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // The running engine's runtime; using the engine before engine::Start is a fault that ends
    // the process with a message.
    static Runtime& Get();
    // Null when no engine runs (at exit, memory kept alive by a task may still be let go).
    static Runtime* Current() noexcept;

    // One frame of `unscaledDelta` seconds, in the engine's frame order.
    void Frame(double unscaledDelta);
    // Loads a scene at once (outside a frame), as the first load of a run does.
    void LoadSceneNow(std::string_view name);
    // Drops the scene and every routine, call and continuation without running hooks, as the
    // end of a run does.
    void DiscardScene();

    void InstallStore(std::unique_ptr<SaveStore> store) {
        services_.InstallStore(std::move(store));
    }
    void InstallOnlineServices(std::unique_ptr<OnlineServices> services) {
        services_.InstallOnlineServices(std::move(services));
    }
    // Makes the chat clients the game creates (a fake, or the real client aimed at a test server);
    // an empty factory, and every fresh engine, goes back to the engine's own client.
    using ChatClientFactory = engine::ChatClientFactory;
    void InstallChatClientFactory(ChatClientFactory factory) {
        services_.chatClients = std::move(factory);
    }
    const ChatClientFactory& chatClientFactory() const { return services_.chatClients; }
    // Saves pending store changes, as an orderly shutdown does.
    void Shutdown();

    void SetReachability(NetworkReachability reachability) {
        services_.reachability = reachability;
    }
    NetworkReachability reachability() const { return services_.reachability; }
    // On a desktop, reachability reads the network interfaces and links open in the system
    // browser; headless, reachability is what SetReachability says and links are only recorded.
    void UseDesktopPlatform(bool desktop) { services_.desktop = desktop; }
    const std::vector<std::string>& openedUrls() const { return services_.openedUrls; }
    // A development run (tests, sessions) keeps the log output on when the game switches it off.
    void SetDevelopmentRun(bool development) { services_.developmentRun = development; }
    bool developmentRun() const { return services_.developmentRun; }

    // The size of the surface the UI is laid out on (platform/UiMetrics.h): the window sets its
    // drawable size before each frame; a headless run keeps 1280 × 720 unless told otherwise.
    void SetUiSurface(int width, int height) { uiSurface_ = {width, height}; }
    struct Surface {
        int width, height;
    };
    Surface uiSurface() const { return uiSurface_; }

    // Systems step in the order they were added; one added during a frame steps from the next.
    void AddFrameSystem(FrameSystem* system);
    void RemoveFrameSystem(FrameSystem* system);

    // Longest game delta one frame may take (seconds); longer frames are capped.
    static constexpr double kMaximumDelta = GameClock::kMaximumDelta;

    // The parts, for the engine's implementation of platform/.
    GameClock& clock() { return clock_; }
    InputState& input() { return input_; }
    SceneLifecycle& scenes() { return scenes_; }
    Scheduler& scheduler() { return scheduler_; }
    ServiceRegistry& services() { return services_; }

  private:
    void LoadScene(const std::string& name);

    // Made in the frame's order (the scheduler before the scene lifecycle that sweeps it); the
    // destructor ends the scene first, then the parts go in reverse.
    GameClock clock_;
    InputState input_;
    Scheduler scheduler_;
    SceneLifecycle scenes_{scheduler_};
    std::vector<FrameSystem*> systems_;
    ServiceRegistry services_;
    Surface uiSurface_{1280, 720};
};

}  // namespace qw::engine

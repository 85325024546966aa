#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ChatCompletion.h"
#include "platform/Network.h"
#include "platform/Online.h"
#include "platform/Scene.h"
#include "platform/Store.h"

// The engine's runtime: the frame loop, the scene, the clock, the scheduler of delayed calls,
// routines and task continuations. One per process; tests reset it between cases.
namespace qw::engine {

// Something the frame loop drives besides components (the physics worlds, later the window).
class FrameSystem {
  public:
    virtual ~FrameSystem() = default;
    // After the physics hooks of one fixed step; reports trigger contacts.
    virtual void PhysicsStep(float /*dt*/) {}
    // Drops everything that belonged to the scene that is being unloaded.
    virtual void SceneUnloaded() {}
    // In the scheduler step, just before task continuations run: where finished network work
    // completes its tasks, so their awaiters resume in the same step.
    virtual void BeforeContinuations() {}
    // A runtime reset: work in flight for the old state is dropped without completing.
    virtual void RuntimeReset() {}
    // Systems step in ascending order (the 3D world before the 2D world that follows it).
    virtual int StepOrder() const { return 100; }
};

class Runtime {
  public:
    static Runtime& Get();
    // A fresh process state: no scene, time 0, time scale 1, empty queues, random seed 0, no
    // global shader values, reachability "local network", the store replaced by `store` (or an
    // in-memory store).
    static void Reset(std::unique_ptr<SaveStore> store = nullptr);

    // One frame of `unscaledDelta` seconds, in the engine's frame order.
    void Frame(double unscaledDelta);
    // Loads a scene at once (outside a frame), as the first load of a run does.
    void LoadSceneNow(std::string_view name);

    void InstallStore(std::unique_ptr<SaveStore> store);
    // Reset goes back to the unconfigured services (every call fails); tests install theirs after
    // it.
    void InstallOnlineServices(std::unique_ptr<OnlineServices> services);
    // Makes the chat clients the game creates (a fake, or the real client aimed at a test server);
    // an empty factory, and every reset, goes back to the engine's own client.
    using ChatClientFactory = std::function<std::shared_ptr<ChatCompletionClient>(
        const std::string& apiKey, const std::optional<std::string>& organization)>;
    void InstallChatClientFactory(ChatClientFactory factory);
    const ChatClientFactory& chatClientFactory() const;
    // Saves pending store changes, as an orderly shutdown does.
    void Shutdown();

    void SetReachability(NetworkReachability reachability);
    NetworkReachability reachability() const;

    // On a desktop, reachability reads the network interfaces and links open in the system
    // browser; headless, reachability is what SetReachability says and links are only recorded.
    void UseDesktopPlatform(bool desktop);
    const std::vector<std::string>& openedUrls() const;

    // A development run (tests, sessions) keeps the log output on when the game switches it off.
    void SetDevelopmentRun(bool development);
    bool developmentRun() const;

    // Kept in StepOrder; a system may be added during a frame (it steps from the next one).
    void AddFrameSystem(FrameSystem* system);
    void RemoveFrameSystem(FrameSystem* system);

    // Longest game delta one frame may take (seconds); longer frames are capped.
    static constexpr double kMaximumDelta = 1.0 / 3.0;

    struct Impl;
    Impl& impl() { return *impl_; }

  private:
    Runtime();
    std::unique_ptr<Impl> impl_;
};

}  // namespace qw::engine

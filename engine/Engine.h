#pragma once

#include <memory>

#include "engine/net/HttpClient.h"
#include "engine/physics2d/World2D.h"
#include "engine/physics3d/World3D.h"
#include "engine/runtime/Runtime.h"
#include "platform/Store.h"

// The engine's start and end. The game's main, the session runner, the test base and the
// benchmarks start it with one call; it makes its systems in the order of the frame, and ends
// them in reverse:
//   1. clock and time, input           engine/runtime/GameClock.h, InputState.h
//   2. scene lifecycle                 engine/runtime/SceneLifecycle.h (first-frame hooks)
//   3. 3D physics, then 2D physics     engine/physics3d/, engine/physics2d/ (the 2D bodies that
//                                      follow their transforms see where the 3D step moved them)
//   4. UI presses                      engine/runtime/InputState.h
//   5.-7. frame hooks, scheduler, late hooks
//                                      engine/runtime/Scheduler.h; the HTTP client
//                                      (engine/net/) completes finished transfers in the
//                                      scheduler step, just before the task continuations
//   8. destruction and scene loads     engine/runtime/SceneLifecycle.h
// The services (engine/runtime/ServiceRegistry.h: save store, online, network) are ready
// before the first scene is built. The window (engine/window/) is opened on top of a started
// engine when a run needs one, and its audio output steps after the physics worlds.
namespace qw::engine {

struct EngineOptions {
    // The save store; an in-memory one when null.
    std::unique_ptr<SaveStore> store;
    // A development run (tests, sessions) keeps the log on when the game switches it off.
    bool developmentRun = true;
    // On a desktop, reachability reads the network and links open in the system browser.
    bool desktop = false;
};

class Engine {
  public:
    explicit Engine(EngineOptions options = {});
    // Ends the scene without running its hooks, then every system in reverse order.
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Runtime& runtime() { return runtime_; }

  private:
    Runtime runtime_;
    World3D world3D_;
    World2D world2D_;
    HttpClient http_;
};

// Starts the engine; one runs at a time, until the returned object goes.
std::unique_ptr<Engine> Start(EngineOptions options = {});

}  // namespace qw::engine

#include "engine/runtime/Runtime.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "engine/runtime/Guarded.h"
#include "platform/Camera.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/Random.h"

namespace qw::engine {

namespace {
Runtime* running = nullptr;
}  // namespace

Runtime::Runtime() {
    if (running) throw std::logic_error("an engine is already running in this process");
    running = this;
    Random::Seed(0);
    ShaderGlobals::Clear();
}

Runtime::~Runtime() {
    // A task whose answer has not come by now never resumes: free it and what it keeps alive.
    detail::DestroyPendingTasks();
    DiscardScene();
    running = nullptr;
}

Runtime& Runtime::Get() {
    if (!running) {
        std::fputs("quizworld: the engine was used before engine::Start\n", stderr);
        std::abort();
    }
    return *running;
}

Runtime* Runtime::Current() noexcept {
    return running;
}

void Runtime::DiscardScene() {
    // Routine frames may refer to their objects, so they go first.
    scheduler_.DropAll();
    input_.DropPresses();
    scenes_.DiscardScene();
}

void Runtime::LoadSceneNow(std::string_view name) {
    LoadScene(std::string(name));
}

void Runtime::Shutdown() {
    services_.store().Save();
}

void Runtime::AddFrameSystem(FrameSystem* system) {
    systems_.push_back(system);
}
void Runtime::RemoveFrameSystem(FrameSystem* system) {
    std::erase(systems_, system);
}

void ReportHookException(const Component& c, const char* hook, std::exception_ptr error) noexcept {
    std::string what = "unknown exception";
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
    }
    try {
        const std::string object = c.sceneObject().name();
        Log::Error(c.TypeName() + "." + hook + " on \"" + object + "\" failed: " + what);
    } catch (...) {
    }
}

void Runtime::LoadScene(const std::string& name) {
    if (!scenes_.IsRegistered(name)) {
        Log::Error("Scene \"" + name + "\" is not registered");
        return;
    }
    scenes_.EndScene();
    for (FrameSystem* system : systems_) system->SceneUnloaded();
    scheduler_.DropCalls();
    scheduler_.SweepRoutines();
    input_.DropPresses();
    scenes_.BuildScene(name);
}

void Runtime::Frame(double unscaledDelta) {
    // 1. Clock advance, input sampled.
    clock_.Advance(unscaledDelta);
    input_.BeginFrame();
    // 2. First-frame hooks.
    scenes_.RunFirstFrameHooks();
    // 3. Fixed physics steps, each followed by its trigger contacts.
    while (clock_.TakePhysicsStep()) {
        clock_.inPhysicsStep = true;
        scenes_.ForEachActive(detail::kPhysicsStepHook, "OnPhysicsStep",
                              [](Component& c) { c.OnPhysicsStep(); });
        const std::size_t systemCount = systems_.size();
        for (std::size_t i = 0; i < systemCount; ++i)
            systems_[i]->PhysicsStep(Clock::FixedDeltaTime());
        clock_.inPhysicsStep = false;
    }
    // 4. UI presses.
    input_.RunPresses();
    // 5. Frame hooks.
    scenes_.ForEachActive(detail::kFrameHook, "OnFrame", [](Component& c) { c.OnFrame(); });
    // 6. Delayed and repeating calls, timed routines, async continuations.
    scheduler_.RunCalls(clock_.gameTicks());
    scheduler_.RunRoutines(clock_.gameTicks(), clock_.frame());
    const std::size_t systemCount = systems_.size();
    for (std::size_t i = 0; i < systemCount; ++i) systems_[i]->BeforeContinuations();
    scheduler_.RunContinuations();
    // 7. Late hooks.
    scenes_.ForEachActive(detail::kLateFrameHook, "OnLateFrame",
                          [](Component& c) { c.OnLateFrame(); });
    // 8. Deferred destruction and scene load (the window draws after the frame).
    scenes_.DestroyPending();
    std::string load;
    if (scenes_.TakeRequestedLoad(load)) LoadScene(load);
}

}  // namespace qw::engine

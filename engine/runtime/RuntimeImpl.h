/*
 * Gathers the state of one engine run in a single struct: clock, scenes, queued calls, routines,
 * continuations, presses and services, beside the functions that move a frame through them.
 * Components enter through Attach, and destruction is split into marking, lists of what is pending
 * and a finishing step. Guarded runs a component's hook and stops its exceptions there. The two
 * access structs open private fields of components, objects and scenes to the engine.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/runtime/InputState.h"
#include "engine/runtime/Runtime.h"
#include "platform/Online.h"
#include "platform/Task.h"
#include "platform/Ui.h"

namespace qw {
void ReleaseHandle(Object& object) noexcept;

namespace detail {
// The engine's door into the private bookkeeping of components and scene objects.
struct ComponentAccess {
    // These return references, so a caller can write the field as well as read it; a write here
    // runs no hook by itself.
    static SceneObject*& object(Component& c) { return c.object_; }
    static bool& enabled(Component& c) { return c.enabled_; }
    static bool& created(Component& c) { return c.created_; }
    static bool& enabledHookOn(Component& c) { return c.enabledHookOn_; }
    static bool& started(Component& c) { return c.started_; }
    static bool& destroyPending(Component& c) { return c.destroyPending_; }
};
struct SceneAccess {
    // Ownership runs down the tree: a scene owns its roots and an object its children, both
    // through unique_ptr, so erasing an entry frees that whole subtree.
    static std::vector<std::unique_ptr<SceneObject>>& children(SceneObject& o) {
        return o.children_;
    }
    // Components are shared, so one can outlive its object while something else still holds a
    // pointer.
    static std::vector<std::shared_ptr<Component>>& components(SceneObject& o) {
        return o.components_;
    }
    static bool& activeSelf(SceneObject& o) { return o.activeSelf_; }
    static bool& activeInScene(SceneObject& o) { return o.activeInScene_; }
    static bool& destroyPending(SceneObject& o) { return o.destroyPending_; }
    static std::vector<std::unique_ptr<SceneObject>>& roots(Scene& s) { return s.roots_; }
    // Plain pointers that own nothing: an entry must be nulled or taken out before its component
    // is freed.
    static std::vector<Component*>& components(Scene& s) { return s.components_; }
};
}  // namespace detail

namespace engine {

struct Runtime::Impl {
    // Clock, in ticks (Time.h).
    std::int64_t gameTicks = 0;
    std::int64_t unscaledTicks = 0;
    std::int64_t deltaTicks = 0;
    std::int64_t unscaledDeltaTicks = 0;
    std::int64_t physicsAccumulator = 0;
    bool inPhysicsStep = false;
    float timeScale = 1.0f;
    int targetFrameRate = -1;
    std::uint64_t frame = 0;

    // Scenes.
    std::map<std::string, SceneBuilder, std::less<>> sceneRegistry;
    // Declared ahead of the calls, routines and continuations: members are destroyed in reverse
    // order, so those go while the scene still exists.
    std::unique_ptr<Scene> scene;
    std::string pendingLoad;
    bool hasPendingLoad = false;
    bool firstLoadDone = false;
    std::vector<std::function<void()>> onceAfterFirstLoad;
    int buildDepth = 0;
    std::vector<Component*> buildBatch;
    std::vector<Component*> awaitingFirstFrame;
    std::vector<SceneObject*> objectsToDestroy;
    std::vector<Component*> componentsToDestroy;
    bool unloading = false;

    // Delayed and repeating calls: a binary min-heap on (due, seq).
    struct Call {
        std::int64_t due;
        // Breaks ties between calls due at the same tick: (100, 4) comes before (100, 7).
        std::uint64_t seq;
        std::uint32_t ownerIndex, ownerGeneration;
        Component* owner;
        detail::ComponentMethod method;
        std::int64_t period;  // 0: one shot
        const char* name;
    };
    std::vector<Call> calls;
    std::uint64_t callSeq = 0;
    const Call* runningCall = nullptr;
    bool runningCallCancelled = false;

    // Timed routines.
    struct RoutineEntry {
        Routine::Handle handle;
        std::uint32_t ownerIndex, ownerGeneration;
        RoutineId id;
        bool stopped;
    };
    std::vector<RoutineEntry> routines;
    RoutineId nextRoutineId = 1;

    // Task continuations, resumed in the frame's scheduler step.
    std::vector<detail::Continuation> continuations;
    std::vector<detail::Continuation> continuationsRunning;

    std::vector<Ref<Button>> pendingPresses;
    std::vector<Ref<Button>> pressesRunning;

    // Borrowed pointers, unlike the store and online services below, which are owned here.
    std::vector<FrameSystem*> systems;
    std::unique_ptr<SaveStore> store;
    std::unique_ptr<OnlineServices> online;
    Runtime::ChatClientFactory chatClients;
    NetworkReachability reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
    bool developmentRun = true;
    bool desktop = false;
    std::vector<std::string> openedUrls;
    InputState input;

    Impl();
    ~Impl();

    Scene& ActiveScene();
    void Attach(SceneObject& object, std::shared_ptr<Component> component);
    void RunCreatedHooks(Component& c);
    void ApplyEnabledState(Component& c);
    void UpdateActiveInScene(SceneObject& o, bool parentShown);
    void MarkForDestruction(SceneObject& o);
    void DestroyPending();
    void FinishDestruction(SceneObject& o);
    void ReleaseComponent(Component& c);
    void LoadScene(const std::string& name);
    void UnloadScene();
    void RunCalls();
    void RunRoutines();
    void RunContinuations();
    void SweepRoutines();
    void Frame(double unscaledDelta);
};

Runtime::Impl& RuntimeState();
std::unique_ptr<OnlineServices> MakeUnconfiguredOnlineServices();

// Runs one hook of a component; an exception escaping it is logged with the component and hook.
template <class F>
void Guarded(const Component& c, const char* hook, F&& body) noexcept;
void ReportHookException(const Component& c, const char* hook, std::exception_ptr error) noexcept;

template <class F>
void Guarded(const Component& c, const char* hook, F&& body) noexcept {
    // The function is noexcept, so an exception let past the catch-all would end the process.
    try {
        body();
    } catch (...) {
        // current_exception has to be read inside the handler; once the handler is left it no
        // longer gives this exception.
        ReportHookException(c, hook, std::current_exception());
    }
}

}  // namespace engine
}  // namespace qw

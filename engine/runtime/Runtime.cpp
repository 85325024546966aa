#include "engine/runtime/Runtime.h"

#include <algorithm>
#include <stdexcept>

#include "engine/runtime/MemoryStore.h"
#include "engine/runtime/RuntimeImpl.h"
#include "engine/runtime/Time.h"
#include "platform/Camera.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/Random.h"

namespace qw::engine {

using detail::ComponentAccess;
using detail::SceneAccess;

namespace {
bool CallLater(const Runtime::Impl::Call& a, const Runtime::Impl::Call& b) {
    return a.due != b.due ? a.due > b.due : a.seq > b.seq;
}
}  // namespace

Runtime::Impl::Impl()
    : scene(std::make_unique<Scene>("")),
      store(std::make_unique<MemoryStore>()),
      online(MakeUnconfiguredOnlineServices()) {
    calls.reserve(1024);
    routines.reserve(1024);
    continuations.reserve(64);
    continuationsRunning.reserve(64);
}

Runtime::Impl::~Impl() {
    for (auto& r : routines)
        if (r.handle) r.handle.destroy();
    routines.clear();
}

Runtime::Runtime() : impl_(std::make_unique<Impl>()) {}

Runtime& Runtime::Get() {
    static Runtime runtime;
    return runtime;
}

Runtime::Impl& RuntimeState() {
    return Runtime::Get().impl();
}

void Runtime::Reset(std::unique_ptr<SaveStore> store) {
    Runtime& r = Get();
    auto fresh = std::make_unique<Impl>();
    if (store) fresh->store = std::move(store);
    fresh->systems = r.impl_->systems;
    // The systems live on; what they hold of the old scene goes with it.
    for (FrameSystem* system : fresh->systems) {
        system->SceneUnloaded();
        system->RuntimeReset();
    }
    Random::Seed(0);
    ShaderGlobals::Clear();
    std::swap(r.impl_, fresh);
    fresh.reset();  // the old scene and its routines go with the old state
}

void Runtime::Frame(double unscaledDelta) {
    impl_->Frame(unscaledDelta);
}

void Runtime::LoadSceneNow(std::string_view name) {
    impl_->LoadScene(std::string(name));
}

void Runtime::InstallStore(std::unique_ptr<SaveStore> store) {
    if (store) impl_->store = std::move(store);
}

void Runtime::InstallOnlineServices(std::unique_ptr<OnlineServices> services) {
    if (services) impl_->online = std::move(services);
}

void Runtime::InstallChatClientFactory(ChatClientFactory factory) {
    impl_->chatClients = std::move(factory);
}
const Runtime::ChatClientFactory& Runtime::chatClientFactory() const {
    return impl_->chatClients;
}

void Runtime::Shutdown() {
    impl_->store->Save();
}

void Runtime::SetReachability(NetworkReachability reachability) {
    impl_->reachability = reachability;
}
NetworkReachability Runtime::reachability() const {
    return impl_->reachability;
}
void Runtime::UseDesktopPlatform(bool desktop) {
    impl_->desktop = desktop;
}
const std::vector<std::string>& Runtime::openedUrls() const {
    return impl_->openedUrls;
}
void Runtime::SetDevelopmentRun(bool development) {
    impl_->developmentRun = development;
}
bool Runtime::developmentRun() const {
    return impl_->developmentRun;
}

void Runtime::AddFrameSystem(FrameSystem* system) {
    auto& systems = impl_->systems;
    auto at = std::upper_bound(systems.begin(), systems.end(), system->StepOrder(),
                               [](int order, FrameSystem* s) { return order < s->StepOrder(); });
    systems.insert(at, system);
}
void Runtime::RemoveFrameSystem(FrameSystem* system) {
    std::erase(impl_->systems, system);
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

Scene& Runtime::Impl::ActiveScene() {
    return *scene;
}

void Runtime::Impl::Attach(SceneObject& object, std::shared_ptr<Component> component) {
    Component& c = *component;
    ComponentAccess::object(c) = &object;
    SceneAccess::components(object).push_back(std::move(component));
    SceneAccess::components(object.scene()).push_back(&c);
    awaitingFirstFrame.push_back(&c);
    if (buildDepth > 0) {
        buildBatch.push_back(&c);
    } else {
        RunCreatedHooks(c);
    }
}

void Runtime::Impl::RunCreatedHooks(Component& c) {
    if (ComponentAccess::created(c) || ComponentAccess::destroyPending(c)) return;
    ComponentAccess::created(c) = true;
    Guarded(c, "OnCreated", [&] { c.OnCreated(); });
    ApplyEnabledState(c);
}

void Runtime::Impl::ApplyEnabledState(Component& c) {
    const bool should = ComponentAccess::created(c) && !ComponentAccess::destroyPending(c) &&
                        ComponentAccess::enabled(c) && c.sceneObject().activeInScene();
    bool& on = ComponentAccess::enabledHookOn(c);
    if (should && !on) {
        on = true;
        Guarded(c, "OnEnabled", [&] { c.OnEnabled(); });
    } else if (!should && on) {
        on = false;
        Guarded(c, "OnDisabled", [&] { c.OnDisabled(); });
    }
}

void Runtime::Impl::UpdateActiveInScene(SceneObject& o, bool parentShown) {
    const bool now = parentShown && SceneAccess::activeSelf(o);
    const bool was = SceneAccess::activeInScene(o);
    SceneAccess::activeInScene(o) = now;
    if (was != now) {
        // Copy: a hook may add components to this object.
        auto components = SceneAccess::components(o);
        for (auto& c : components) ApplyEnabledState(*c);
    }
    auto& children = SceneAccess::children(o);
    for (std::size_t i = 0; i < children.size(); ++i) UpdateActiveInScene(*children[i], now);
}

void Runtime::Impl::MarkForDestruction(SceneObject& o) {
    SceneAccess::destroyPending(o) = true;
    for (auto& c : SceneAccess::components(o)) ComponentAccess::destroyPending(*c) = true;
    for (auto& child : SceneAccess::children(o)) MarkForDestruction(*child);
}

// Runs the ending hooks of a component and takes it out of every list; its memory goes when its
// object drops it (or when the last task holding it ends).
void Runtime::Impl::ReleaseComponent(Component& c) {
    ComponentAccess::destroyPending(c) = true;
    if (ComponentAccess::enabledHookOn(c)) {
        ComponentAccess::enabledHookOn(c) = false;
        Guarded(c, "OnDisabled", [&] { c.OnDisabled(); });
    }
    if (ComponentAccess::created(c)) Guarded(c, "OnDestroyed", [&] { c.OnDestroyed(); });
    ReleaseHandle(c);
    // An unloading scene drops its lists whole; its components stay in memory (marked ended)
    // until then, so the hooks of the others still walk valid entries.
    if (unloading) return;
    auto& list = SceneAccess::components(c.sceneObject().scene());
    std::replace(list.begin(), list.end(), &c, static_cast<Component*>(nullptr));
    std::replace(awaitingFirstFrame.begin(), awaitingFirstFrame.end(), &c,
                 static_cast<Component*>(nullptr));
}

void Runtime::Impl::FinishDestruction(SceneObject& o) {
    // A child destroyed earlier in the same batch as its parent has ended already.
    if (!o.IsAlive()) return;
    auto components = SceneAccess::components(o);
    for (auto& c : components) ReleaseComponent(*c);
    auto& children = SceneAccess::children(o);
    for (std::size_t i = 0; i < children.size(); ++i) FinishDestruction(*children[i]);
    ReleaseHandle(o);
}

void Runtime::Impl::DestroyPending() {
    bool any = false;
    // Ending hooks may destroy more; loop until nothing is left.
    while (!objectsToDestroy.empty() || !componentsToDestroy.empty()) {
        any = true;
        auto components = std::move(componentsToDestroy);
        componentsToDestroy.clear();
        auto objects = std::move(objectsToDestroy);
        objectsToDestroy.clear();
        // Memory goes only after the routines of the ended are gone, since their frames may
        // still refer to it.
        std::vector<std::shared_ptr<Component>> ended;
        for (Component* c : components) {
            ReleaseComponent(*c);
            auto& owned = SceneAccess::components(c->sceneObject());
            auto it = std::find_if(owned.begin(), owned.end(),
                                   [c](const auto& p) { return p.get() == c; });
            if (it != owned.end()) {
                ended.push_back(std::move(*it));
                owned.erase(it);
            }
        }
        for (SceneObject* o : objects) FinishDestruction(*o);
        SweepRoutines();
        for (SceneObject* o : objects) {
            auto& siblings =
                o->parent() ? SceneAccess::children(*o->parent()) : SceneAccess::roots(o->scene());
            std::erase_if(siblings, [o](const auto& p) { return p.get() == o; });
        }
        ended.clear();
    }
    if (any) {
        std::erase(SceneAccess::components(*scene), nullptr);
        std::erase(awaitingFirstFrame, nullptr);
    }
}

void Runtime::Impl::UnloadScene() {
    Scene& s = *scene;
    auto& roots = SceneAccess::roots(s);
    for (auto& root : roots) MarkForDestruction(*root);
    unloading = true;
    for (std::size_t i = 0; i < roots.size(); ++i) FinishDestruction(*roots[i]);
    unloading = false;
    for (FrameSystem* system : systems) system->SceneUnloaded();
    calls.clear();
    SweepRoutines();
    pendingPresses.clear();
    objectsToDestroy.clear();
    componentsToDestroy.clear();
    awaitingFirstFrame.clear();
    scene.reset();
}

void Runtime::Impl::LoadScene(const std::string& name) {
    auto it = sceneRegistry.find(name);
    if (it == sceneRegistry.end()) {
        Log::Error("Scene \"" + name + "\" is not registered");
        return;
    }
    UnloadScene();
    scene = std::make_unique<Scene>(name);
    SceneBuilder builder = it->second;
    ++buildDepth;
    try {
        builder(*scene);
    } catch (const std::exception& e) {
        Log::Error("Building scene \"" + name + "\" failed: " + e.what());
    }
    --buildDepth;
    auto batch = std::move(buildBatch);
    buildBatch.clear();
    for (Component* c : batch) RunCreatedHooks(*c);
    if (!firstLoadDone) {
        firstLoadDone = true;
        auto steps = std::move(onceAfterFirstLoad);
        for (auto& step : steps) {
            try {
                step();
            } catch (const std::exception& e) {
                Log::Error(std::string("Start-up step failed: ") + e.what());
            }
        }
    }
}

void Runtime::Impl::RunCalls() {
    const std::uint64_t passSeq = callSeq;
    while (!calls.empty()) {
        const Call top = calls.front();
        if (top.due > gameTicks || top.seq >= passSeq) break;
        std::pop_heap(calls.begin(), calls.end(), CallLater);
        calls.pop_back();
        if (!detail::ResolveHandle(top.ownerIndex, top.ownerGeneration)) continue;
        runningCall = &top;
        runningCallCancelled = false;
        Guarded(*top.owner, top.name, [&] { (top.owner->*top.method)(); });
        runningCall = nullptr;
        if (top.period > 0 && !runningCallCancelled &&
            detail::ResolveHandle(top.ownerIndex, top.ownerGeneration)) {
            Call next = top;
            next.due = std::max(top.due + top.period, gameTicks + 1);
            next.seq = callSeq++;
            calls.push_back(next);
            std::push_heap(calls.begin(), calls.end(), CallLater);
        }
    }
}

void Runtime::Impl::RunRoutines() {
    for (std::size_t i = 0; i < routines.size(); ++i) {
        RoutineEntry& r = routines[i];
        if (r.stopped || !r.handle || r.handle.done()) continue;
        if (!detail::ResolveHandle(r.ownerIndex, r.ownerGeneration)) continue;
        auto& state = r.handle.promise().state;
        if (state.suspendFrame >= frame) continue;
        bool due = false;
        switch (state.wait) {
            case detail::RoutineWaitKind::Seconds:
                due = state.dueTick <= gameTicks;
                break;
            case detail::RoutineWaitKind::Frame:
                due = true;
                break;
            default:
                break;
        }
        if (!due) continue;
        state.wait = detail::RoutineWaitKind::Running;
        Routine::Handle h = r.handle;  // the entry may move when the routine starts another
        h.resume();
    }
    SweepRoutines();
}

// Ends routines that finished, were stopped, or whose object is gone.
void Runtime::Impl::SweepRoutines() {
    std::erase_if(routines, [](RoutineEntry& r) {
        const bool gone = r.stopped || !r.handle || r.handle.done() ||
                          !detail::ResolveHandle(r.ownerIndex, r.ownerGeneration);
        if (gone && r.handle) {
            r.handle.destroy();
            r.handle = {};
        }
        return gone;
    });
}

void Runtime::Impl::RunContinuations() {
    continuationsRunning.swap(continuations);
    for (auto& c : continuationsRunning) {
        if (c.guarded && c.alive.expired()) continue;
        c.handle.resume();
    }
    continuationsRunning.clear();
}

void Runtime::Impl::Frame(double unscaledDelta) {
    ++frame;
    unscaledDeltaTicks = TicksFromFrameSeconds(unscaledDelta);
    unscaledTicks += unscaledDeltaTicks;
    const std::int64_t capped =
        std::min(unscaledDeltaTicks, TicksFromFrameSeconds(Runtime::kMaximumDelta));
    deltaTicks = std::llround(static_cast<double>(capped) * static_cast<double>(timeScale));
    gameTicks += deltaTicks;
    input.BeginFrame(!pendingPresses.empty());

    // First-frame hooks of shown, enabled components that have not had one.
    const std::size_t waiting = awaitingFirstFrame.size();
    for (std::size_t i = 0; i < waiting; ++i) {
        Component* c = awaitingFirstFrame[i];
        if (!c || ComponentAccess::started(*c) || !ComponentAccess::enabledHookOn(*c) ||
            ComponentAccess::destroyPending(*c))
            continue;
        ComponentAccess::started(*c) = true;
        awaitingFirstFrame[i] = nullptr;
        Guarded(*c, "OnFirstFrame", [&] { c->OnFirstFrame(); });
    }
    std::erase(awaitingFirstFrame, nullptr);

    auto& components = SceneAccess::components(*scene);
    // A component enabled after this frame's first-frame step waits for the next frame, so no
    // hook of it ever runs before its first-frame hook.
    auto forEachActive = [&](const char* hook, auto&& call) {
        const std::size_t count = components.size();
        for (std::size_t i = 0; i < count; ++i) {
            Component* c = components[i];
            if (!c || !ComponentAccess::enabledHookOn(*c) || !ComponentAccess::started(*c) ||
                ComponentAccess::destroyPending(*c))
                continue;
            Guarded(*c, hook, [&] { call(*c); });
        }
    };

    physicsAccumulator += deltaTicks;
    while (physicsAccumulator >= kPhysicsStepTicks) {
        physicsAccumulator -= kPhysicsStepTicks;
        inPhysicsStep = true;
        forEachActive("OnPhysicsStep", [](Component& c) { c.OnPhysicsStep(); });
        const std::size_t systemCount = systems.size();
        for (std::size_t i = 0; i < systemCount; ++i)
            systems[i]->PhysicsStep(Clock::FixedDeltaTime());
        inPhysicsStep = false;
    }

    pressesRunning.swap(pendingPresses);
    for (auto& press : pressesRunning) {
        Button* b = press.get();
        if (b && b->CanBePressed()) Guarded(*b, "click", [&] { b->Click(); });
    }
    pressesRunning.clear();

    forEachActive("OnFrame", [](Component& c) { c.OnFrame(); });
    RunCalls();
    RunRoutines();
    const std::size_t systemCount = systems.size();
    for (std::size_t i = 0; i < systemCount; ++i) systems[i]->BeforeContinuations();
    RunContinuations();
    forEachActive("OnLateFrame", [](Component& c) { c.OnLateFrame(); });

    DestroyPending();
    if (hasPendingLoad) {
        hasPendingLoad = false;
        LoadScene(std::exchange(pendingLoad, {}));
    }
}

}  // namespace qw::engine

namespace qw {

using detail::ComponentAccess;
using detail::SceneAccess;
using engine::RuntimeState;

void detail::AttachComponent(SceneObject& object, std::shared_ptr<Component> component) {
    RuntimeState().Attach(object, std::move(component));
}

void detail::ScheduleCall(Component& owner, ComponentMethod method, float delay, float period,
                          bool repeating, const char* name) {
    auto& s = RuntimeState();
    engine::Runtime::Impl::Call call{};
    call.due = s.gameTicks + engine::TicksFromDelaySeconds(delay);
    call.seq = s.callSeq++;
    call.ownerIndex = owner.HandleIndex();
    call.ownerGeneration = owner.HandleGeneration();
    call.owner = &owner;
    call.method = method;
    // A repeating call fires at most once per pass, so a zero period means every frame.
    call.period = repeating ? std::max<std::int64_t>(1, engine::TicksFromDelaySeconds(period)) : 0;
    call.name = name ? name : "delayed call";
    s.calls.push_back(call);
    std::push_heap(s.calls.begin(), s.calls.end(), engine::CallLater);
}

void detail::CancelCalls(Component& owner, std::string_view name) {
    auto& s = RuntimeState();
    auto matches = [&](const engine::Runtime::Impl::Call& c) {
        return c.ownerIndex == owner.HandleIndex() &&
               c.ownerGeneration == owner.HandleGeneration() && (name.empty() || name == c.name);
    };
    if (s.runningCall && matches(*s.runningCall)) s.runningCallCancelled = true;
    if (std::erase_if(s.calls, matches) > 0)
        std::make_heap(s.calls.begin(), s.calls.end(), engine::CallLater);
}

bool detail::HasPendingCall(const Component& owner, std::string_view name) {
    auto& s = RuntimeState();
    return std::any_of(s.calls.begin(), s.calls.end(), [&](const auto& c) {
        return c.ownerIndex == owner.HandleIndex() &&
               c.ownerGeneration == owner.HandleGeneration() && (name.empty() || name == c.name);
    });
}

RoutineId detail::StartRoutine(Component& owner, Routine routine, const char* name) {
    auto& s = RuntimeState();
    Routine::Handle h = routine.Release();
    if (!h) return 0;
    auto& state = h.promise().state;
    state.owner = &owner;
    state.name = name ? name : "routine";
    const RoutineId id = s.nextRoutineId++;
    s.routines.push_back({h, owner.HandleIndex(), owner.HandleGeneration(), id, false});
    state.wait = RoutineWaitKind::Running;
    h.resume();
    return id;
}

void detail::StopRoutine(Component& owner, RoutineId id) {
    for (auto& r : RuntimeState().routines)
        if (r.id == id && r.ownerIndex == owner.HandleIndex()) r.stopped = true;
}

void detail::StopAllRoutines(Component& owner) {
    for (auto& r : RuntimeState().routines)
        if (r.ownerIndex == owner.HandleIndex() && r.ownerGeneration == owner.HandleGeneration())
            r.stopped = true;
}

std::int64_t detail::CurrentTick() noexcept {
    return RuntimeState().gameTicks;
}
std::uint64_t detail::CurrentFrame() noexcept {
    return RuntimeState().frame;
}
std::int64_t detail::DelayTicks(float seconds) noexcept {
    return engine::TicksFromDelaySeconds(seconds);
}

void detail::ReportRoutineException(const RoutineState& state, std::exception_ptr error) noexcept {
    std::string hook = std::string("routine ") + state.name;
    if (state.owner) {
        engine::ReportHookException(*state.owner, hook.c_str(), error);
    } else {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            Log::Error(hook + " failed: " + e.what());
        } catch (...) {
            Log::Error(hook + " failed");
        }
    }
}

void detail::PostContinuation(Continuation continuation) noexcept {
    try {
        RuntimeState().continuations.push_back(std::move(continuation));
    } catch (...) {
    }
}

void detail::ReportUnobservedTaskError(std::exception_ptr error) noexcept {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        Log::Error(std::string("Unobserved task failure: ") + e.what());
    } catch (...) {
        Log::Error("Unobserved task failure");
    }
}

// SceneManager

void SceneManager::RegisterScene(std::string name, SceneBuilder builder) {
    RuntimeState().sceneRegistry[std::move(name)] = std::move(builder);
}

bool SceneManager::HasScene(std::string_view name) {
    auto& r = RuntimeState().sceneRegistry;
    return r.find(name) != r.end();
}

void SceneManager::LoadScene(std::string_view name) {
    auto& s = RuntimeState();
    s.pendingLoad = std::string(name);
    s.hasPendingLoad = true;
}

const std::string& SceneManager::ActiveSceneName() {
    return RuntimeState().scene->name();
}
Scene& SceneManager::ActiveScene() {
    return *RuntimeState().scene;
}

void SceneManager::RunOnceAfterFirstLoad(std::function<void()> step) {
    auto& s = RuntimeState();
    if (s.firstLoadDone) {
        step();
    } else {
        s.onceAfterFirstLoad.push_back(std::move(step));
    }
}

SaveStore& Store() {
    return *RuntimeState().store;
}

}  // namespace qw

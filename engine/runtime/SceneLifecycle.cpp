/*
 * Owns the active scene and carries its components from attachment to release. Attach files a
 * component in the lists the frame walks, then runs OnCreated and OnEnabled, at once or, during a
 * build, after the builder returns; OnFirstFrame follows in a later RunFirstFrameHooks. Destroy
 * requests are queued, and DestroyPending later runs the ending hooks and frees the memory. A
 * scene change needs EndScene, which runs the ending hooks, before BuildScene, which discards the
 * old scene without running them. The SceneManager functions forward to the running engine's
 * instance.
 */
#include "engine/runtime/SceneLifecycle.h"

#include <algorithm>
#include <stdexcept>

#include "engine/runtime/Runtime.h"
#include "engine/runtime/SceneStructure.h"
#include "engine/runtime/Scheduler.h"
#include "platform/Log.h"

namespace qw {
namespace engine {

namespace {
template <class T, class F>
void VisitKept(std::vector<T*>& list, Component& c, F& f) {
    // The cast tests the dynamic type, so a component that is several kinds joins several lists.
    if (auto* t = dynamic_cast<T*>(&c)) f(list, t);
}
// Calls `f(list, t)` for each kept list of a kind that `c` is, `t` being `c` as that kind.
template <class F>
void ForEachKeptKind(SceneLifecycle::Kept& kept, Component& c, F&& f) {
    std::apply([&](auto&... lists) { (VisitKept(lists, c, f), ...); }, kept);
}
}  // namespace

using detail::ComponentAccess;
using detail::SceneAccess;

SceneLifecycle::SceneLifecycle(Scheduler& scheduler)
    : scheduler_(scheduler), scene_(std::make_unique<Scene>("")) {}

SceneLifecycle::~SceneLifecycle() = default;

void SceneLifecycle::Register(std::string name, SceneBuilder builder) {
    registry_[std::move(name)] = std::move(builder);
}

bool SceneLifecycle::IsRegistered(std::string_view name) const {
    return registry_.find(name) != registry_.end();
}

void SceneLifecycle::RunOnceAfterFirstLoad(std::function<void()> step) {
    // After the first load the step runs at once and an exception from it reaches the caller; for
    // queued steps BuildScene catches and logs standard exceptions.
    if (firstLoadDone_) {
        step();
    } else {
        onceAfterFirstLoad_.push_back(std::move(step));
    }
}

// Only the last request counts: asking for "a" and then "b" before the next take loads "b" alone.
void SceneLifecycle::RequestLoad(std::string name) {
    pendingLoad_ = std::move(name);
    hasPendingLoad_ = true;
}

bool SceneLifecycle::TakeRequestedLoad(std::string& name) {
    if (!hasPendingLoad_) return false;
    hasPendingLoad_ = false;
    name = std::exchange(pendingLoad_, {});
    return true;
}

void SceneLifecycle::Attach(SceneObject& object, std::shared_ptr<Component> component,
                            unsigned frameHooks) {
    Component& c = *component;
    NoteSceneStructureChange();
    ComponentAccess::object(c) = &object;
    SceneAccess::components(object).push_back(std::move(component));
    // Bit h of frameHooks picks hookLists_[h] further down: a mask of 3 joins lists 0 and 1.
    SceneAccess::components(object.scene()).push_back(&c);
    // The frame walks the active scene's components only.
    if (&object.scene() == scene_.get())
        for (std::size_t h = 0; h < hookLists_.size(); ++h)
            if (frameHooks & (1u << h)) hookLists_[h].push_back(&c);
    awaitingFirstFrame_.push_back(&c);
    ForEachKeptKind(kept_, c, [](auto& list, auto* t) { list.push_back(t); });
    // While a scene is being built the hooks wait, so OnCreated finds the built scene in place.
    if (buildDepth_ > 0) {
        buildBatch_.push_back(&c);
    } else {
        RunCreatedHooks(c);
    }
}

void SceneLifecycle::RunCreatedHooks(Component& c) {
    if (ComponentAccess::created(c) || ComponentAccess::destroyPending(c)) return;
    // Set before the hook, so a nested call returns at the guard above.
    ComponentAccess::created(c) = true;
    Guarded(c, "OnCreated", [&] { c.OnCreated(); });
    ApplyEnabledState(c);
}

// Brings the hooks in line with the component's state. It acts only on a change, so a repeated
// call runs nothing and OnEnabled and OnDisabled alternate.
void SceneLifecycle::ApplyEnabledState(Component& c) {
    const bool should = ComponentAccess::created(c) && !ComponentAccess::destroyPending(c) &&
                        ComponentAccess::enabled(c) && c.sceneObject().activeInScene();
    bool& on = ComponentAccess::enabledHookOn(c);
    if (should && !on) {
        // Flipped ahead of the hook, so a hook that toggles the component again sees the new
        // state.
        on = true;
        // Only a component that has had no first frame yet may be ready for one now.
        mayStart_ = mayStart_ || !ComponentAccess::started(c);
        Guarded(c, "OnEnabled", [&] { c.OnEnabled(); });
    } else if (!should && on) {
        on = false;
        Guarded(c, "OnDisabled", [&] { c.OnDisabled(); });
    }
}

void SceneLifecycle::UpdateActiveInScene(SceneObject& o, bool parentShown) {
    const bool now = parentShown && SceneAccess::activeSelf(o);
    const bool was = SceneAccess::activeInScene(o);
    SceneAccess::activeInScene(o) = now;
    if (was != now) {
        // Copy: a hook may add components to this object.
        auto components = SceneAccess::components(o);
        for (auto& c : components) ApplyEnabledState(*c);
    }
    auto& children = SceneAccess::children(o);
    // Indexed, with the size read afresh, because a hook may add children and move the vector's
    // storage. A child whose own activeSelf is true still turns inactive when now is false.
    for (std::size_t i = 0; i < children.size(); ++i) UpdateActiveInScene(*children[i], now);
}

// Marks the whole subtree at once, so the components it holds get no further OnCreated or
// OnEnabled, but leaves ending hooks and memory to DestroyPending.
void SceneLifecycle::DestroyObject(SceneObject& o) {
    ++destroyRequests_;
    MarkForDestruction(o);
    objectsToDestroy_.push_back(&o);
}

void SceneLifecycle::DestroyComponent(Component& c) {
    ++destroyRequests_;
    componentsToDestroy_.push_back(&c);
}

void SceneLifecycle::MarkForDestruction(SceneObject& o) {
    SceneAccess::destroyPending(o) = true;
    for (auto& c : SceneAccess::components(o)) ComponentAccess::destroyPending(*c) = true;
    for (auto& child : SceneAccess::children(o)) MarkForDestruction(*child);
}

// Runs the ending hooks of a component and takes it out of every list; its memory goes when its
// object drops it (or when the last task holding it ends).
void SceneLifecycle::ReleaseComponent(Component& c) {
    ComponentAccess::destroyPending(c) = true;
    if (ComponentAccess::enabledHookOn(c)) {
        ComponentAccess::enabledHookOn(c) = false;
        Guarded(c, "OnDisabled", [&] { c.OnDisabled(); });
    }
    if (ComponentAccess::created(c)) Guarded(c, "OnDestroyed", [&] { c.OnDestroyed(); });
    ReleaseHandle(c);
    ForEachKeptKind(kept_, c, [](auto& list, auto* t) { std::erase(list, t); });
    // An unloading scene drops its lists whole; its components stay in memory (marked ended)
    // until then, so the hooks of the others still walk valid entries.
    if (unloading_) return;
    auto& list = SceneAccess::components(c.sceneObject().scene());
    // Nulled, not erased, so that a loop walking a list by index, such as RunFirstFrameHooks,
    // keeps its place; DestroyPending squeezes the nulls out.
    std::replace(list.begin(), list.end(), &c, static_cast<Component*>(nullptr));
    std::replace(awaitingFirstFrame_.begin(), awaitingFirstFrame_.end(), &c,
                 static_cast<Component*>(nullptr));
    for (auto& hooked : hookLists_)
        std::replace(hooked.begin(), hooked.end(), &c, static_cast<Component*>(nullptr));
}

void SceneLifecycle::FinishDestruction(SceneObject& o) {
    // A child destroyed earlier in the same batch as its parent has ended already.
    if (!o.IsAlive()) return;
    // A copy, since ending hooks may change the object's own list.
    auto components = SceneAccess::components(o);
    for (auto& c : components) ReleaseComponent(*c);
    auto& children = SceneAccess::children(o);
    for (std::size_t i = 0; i < children.size(); ++i) FinishDestruction(*children[i]);
    // Comes last, after the components and children; IsAlive then turns a second visit away.
    ReleaseHandle(o);
}

void SceneLifecycle::DestroyPending() {
    bool any = false;
    // Ending hooks may destroy more; loop until nothing is left.
    while (!objectsToDestroy_.empty() || !componentsToDestroy_.empty()) {
        any = true;
        auto components = std::move(componentsToDestroy_);
        // A moved-from vector has no promised contents, so it is cleared; requests made by the
        // hooks below collect here for the next round.
        componentsToDestroy_.clear();
        auto objects = std::move(objectsToDestroy_);
        objectsToDestroy_.clear();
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
        scheduler_.SweepRoutines();
        for (SceneObject* o : objects) {
            auto& siblings =
                o->parent() ? SceneAccess::children(*o->parent()) : SceneAccess::roots(o->scene());
            std::erase_if(siblings, [o](const auto& p) { return p.get() == o; });
        }
        ended.clear();
    }
    if (any) {
        std::erase(SceneAccess::components(*scene_), nullptr);
        std::erase(awaitingFirstFrame_, nullptr);
        for (auto& hooked : hookLists_) std::erase(hooked, nullptr);
    }
}

void SceneLifecycle::EndScene() {
    Scene& s = *scene_;
    auto& roots = SceneAccess::roots(s);
    NoteSceneStructureChange();
    // The roots are all marked before an ending hook runs, so such a hook cannot enable a
    // component of a root that has yet to end.
    for (auto& root : roots) MarkForDestruction(*root);
    unloading_ = true;
    for (std::size_t i = 0; i < roots.size(); ++i) FinishDestruction(*roots[i]);
    unloading_ = false;
}

void SceneLifecycle::DiscardScene() {
    // The lists hold plain pointers into the scene, so they are emptied before the scene frees
    // what they point to. No hooks run, and scene_ stays null until BuildScene makes the next one.
    objectsToDestroy_.clear();
    componentsToDestroy_.clear();
    awaitingFirstFrame_.clear();
    for (auto& hooked : hookLists_) hooked.clear();
    buildBatch_.clear();
    std::apply([](auto&... lists) { (lists.clear(), ...); }, kept_);
    scene_.reset();
}

void SceneLifecycle::BuildScene(const std::string& name) {
    auto it = registry_.find(name);
    if (it == registry_.end()) throw std::logic_error("scene \"" + name + "\" is not registered");
    DiscardScene();
    scene_ = std::make_unique<Scene>(name);
    // A copy, so a builder that registers its own name again does not replace the function while
    // it runs.
    SceneBuilder builder = it->second;
    ++buildDepth_;
    try {
        builder(*scene_);
    } catch (const std::exception& e) {
        // What was built before the failure stays, and its hooks run as usual.
        Log::Error("Building scene \"" + name + "\" failed: " + e.what());
    }
    --buildDepth_;
    auto batch = std::move(buildBatch_);
    buildBatch_.clear();
    // With the depth back at 0, components added by these hooks run theirs at once instead of
    // joining the batch.
    for (Component* c : batch) RunCreatedHooks(*c);
    if (!firstLoadDone_) {
        // Set before the steps, so a step that hands in another has it run at once.
        firstLoadDone_ = true;
        auto steps = std::move(onceAfterFirstLoad_);
        for (auto& step : steps) {
            try {
                step();
            } catch (const std::exception& e) {
                Log::Error(std::string("Start-up step failed: ") + e.what());
            }
        }
    }
}

void SceneLifecycle::RunFirstFrameHooks() {
    // Only an enabled hook can make a waiting component ready; hidden ones wait for long.
    if (!mayStart_) return;
    // Cleared before the loop, so a hook that enables a waiting component sets it again for the
    // next frame.
    mayStart_ = false;
    // Fixed up front: with 3 waiting, a fourth attached by a hook is left for a later frame.
    const std::size_t waiting = awaitingFirstFrame_.size();
    for (std::size_t i = 0; i < waiting; ++i) {
        Component* c = awaitingFirstFrame_[i];
        if (!c || ComponentAccess::started(*c) || !ComponentAccess::enabledHookOn(*c) ||
            ComponentAccess::destroyPending(*c))
            continue;
        ComponentAccess::started(*c) = true;
        awaitingFirstFrame_[i] = nullptr;
        Guarded(*c, "OnFirstFrame", [&] { c->OnFirstFrame(); });
    }
    std::erase(awaitingFirstFrame_, nullptr);
}

}  // namespace engine

// SceneManager: the game's door to the running engine's scene lifecycle.

void detail::AttachComponent(SceneObject& object, std::shared_ptr<Component> component,
                             unsigned frameHooks) {
    engine::Runtime::Get().scenes().Attach(object, std::move(component), frameHooks);
}

void SceneManager::RegisterScene(std::string name, SceneBuilder builder) {
    engine::Runtime::Get().scenes().Register(std::move(name), std::move(builder));
}

bool SceneManager::HasScene(std::string_view name) {
    return engine::Runtime::Get().scenes().IsRegistered(name);
}

// Only records the name; the running scene goes on until the frame's last step takes the request.
void SceneManager::LoadScene(std::string_view name) {
    engine::Runtime::Get().scenes().RequestLoad(std::string(name));
}

const std::string& SceneManager::ActiveSceneName() {
    return engine::Runtime::Get().scenes().ActiveScene().name();
}
Scene& SceneManager::ActiveScene() {
    return engine::Runtime::Get().scenes().ActiveScene();
}

void SceneManager::RunOnceAfterFirstLoad(std::function<void()> step) {
    engine::Runtime::Get().scenes().RunOnceAfterFirstLoad(std::move(step));
}

}  // namespace qw

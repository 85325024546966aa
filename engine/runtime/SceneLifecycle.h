#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/runtime/Guarded.h"
#include "engine/runtime/ObjectAccess.h"
#include "platform/Audio.h"
#include "platform/Camera.h"
#include "platform/Component.h"
#include "platform/Scene.h"
#include "platform/SceneObject.h"
#include "platform/Sprites.h"
#include "platform/Ui.h"
#include "platform/WorldLook.h"

// The scene lifecycle: the registry of scene builders, the active scene, the created, enabled
// and first-frame hooks, the frame's walk over active components, and deferred destruction.
// The scheduler is swept when objects go, since their routines may still refer to them.
namespace qw::engine {

class Scheduler;

class SceneLifecycle {
  public:
    explicit SceneLifecycle(Scheduler& scheduler);
    ~SceneLifecycle();
    SceneLifecycle(const SceneLifecycle&) = delete;
    SceneLifecycle& operator=(const SceneLifecycle&) = delete;

    void Register(std::string name, SceneBuilder builder);
    bool IsRegistered(std::string_view name) const;
    Scene& ActiveScene() { return *scene_; }
    bool HasScene() const { return scene_ != nullptr; }

    // Ends every object of the active scene with its hooks (as a scene load does).
    void EndScene();
    // Replaces the ended scene by `name`, built at once; its created and enabled hooks run after
    // the builder has set every field.
    void BuildScene(const std::string& name);
    // Drops the scene without running any hook, as the end of the run does.
    void DiscardScene();
    void RunOnceAfterFirstLoad(std::function<void()> step);

    // A load asked for during a frame, done at its end.
    void RequestLoad(std::string name);
    bool TakeRequestedLoad(std::string& name);

    // `frameHooks`: the detail::FrameHook bits of the hooks the component's class has its own of.
    void Attach(SceneObject& object, std::shared_ptr<Component> component, unsigned frameHooks);
    void ApplyEnabledState(Component& c);
    void UpdateActiveInScene(SceneObject& o, bool parentShown);
    void DestroyObject(SceneObject& o);
    void DestroyComponent(Component& c);
    // Grows with every DestroyObject and DestroyComponent: while it stays, no component has become
    // destroy-pending.
    std::uint64_t destroyRequests() const noexcept { return destroyRequests_; }

    // The first-frame hooks of shown, enabled components that have not had one.
    void RunFirstFrameHooks();
    // Calls `call` on every component that is shown, enabled and had its first frame, guarded
    // and named `hook`, in creation order; `which` is the hook's detail::FrameHook, and components
    // whose class keeps the base's (empty) hook are not visited. A component enabled later in the
    // frame waits for the next one, so no hook of it ever runs before its first-frame hook.
    template <class F>
    void ForEachActive(detail::FrameHook which, const char* hook, F&& call);
    // The frame's last step before a scene load.
    void DestroyPending();
    // The active scene's components of a kind the engine looks up every frame (cameras, what the
    // window draws: sprites and the sun, the modal panels that decide what lies behind them, and
    // the sound sources whose plays the window's audio follows), in creation order, kept as they
    // come and go so that finding them needs no walk over every component. Ended ones are left out;
    // hidden and disabled ones are in.
    using Kept =
        std::tuple<std::vector<Camera*>, std::vector<SpriteRenderer*>, std::vector<SunLook*>,
                   std::vector<UiModal*>, std::vector<AudioSource*>>;
    template <class T>
    const std::vector<T*>& Components() const noexcept {
        return std::get<std::vector<T*>>(kept_);
    }
    const std::vector<Camera*>& cameras() const noexcept { return Components<Camera>(); }

  private:
    void RunCreatedHooks(Component& c);
    void MarkForDestruction(SceneObject& o);
    void FinishDestruction(SceneObject& o);
    void ReleaseComponent(Component& c);

    Scheduler& scheduler_;
    std::map<std::string, SceneBuilder, std::less<>> registry_;
    std::unique_ptr<Scene> scene_;
    std::string pendingLoad_;
    bool hasPendingLoad_ = false;
    bool firstLoadDone_ = false;
    std::vector<std::function<void()>> onceAfterFirstLoad_;
    int buildDepth_ = 0;
    std::vector<Component*> buildBatch_;
    std::vector<Component*> awaitingFirstFrame_;
    // Set when a component's enabled hook runs: only then can one of the waiting be ready.
    bool mayStart_ = false;
    // Per detail::FrameHook bit, the components whose class has that hook of its own, in creation
    // order; ended ones are null until the end of the frame.
    std::array<std::vector<Component*>, 3> hookLists_;
    std::vector<SceneObject*> objectsToDestroy_;
    std::vector<Component*> componentsToDestroy_;
    Kept kept_;
    bool unloading_ = false;
    std::uint64_t destroyRequests_ = 0;
};

template <class F>
void SceneLifecycle::ForEachActive(detail::FrameHook which, const char* hook, F&& call) {
    using detail::ComponentAccess;
    auto& components = hookLists_[static_cast<std::size_t>(std::countr_zero(unsigned{which}))];
    const std::size_t count = components.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = components[i];
        if (!c || !ComponentAccess::enabledHookOn(*c) || !ComponentAccess::started(*c) ||
            ComponentAccess::destroyPending(*c))
            continue;
        Guarded(*c, hook, [&] { call(*c); });
    }
}

}  // namespace qw::engine

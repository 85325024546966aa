#pragma once

// Components, the game's behaviours: the hooks the engine calls in each frame, and delayed
// calls, repeating calls and timed routines owned by a component.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/Ref.h"
#include "platform/Routine.h"

namespace qw {

class SceneObject;
class Transform;
class Collider2D;
class Collider3D;
class Component;

using RoutineId = std::uint64_t;

namespace detail {
using ComponentMethod = void (Component::*)();
struct ComponentAccess;  // the engine's door into a component's bookkeeping
void ScheduleCall(Component& owner, ComponentMethod method, float delay, float period,
                  bool repeating, const char* name);
void CancelCalls(Component& owner, std::string_view name);  // empty name: all
bool HasPendingCall(const Component& owner, std::string_view name);
RoutineId StartRoutine(Component& owner, Routine routine, const char* name);
void StopRoutine(Component& owner, RoutineId id);
void StopAllRoutines(Component& owner);
}  // namespace detail

namespace detail {
// The frame hooks a component class has a body of its own for, so that the frame walks only the
// components that do something in a hook. Found from the type: `&T::OnFrame` names the last class
// that declared it, Component itself when no class in between overrides it. A hook the test cannot
// see (a private override) counts as the class's own.
enum FrameHook : unsigned {
    kPhysicsStepHook = 1u << 0,
    kFrameHook = 1u << 1,
    kLateFrameHook = 1u << 2
};
template <class T>
concept KeepsBasePhysicsStep = std::is_same_v<decltype(&T::OnPhysicsStep), void (Component::*)()>;
template <class T>
concept KeepsBaseFrame = std::is_same_v<decltype(&T::OnFrame), void (Component::*)()>;
template <class T>
concept KeepsBaseLateFrame = std::is_same_v<decltype(&T::OnLateFrame), void (Component::*)()>;
template <class T>
constexpr unsigned OwnFrameHooks() {
    return (KeepsBasePhysicsStep<T> ? 0u : kPhysicsStepHook) |
           (KeepsBaseFrame<T> ? 0u : kFrameHook) | (KeepsBaseLateFrame<T> ? 0u : kLateFrameHook);
}
}  // namespace detail

// A behaviour attached to one scene object. The engine calls its hooks at fixed moments of the
// frame; hidden objects and disabled components get no frame, late, physics or trigger calls.
class Component : public Object, public std::enable_shared_from_this<Component> {
  public:
    Component() = default;
    ~Component() override;

    SceneObject& sceneObject() const noexcept { return *object_; }
    Transform& transform() const noexcept;
    const std::string& name() const noexcept;  // the object's name

    bool enabled() const noexcept { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled, and its object shown in the scene.
    bool IsActiveAndEnabled() const noexcept;

    // Removes the component from its object at the end of the frame.
    void Destroy();
    bool destroyPending() const noexcept { return destroyPending_; }

    // The component's class name, readable (demangled), for diagnostics.
    std::string TypeName() const;

    template <class T>
    T* GetComponent() const;

    // Hooks, called by the engine. An exception escaping one is caught and logged.
    virtual void OnCreated() {}
    virtual void OnEnabled() {}
    virtual void OnDisabled() {}
    virtual void OnFirstFrame() {}
    virtual void OnFrame() {}
    virtual void OnLateFrame() {}
    virtual void OnPhysicsStep() {}
    virtual void OnTriggerEntered2D(Collider2D& /*other*/) {}
    virtual void OnTriggerLeft2D(Collider2D& /*other*/) {}
    virtual void OnTriggerEntered3D(Collider3D& /*other*/) {}
    virtual void OnTriggerLeft3D(Collider3D& /*other*/) {}
    virtual void OnDestroyed() {}

    // Delayed call of one of this component's own methods, in game time; `name` is the method's
    // name (QW_METHOD passes both). Ended with the object or a scene load.
    template <class T>
    void Invoke(void (T::*method)(), const char* name, float delay) {
        static_assert(std::is_base_of_v<Component, T>);
        detail::ScheduleCall(*this, static_cast<detail::ComponentMethod>(method), delay, 0, false,
                             name);
    }
    // Repeating call: first after `firstDelay`, then every `period` seconds of game time.
    template <class T>
    void InvokeEvery(void (T::*method)(), const char* name, float firstDelay, float period) {
        static_assert(std::is_base_of_v<Component, T>);
        detail::ScheduleCall(*this, static_cast<detail::ComponentMethod>(method), firstDelay,
                             period, true, name);
    }
    void CancelInvoke() { detail::CancelCalls(*this, {}); }
    void CancelInvoke(std::string_view name) { detail::CancelCalls(*this, name); }
    bool IsInvoking(std::string_view name) const { return detail::HasPendingCall(*this, name); }

    // Starts a timed routine owned by this component's object; runs it at once to its first wait.
    RoutineId StartRoutine(Routine routine, const char* name = "routine") {
        return detail::StartRoutine(*this, std::move(routine), name);
    }
    void StopRoutine(RoutineId id) { detail::StopRoutine(*this, id); }
    void StopAllRoutines() { detail::StopAllRoutines(*this); }

    // A listener that calls `method` on this component while it lives (holds a Ref, not a pointer).
    template <class T, class... Params, class... Args>
    std::function<void()> Bind(void (T::*method)(Params...), Args&&... args) {
        Ref<T> self(static_cast<T*>(this));
        return [self, method, ... captured = std::forward<Args>(args)]() {
            if (T* target = self.get()) (target->*method)(captured...);
        };
    }

  private:
    friend struct detail::ComponentAccess;
    SceneObject* object_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;        // created hook has run
    bool enabledHookOn_ = false;  // the enabled hook ran without a matching disabled hook
    bool started_ = false;        // first-frame hook has run
    bool destroyPending_ = false;
};

}  // namespace qw

// Passes a method of the enclosing component and its name, for Invoke and InvokeEvery.
#define QW_METHOD(method) &std::remove_cvref_t<decltype(*this)>::method, #method

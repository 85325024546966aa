#pragma once

#include <memory>
#include <vector>

#include "platform/Scene.h"
#include "platform/SceneObject.h"

// The runtime's door into the private bookkeeping of components and scene objects: only the
// scene lifecycle and the frame loop in engine/runtime/ use it.
namespace qw {
void ReleaseHandle(Object& object) noexcept;

namespace detail {
struct ComponentAccess {
    static SceneObject*& object(Component& c) { return c.object_; }
    static bool& enabled(Component& c) { return c.enabled_; }
    static bool& created(Component& c) { return c.created_; }
    static bool& enabledHookOn(Component& c) { return c.enabledHookOn_; }
    static bool& started(Component& c) { return c.started_; }
    static bool& destroyPending(Component& c) { return c.destroyPending_; }
};
struct SceneAccess {
    static std::vector<std::unique_ptr<SceneObject>>& children(SceneObject& o) {
        return o.children_;
    }
    static std::vector<std::shared_ptr<Component>>& components(SceneObject& o) {
        return o.components_;
    }
    static bool& activeSelf(SceneObject& o) { return o.activeSelf_; }
    static bool& activeInScene(SceneObject& o) { return o.activeInScene_; }
    static bool& destroyPending(SceneObject& o) { return o.destroyPending_; }
    static std::vector<std::unique_ptr<SceneObject>>& roots(Scene& s) { return s.roots_; }
    static std::vector<Component*>& components(Scene& s) { return s.components_; }
    static std::uint32_t& followSlot(Transform& t) { return t.followSlot_; }
};
}  // namespace detail
}  // namespace qw

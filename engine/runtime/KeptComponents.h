#pragma once

#include "engine/runtime/Runtime.h"
#include "platform/Scene.h"

namespace qw::engine {

// Calls `visit(T&)` for every component of type T in `scene` that is not ending, in creation
// order; stops when it returns false. For the active scene and a kind the lifecycle keeps
// (SceneLifecycle::Kept), that walks the kept list; otherwise every component.
template <class T, class F>
void ForEachKept(const Scene& scene, F&& visit) {
    Runtime* runtime = Runtime::Current();
    if (runtime && runtime->scenes().HasScene() && &runtime->scenes().ActiveScene() == &scene) {
        for (T* t : runtime->scenes().Components<T>())
            if (!t->destroyPending() && !visit(*t)) return;
        return;
    }
    scene.ForEachComponent([&](Component& c) {
        auto* t = dynamic_cast<T*>(&c);
        return !t || visit(*t);
    });
}

}  // namespace qw::engine

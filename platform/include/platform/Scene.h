#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Component.h"
#include "platform/SceneObject.h"

namespace qw {

// One loaded scene: the tree of its objects and its components in creation order.
class Scene {
  public:
    explicit Scene(std::string name);
    ~Scene();
    Scene(const Scene&) = delete;

    const std::string& name() const noexcept { return name_; }

    SceneObject& CreateObject(std::string name, SceneObject* parent = nullptr);
    std::size_t RootCount() const noexcept { return roots_.size(); }
    SceneObject& Root(std::size_t index) const { return *roots_.at(index); }

    // Object at a path of names from the root joined by "/" (names may themselves hold "/");
    // a segment "#N" is the N-th child, counted from 0. nullptr when nothing matches.
    SceneObject* Find(std::string_view path) const;

    // Calls `visit` for every live component in creation order; stops when it returns false.
    template <class F>
    void ForEachComponent(F&& visit) const {
        for (std::size_t i = 0; i < components_.size(); ++i) {
            Component* c = components_[i];
            if (c && !c->destroyPending() && !visit(*c)) return;
        }
    }
    // First component of type T on an object shown in the scene.
    template <class T>
    T* FindObjectOfType() const {
        T* found = nullptr;
        ForEachComponent([&](Component& c) {
            auto* t = dynamic_cast<T*>(&c);
            if (t && c.sceneObject().activeInScene()) found = t;
            return found == nullptr;
        });
        return found;
    }
    // Every component of type T on an object shown in the scene, in creation order.
    template <class T>
    std::vector<T*> FindObjectsOfType() const {
        std::vector<T*> found;
        ForEachComponent([&](Component& c) {
            if (auto* t = dynamic_cast<T*>(&c); t && c.sceneObject().activeInScene())
                found.push_back(t);
            return true;
        });
        return found;
    }

  private:
    friend struct detail::SceneAccess;
    std::string name_;
    std::vector<std::unique_ptr<SceneObject>> roots_;
    std::vector<Component*> components_;  // creation order; entries owned by their objects
};

using SceneBuilder = std::function<void(Scene&)>;

// Scenes by name. Loading takes effect at the end of the frame: every component of the current
// scene ends (with its delayed calls and routines), then the new scene is built.
class SceneManager {
  public:
    static void RegisterScene(std::string name, SceneBuilder builder);
    static bool HasScene(std::string_view name);
    static void LoadScene(std::string_view name);
    // Name of the active scene; empty before the first load.
    static const std::string& ActiveSceneName();
    static Scene& ActiveScene();
    // A step run once per process, right after the first scene has loaded.
    static void RunOnceAfterFirstLoad(std::function<void()> step);
};

template <class T>
Ref<T> FindObjectOfType() {
    return Ref<T>(SceneManager::ActiveScene().FindObjectOfType<T>());
}
template <class T>
std::vector<Ref<T>> FindObjectsOfType() {
    std::vector<Ref<T>> refs;
    for (T* t : SceneManager::ActiveScene().FindObjectsOfType<T>()) refs.emplace_back(t);
    return refs;
}

}  // namespace qw

#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Component.h"
#include "platform/Types.h"

namespace qw {

class Scene;
class SceneObject;

namespace detail {
struct SceneAccess;  // the engine's door into a scene object's bookkeeping
// `frameHooks`: the FrameHook bits of the component's own hooks.
void AttachComponent(SceneObject& object, std::shared_ptr<Component> component,
                     unsigned frameHooks);
}  // namespace detail

// Position, rotation and scale of a scene object, local to its parent; world values go through
// the parents. The world values are worked out when first read after a change of the object or
// of a parent, and kept until the next one.
class Transform {
  public:
    explicit Transform(SceneObject& owner) noexcept;
    ~Transform();
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    SceneObject& sceneObject() const noexcept { return *owner_; }
    Transform* parent() const noexcept;

    Vector3 localPosition() const noexcept { return localPosition_; }
    void SetLocalPosition(Vector3 p) noexcept { Set(localPosition_, p); }
    Quaternion localRotation() const noexcept { return localRotation_; }
    void SetLocalRotation(Quaternion q) noexcept { Set(localRotation_, q); }
    Vector3 localScale() const noexcept { return localScale_; }
    void SetLocalScale(Vector3 s) noexcept { Set(localScale_, s); }

    Vector3 position() const noexcept { return World().position; }
    void SetPosition(Vector3 world) noexcept;
    Quaternion rotation() const noexcept { return World().rotation; }
    void SetRotation(Quaternion world) noexcept;
    // World scale, ignoring any skew that rotated parents may introduce.
    Vector3 lossyScale() const noexcept { return World().scale; }

    Vector3 TransformPoint(Vector3 local) const noexcept {
        const WorldPose& w = World();
        return w.position + w.rotation.Rotate(Vector3::Scale(w.scale, local));
    }
    Vector3 InverseTransformPoint(Vector3 world) const noexcept;
    Vector3 TransformDirection(Vector3 local) const noexcept { return rotation().Rotate(local); }

    // A number that changes whenever the world position, rotation or scale may have changed (a
    // local value of the object or of a parent set to something else), so a system that follows
    // the object can skip it while the number stays. Reading it brings the world values up to
    // date.
    std::uint64_t poseRevision() const noexcept {
        World();
        return revision_;
    }

  private:
    friend struct detail::SceneAccess;
    struct WorldPose {
        Vector3 position;
        Quaternion rotation;
        Vector3 scale;
    };
    const WorldPose& World() const noexcept {
        if (!worldKnown_) WorkOutWorld();
        return world_;
    }
    void WorkOutWorld() const noexcept;
    // Forgets the world values of this object and of everything below it.
    void Moved() noexcept;
    template <class T>
    void Set(T& field, const T& value) noexcept {
        // Bit for bit, so -0 replaces 0 and a NaN is always news.
        if (std::memcmp(&field, &value, sizeof(T)) == 0) return;
        field = value;
        Moved();
    }

    SceneObject* owner_;
    Vector3 localPosition_{};
    Quaternion localRotation_{};
    Vector3 localScale_{1, 1, 1};
    // Known: every parent's are known too (a change forgets the whole branch below it).
    mutable bool worldKnown_ = false;
    mutable WorldPose world_;
    std::uint64_t revision_;
    // Non-zero while a system follows its moves (engine/runtime/MovedTransforms.h).
    std::uint32_t followSlot_ = 0;
};

// An object of a scene: a node of the scene tree with a name, a tag, a layer, a shown flag, a
// transform and components. Owned by its parent (or the scene); destroyed at the end of a frame.
class SceneObject : public Object {
  public:
    SceneObject(Scene& scene, SceneObject* parent, std::string name);
    ~SceneObject() override;

    Scene& scene() const noexcept { return *scene_; }
    const std::string& name() const noexcept { return name_; }
    void SetName(std::string name);
    const std::string& tag() const noexcept { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const noexcept { return tag_ == tag; }
    int layer() const noexcept { return layer_; }
    void SetLayer(int layer) noexcept;

    // Own shown flag, and shown in the scene (it and every parent shown).
    bool activeSelf() const noexcept { return activeSelf_; }
    bool activeInScene() const noexcept { return activeInScene_; }
    void SetActive(bool shown);

    Transform& transform() noexcept { return transform_; }
    const Transform& transform() const noexcept { return transform_; }

    SceneObject* parent() const noexcept { return parent_; }
    std::size_t ChildCount() const noexcept { return children_.size(); }
    SceneObject& Child(std::size_t index) const { return *children_.at(index); }
    SceneObject* FindChild(std::string_view name) const noexcept;
    SceneObject& CreateChild(std::string name);

    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto component = std::make_shared<T>(std::forward<Args>(args)...);
        T& ref = *component;
        detail::AttachComponent(*this, std::move(component), detail::OwnFrameHooks<T>());
        return ref;
    }
    // First component of type T on this object, hidden or not.
    template <class T>
    T* GetComponent() const noexcept {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyPending()) return t;
        return nullptr;
    }
    // First component of type T on this object or below it; `includeHidden` also searches hidden
    // objects.
    template <class T>
    T* GetComponentInChildren(bool includeHidden = false) const noexcept {
        if (!includeHidden && !activeInScene_) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (const auto& child : children_)
            if (T* t = child->GetComponentInChildren<T>(includeHidden)) return t;
        return nullptr;
    }
    const std::vector<std::shared_ptr<Component>>& components() const noexcept {
        return components_;
    }

    // Destroys the object with its children and components at the end of the frame.
    void Destroy();
    bool destroyPending() const noexcept { return destroyPending_; }

  private:
    friend struct detail::SceneAccess;
    Scene* scene_;
    SceneObject* parent_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInScene_ = true;
    bool destroyPending_ = false;
    Transform transform_;
    std::vector<std::unique_ptr<SceneObject>> children_;
    std::vector<std::shared_ptr<Component>> components_;
};

template <class T>
T* Component::GetComponent() const {
    return object_->GetComponent<T>();
}

}  // namespace qw

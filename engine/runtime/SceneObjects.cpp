/*
 * Builds and tears down the scene tree, works out where its objects stand, and finds them by path.
 * Objects own their children and components, so dropping a root frees its whole subtree. World
 * poses are cached: a move marks a subtree as unknown, and a later read works the pose out again
 * through the parents. Two counters, one for structure and one for layers, let callers that keep
 * results see that these are out of date. Enabling, showing and destroying are passed on to the
 * running engine's scene lifecycle.
 */
#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "engine/runtime/MovedTransforms.h"
#include "engine/runtime/ObjectAccess.h"
#include "engine/runtime/Runtime.h"
#include "engine/runtime/SceneStructure.h"
#include "platform/Parse.h"
#include "platform/Scene.h"

namespace qw {

using detail::ComponentAccess;
using detail::SceneAccess;

namespace {
std::uint64_t structureRevision = 0;
}  // namespace

std::uint64_t engine::SceneStructureRevision() noexcept {
    return structureRevision;
}

void engine::NoteSceneStructureChange() noexcept {
    ++structureRevision;
}

Component::~Component() {
    engine::NoteSceneStructureChange();
}

Transform& Component::transform() const noexcept {
    return object_->transform();
}
const std::string& Component::name() const noexcept {
    return object_->name();
}

// Setting the value it already has does nothing. The flag and the revision change before the
// lifecycle is told, so code it runs sees the new state. A component without an object only keeps
// the flag.
void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    engine::NoteSceneStructureChange();
    if (object_) engine::Runtime::Get().scenes().ApplyEnabledState(*this);
}

bool Component::IsActiveAndEnabled() const noexcept {
    return enabled_ && !destroyPending_ && object_ && object_->activeInScene();
}

// The flag is set before the lifecycle is told, so a second call, even one made while the first is
// still running, returns at once.
void Component::Destroy() {
    if (destroyPending_) return;
    destroyPending_ = true;
    engine::NoteSceneStructureChange();
    engine::Runtime::Get().scenes().DestroyComponent(*this);
}

std::string Component::TypeName() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    // The demangled text is allocated with malloc, so it has to go back through std::free. If
    // demangling fails, the mangled name is used instead.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    // Only the leading namespace goes: "qw::Camera" becomes "Camera", while "qw::engine::X" would
    // become "engine::X".
    if (name.rfind("qw::", 0) == 0) name.erase(0, 4);
    return name;
}

namespace {
// Handed out to transforms as they change; never the same twice.
std::uint64_t lastPoseRevision = 0;
// Counts real layer changes only; they leave the structure revision alone.
std::uint64_t layerChanges = 0;
}  // namespace

std::uint64_t engine::LayerChanges() noexcept {
    return layerChanges;
}

Transform::Transform(SceneObject& owner) noexcept : owner_(&owner), revision_(++lastPoseRevision) {}

// A slot of zero means nobody follows this transform. A followed one must give its slot up before
// it goes.
Transform::~Transform() {
    if (followSlot_) engine::ForgetFollowed(followSlot_);
}

Transform* Transform::parent() const noexcept {
    SceneObject* p = owner_->parent();
    return p ? &p->transform() : nullptr;
}

// Applies scale, then rotation, then the parent's position. With an unrotated parent at x = 10
// with scale 2, a local x of 3 gives 10 + 2 * 3 = 16. A root's world pose is its local one.
void Transform::WorkOutWorld() const noexcept {
    if (const Transform* p = parent()) {
        const WorldPose& above = p->World();
        world_.position =
            above.position + above.rotation.Rotate(Vector3::Scale(above.scale, localPosition_));
        world_.rotation = above.rotation * localRotation_;
        world_.scale = Vector3::Scale(above.scale, localScale_);
    } else {
        world_ = {localPosition_, localRotation_, localScale_};
    }
    worldKnown_ = true;
}

// Marks this pose and those below it as unknown without working any out. Ten moves in a row with
// no read between them walk the subtree once, as the other nine stop at the first check.
void Transform::Moved() noexcept {
    if (followSlot_) engine::NoteFollowedMove(followSlot_);
    // Not known: nothing below is, and each has a revision no one has read yet (and, if followed,
    // is listed as moved with each follower that has not read it since).
    if (!worldKnown_) return;
    worldKnown_ = false;
    revision_ = ++lastPoseRevision;
    for (const auto& child : SceneAccess::children(*owner_)) child->transform().Moved();
}

void Transform::SetPosition(Vector3 world) noexcept {
    SetLocalPosition(parent() ? parent()->InverseTransformPoint(world) : world);
}

// Undoes the product in WorkOutWorld: since world = parent * local, the local rotation is the
// parent's inverse times world, in that order.
void Transform::SetRotation(Quaternion world) noexcept {
    SetLocalRotation(parent() ? parent()->rotation().Inverse() * world : world);
}

// Takes the steps of WorkOutWorld backwards: position off, rotation undone, scale divided out. For
// a transform at x = 10 with scale 2, world x = 16 gives 3. An axis scaled to zero gives 0 instead
// of a division by zero.
Vector3 Transform::InverseTransformPoint(Vector3 world) const noexcept {
    const Vector3 local = rotation().Inverse().Rotate(world - position());
    const Vector3 s = lossyScale();
    auto divide = [](float v, float by) { return by != 0 ? v / by : 0.0f; };
    return {divide(local.x, s.x), divide(local.y, s.y), divide(local.z, s.z)};
}

// Does not enter the object in any list; Scene::CreateObject does that. A child starts out as
// shown or hidden as its parent is in the scene.
SceneObject::SceneObject(Scene& scene, SceneObject* parent, std::string name)
    : scene_(&scene), parent_(parent), name_(std::move(name)), transform_(*this) {
    activeInScene_ = parent ? parent->activeInScene_ : true;
}

SceneObject::~SceneObject() {
    // Children first, so a child never outlives its parent.
    children_.clear();
    // Cleared here and not left to the members' own destruction, so the object's name and
    // transform still exist while its components are destroyed.
    components_.clear();
    engine::NoteSceneStructureChange();
}

void SceneObject::SetName(std::string name) {
    name_ = std::move(name);
    engine::NoteSceneStructureChange();
}

void SceneObject::SetLayer(int layer) noexcept {
    if (layer_ == layer) return;
    layer_ = layer;
    ++layerChanges;
}

// Changes the object's own setting; whether it is shown in the scene also depends on its parent,
// whose state is passed along. A root counts as having a shown parent.
void SceneObject::SetActive(bool shown) {
    if (activeSelf_ == shown) return;
    activeSelf_ = shown;
    engine::NoteSceneStructureChange();
    engine::Runtime::Get().scenes().UpdateActiveInScene(*this,
                                                        parent_ ? parent_->activeInScene_ : true);
}

// Looks at direct children only and returns the first match. One waiting for destruction is passed
// over, so a replacement of the same name can be found at once.
SceneObject* SceneObject::FindChild(std::string_view name) const noexcept {
    for (const auto& c : children_)
        if (c->name_ == name && !c->destroyPending_) return c.get();
    return nullptr;
}

SceneObject& SceneObject::CreateChild(std::string name) {
    return scene_->CreateObject(std::move(name), this);
}

// Unlike Component::Destroy, this does not set the pending flag itself but leaves that to the
// lifecycle.
void SceneObject::Destroy() {
    if (destroyPending_) return;
    engine::NoteSceneStructureChange();
    engine::Runtime::Get().scenes().DestroyObject(*this);
}

Scene::Scene(std::string name) : name_(std::move(name)) {}

Scene::~Scene() {
    roots_.clear();
    engine::NoteSceneStructureChange();
}

SceneObject& Scene::CreateObject(std::string name, SceneObject* parent) {
    auto object = std::make_unique<SceneObject>(*this, parent, std::move(name));
    engine::NoteSceneStructureChange();
    // Taken before ownership moves into the list. The object stays at its place on the heap when
    // the list grows, so the reference holds until the object is destroyed.
    SceneObject& ref = *object;
    (parent ? SceneAccess::children(*parent) : roots_).push_back(std::move(object));
    return ref;
}

namespace {
// Matches `path` below one level of the tree. Names may hold "/", so every child whose name is
// a prefix of the path up to a "/" is tried.
SceneObject* FindBelow(const std::vector<std::unique_ptr<SceneObject>>& level,
                       std::string_view path) {
    if (path.empty()) return nullptr;
    if (path.front() == '#') {
        const std::size_t end = std::min(path.find('/'), path.size());
        // For "#12/Lamp" the slash is at 3, so the two characters "12" are read. Indexes count
        // from 0 over the whole list, entries waiting for destruction included. If this leads
        // nowhere, the search by name below still runs.
        const auto index = ParseWhole<std::size_t>(path.substr(1, end - 1));
        if (index && *index < level.size()) {
            SceneObject& child = *level[*index];
            if (end == path.size()) return &child;
            if (SceneObject* found = FindBelow(SceneAccess::children(child), path.substr(end + 1)))
                return found;
        }
    }
    // A failed branch does not end the search. With siblings "a" and "a/b", the path "a/b/c" first
    // looks for "b/c" below "a", then for "c" below "a/b".
    for (const auto& child : level) {
        if (child->destroyPending()) continue;
        const std::string& name = child->name();
        if (path == name) return child.get();
        if (path.size() > name.size() && path.compare(0, name.size(), name) == 0 &&
            path[name.size()] == '/') {
            if (SceneObject* found =
                    FindBelow(SceneAccess::children(*child), path.substr(name.size() + 1)))
                return found;
        }
    }
    return nullptr;
}
}  // namespace

// Starts at the roots, and finds hidden objects as well as shown ones.
SceneObject* Scene::Find(std::string_view path) const {
    return FindBelow(roots_, path);
}

}  // namespace qw

/*
 * Picks the main camera, moves it after a followed object, and keeps named shader values.
 * FollowCamera asks for the main camera anew in each late frame, so a camera switch takes effect
 * without further wiring. Shader values live in two process-wide maps, one for floats and one for
 * vectors, which persist until Clear.
 */
#include "platform/Camera.h"

#include <map>
#include <string>

#include "engine/runtime/Runtime.h"

namespace qw {

// The first active and enabled camera in the scene's list wins; null means no scene or no such
// camera.
Camera* Camera::Main() {
    auto& scenes = engine::Runtime::Get().scenes();
    if (!scenes.HasScene()) return nullptr;
    for (Camera* camera : scenes.cameras()) {
        if (camera->IsActiveAndEnabled()) return camera;
    }
    return nullptr;
}

void FollowCamera::OnLateFrame() {
    Camera* camera = Camera::Main();
    if (!camera) return;
    // The size is applied even when there is no target to follow.
    camera->SetOrthographicSize(orthographicSize_);
    if (SceneObject* target = follow.get()) {
        const CameraFraming* frame = framing();
        // Without a framing object the offset is zero, leaving the target position plus
        // followOffset.
        const Vector3 framed =
            target->transform().position() + (frame ? frame->framingOffset() : Vector3{});
        camera->transform().SetPosition(framed + followOffset);
    }
}

namespace {
struct Globals {
    std::map<std::string, float, std::less<>> floats;
    std::map<std::string, Vector4, std::less<>> vectors;
};
Globals& ShaderState() {
    static Globals globals;
    return globals;
}

template <class T>
void Put(std::map<std::string, T, std::less<>>& values, std::string_view name, T value) {
    // The transparent comparator lets find take the string_view directly, so overwriting an
    // existing value builds no temporary string.
    if (auto it = values.find(name); it != values.end()) {
        it->second = value;
    } else {
        values.emplace(std::string(name), value);
    }
}

template <class T>
T Read(const std::map<std::string, T, std::less<>>& values, std::string_view name) {
    auto it = values.find(name);
    // A name never set reads as a default value, 0 for a float. Has is the way to tell that from a
    // stored 0.
    return it == values.end() ? T{} : it->second;
}
}  // namespace

void ShaderGlobals::SetFloat(std::string_view name, float value) {
    Put(ShaderState().floats, name, value);
}
void ShaderGlobals::SetVector(std::string_view name, Vector4 value) {
    Put(ShaderState().vectors, name, value);
}
float ShaderGlobals::GetFloat(std::string_view name) {
    return Read(ShaderState().floats, name);
}
Vector4 ShaderGlobals::GetVector(std::string_view name) {
    return Read(ShaderState().vectors, name);
}

// One name can exist in both maps with unrelated values; either is enough here.
bool ShaderGlobals::Has(std::string_view name) {
    return ShaderState().floats.contains(name) || ShaderState().vectors.contains(name);
}

void ShaderGlobals::Clear() {
    ShaderState().floats.clear();
    ShaderState().vectors.clear();
}

}  // namespace qw

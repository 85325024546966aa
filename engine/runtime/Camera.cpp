#include "platform/Camera.h"

#include <map>
#include <string>

#include "engine/runtime/RuntimeImpl.h"

namespace qw {

Camera* Camera::Main() {
    const auto& scene = engine::RuntimeState().scene;
    if (!scene) return nullptr;
    Camera* found = nullptr;
    scene->ForEachComponent([&](Component& c) {
        auto* camera = dynamic_cast<Camera*>(&c);
        if (camera && camera->IsActiveAndEnabled()) found = camera;
        return found == nullptr;
    });
    return found;
}

void FollowCamera::OnLateFrame() {
    Camera* camera = Camera::Main();
    if (!camera) return;
    camera->SetOrthographicSize(orthographicSize_);
    if (SceneObject* target = follow.get()) {
        const CameraFraming* frame = framing();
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
}  // namespace

void ShaderGlobals::SetFloat(std::string_view name, float value) {
    auto& floats = ShaderState().floats;
    if (auto it = floats.find(name); it != floats.end()) {
        it->second = value;
    } else {
        floats.emplace(std::string(name), value);
    }
}

void ShaderGlobals::SetVector(std::string_view name, Vector4 value) {
    auto& vectors = ShaderState().vectors;
    if (auto it = vectors.find(name); it != vectors.end()) {
        it->second = value;
    } else {
        vectors.emplace(std::string(name), value);
    }
}

float ShaderGlobals::GetFloat(std::string_view name) {
    const auto& floats = ShaderState().floats;
    auto it = floats.find(name);
    return it == floats.end() ? 0.0f : it->second;
}

Vector4 ShaderGlobals::GetVector(std::string_view name) {
    const auto& vectors = ShaderState().vectors;
    auto it = vectors.find(name);
    return it == vectors.end() ? Vector4{} : it->second;
}

bool ShaderGlobals::Has(std::string_view name) {
    return ShaderState().floats.contains(name) || ShaderState().vectors.contains(name);
}

void ShaderGlobals::Clear() {
    ShaderState().floats.clear();
    ShaderState().vectors.clear();
}

}  // namespace qw

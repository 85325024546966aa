#pragma once

#include <string_view>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/SceneObject.h"
#include "platform/Types.h"

// Cameras, the follow camera that drives the main one, and the values shaders read globally.
namespace qw {

class Camera : public Component {
  public:
    // The scene's main camera: the first camera, in creation order, that is enabled on a shown
    // object; nullptr when there is none. Its transform is the view's position.
    static Camera* Main();

    // Vertical field of view in degrees, for perspective drawing.
    float fieldOfView() const noexcept { return fieldOfView_; }
    void SetFieldOfView(float degrees) noexcept { fieldOfView_ = degrees; }
    bool orthographic() const noexcept { return orthographic_; }
    void SetOrthographic(bool orthographic) noexcept { orthographic_ = orthographic; }
    // Half the view's height in world units, for orthographic drawing.
    float orthographicSize() const noexcept { return orthographicSize_; }
    void SetOrthographicSize(float size) noexcept { orthographicSize_ = size; }

  private:
    float fieldOfView_ = 60;
    bool orthographic_ = true;
    float orthographicSize_ = 5;
};

// Framing of a follow camera's tracked object: the point the view centres on is the tracked
// object's position plus this offset. Sits on the follow camera's object.
class CameraFraming : public Component {
  public:
    Vector3 framingOffset() const noexcept { return framingOffset_; }
    void SetFramingOffset(Vector3 offset) noexcept { framingOffset_ = offset; }

  private:
    Vector3 framingOffset_{};
};

// A camera rig that follows a tracked object and drives the main camera, late in every frame:
// the main camera moves to the framed point plus `followOffset` and takes this rig's
// orthographic size. With several rigs shown, the last one in creation order wins.
class FollowCamera : public Component {
  public:
    // The tracked object; empty: the main camera is not moved, only its size set.
    Ref<SceneObject> follow;
    // The main camera's position relative to the framed point.
    Vector3 followOffset{0, 0, -10};

    float orthographicSize() const noexcept { return orthographicSize_; }
    void SetOrthographicSize(float size) noexcept { orthographicSize_ = size; }
    // The framing component on this rig's object, or nullptr.
    CameraFraming* framing() const noexcept { return GetComponent<CameraFraming>(); }

    void OnLateFrame() override;

  private:
    float orthographicSize_ = 5;
};

// Values every shader can read by name. They belong to the process (they survive scene loads);
// an unset name reads 0.
class ShaderGlobals {
  public:
    static void SetFloat(std::string_view name, float value);
    static void SetVector(std::string_view name, Vector4 value);
    static float GetFloat(std::string_view name);
    static Vector4 GetVector(std::string_view name);
    static bool Has(std::string_view name);
    // Forgets every value (tests reset process-wide state with it).
    static void Clear();
};

}  // namespace qw

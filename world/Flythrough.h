#pragma once

#include "platform/Camera.h"
#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/SceneObject.h"

namespace qw {

// A free-flying camera: its object flies with the "Vertical" and "Horizontal" axes, Space and
// left Control (faster with left Shift or left Alt); E/Q/Z/X turn the sun and T resets it; V/B
// change the field of view and N resets it. Every movement is per frame, not scaled by time. The
// mouse cursor is confined to the window and hidden from its first frame on.
class Flythrough : public Component {
  public:
    Ref<SceneObject> sun;
    // The camera whose field of view V, B and N change.
    Ref<Camera> mycamera;
    // The sun's reset angles, degrees.
    float sunX = 0, sunY = 0, sunZ = 0;
    float defaultFov = 60;
    float baseSpeed = 0.07f;
    float runSpeed = 0.3f;
    float dashSpeed = 2;

    void OnFirstFrame() override;
    void OnFrame() override;

  private:
    void TurnSun();
    void ChangeFieldOfView();
    void Fly();

    // The speed in use.
    float moveSpeed = 0.07f;
};

}  // namespace qw

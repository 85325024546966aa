#pragma once

#include "platform/Camera.h"
#include "platform/Component.h"
#include "platform/Joystick.h"
#include "platform/Ref.h"
#include "platform/SceneObject.h"
#include "world/Flythrough.h"
#include "world/SmoothMouseLook.h"

namespace qw {

// A debug key for looking around: F2 puts a Flythrough and a SmoothMouseLook on the main camera,
// stopping the follow camera and resting the joystick (the flythrough confines and hides the
// cursor, the mouse turns the view); F2 again takes them off and gives the follow camera, the
// joystick, the cursor, the view's direction and the field of view back.
class FlythroughToggle : public Component {
  public:
    Ref<FollowCamera> follow;
    Ref<Camera> camera;
    Ref<Joystick> joystick;
    Ref<SceneObject> sun;
    // The sun's angles that the flythrough's T key restores, degrees.
    Vector3 sunAngles{};

    bool flying() const noexcept { return static_cast<bool>(flythrough_); }

    void OnFrame() override;

  private:
    void Start();
    void Stop();

    Ref<Flythrough> flythrough_;
    Ref<SmoothMouseLook> mouseLook_;
    float fieldOfView_ = 60;
    Quaternion rotation_{};
};

}  // namespace qw

#pragma once

#include "platform/Camera.h"
#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Routine.h"
#include "platform/SceneObject.h"
#include "platform/Types.h"

namespace qw {

// The close-up button: hides the on-screen joystick, zooms the follow camera smoothly to a new
// orthographic size, moves its framing offset and shows an extra panel; the back button shows
// the joystick again, hides the panel and resets the zoom at once.
class ButtonHandler : public Component {
  public:
    // The layer that holds the on-screen joystick.
    Ref<SceneObject> Joystick;
    Ref<FollowCamera> virtualCamera;
    float newOrthoSize = 5;
    // Seconds of game time.
    float transitionDuration = 1;
    // Framing offset of the tracked object during the close-up.
    Vector3 newTrackedObjectPosition{5, 0, 0};
    // Shown during the close-up.
    Ref<SceneObject> newCanvas;

    void OnFirstFrame() override;
    void OnButtonClick();
    void OnBackButtonClick();

  private:
    void ResetCameraSettings();
    Routine SmoothCameraTransition(float startOrthoSize, float targetOrthoSize, float duration);
    void ChangeTrackedObjectPosition();
};

}  // namespace qw

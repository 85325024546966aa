/*
 * Saves the camera's field of view and rotation on the way in and writes them back on the way out.
 * The reference to the added Flythrough doubles as the on/off state, which decides whether a press
 * starts or stops.
 */
#include "world/FlythroughToggle.h"

#include "platform/Input.h"

namespace qw {

void FlythroughToggle::OnFrame() {
    if (!Input::GetKeyDown(Key::F2)) return;
    if (flying())
        Stop();
    else
        Start();
}

void FlythroughToggle::Start() {
    Camera* view = camera.get();
    if (!view) return;
    fieldOfView_ = view->fieldOfView();
    rotation_ = view->transform().rotation();
    if (FollowCamera* rig = follow.get()) rig->SetEnabled(false);
    if (Joystick* stick = joystick.get()) stick->SetEnabled(false);
    Flythrough& fly = view->sceneObject().AddComponent<Flythrough>();
    fly.mycamera = *view;
    fly.sun = sun;
    // The flythrough applies its default on its first frame, so handing it the saved value keeps
    // the view from jumping.
    fly.defaultFov = fieldOfView_;
    fly.sunX = sunAngles.x;
    fly.sunY = sunAngles.y;
    fly.sunZ = sunAngles.z;
    flythrough_ = fly;
    mouseLook_ = view->sceneObject().AddComponent<SmoothMouseLook>();
}

void FlythroughToggle::Stop() {
    if (Flythrough* fly = flythrough_.get()) fly->Destroy();
    // Cleared here so that flying() turns false at once, whenever the destruction takes effect.
    flythrough_.Reset();
    if (SmoothMouseLook* look = mouseLook_.get()) look->Destroy();
    mouseLook_.Reset();
    if (FollowCamera* rig = follow.get()) rig->SetEnabled(true);
    if (Joystick* stick = joystick.get()) stick->SetEnabled(true);
    if (Camera* view = camera.get()) {
        view->SetFieldOfView(fieldOfView_);
        view->transform().SetRotation(rotation_);
    }
    Input::SetCursorConfined(false);
    Input::SetCursorVisible(true);
}

}  // namespace qw

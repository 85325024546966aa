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
    if (FollowCamera* rig = follow.get()) rig->SetEnabled(false);
    if (Joystick* stick = joystick.get()) stick->SetEnabled(false);
    Flythrough& fly = view->sceneObject().AddComponent<Flythrough>();
    fly.mycamera = *view;
    fly.sun = sun;
    fly.defaultFov = fieldOfView_;
    fly.sunX = sunAngles.x;
    fly.sunY = sunAngles.y;
    fly.sunZ = sunAngles.z;
    flythrough_ = fly;
}

void FlythroughToggle::Stop() {
    if (Flythrough* fly = flythrough_.get()) fly->Destroy();
    flythrough_.Reset();
    if (FollowCamera* rig = follow.get()) rig->SetEnabled(true);
    if (Joystick* stick = joystick.get()) stick->SetEnabled(true);
    if (Camera* view = camera.get()) view->SetFieldOfView(fieldOfView_);
    Input::SetCursorConfined(false);
    Input::SetCursorVisible(true);
}

}  // namespace qw

/*
 * Reads keys and axes once a frame and applies them straight to the sun's rotation, the camera's
 * field of view and this object's position. A missing sun or camera skips its own step alone. The
 * first frame takes hold of the cursor, and whoever removes the component has to release it.
 */
#include "world/Flythrough.h"

#include "platform/Input.h"

namespace qw {

namespace {
constexpr float kSunStep = 0.1f;  // degrees a frame
constexpr float kFovStep = 0.3f;  // degrees a frame

// Turns `object` about the world axes by the Euler angles `axisAngles` (degrees).
void TurnAboutWorld(SceneObject& object, Vector3 axisAngles) {
    Transform& t = object.transform();
    // The new turn stands on the left of the product, so it acts after the existing rotation,
    // about the world's axes; on the right it would follow the object's own axes.
    t.SetRotation(Quaternion::Euler(axisAngles.x, axisAngles.y, axisAngles.z) * t.rotation());
}
}  // namespace

void Flythrough::OnFirstFrame() {
    if (Camera* camera = mycamera.get()) camera->SetFieldOfView(defaultFov);
    Input::SetCursorConfined(true);
    Input::SetCursorVisible(false);
}

void Flythrough::OnFrame() {
    TurnSun();
    ChangeFieldOfView();
    Fly();
}

void Flythrough::TurnSun() {
    SceneObject* light = sun.get();
    if (!light) return;
    if (Input::GetKey(Key::E)) TurnAboutWorld(*light, {0, kSunStep, 0});
    if (Input::GetKey(Key::Q)) TurnAboutWorld(*light, {0, -kSunStep, 0});
    if (Input::GetKey(Key::Z)) TurnAboutWorld(*light, {-kSunStep, 0, 0});
    if (Input::GetKey(Key::X)) TurnAboutWorld(*light, {kSunStep, 0, 0});
    if (Input::GetKeyDown(Key::T))
        light->transform().SetRotation(Quaternion::Euler(sunX, sunY, sunZ));
}

void Flythrough::ChangeFieldOfView() {
    Camera* camera = mycamera.get();
    if (!camera) return;
    if (Input::GetKey(Key::V)) camera->SetFieldOfView(camera->fieldOfView() - kFovStep);
    if (Input::GetKey(Key::B)) camera->SetFieldOfView(camera->fieldOfView() + kFovStep);
    if (Input::GetKeyDown(Key::N)) camera->SetFieldOfView(defaultFov);
}

void Flythrough::Fly() {
    // Chosen anew every frame, so letting go of the key returns to baseSpeed; Shift wins when both
    // are held.
    if (Input::GetKey(Key::LeftShift))
        moveSpeed = runSpeed;
    else if (Input::GetKey(Key::LeftAlt))
        moveSpeed = dashSpeed;
    else
        moveSpeed = baseSpeed;

    Transform& t = transform();
    const Quaternion rotation = t.rotation();
    const float vertical = Input::GetAxis("Vertical");
    const float horizontal = Input::GetAxis("Horizontal");
    float forwardAmount = moveSpeed * vertical;
    float rightAmount = moveSpeed * horizontal;
    // Two full axes together would move about 1.41 times as far. Dividing both by 1.5 brings that
    // to about 0.94: at speed 0.07 each part is 0.047 and the diagonal 0.066.
    if (vertical != 0 && horizontal != 0) {
        forwardAmount /= 1.5f;
        rightAmount /= 1.5f;
    }
    Vector3 position = t.position();
    position += rotation.Rotate({0, 0, 1}) * forwardAmount;
    position += rotation.Rotate({1, 0, 0}) * rightAmount;
    // Rises along the object's own up axis, so a tilted view climbs at a slant. At speed 0.3 this
    // is 0.021 units a frame, against 0.018 for sinking.
    if (Input::GetKey(Key::Space)) position += rotation.Rotate({0, 1, 0}) * (moveSpeed * 0.07f);
    if (Input::GetKey(Key::LeftControl))
        position -= rotation.Rotate({0, 1, 0}) * (moveSpeed * 0.06f);
    t.SetPosition(position);
}

}  // namespace qw

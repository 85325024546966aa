/*
 * Switches between the normal view and a close-up by toggling two scene objects and driving the
 * follow camera. A click starts a routine that spreads the zoom over several frames, while the
 * framing offset and the panel change at once; the back button sets a fixed size directly. A
 * missing joystick, panel or camera skips just its own part.
 */
#include "world/ButtonHandler.h"

#include <algorithm>

#include "platform/Clock.h"
#include "platform/Format.h"
#include "platform/Log.h"

namespace qw {

void ButtonHandler::OnFirstFrame() {
    if (SceneObject* joystick = Joystick.get()) joystick->SetActive(true);
    if (SceneObject* canvas = newCanvas.get()) canvas->SetActive(false);
}

void ButtonHandler::OnButtonClick() {
    Log::Info("Tombol diklik!");
    if (SceneObject* joystick = Joystick.get()) joystick->SetActive(false);
    if (FollowCamera* camera = virtualCamera.get()) {
        // The size is read at the click, so the zoom begins from wherever the camera stands.
        StartRoutine(
            SmoothCameraTransition(camera->orthographicSize(), newOrthoSize, transitionDuration),
            "SmoothCameraTransition");
        ChangeTrackedObjectPosition();
    }
    if (SceneObject* canvas = newCanvas.get()) {
        canvas->SetActive(true);
        Log::Info("Canvas baru ditampilkan.");
    }
}

void ButtonHandler::OnBackButtonClick() {
    Log::Info("Back button clicked!");
    if (SceneObject* joystick = Joystick.get()) joystick->SetActive(true);
    if (SceneObject* canvas = newCanvas.get()) {
        canvas->SetActive(false);
        Log::Info("New Canvas hidden.");
    }
    ResetCameraSettings();
}

void ButtonHandler::ResetCameraSettings() {
    if (FollowCamera* camera = virtualCamera.get()) {
        camera->SetOrthographicSize(2);
        Log::Info("Camera settings reset.");
    }
}

Routine ButtonHandler::SmoothCameraTransition(float startOrthoSize, float targetOrthoSize,
                                              float duration) {
    float elapsed = 0;
    // From size 2 to 5 over 1 second, half a second in gives 2 + 3 * 0.5 = 3.5. A duration of 0
    // skips the loop, so the division never meets it.
    while (elapsed < duration) {
        if (FollowCamera* camera = virtualCamera.get())
            camera->SetOrthographicSize(startOrthoSize +
                                        (targetOrthoSize - startOrthoSize) *
                                            std::clamp(elapsed / duration, 0.0f, 1.0f));
        elapsed += Clock::DeltaTime();
        co_await NextFrame();
    }
    // The loop ends without having set the full fraction, so the exact target is set here.
    if (FollowCamera* camera = virtualCamera.get()) camera->SetOrthographicSize(targetOrthoSize);
}

void ButtonHandler::ChangeTrackedObjectPosition() {
    // Relies on the caller having found the camera.
    CameraFraming* framing = virtualCamera->framing();
    if (!framing) {
        Log::Error("Komponen framing tidak ditemukan pada kamera virtual!");
        return;
    }
    framing->SetFramingOffset(newTrackedObjectPosition);
    Log::Info("Posisi Tracked Object diubah menjadi: " + FormatVector(newTrackedObjectPosition));
}

}  // namespace qw

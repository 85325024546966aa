#pragma once

#include <SDL.h>

#include <functional>
#include <memory>
#include <string>

#include "EngineTest.h"
#include "engine/window/GameWindow.h"
#include "engine/window/WindowLoop.h"
#include "platform/Ui.h"
#include "platform/UiLayout.h"

// Tests that open the real window, on a private Xvfb server each test program starts for itself
// (else on $DISPLAY, else SDL's offscreen driver), and drive it with SDL events as a player's
// mouse and keyboard would.
namespace qw::test {

class WindowTest : public EngineTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Loads a scene of one canvas whose contents `build` adds.
    Scene& LoadUi(const std::function<void(SceneObject& canvas)>& build);
    // Frames as the window runs them: pending events, the engine frame, the picture.
    void Step(int frames = 1);
    engine::FrameImage Capture() { return loop_->Capture(); }

    // Window pixels of `placement` placed on the whole canvas.
    ScreenRect Placed(const UiPlacement& placement) const;
    // A left click (motion, down, up) at a point in window pixels; handled in the next Step.
    void Click(Vector2 at);
    void PushMouse(Uint32 type, Vector2 at);
    void PushKey(SDL_Scancode key, bool down);
    void PushText(const std::string& utf8);

    Color clearColor() const { return window_->options().clearColor; }

    std::unique_ptr<engine::GameWindow> window_;
    std::unique_ptr<engine::WindowLoop> loop_;
};

// A child of `parent` with a placement and, when `color` has alpha, an image.
SceneObject& AddBox(SceneObject& parent, const std::string& name, const UiPlacement& placement,
                    Color color);

// Colours within `tolerance` in every channel.
bool Near(Color a, Color b, float tolerance = 0.02f);
// Pixels of `image` inside `rect` that are near `color`.
int CountNear(const engine::FrameImage& image, const ScreenRect& rect, Color color,
              float tolerance = 0.1f);

}  // namespace qw::test

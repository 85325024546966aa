#pragma once

#include "engine/window/AudioOutput.h"
#include "engine/window/FramePacer.h"
#include "engine/window/GameWindow.h"
#include "engine/window/UiTree.h"
#include "engine/window/WindowInput.h"
#include "engine/window/WorldRenderer.h"

// The windowed frame loop: the window's events become input, the engine runs a frame, and the
// active scene is drawn (world first, then the UI on top).
namespace qw::engine {

class WindowLoop {
  public:
    explicit WindowLoop(GameWindow& window);

    // The renderer of the 3D world (the window's own WorldDrawer unless set); with none, the
    // world is the window's clear colour.
    void SetWorldRenderer(WorldRenderer* renderer) noexcept { world_ = renderer; }

    // Handles the window's pending events; false once the player asked to close it.
    bool HandleEvents();
    // One frame of `dt` seconds: pending events, the engine's frame, its picture on screen.
    // False, without running the frame, when the player closed the window.
    bool Step(double dt);
    // After the engine's frame: the sound follows the scene, the cursor what the game asked.
    void UpdateOutput();
    // Draws the active scene into the window and shows it.
    void Present();
    // Plays until the window is closed: frame deltas from the monotonic clock, paced to the
    // engine clock's target frame rate.
    void Run();
    // The active scene as the window shows it now.
    FrameImage Capture();

    WindowInput& input() noexcept { return input_; }
    AudioOutput& audio() noexcept { return audio_; }
    // Draw calls of the UI in the last picture.
    int uiDrawCalls() const noexcept { return uiDrawCalls_; }
    // How many times the UI's events and pictures have had to walk the scene to find what it
    // shows (the other times its structure had not changed, and the last walk's was laid out).
    std::uint64_t uiTreeWalks() const noexcept { return tree_.walks(); }

  private:
    void Draw(int width, int height);
    // Confines and hides the mouse cursor as the game asked (Input).
    void ApplyCursor();

    GameWindow& window_;
    WindowInput input_;
    AudioOutput audio_;
    WorldRenderer* world_ = nullptr;
    UiTree tree_;  // built for each use, cleared after it
    int uiDrawCalls_ = 0;
    bool cursorConfined_ = false;
    bool cursorVisible_ = true;
    bool cursorRelative_ = false;
};

}  // namespace qw::engine

#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "platform/Input.h"
#include "platform/Ref.h"
#include "platform/Ui.h"

// Input as the frame sees it, and the queue that fills it: scripted sessions (ScriptedInput.h)
// and the window feed events between frames; BeginFrame turns them into this frame's state.
// Button presses wait here for the frame's UI step.
namespace qw::engine {

class InputState {
  public:
    // A key that goes down in the next frame and is released after it.
    void TapKey(Key key);
    void HoldKey(Key key);
    void ReleaseKey(Key key);
    // A named axis held at `value` until changed; 0 releases it.
    void SetAxis(const std::string& name, float value);
    void PressPointer();
    // Mouse movement before the next frame (pixels, y up); several add up.
    void MoveMouse(Vector2 by);

    void QueuePress(Button& button);
    // A scene unload drops the presses meant for it.
    void DropPresses() { pendingPresses_.clear(); }

    // The frame's first step: this frame's keys, axes and pointer.
    void BeginFrame();
    // The frame's UI step: clicks the buttons pressed since the last one that can still be.
    void RunPresses();

    bool KeyDown(Key key) const { return down_[Index(key)]; }
    bool KeyHeld(Key key) const { return held_[Index(key)]; }
    float Axis(std::string_view name) const;
    bool PointerDown() const { return pointerDown_; }
    Vector2 MouseDelta() const { return mouseDelta_; }

    bool cursorLocked = false;
    bool cursorVisible = true;
    bool cursorConfined = false;

  private:
    static std::size_t Index(Key key) { return static_cast<std::size_t>(key); }
    static constexpr std::size_t kKeys = static_cast<std::size_t>(Key::Count);
    std::array<bool, kKeys> down_{}, held_{}, pendingDown_{}, pendingHeld_{};
    std::map<std::string, float, std::less<>> axes_;
    bool pointerDown_ = false;
    bool pendingPointer_ = false;
    Vector2 mouseDelta_{}, pendingMouse_{};
    std::vector<Ref<Button>> pendingPresses_, pressesRunning_;
};

// The input of the running engine.
InputState& CurrentInput();

}  // namespace qw::engine

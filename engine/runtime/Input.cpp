/*
 * Answers input queries from the running engine's one InputState, and fills that state from
 * scripted calls. Between frames, taps, holds, pointer presses and mouse movement collect in
 * pending fields; BeginFrame turns them into the values that hold for the whole frame, and
 * RunPresses later delivers the queued button clicks. BeginFrame has to come before RunPresses,
 * because it reads the still-full press queue to decide whether the pointer went down. Axis values
 * and cursor flags skip the pending step and are visible at once.
 */
#include <algorithm>
#include <array>
#include <cctype>

#include "engine/runtime/Guarded.h"
#include "engine/runtime/InputState.h"
#include "engine/runtime/Runtime.h"
#include "engine/runtime/ScriptedInput.h"
#include "platform/Input.h"

namespace qw {
namespace {
// Indexed by the numeric value of Key, so the order must follow the enum. A name too many does not
// compile; one too few leaves an empty entry at the end.
constexpr std::array<std::string_view, static_cast<std::size_t>(Key::Count)> kKeyNames = {
    "Escape", "Menu", "Return", "Space", "Backspace", "Tab",         "Up",     "Down", "Left",
    "Right",  "A",    "B",      "C",     "D",         "E",           "F",      "G",    "H",
    "I",      "J",    "K",      "L",     "M",         "N",           "O",      "P",    "Q",
    "R",      "S",    "T",      "U",     "V",         "W",           "X",      "Y",    "Z",
    "0",      "1",    "2",      "3",     "4",         "5",           "6",      "7",    "8",
    "9",      "F1",   "F2",     "F3",    "F4",        "F5",          "F6",     "F7",   "F8",
    "F9",     "F10",  "F11",    "F12",   "LeftShift", "LeftControl", "LeftAlt"};

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // The casts matter: std::tolower is undefined for negative values, which a plain
               // char above 0x7f can have. The size test above keeps std::equal from reading past
               // the end of b.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}
engine::InputState& State() {
    return engine::Runtime::Get().input();
}
}  // namespace

std::string_view KeyName(Key key) {
    const auto i = static_cast<std::size_t>(key);
    return i < kKeyNames.size() ? kKeyNames[i] : std::string_view("?");
}

// Case is ignored, so "leftshift" gives Key::LeftShift; an unknown name gives nullopt.
std::optional<Key> KeyFromName(std::string_view name) {
    for (std::size_t i = 0; i < kKeyNames.size(); ++i)
        if (EqualsIgnoringCase(kKeyNames[i], name)) return static_cast<Key>(i);
    return std::nullopt;
}

bool Input::GetKeyDown(Key key) {
    return State().KeyDown(key);
}
bool Input::GetKey(Key key) {
    return State().KeyHeld(key);
}
float Input::GetAxis(std::string_view name) {
    return State().Axis(name);
}
bool Input::GetButtonDown(std::string_view name) {
    // The menu button is the platform's back/menu key, and Escape on a desktop.
    if (name == "Menu") return State().KeyDown(Key::Menu) || State().KeyDown(Key::Escape);
    return false;
}
bool Input::GetPointerDown() {
    return State().PointerDown();
}
Vector2 Input::GetMouseDelta() {
    return State().MouseDelta();
}
bool Input::CursorLocked() {
    return State().cursorLocked;
}
void Input::SetCursorLocked(bool locked) {
    State().cursorLocked = locked;
}
bool Input::CursorVisible() {
    return State().cursorVisible;
}
void Input::SetCursorVisible(bool visible) {
    State().cursorVisible = visible;
}
bool Input::CursorConfined() {
    return State().cursorConfined;
}
void Input::SetCursorConfined(bool confined) {
    State().cursorConfined = confined;
}

namespace engine {

void InputState::TapKey(Key key) {
    pendingDown_[Index(key)] = true;
}
void InputState::HoldKey(Key key) {
    // Down is set only on the change from let go to held, so repeated holds give one press. A
    // release and a new hold between two frames count as a second press.
    if (!pendingHeld_[Index(key)]) pendingDown_[Index(key)] = true;
    pendingHeld_[Index(key)] = true;
}
void InputState::ReleaseKey(Key key) {
    pendingHeld_[Index(key)] = false;
}
void InputState::SetAxis(const std::string& name, float value) {
    axes_[name] = std::clamp(value, -1.0f, 1.0f);
}
void InputState::PressPointer() {
    pendingPointer_ = true;
}

void InputState::MoveMouse(Vector2 by) {
    pendingMouse_ += by;
}

InputState& CurrentInput() {
    return Runtime::Get().input();
}

void InputState::QueuePress(Button& button) {
    pendingPresses_.emplace_back(&button);
}

void InputState::RunPresses() {
    // The swap empties the queue before any click runs, so a press queued by a click handler waits
    // for the next call and does not grow the list being walked. The Ref reads as null if an
    // earlier click destroyed the button.
    pressesRunning_.swap(pendingPresses_);
    for (auto& press : pressesRunning_) {
        Button* b = press.get();
        if (b && b->CanBePressed()) Guarded(*b, "click", [&] { b->Click(); });
    }
    pressesRunning_.clear();
}

void InputState::BeginFrame() {
    for (std::size_t i = 0; i < kKeys; ++i) {
        down_[i] = pendingDown_[i];
        // A key that went down is held in its frame, even if it was let go before the frame.
        held_[i] = pendingHeld_[i] || pendingDown_[i];
        // Down lasts one frame, while pendingHeld_ stays until ReleaseKey. A tapped key is
        // therefore down and held in one frame and neither in the next.
        pendingDown_[i] = false;
    }
    // A click on a button is also a primary-pointer press of its frame.
    pointerDown_ = pendingPointer_ || !pendingPresses_.empty();
    pendingPointer_ = false;
    mouseDelta_ = pendingMouse_;
    pendingMouse_ = {};
}

// Keys and the named axis add up before the clamp: D held with "Horizontal" set to 0.5 gives 1.5,
// cut to 1, and A held with 0.25 gives -0.75. Opposite keys cancel out. Names without keys use the
// set value alone, or 0 if there is none.
float InputState::Axis(std::string_view name) const {
    float keys = 0;
    if (name == "Horizontal") {
        keys = (KeyHeld(Key::D) || KeyHeld(Key::Right) ? 1.0f : 0.0f) -
               (KeyHeld(Key::A) || KeyHeld(Key::Left) ? 1.0f : 0.0f);
    } else if (name == "Vertical") {
        keys = (KeyHeld(Key::W) || KeyHeld(Key::Up) ? 1.0f : 0.0f) -
               (KeyHeld(Key::S) || KeyHeld(Key::Down) ? 1.0f : 0.0f);
    }
    auto it = axes_.find(name);
    return std::clamp(keys + (it == axes_.end() ? 0.0f : it->second), -1.0f, 1.0f);
}

void ScriptedInput::TapKey(Key key) {
    CurrentInput().TapKey(key);
}
void ScriptedInput::HoldKey(Key key) {
    CurrentInput().HoldKey(key);
}
void ScriptedInput::ReleaseKey(Key key) {
    CurrentInput().ReleaseKey(key);
}
void ScriptedInput::SetAxis(const std::string& name, float value) {
    CurrentInput().SetAxis(name, value);
}
void ScriptedInput::PressPointer() {
    CurrentInput().PressPointer();
}
void ScriptedInput::MoveMouse(Vector2 by) {
    CurrentInput().MoveMouse(by);
}

}  // namespace engine
}  // namespace qw

#pragma once

#include <optional>
#include <string_view>

#include "platform/Types.h"

// Player input as sampled at the start of the frame.
namespace qw {

enum class Key {
    Escape,
    Menu,
    Return,
    Space,
    Backspace,
    Tab,
    Up,
    Down,
    Left,
    Right,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Num0,
    Num1,
    Num2,
    Num3,
    Num4,
    Num5,
    Num6,
    Num7,
    Num8,
    Num9,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    LeftShift,
    LeftControl,
    LeftAlt,
    Count
};

std::string_view KeyName(Key key);
std::optional<Key> KeyFromName(std::string_view name);

class Input {
  public:
    // The key went down this frame / is held.
    static bool GetKeyDown(Key key);
    static bool GetKey(Key key);
    // Named axes "Horizontal" and "Vertical", -1..1; unknown names read 0.
    static float GetAxis(std::string_view name);
    // Named button "Menu" went down this frame.
    static bool GetButtonDown(std::string_view name);
    // The primary pointer (mouse button or a touch) was pressed this frame, anywhere on screen.
    static bool GetPointerDown();
    // How far the mouse moved since the last frame, in window pixels, x to the right and y up;
    // it keeps counting while the cursor is confined and hidden. Touches do not move it.
    static Vector2 GetMouseDelta();

    static bool CursorLocked();
    static void SetCursorLocked(bool locked);
    static bool CursorVisible();
    static void SetCursorVisible(bool visible);
    // Kept inside the window (the window grabs the mouse) while confined.
    static bool CursorConfined();
    static void SetCursorConfined(bool confined);
};

}  // namespace qw

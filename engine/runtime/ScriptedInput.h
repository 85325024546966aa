#pragma once

#include <string>

#include "platform/Input.h"

// Input given by a script instead of a player: the session runner and the tests feed the
// running engine through these, and the game sees it in the next frame as it would see keys,
// axes and touches from the window.
namespace qw::engine::ScriptedInput {

// A key that goes down in the next frame and is released after it.
void TapKey(Key key);
// A key held from the next frame on until released (holding it again is no new press).
void HoldKey(Key key);
void ReleaseKey(Key key);
// A named axis held at `value` (clamped to -1..1) until changed; 0 releases it.
void SetAxis(const std::string& name, float value);
// A primary-pointer press in the next frame.
void PressPointer();
// The mouse moved by `by` (pixels, x right, y up) before the next frame.
void MoveMouse(Vector2 by);

}  // namespace qw::engine::ScriptedInput

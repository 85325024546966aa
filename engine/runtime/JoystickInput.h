#pragma once

#include "platform/Joystick.h"
#include "platform/Scene.h"
#include "platform/Types.h"

// How the engine's input sources (window touch, mouse and keys, scripted sessions, tests) move an
// on-screen joystick's handle.
namespace qw::engine {

// Holds the handle at `raw` (one unit = full range); (0, 0) releases it. Ignored, false, when the
// joystick is hidden or disabled or `raw` is not finite.
bool HoldJoystick(Joystick& joystick, Vector2 raw);
void ReleaseJoystick(Joystick& joystick);
// The first joystick of the scene, in creation order, that is shown and enabled; nullptr if none.
Joystick* FirstShownJoystick(const Scene& scene);

}  // namespace qw::engine

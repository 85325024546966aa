#pragma once

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Types.h"
#include "platform/UiLayout.h"

#include <optional>

namespace qw {

class Joystick;

namespace detail {
// The engine's door for feeding a joystick (touch, mouse, keys, scripted sessions); see
// engine/runtime/JoystickInput.h.
struct JoystickAccess;
}  // namespace detail

// On-screen joystick control. The engine holds its handle at a raw deflection (one unit = the
// handle's full range); the game reads the axes after clamping each to -1..1, the dead zone and
// snapping. A hidden or disabled joystick reads (0, 0), takes no input, and hiding it releases
// the handle.
class Joystick : public Component {
  public:
    enum class Axes { Both, HorizontalOnly, VerticalOnly };

    // Deflections shorter than this (after clamping) read as (0, 0); longer ones are not rescaled.
    float deadZone = 0.1f;
    // Which axes the handle moves along; the other one reads 0.
    Axes axes = Axes::Both;
    // A snapped axis reads -1, 0 or 1 (its sign after the dead zone).
    bool snapX = false;
    bool snapY = false;

    // -1..1 each.
    float Horizontal() const noexcept { return Direction().x; }
    float Vertical() const noexcept { return Direction().y; }
    // Both axes as a vector.
    Vector2 Direction() const noexcept;

    // The knob drawn over the base: a UI object (with a UiRect) that late in every frame is
    // moved from its resting place by the deflection, up to `handleRange` reference pixels.
    Ref<SceneObject> handle;
    float handleRange = 48;

    // The deflection the handle is held at, before the dead zone; (0, 0) when released.
    Vector2 rawInput() const noexcept { return raw_; }
    bool held() const noexcept { return held_; }

    void OnDisabled() override;
    void OnLateFrame() override;

  private:
    friend struct detail::JoystickAccess;
    Vector2 raw_{};
    bool held_ = false;
    std::optional<UiPlacement> handleRest_;  // the knob's placement when first moved
    Ref<UiRect> handleRect_;                 // the knob's, as last found
};

}  // namespace qw

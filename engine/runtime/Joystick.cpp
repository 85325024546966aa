/*
 * Turns a raw handle position into the direction a joystick reports and moves the knob's rectangle
 * to match. Input sources call HoldJoystick or ReleaseJoystick, which write the raw position and
 * the held flag through JoystickAccess; Direction derives its answer from them on each call, and
 * OnLateFrame draws them.
 */
#include "platform/Joystick.h"

#include <algorithm>
#include <cmath>

#include "engine/runtime/JoystickInput.h"

namespace qw {

namespace detail {
struct JoystickAccess {
    static void Hold(Joystick& j, Vector2 raw) {
        j.raw_ = raw;
        j.held_ = true;
    }
    static void Release(Joystick& j) {
        j.raw_ = {};
        j.held_ = false;
    }
};
}  // namespace detail

namespace {
float Sign(float v) {
    return v > 0 ? 1.0f : (v < 0 ? -1.0f : 0.0f);
}
}  // namespace

// The dead zone is tested before snapping, since a snapped component is already at full size. With
// deadZone 0.2 and snapX, raw (0.3, 0.1) has length 0.32 and gives (1, 0.1), while (0.1, 0.1)
// gives zero.
Vector2 Joystick::Direction() const noexcept {
    if (!held_ || !IsActiveAndEnabled()) return {};
    Vector2 v = raw_;
    if (axes == Axes::HorizontalOnly) v.y = 0;
    if (axes == Axes::VerticalOnly) v.x = 0;
    v = {std::clamp(v.x, -1.0f, 1.0f), std::clamp(v.y, -1.0f, 1.0f)};
    const float length = v.Length();
    if (length == 0 || length < deadZone) return {};
    if (snapX) v.x = Sign(v.x);
    if (snapY) v.y = Sign(v.y);
    return v;
}

// A handle let go while hidden would otherwise come back held when the joystick is shown again.
void Joystick::OnDisabled() {
    detail::JoystickAccess::Release(*this);
    // With the raw position now zero, this puts the knob back at its rest placement without
    // waiting for the next late frame.
    OnLateFrame();
}

void Joystick::OnLateFrame() {
    SceneObject* knob = handle.get();
    UiRect* rect = handleRect_.get();
    if (!knob) return;
    if (!rect || &rect->sceneObject() != knob || rect->destroyPending()) {
        rect = knob->GetComponent<UiRect>();
        handleRect_ = Ref<UiRect>(rect);
        if (!rect) return;
    }
    // Taken once, before the first shift; later frames start from this copy, so shifts do not add
    // up. Raw (0.5, 1) with handleRange 40 shifts by (20, -40).
    if (!handleRest_) handleRest_ = rect->placement;
    // Screen y grows downwards, the joystick's up is positive.
    const Vector2 shift{std::clamp(raw_.x, -1.0f, 1.0f) * handleRange,
                        -std::clamp(raw_.y, -1.0f, 1.0f) * handleRange};
    rect->placement = *handleRest_;
    rect->placement.offsetMin += shift;
    rect->placement.offsetMax += shift;
}

}  // namespace qw

namespace qw::engine {

bool HoldJoystick(Joystick& joystick, Vector2 raw) {
    if (!joystick.IsActiveAndEnabled() || !std::isfinite(raw.x) || !std::isfinite(raw.y))
        return false;
    if (raw == Vector2{}) {
        detail::JoystickAccess::Release(joystick);
    } else {
        detail::JoystickAccess::Hold(joystick, raw);
    }
    return true;
}

void ReleaseJoystick(Joystick& joystick) {
    detail::JoystickAccess::Release(joystick);
}

Joystick* FirstShownJoystick(const Scene& scene) {
    Joystick* found = nullptr;
    scene.ForEachComponent([&](Component& c) {
        auto* j = dynamic_cast<Joystick*>(&c);
        if (j && j->IsActiveAndEnabled()) found = j;
        return found == nullptr;
    });
    return found;
}

}  // namespace qw::engine

#include "world/SmoothMouseLook.h"

#include <algorithm>
#include <cmath>

#include "platform/Input.h"
#include "platform/SceneObject.h"

namespace qw {

namespace {
constexpr float kFullTurn = 360;
// More than two seconds of frames adds nothing but lag.
constexpr int kMostFrames = 240;
}  // namespace

void SmoothMouseLook::OnFirstFrame() {
    originalRotation_ = transform().rotation();
    recent_.assign(static_cast<std::size_t>(std::clamp(frameCounter, 1, kMostFrames)), {});
    next_ = filled_ = 0;
}

// A turn within the limits; with a full circle between them it only wraps, so that the
// accumulated angle never grows without bound.
float SmoothMouseLook::Turn(float angle) const {
    if (maximumX - minimumX >= kFullTurn) return std::remainder(angle, kFullTurn);
    return std::clamp(angle, minimumX, maximumX);
}

void SmoothMouseLook::OnFrame() {
    if (recent_.empty()) return;
    const Vector2 delta = Input::GetMouseDelta();
    if (axes != Axes::MouseY) target_.x = Turn(target_.x + delta.x * sensitivityX);
    // The tilt stops at its limits at once, so moving back responds at once.
    if (axes != Axes::MouseX)
        target_.y = std::clamp(target_.y + delta.y * sensitivityY, minimumY, maximumY);

    // An unlimited turn wraps at ±180°: each entry is taken on the latest target's side of the
    // wrap, so that the average does not swing round through the back.
    recent_[next_] = target_;
    next_ = (next_ + 1) % recent_.size();
    filled_ = std::min(filled_ + 1, recent_.size());
    Vector2 sum{};
    for (std::size_t i = 0; i < filled_; ++i) {
        Vector2 entry = recent_[i];
        entry.x = target_.x + std::remainder(entry.x - target_.x, kFullTurn);
        sum += entry;
    }
    angles_ = sum * (1.0f / static_cast<float>(filled_));
    transform().SetRotation(originalRotation_ * Quaternion::Euler(-angles_.y, angles_.x, 0));
}

}  // namespace qw

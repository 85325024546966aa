#pragma once

#include <vector>

#include "platform/Component.h"
#include "platform/Types.h"

namespace qw {

// Turns its object with the mouse, relative to the rotation it had on its first frame: moving
// right turns it right (about its up axis), moving up tilts it up (about its right axis). The
// view follows the average of the last `frameCounter` frames' angles, so a jerky mouse gives a
// smooth turn that settles on where the mouse stopped.
class SmoothMouseLook : public Component {
  public:
    enum class Axes { MouseXAndY, MouseX, MouseY };

    Axes axes = Axes::MouseXAndY;
    // Degrees per pixel of mouse movement.
    float sensitivityX = 0.15f;
    float sensitivityY = 0.15f;
    // Limits of the turn (X, about up) and the tilt (Y, about right), degrees from the start;
    // a turn range of a full circle or more is no limit.
    float minimumX = -360, maximumX = 360;
    float minimumY = -60, maximumY = 60;
    // How many recent frames are averaged (1: no smoothing); read on the first frame.
    int frameCounter = 20;

    void OnFirstFrame() override;
    void OnFrame() override;

    // The averaged angles in use, degrees: x the turn, y the tilt.
    Vector2 angles() const noexcept { return angles_; }

  private:
    float Turn(float angle) const;

    Quaternion originalRotation_{};
    Vector2 target_{};  // the angles the mouse has moved to
    Vector2 angles_{};
    // The last frames' targets, a ring of frameCounter entries filled up from the first frame.
    std::vector<Vector2> recent_;
    std::size_t next_ = 0, filled_ = 0;
};

}  // namespace qw

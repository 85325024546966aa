#include "world/PatrolPath.h"

#include <algorithm>
#include <cmath>

#include "platform/Clock.h"
#include "platform/SceneObject.h"

namespace qw {

namespace {
// Goes up from 0 to `length` and back over 2 × `length`, then repeats.
float PingPong(float t, float length) {
    const float period = 2 * length;
    const float r = std::clamp(t - std::floor(t / period) * period, 0.0f, period);
    return length - std::abs(r - length);
}
}  // namespace

PatrolPath::Mover::Mover(const PatrolPath& owner, float speed)
    : path(const_cast<PatrolPath*>(&owner)),
      duration((owner.endPosition - owner.startPosition).Length() / speed),
      startTime(Clock::Time()) {
    // A speed of 0 (or a bad one) leaves the mover at the start instead of dividing it away.
    if (!std::isfinite(duration)) duration = 0;
}

Vector2 PatrolPath::Mover::Position() {
    const PatrolPath* owner = path.get();
    if (!owner) return {};
    if (duration == 0) {
        p = 0;
    } else {
        const float t = Clock::Time() - startTime;
        p = std::clamp(PingPong(t, duration) / duration, 0.0f, 1.0f);
    }
    const Vector2 local = owner->startPosition + (owner->endPosition - owner->startPosition) * p;
    const Vector3 world = owner->transform().TransformPoint({local.x, local.y, 0});
    return {world.x, world.y};
}

}  // namespace qw

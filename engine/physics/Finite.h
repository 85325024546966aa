#pragma once

#include <cmath>

#include "platform/Types.h"

// Values handed to Box2D or Bullet must be finite: neither recovers from a NaN or an infinity, so
// both worlds keep the last good value instead. Shared by the 2D and the 3D world.
namespace qw::engine {

inline bool Finite(Vector2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}
inline bool Finite(Vector3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
inline bool Finite(Vector3 p, Quaternion q) {
    return Finite(p) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) &&
           std::isfinite(q.w);
}

}  // namespace qw::engine

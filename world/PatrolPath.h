#pragma once

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Types.h"

namespace qw {

// A straight segment, in the path object's local space, along which a character can be moved
// back and forth by a Mover.
class PatrolPath : public Component {
  public:
    // Goes from start to end in `duration` seconds of game time, back in the same time, and so
    // on, from the moment it is made.
    class Mover {
      public:
        Mover(const PatrolPath& path, float speed);

        // The current world position on the path (x, y of the path object's world space). The
        // origin of the path object when the path is gone.
        Vector2 Position();

        Ref<PatrolPath> path;
        // The last computed fraction 0..1 along the path.
        float p = 0;
        // Seconds for one way.
        float duration = 0;
        // Game time when made.
        float startTime = 0;
    };

    Vector2 startPosition{-1, 0};
    Vector2 endPosition{1, 0};

    Mover CreateMover(float speed = 1) const { return Mover(*this, speed); }
    // The ends a freshly placed path has.
    void Reset() {
        startPosition = {-1, 0};
        endPosition = {1, 0};
    }
};

}  // namespace qw

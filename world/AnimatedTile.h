#pragma once

#include <vector>

#include "platform/Assets.h"
#include "platform/Component.h"

namespace qw {

// A tile that cycles through its sprites on its object's sprite renderer, at a speed (frames
// per second of game time) drawn at random between minSpeed and maxSpeed when it is created,
// counted from startTime, so neighbouring tiles do not move in step.
class AnimatedTile : public Component {
  public:
    std::vector<Sprite> animatedSprites;
    float minSpeed = 1;
    float maxSpeed = 1;
    // Game seconds; the tile shows its first sprite at this time.
    float animationStartTime = 0;

    void OnCreated() override;
    void OnFrame() override;

    float speed() const noexcept { return speed_; }

  private:
    float speed_ = 1;
};

}  // namespace qw

#pragma once

#include "platform/Component.h"

namespace qw {

// A health pickup: the player's body that walks into its trigger gets `healthValue` back, and
// the pickup is hidden until the scene is loaded again.
class HealthCollectible : public Component {
  public:
    float healthValue = 0.0f;

    void OnTriggerEntered2D(Collider2D& other) override;
};

}  // namespace qw

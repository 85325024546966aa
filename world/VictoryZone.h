#pragma once

#include "platform/Component.h"
#include "platform/Physics2D.h"

namespace qw {

// A goal area: every time the player enters its 2D trigger it schedules a
// PlayerEnteredVictoryZone.
class VictoryZone : public Component {
  public:
    void OnTriggerEntered2D(Collider2D& other) override;
};

}  // namespace qw

#pragma once

#include "platform/Component.h"
#include "platform/Physics2D.h"

namespace qw {

// A trigger below a side-view course: a kinematic character that falls into it is put back at
// the shared model's spawn point, standing still.
class RespawnZone : public Component {
  public:
    void OnTriggerEntered2D(Collider2D& other) override;
};

}  // namespace qw

#pragma once

#include "platform/Component.h"

namespace qw {

// Marks where the player starts; no behaviour of its own.
class SpawnPoint : public Component {};

}  // namespace qw

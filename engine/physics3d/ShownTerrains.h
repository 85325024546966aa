#pragma once

#include <span>

#include "platform/Physics3D.h"

// The terrain colliders the running 3D world holds (enabled, on shown objects), in the order they
// were switched on: what the window draws as the ground. Empty when no world runs. The list is
// the world's own, valid until a collider is switched on or off.
namespace qw::engine {

std::span<const TerrainCollider3D* const> ShownTerrains() noexcept;

}  // namespace qw::engine

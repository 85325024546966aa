#pragma once

#include <cstdint>

// For systems that follow transforms (the physics worlds): the revision the last transform to
// change got (Transform::poseRevision). While it stays, no transform whose world values were read
// since has changed, and a system that read all it follows has nothing to look at again.
namespace qw::engine {

std::uint64_t LatestPoseRevision() noexcept;

}  // namespace qw::engine

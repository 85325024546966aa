#pragma once

#include <filesystem>

#include "platform/Scene.h"

// The playable scene "Explore": a short side-view course of platforms, a gap and a slope, with
// tokens to collect, a patrolling crab and a goal flag. The object paths a session uses are
// listed in docs/explore-paths.md.
namespace qw {

inline constexpr const char* kExploreSceneName = "Explore";

// Registers the builder of "Explore" with the pictures under `artDir` (empty:
// DefaultArtDirectory()) and the sounds beside it.
void RegisterExploreScene(std::filesystem::path artDir = {});

void BuildExploreScene(Scene& scene, const std::filesystem::path& artDir = {});

}  // namespace qw

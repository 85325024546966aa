#pragma once

#include <filesystem>

#include "platform/Scene.h"

namespace qw {

// Lays out the "Island" scene for a landscape screen and gives it its looks, after the builder
// has made its objects: where each UI object sits on the 1280 × 720 reference, the pictures of
// panels and buttons (from `artDir`; empty: plain colours), text sizes and colours, and in the
// world the ground's pictures, the sprites' sizes and shadows, and the follow camera on the
// player when the builder made no camera. An object the scene does not have is skipped, so the
// layout fits any version of the builder.
void ApplyIslandLayout(Scene& scene, const std::filesystem::path& artDir = {});

}  // namespace qw

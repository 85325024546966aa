#pragma once

#include <filesystem>

#include "platform/Scene.h"

// The scene "MainMenu", the first scene of a run: the disclaimer, then the menu with the
// connection label, the play button, the credits and explore panels and the four links. The
// object paths a session uses are listed in docs/main-menu-paths.md.
namespace qw {

inline constexpr const char* kMainMenuSceneName = "MainMenu";
// The scene the play button loads.
inline constexpr const char* kPlaySceneName = "Island";

void RegisterMainMenuScene(std::filesystem::path artDir = {});
// Pictures come from `artDir`; without one the panels keep plain colours.
void BuildMainMenuScene(Scene& scene, const std::filesystem::path& artDir = {});

}  // namespace qw

#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "platform/Scene.h"
#include "quiz/QuizContent.h"
#include "quiz/QuizDataScriptable.h"

// The playable scene "Island". The object paths a session uses are listed in
// docs/island-paths.md.
namespace qw {

inline constexpr const char* kIslandSceneName = "Island";

// Registers the builder of "Island" with the quiz categories of `content` (in level order) and
// the pictures under `artDir` (empty: DefaultArtDirectory()) with the sounds beside it.
void RegisterIslandScene(const QuizContent& content, std::filesystem::path artDir = {});

// Builds the scene's objects into `scene`; the categories are the quiz manager's, level 1 first.
// Sprites come from `artDir` and sounds from the folder "audio" beside it; without one (or
// without a file) objects keep their plain colours and play no sound.
void BuildIslandScene(Scene& scene,
                      const std::vector<std::shared_ptr<const QuizDataScriptable>>& categories,
                      const std::filesystem::path& artDir = {});

// The folder content/art under the working directory, when there is one; else empty.
std::filesystem::path DefaultArtDirectory();

}  // namespace qw

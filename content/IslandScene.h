#pragma once

#include <memory>
#include <vector>

#include "platform/Scene.h"
#include "quiz/QuizContent.h"
#include "quiz/QuizDataScriptable.h"

// The playable scene "Island". The object paths a session uses are listed in
// docs/island-paths.md.
namespace qw {

inline constexpr const char* kIslandSceneName = "Island";

// Registers the builder of "Island" with the quiz categories of `content` (in level order).
void RegisterIslandScene(const QuizContent& content);

// Builds the scene's objects into `scene`; the categories are the quiz manager's, level 1 first.
void BuildIslandScene(Scene& scene,
                      const std::vector<std::shared_ptr<const QuizDataScriptable>>& categories);

}  // namespace qw

#pragma once

#include <filesystem>

#include "quiz/QuizContent.h"

// Registers every scene of the game with the scene manager, and names the one a run starts with.
namespace qw {

// `contentDir` is the content folder (quiz/, art/, sessions/).
void RegisterGameScenes(const QuizContent& content, const std::filesystem::path& contentDir);
const char* FirstGameScene();

}  // namespace qw

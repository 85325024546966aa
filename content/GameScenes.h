#pragma once

#include "quiz/QuizContent.h"

// Registers every scene of the game with the scene manager, and names the one a run starts with.
namespace qw {

void RegisterGameScenes(const QuizContent& content);
const char* FirstGameScene();

}  // namespace qw

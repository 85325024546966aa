#include "content/GameScenes.h"

namespace qw {

void RegisterGameScenes(const QuizContent& /*content*/) {}

const char* FirstGameScene() { return "Island"; }

}  // namespace qw

/*
 * Island is the one scene registered here and the first.
 */
#include "content/GameScenes.h"

#include "content/IslandScene.h"

namespace qw {

void RegisterGameScenes(const QuizContent& content) { RegisterIslandScene(content); }

const char* FirstGameScene() { return kIslandSceneName; }

}  // namespace qw

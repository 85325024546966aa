#include "content/scenes/GameScenes.h"

#include "content/scenes/ExploreScene.h"
#include "content/scenes/IslandScene.h"

namespace qw {

void RegisterGameScenes(const QuizContent& content, const std::filesystem::path& contentDir) {
    RegisterIslandScene(content, contentDir / "art");
    RegisterExploreScene(contentDir / "art");
}

const char* FirstGameScene() {
    return kIslandSceneName;
}

}  // namespace qw

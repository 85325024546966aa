#include "content/scenes/GameScenes.h"

#include "content/scenes/ExploreScene.h"
#include "content/scenes/IslandScene.h"
#include "content/scenes/MainMenuScene.h"
#include "content/scenes/UiDefs.h"
#include "menus/LoggerManager.h"

namespace qw {

void RegisterGameScenes(const QuizContent& content, const std::filesystem::path& contentDir) {
    // Read before the first scene, so a bad value is on the error screen.
    island::TextScale();
    RegisterMainMenuScene(contentDir / "art");
    RegisterIslandScene(content, contentDir / "art");
    RegisterExploreScene(contentDir / "art");
    // The running game outputs no log lines once its first scene is up.
    LoggerManager::RegisterStartupStep();
}

const char* FirstGameScene() {
    return kMainMenuSceneName;
}

}  // namespace qw

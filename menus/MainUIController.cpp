/*
 * Switches panels in one pass over the list, touching just those whose state differs.
 */
#include "menus/MainUIController.h"

#include <cstddef>

namespace qw {

void MainUIController::OnEnabled() {
    SetActivePanel(0);
}

void MainUIController::SetActivePanel(int index) {
    for (std::size_t i = 0; i < panels.size(); ++i) {
        const Ref<SceneObject>& panel = panels[i];
        if (!panel) continue;
        // The sign is tested before the cast, so -1 matches no panel.
        const bool shown = index >= 0 && static_cast<std::size_t>(index) == i;
        if (panel->activeSelf() != shown) panel->SetActive(shown);
    }
}

}  // namespace qw

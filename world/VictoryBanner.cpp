/*
 * Installs a callback in the event's shared OnExecute and clears it when disabled; the callback
 * checks both references, so a missing banner or panel is skipped.
 */
#include "world/VictoryBanner.h"

#include "world/GameplayEvents.h"

namespace qw {

void VictoryBanner::OnEnabled() {
    PlayerEnteredVictoryZone::OnExecute =
        [self = Ref<VictoryBanner>(*this)](PlayerEnteredVictoryZone&) {
            if (VictoryBanner* b = self.get())
                if (SceneObject* panel = b->banner.get()) panel->SetActive(true);
        };
}

void VictoryBanner::OnDisabled() {
    PlayerEnteredVictoryZone::OnExecute = nullptr;
}

}  // namespace qw

/*
 * Enabling claims a shared slot, and only its holder runs the event pass.
 */
#include "core/GameController.h"

namespace qw {

void GameController::OnEnabled() {
    SetInstance(Ref<GameController>(this));
}

void GameController::OnDisabled() {
    // A later claimant keeps the slot; once emptied, it waits for another enabling.
    if (instance_ == this) SetInstance(nullptr);
}

void GameController::OnFrame() {
    if (instance_ == this) Simulation::Tick();
}

}  // namespace qw

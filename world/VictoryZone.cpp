/*
 * Filters out colliders without a PlayerController, then schedules the event and records this zone
 * in it for its handler.
 */
#include "world/VictoryZone.h"

#include "core/Simulation.h"
#include "platform/SceneObject.h"
#include "world/GameplayEvents.h"
#include "world/PlayerController.h"

namespace qw {

void VictoryZone::OnTriggerEntered2D(Collider2D& other) {
    if (!other.GetComponent<PlayerController>()) return;
    auto& ev = Simulation::Schedule<PlayerEnteredVictoryZone>();
    ev.victoryZone = Ref<VictoryZone>(*this);
}

}  // namespace qw

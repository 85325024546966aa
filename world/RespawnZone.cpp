/*
 * Teleports an entering kinematic body to the shared model's spawn point; without a body, model or
 * spawn point, the entry has no effect.
 */
#include "world/RespawnZone.h"

#include "core/PlatformerModel.h"
#include "core/Simulation.h"
#include "platform/SceneObject.h"
#include "world/KinematicObject.h"

namespace qw {

void RespawnZone::OnTriggerEntered2D(Collider2D& other) {
    KinematicObject* body = other.GetComponent<KinematicObject>();
    const auto model = Simulation::GetModel<PlatformerModel>();
    if (!body || !model) return;
    if (const SceneObject* spawn = model->spawnPoint.get())
        body->Teleport(spawn->transform().position());
}

}  // namespace qw

#include "economy/HealthCollectible.h"

#include "economy/SceneRefs.h"
#include "quiz/Health.h"

namespace qw {

void HealthCollectible::OnTriggerEntered2D(Collider2D& other) {
    if (!IsPlayer(other)) return;
    // The player's body carries its health; a body without one has nothing to heal, and the
    // pickup stays for one that has.
    Health* health = other.sceneObject().GetComponent<Health>();
    if (!health) return;
    health->AddHealth(healthValue);
    sceneObject().SetActive(false);
}

}  // namespace qw

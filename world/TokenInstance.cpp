/*
 * A token draws nothing itself: it chooses the sprite list and start frame, and its controller
 * steps through them. The player's touch swaps the list and schedules the collision event.
 */
#include "world/TokenInstance.h"

#include "core/Simulation.h"
#include "platform/Random.h"
#include "platform/SceneObject.h"
#include "world/GameplayEvents.h"
#include "world/PlayerController.h"
#include "world/TokenController.h"

namespace qw {

void TokenInstance::OnCreated() {
    _renderer = Ref<SpriteRenderer>(GetComponent<SpriteRenderer>());
    if (randomAnimationStartTime) frame = Random::Range(0, static_cast<int>(idleAnimation.size()));
    sprites = idleAnimation;
}

void TokenInstance::OnTriggerEntered2D(Collider2D& other) {
    if (PlayerController* player = other.GetComponent<PlayerController>()) OnPlayerEnter(*player);
}

void TokenInstance::OnPlayerEnter(PlayerController& player) {
    // A second touch during the collected animation neither rewinds it nor schedules another
    // event.
    if (collected) return;
    // Rewinding along with the swap plays the collected animation from its start.
    frame = 0;
    sprites = collectedAnimation;
    if (controller) collected = true;
    auto& ev = Simulation::Schedule<PlayerTokenCollision>();
    ev.player = Ref<PlayerController>(player);
    ev.token = Ref<TokenInstance>(*this);
}

}  // namespace qw

/*
 * Works out the sprite afresh from game time in every frame, using a speed drawn once at creation,
 * so no frame counter is kept.
 */
#include "world/AnimatedTile.h"

#include <algorithm>
#include <cmath>

#include "platform/Clock.h"
#include "platform/Random.h"
#include "platform/SceneObject.h"
#include "platform/Sprites.h"

namespace qw {

void AnimatedTile::OnCreated() {
    speed_ = Random::Range(minSpeed, maxSpeed);
}

void AnimatedTile::OnFrame() {
    SpriteRenderer* renderer = GetComponent<SpriteRenderer>();
    if (!renderer || animatedSprites.empty()) return;
    // Before the start time this is 0, which holds the first sprite. For example, 2.6 s at speed 2
    // is step 5, and with four sprites that shows index 1.
    const double elapsed = std::max(0.0, Clock::TimeAsDouble() - animationStartTime);
    const auto count = static_cast<long long>(animatedSprites.size());
    const long long step = static_cast<long long>(std::floor(elapsed * speed_));
    renderer->SetSprite(
        animatedSprites[static_cast<std::size_t>(((step % count) + count) % count)]);
}

}  // namespace qw

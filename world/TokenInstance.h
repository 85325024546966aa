#pragma once

#include <vector>

#include "platform/Assets.h"
#include "platform/Component.h"
#include "platform/Physics2D.h"
#include "platform/Ref.h"
#include "platform/Sprites.h"

namespace qw {

class PlayerController;
class TokenController;

// A collectible token: loops its idle animation until the player touches its trigger, then
// plays its collected animation once and is switched off by its controller after the last frame.
// The pick-up sound is played by the gameplay event it schedules.
class TokenInstance : public Component {
  public:
    AudioClip tokenCollectAudio;
    // Start the idle animation at a random frame.
    bool randomAnimationStartTime = false;
    std::vector<Sprite> idleAnimation;
    std::vector<Sprite> collectedAnimation;

    // Kept up by the TokenController that animates this token.
    // The animation now playing: idleAnimation or collectedAnimation.
    std::vector<Sprite> sprites;
    Ref<SpriteRenderer> _renderer;
    // Position in the controller's tokens; -1 without one.
    int tokenIndex = -1;
    Ref<TokenController> controller;
    // Index into sprites of the next frame to show.
    int frame = 0;
    // Picked up; set only when a controller animates the token.
    bool collected = false;

    void OnCreated() override;
    void OnTriggerEntered2D(Collider2D& other) override;
    void OnPlayerEnter(PlayerController& player);
};

}  // namespace qw

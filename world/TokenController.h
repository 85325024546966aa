#pragma once

#include <vector>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "world/TokenInstance.h"

namespace qw {

// Animates every token of the scene from one clock, so all tokens change frame at the same
// moments; switches a token off once it has shown the last frame of its collected animation.
class TokenController : public Component {
  public:
    // Frames per second at which tokens are animated.
    float frameRate = 12;
    // Instances of tokens which are animated. If empty, token instances are found and loaded at
    // runtime. A slot is emptied once its token has finished its collected animation.
    std::vector<Ref<TokenInstance>> tokens;

    // tokens = every shown TokenInstance of the scene ("Find All Tokens").
    void FindAllTokensInScene();

    void OnCreated() override;
    void OnFrame() override;

  private:
    void AnimateStep();

    // Game time of the last animation step; advanced by one period per step, so after a stall
    // the controller steps once a frame until it has caught up.
    float nextFrameTime = 0;
};

}  // namespace qw

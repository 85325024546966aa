#pragma once

#include "platform/Assets.h"
#include "platform/Sprites.h"

namespace qw {

// Attached to an animation state: plays `clip` once at the animated object's place when the
// state's normalised time passes `t`; with a modulus above 0, once per that much of it (1: once
// per loop).
class PlayAudioClip : public StateBehaviour {
  public:
    float t = 0.5f;
    float modulus = 0;
    AudioClip clip;

    void OnUpdate(Animator& animator, const AnimatorState& state, float normalisedTime) override;

  private:
    float last_t = -1;
};

}  // namespace qw

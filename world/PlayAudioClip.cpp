/*
 * Plays the clip when the time reaches t from below between two updates; a modulus of 1 first
 * wraps 2.3 to 0.3.
 */
#include "world/PlayAudioClip.h"

#include <cmath>

#include "platform/Audio.h"
#include "platform/SceneObject.h"

namespace qw {

void PlayAudioClip::OnUpdate(Animator& animator, const AnimatorState& /*state*/,
                             float normalisedTime) {
    float n = normalisedTime;
    if (modulus > 0) n = std::fmod(n, modulus);
    if (n >= t && last_t < t) AudioSource::PlayClipAtPoint(clip, animator.transform().position());
    last_t = n;
}

}  // namespace qw

#include "world/GameplayEvents.h"

#include "platform/Audio.h"
#include "platform/SceneObject.h"
#include "world/TokenInstance.h"

namespace qw {

void PlayerTokenCollision::Execute() {
    // A token whose scene has ended meanwhile has no place left to sound at.
    if (TokenInstance* t = token.get())
        AudioSource::PlayClipAtPoint(t->tokenCollectAudio, t->transform().position());
}

}  // namespace qw

/*
 * Overwrites the character's horizontal movement every frame but only raises the jump requests,
 * leaving the character to clear them.
 */
#include "world/PlatformerInput.h"

#include "platform/Input.h"

namespace qw {

void PlatformerInput::OnJumpButton() {
    if (AnimationController* c = character.get()) c->jump = true;
}

void PlatformerInput::OnFrame() {
    AnimationController* c = character.get();
    if (!c) return;
    const Joystick* stick = joystick.get();
    c->move.x = stick ? stick->Horizontal() : 0;
    const bool space = Input::GetKey(Key::Space);
    if (Input::GetKeyDown(Key::Space)) c->jump = true;
    // True just on the frame Space is released.
    if (spaceHeld_ && !space) c->stopJump = true;
    spaceHeld_ = space;
}

}  // namespace qw

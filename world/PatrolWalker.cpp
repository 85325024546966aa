/*
 * Steers by the horizontal gap to the mover, clamped to full input, so a gap of 0.4 asks for 0.4
 * and 3 for 1.
 */
#include "world/PatrolWalker.h"

#include <algorithm>

#include "platform/SceneObject.h"

namespace qw {

void PatrolWalker::OnFirstFrame() {
    if (const PatrolPath* p = path.get()) mover_.emplace(p->CreateMover(speed));
}

void PatrolWalker::OnFrame() {
    AnimationController* c = character.get();
    if (!c || !mover_) return;
    const float towards = mover_->Position().x - c->transform().position().x;
    c->move.x = std::clamp(towards, -1.0f, 1.0f);
}

}  // namespace qw

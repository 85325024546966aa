/*
 * Recomputes the position each frame, and only while a target is set.
 */
#include "economy/EnemyCanvasFollow.h"

namespace qw {

void EnemyCanvasFollow::OnFrame() {
    if (enemy) transform().SetPosition(enemy->transform().position() + offset);
}

}  // namespace qw

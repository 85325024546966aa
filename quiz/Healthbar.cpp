/*
 * Divides health by kBarScale for each bar's fill, so 3 points give 0.3.
 */
#include "quiz/Healthbar.h"

namespace qw {

void Healthbar::OnFirstFrame() {
    totalhealthBar->SetFillAmount(playerHealth->currentHealth() / kBarScale);
}

void Healthbar::OnFrame() {
    currenthealthBar->SetFillAmount(playerHealth->currentHealth() / kBarScale);
}

}  // namespace qw

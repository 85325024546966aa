/*
 * Shows or hides the menu panel together with stopping or restarting game time.
 */
#include "menus/Pause.h"

#include "platform/Clock.h"

namespace qw {

void Pause::PauseGame() {
    pauseMenuUI->SetActive(true);
    Clock::SetTimeScale(0);
    isPaused = true;
}

void Pause::ResumeGame() {
    pauseMenuUI->SetActive(false);
    Clock::SetTimeScale(1);
    isPaused = false;
}

}  // namespace qw

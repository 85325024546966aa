/*
 * Adds a leaderboard button to the base character's prompt and swaps the prompt's buttons for one
 * of three panels.
 */
#include "menus/NPCInteract.h"

namespace qw {

void NPCInteract::SetButtonsShown(bool shown) {
    QuizCharacter::SetButtonsShown(shown);
    buttonLeaderboard->SetActive(shown);
}

void NPCInteract::ShowLeaderboard(const Ref<SceneObject>& panel) {
    panel->SetActive(true);
    SetButtonsShown(false);
}

void NPCInteract::LeaderboardNPC1() {
    ShowLeaderboard(Leaderboard);
}
void NPCInteract::LeaderboardNPC2() {
    ShowLeaderboard(Leaderboard2);
}
void NPCInteract::LeaderboardNPC3() {
    ShowLeaderboard(Leaderboard3);
}

void NPCInteract::closeLeaderboardNPC() {
    // Hiding all three closes whichever is open, so nothing has to remember which one was shown.
    Leaderboard2->SetActive(false);
    Leaderboard3->SetActive(false);
    Leaderboard->SetActive(false);
    SetButtonsShown(true);
}

}  // namespace qw

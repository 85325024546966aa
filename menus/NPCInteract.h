#pragma once

#include "menus/QuizCharacter.h"
#include "platform/Ref.h"
#include "platform/SceneObject.h"

namespace qw {

// A character that offers the quiz and the three leaderboards. The leaderboard operations work
// in range or not and leave player control alone; closing them shows the prompt's buttons even
// out of range (Interact still needs the player in range).
class NPCInteract : public QuizCharacter {
  public:
    Ref<SceneObject> buttonLeaderboard;
    Ref<SceneObject> Leaderboard;   // level 1's list ("fastest_time")
    Ref<SceneObject> Leaderboard3;  // level 2's list ("fastest_time3")
    Ref<SceneObject> Leaderboard2;  // level 3's list ("fastest_time2")

    void LeaderboardNPC1();
    void LeaderboardNPC2();
    void LeaderboardNPC3();
    void closeLeaderboardNPC();

  protected:
    void SetButtonsShown(bool shown) override;

  private:
    void ShowLeaderboard(const Ref<SceneObject>& panel);
};

}  // namespace qw

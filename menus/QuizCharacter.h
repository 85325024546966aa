#pragma once

#include "platform/Component.h"
#include "platform/Physics3D.h"
#include "platform/Ref.h"
#include "platform/SceneObject.h"
#include "platform/Sprites.h"
#include "world/PlayerController.h"

namespace qw {

// What NPCDialog and NPCInteract share: a character with a 3D volume that, while the player
// (the body tagged "Player") is inside, shows its prompt and buttons; the interact button stops
// the player and opens the quiz panel. Leaving frees the player and closes both.
class QuizCharacter : public Component {
  public:
    Ref<SceneObject> UIInteract;
    Ref<SceneObject> UIQuiz;
    Ref<qw::PlayerController> PlayerController;
    Ref<Animator> playerAnimator;
    Ref<SceneObject> buttonInteract;

    static constexpr const char* kInteractLine = "Interaksi dengan NPC via tombol berhasil!";

    void OnFirstFrame() override;
    void OnTriggerEntered3D(Collider3D& other) override;
    void OnTriggerLeft3D(Collider3D& other) override;

    // Nothing while the player is out of range.
    void Interact();
    // Closes the quiz panel and the prompt and frees the player; the buttons stay hidden.
    void BackInteract();

  protected:
    QuizCharacter() = default;
    // The buttons of the prompt: the interact button and those a character adds.
    virtual void SetButtonsShown(bool shown);

  private:
    bool playerInRange = false;
};

// Stops the player while the quiz panel is open: player control off, the body at rest and
// "Speed" 0, the value a released joystick gives. The characters' Interact and the level gate's
// play buttons use it.
void StopPlayerForQuiz(const Ref<PlayerController>& controller, const Ref<Animator>& animator);

}  // namespace qw

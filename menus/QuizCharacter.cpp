#include "menus/QuizCharacter.h"

#include <string_view>

#include "platform/Log.h"

namespace qw {

namespace {
constexpr std::string_view kPlayerTag = "Player";
}  // namespace

void StopPlayerForQuiz(const Ref<PlayerController>& controller, const Ref<Animator>& animator) {
    controller->SetEnabled(false);
    // A switched-off controller leaves the body its last velocity: a joystick still held at the
    // press would carry the player out of range with the quiz open.
    if (controller->rb) controller->rb->SetVelocity({});
    animator->SetFloat("Speed", 0);
}

void QuizCharacter::SetButtonsShown(bool shown) {
    buttonInteract->SetActive(shown);
}

void QuizCharacter::OnFirstFrame() {
    SetButtonsShown(false);
    UIInteract->SetActive(false);
    UIQuiz->SetActive(false);
}

void QuizCharacter::OnTriggerEntered3D(Collider3D& other) {
    if (!other.sceneObject().CompareTag(kPlayerTag)) return;
    UIQuiz->SetActive(false);
    UIInteract->SetActive(true);
    SetButtonsShown(true);
    playerInRange = true;
}

void QuizCharacter::OnTriggerLeft3D(Collider3D& other) {
    if (!other.sceneObject().CompareTag(kPlayerTag)) return;
    PlayerController->SetEnabled(true);
    UIQuiz->SetActive(false);
    SetButtonsShown(false);
    UIInteract->SetActive(false);
    playerInRange = false;
}

void QuizCharacter::Interact() {
    if (!playerInRange) return;
    StopPlayerForQuiz(PlayerController, playerAnimator);
    UIQuiz->SetActive(true);
    SetButtonsShown(false);
    Log::Info(kInteractLine);
}

void QuizCharacter::BackInteract() {
    UIQuiz->SetActive(false);
    UIInteract->SetActive(false);
    PlayerController->SetEnabled(true);
}

}  // namespace qw

/*
 * Applies a skin in three steps: shadow, controller with scale, then collider. The first frame
 * records the animator and the starting scale that both skins build on, so it has to run before a
 * switch. It also restores a saved unlock.
 */
#include "economy/CharacterSwitcher.h"

#include "data/SaveData.h"
#include "economy/SceneRefs.h"

namespace qw {

void CharacterSwitcher::OnFirstFrame() {
    ShowShadow(false);
    currentAnimator = GetComponent<Animator>();
    // Read before SetAlpha2Skin below can change the scale.
    originalScale = transform().localScale();
    SetCollider(alpha1ColliderOffset, alpha1ColliderSize);
    if (SaveData::Read(keys::Alpha2Unlocked)) {
        isAlpha2Unlocked = true;
        SetAlpha2Skin();
    }
}

void CharacterSwitcher::UnlockAlpha2Skin() {
    isAlpha2Unlocked = true;
    SaveData::Write(keys::Alpha2Unlocked, true);
    SaveData::Save();
    SetAlpha2Skin();
}

void CharacterSwitcher::SetAlpha2Skin() {
    ShowShadow(true);
    // Scaled from the recorded start, so repeated calls do not add up: 1 becomes 1.2 each time.
    ChangeAnimator(animator2, originalScale * kAlpha2Scale);
    SetCollider(alpha2ColliderOffset, alpha2ColliderSize);
}

void CharacterSwitcher::SetAlpha1Skin() {
    ShowShadow(false);
    ChangeAnimator(animator1, originalScale);
    SetCollider(alpha1ColliderOffset, alpha1ColliderSize);
}

void CharacterSwitcher::ChangeAnimator(const Ref<Animator>& newAnimator, Vector3 scale) {
    // If either animator is missing the controller stays, but the scale still changes.
    if (currentAnimator && newAnimator) currentAnimator->SetController(newAnimator->controller());
    transform().SetLocalScale(scale);
}

void CharacterSwitcher::SetCollider(Vector2 offset, Vector2 size) {
    if (!capsuleCollider) return;
    capsuleCollider->SetOffset(offset);
    capsuleCollider->SetSize(size);
}

void CharacterSwitcher::ShowShadow(bool alpha2) {
    SetShown(shadow1, !alpha2);
    SetShown(shadow2, alpha2);
}

}  // namespace qw

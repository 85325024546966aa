#pragma once

#include "platform/Component.h"
#include "platform/Physics2D.h"
#include "platform/Ref.h"
#include "platform/SceneObject.h"
#include "platform/Sprites.h"
#include "platform/Types.h"

namespace qw {

// Switches the player character between its two skins, alpha 1 (the starting one) and alpha 2
// (bought in the shop). A skin is the animation controller the character's animator runs, the
// character's scale, the size and offset of its 2D capsule, and its own shadow.
class CharacterSwitcher : public Component {
  public:
    // Alpha 2 is drawn this many times larger than the scale the character started with.
    static constexpr float kAlpha2Scale = 1.2f;

    Ref<Animator> animator1;
    Ref<Animator> animator2;
    Ref<SceneObject> shadow1;
    Ref<SceneObject> shadow2;
    Ref<CapsuleCollider2D> capsuleCollider;
    Ref<Animator> currentAnimator;
    Vector3 originalScale{1, 1, 1};
    static constexpr Vector2 alpha1ColliderOffset{0.0f, 0.02331018f};
    static constexpr Vector2 alpha1ColliderSize{0.87f, 1.553379f};
    Vector2 alpha2ColliderOffset{0.1f, 0.1f};
    Vector2 alpha2ColliderSize{1.2f, 0.0f};
    bool isAlpha2Unlocked = false;

    void UnlockAlpha2Skin();
    void SetAlpha1Skin();
    void SetAlpha2Skin();
    // Shares `newAnimator`'s controller with the character's animator and sets the character's
    // local scale to `scale`, absolutely.
    void ChangeAnimator(const Ref<Animator>& newAnimator, Vector3 scale);

    void OnFirstFrame() override;

  private:
    void SetCollider(Vector2 offset, Vector2 size);
    void ShowShadow(bool alpha2);
};

}  // namespace qw

#pragma once

#include <cstdint>

#include "platform/Assets.h"
#include "platform/Audio.h"
#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Routine.h"
#include "platform/SceneObject.h"
#include "quiz/Health.h"
#include "quiz/QuizManager.h"

namespace qw {

class BadgeManager;
class CharacterSwitcher;

// The upgrade shop: sells a higher maximum health, the coin boost, a longer quiz time and the
// second skin (which also halves the other prices). It keeps no balance of its own: every value
// lives in the quiz manager and the player's health, and is saved through SavePlayerData.
class ShopButton : public Component {
  public:
    static constexpr std::int32_t kHealthPrice = 400;
    static constexpr std::int32_t kCoinBoostPrice = 300;
    static constexpr std::int32_t kTimerPrice = 200;
    static constexpr std::int32_t kSkinPrice = 1500;
    // Health can be bought while the level is at most this; the top level is one above.
    static constexpr std::int32_t kLastBuyableHealthLevel = 3;
    static constexpr std::int32_t kCoinBoostStep = 5;
    static constexpr float kTimeStep = 10.0f;
    static constexpr float kMaxTime = 130.0f;
    // Maximum health of health level 1; each level above adds one.
    static constexpr float kBaseMaxHealth = 3.0f;
    static constexpr float kNoticeSeconds = 0.5f;

    Ref<SceneObject> Joystick;
    Ref<SceneObject> ShopCanvas;
    Ref<SceneObject> ChatShopCanvas;
    Ref<QuizManager> quizManager;
    Ref<Health> playerHealth;
    Ref<SceneObject> UIReached;
    Ref<SceneObject> UINotEnoughCoins;
    AudioClip uiReachedSound;
    Ref<AudioSource> audioSource;
    Ref<CharacterSwitcher> characterSwitcher;
    Ref<BadgeManager> badgeManager;

    void OnButtonClick();
    void OnBackButtonClick();
    void OnbuttonChatClick();
    void OnBackButtonChatClick();

    void OnButtonShopHealth();
    void OnButtonShopCoin();
    void OnButtonShopTimer();
    void OnButtonShopSkin();

    // Wipes every key of the store and puts the upgrade values back to their start.
    void ResetData();
    // The price of an upgrade: halved (fraction dropped) while the discount holds.
    std::int32_t GetPrice(std::int32_t originalPrice) const;
    void LoadPlayerData();
    // Fills the player's health up to its maximum.
    void UpdateHealthBar();
    Routine ActivateUIReached();
    Routine ShowNotEnoughCoinsUI();

    void OnFirstFrame() override;

  private:
    // The balance test: when the balance is below `price`, logs `notEnoughLine`, shows the
    // not-enough notice and answers false.
    bool CoversPrice(std::int32_t price, const char* notEnoughLine);
    // An upgrade at its limit, or the skin owned: logs `line` (when there is one) and shows the
    // reached notice.
    void RefuseAtLimit(const char* line);
    Routine ShowNotice(Ref<SceneObject> panel);
};

}  // namespace qw

#include "economy/ShopButton.h"

#include <algorithm>
#include <string>

#include "data/SaveData.h"
#include "economy/BadgeManager.h"
#include "economy/CharacterSwitcher.h"
#include "economy/SceneRefs.h"
#include "platform/Format.h"
#include "platform/Log.h"
#include "platform/Scene.h"

namespace qw {

namespace {
constexpr std::int32_t kTopHealthLevel = ShopButton::kLastBuyableHealthLevel + 1;
}  // namespace

void ShopButton::OnFirstFrame() {
    SetShown(Joystick, true);
    SetShown(ShopCanvas, false);
    SetShown(ChatShopCanvas, false);
    quizManager = sceneObject().scene().FindObjectOfType<QuizManager>();
    SetShown(UIReached, false);
    SetShown(UINotEnoughCoins, false);
    AudioSource& source = sceneObject().AddComponent<AudioSource>();
    source.SetClip(uiReachedSound);
    audioSource = source;
    LoadPlayerData();
}

void ShopButton::OnButtonClick() {
    SetShown(ShopCanvas, true);
    SetShown(Joystick, false);
}

void ShopButton::OnBackButtonClick() {
    SetShown(Joystick, true);
    SetShown(ShopCanvas, false);
}

void ShopButton::OnbuttonChatClick() {
    SetShown(ChatShopCanvas, true);
    Log::Info("Shop Canvas displayed.");
    SetShown(Joystick, false);
}

void ShopButton::OnBackButtonChatClick() {
    SetShown(Joystick, true);
    SetShown(ChatShopCanvas, false);
}

std::int32_t ShopButton::GetPrice(std::int32_t originalPrice) const {
    return quizManager->isDiscountActive ? originalPrice / 2 : originalPrice;
}

// The balance test comes before the limit test, so at the top level with too few coins the
// player sees the not-enough notice and earns no badge.
void ShopButton::OnButtonShopHealth() {
    QuizManager& quiz = *quizManager;
    const std::int32_t price = GetPrice(kHealthPrice);
    if (!CoversPrice(price, "Not enough coins to buy health.")) return;
    if (quiz.currentHealthBarLevel > kLastBuyableHealthLevel) {
        if (badgeManager) badgeManager->ActivateMaxUpgradeBadge();
        RefuseAtLimit("Health is already at maximum, no further upgrades available.");
        return;
    }
    quiz.currentHealthBarLevel += 1;
    playerHealth->StartingHealth(playerHealth->StartingHealth() + 1);
    playerHealth->AddHealth(1);
    quiz.coins -= price;
    quiz.UpdateCoinsText();
    quiz.SavePlayerData();
    Log::Info("Health Increased, -" + FormatNumber(price) + " coins");
}

void ShopButton::OnButtonShopCoin() {
    QuizManager& quiz = *quizManager;
    const std::int32_t price = GetPrice(kCoinBoostPrice);
    if (!CoversPrice(price, "Not enough coins to buy more coins.")) return;
    if (quiz.coinBoostAmount >= QuizManager::kMaxCoinBoost) {
        RefuseAtLimit("Maximum coin boost reached.");
        return;
    }
    // The bought flag is written first and saved with the balance and the new amount by
    // SavePlayerData, so one transaction holds the whole purchase; SetCoinBoostPurchased's own
    // save then finds nothing new to store.
    SaveData::Write(keys::HasPurchasedCoinBoost, true);
    quiz.coins -= price;
    quiz.UpdateCoinsText();
    quiz.coinBoostAmount =
        std::min(quiz.coinBoostAmount + kCoinBoostStep, QuizManager::kMaxCoinBoost);
    Log::Info("Coins Purchased: +5 coins, -" + FormatNumber(price) + " coins");
    quiz.SavePlayerData();
    quiz.SetCoinBoostPurchased(true);
}

void ShopButton::OnButtonShopTimer() {
    QuizManager& quiz = *quizManager;
    const std::int32_t price = GetPrice(kTimerPrice);
    if (!CoversPrice(price, "Not enough coins to buy more time.")) return;
    if (quiz.timeInSeconds >= kMaxTime) {
        RefuseAtLimit(nullptr);
        return;
    }
    quiz.timeInSeconds = std::min(quiz.timeInSeconds + kTimeStep, kMaxTime);
    quiz.coins -= price;
    quiz.UpdateCoinsText();
    quiz.SetTime(quiz.currentTime());
    SaveData::Write(keys::TimeInSeconds, quiz.timeInSeconds);
    Log::Info("Timer increased by 10 seconds, -" + FormatNumber(price) + " coins");
    quiz.SavePlayerData();
}

// Ownership is tested before the balance, unlike the other purchases.
void ShopButton::OnButtonShopSkin() {
    QuizManager& quiz = *quizManager;
    if (quiz.isSkinPurchased) {
        RefuseAtLimit("Skin already purchased. You cannot buy it again.");
        return;
    }
    if (!CoversPrice(kSkinPrice, "Not enough coins to buy the skin.")) return;
    quiz.coins -= kSkinPrice;
    quiz.UpdateCoinsText();
    quiz.isDiscountActive = true;
    quiz.isSkinPurchased = true;
    Log::Info("Skin purchased, 50% discount activated.");
    // The unlock is written first and saved with the balance and the two flags by
    // SavePlayerData, so one transaction holds the whole purchase; the switcher's own save then
    // finds nothing new to store.
    SaveData::Write(keys::Alpha2Unlocked, true);
    quiz.SavePlayerData();
    characterSwitcher->UnlockAlpha2Skin();
    if (badgeManager) badgeManager->ActivateSkinBadge();
}

void ShopButton::ResetData() {
    QuizManager& quiz = *quizManager;
    SaveData::DeleteAll();
    quiz.coins = keys::PlayerCoins.defaultValue;
    quiz.currentHealthBarLevel = keys::CurrentHealthBarLevel.defaultValue;
    playerHealth->StartingHealth(kBaseMaxHealth);
    quiz.isDiscountActive = false;
    quiz.isSkinPurchased = false;
    quiz.timeInSeconds = keys::TimeInSeconds.defaultValue;
    quiz.ResetCoinBoost();
    quiz.SavePlayerData();
    playerHealth->ResetHealth();
    quiz.UpdateCoinsText();
    Log::Info("All player data has been reset.");
}

void ShopButton::LoadPlayerData() {
    QuizManager& quiz = *quizManager;
    quiz.coins = SaveData::Read(keys::PlayerCoins);
    quiz.currentHealthBarLevel = SaveData::Read(keys::CurrentHealthBarLevel);
    quiz.isSkinPurchased = SaveData::Read(keys::IsSkinPurchased);
    quiz.isDiscountActive = SaveData::Read(keys::IsDiscountActive);
    quiz.timeInSeconds = SaveData::Read(keys::TimeInSeconds);
    quiz.coinBoostAmount =
        std::min(SaveData::Read(keys::CoinBoostAmount), QuizManager::kMaxCoinBoost);
    playerHealth->ResetHealth();
    quiz.UpdateCoinsText();
    // Any other level leaves the maximum the scene gave the player.
    const std::int32_t level = quiz.currentHealthBarLevel;
    if (level >= keys::CurrentHealthBarLevel.defaultValue && level <= kTopHealthLevel)
        playerHealth->StartingHealth(kBaseMaxHealth + static_cast<float>(level - 1));
    UpdateHealthBar();
}

void ShopButton::UpdateHealthBar() {
    playerHealth->ResetHealth();
}

bool ShopButton::CoversPrice(std::int32_t price, const char* notEnoughLine) {
    if (quizManager->coins >= price) return true;
    Log::Info(notEnoughLine);
    StartRoutine(ShowNotEnoughCoinsUI(), "ShowNotEnoughCoinsUI");
    return false;
}

void ShopButton::RefuseAtLimit(const char* line) {
    if (line) Log::Info(line);
    StartRoutine(ActivateUIReached(), "ActivateUIReached");
}

Routine ShopButton::ActivateUIReached() {
    return ShowNotice(UIReached);
}

Routine ShopButton::ShowNotEnoughCoinsUI() {
    return ShowNotice(UINotEnoughCoins);
}

// Both notices play the one sound; each press starts a routine of its own, never cancelled, so
// the first to finish hides the panel.
Routine ShopButton::ShowNotice(Ref<SceneObject> panel) {
    if (!Exists(panel)) co_return;
    panel->SetActive(true);
    if (audioSource && uiReachedSound) audioSource->Play();
    co_await WaitSeconds(kNoticeSeconds);
    SetShown(panel, false);
}

}  // namespace qw

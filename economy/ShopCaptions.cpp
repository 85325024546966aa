/*
 * Each frame the current upgrade values, balance and prices are gathered into a snapshot, and the
 * work ends there if it equals the previous one. Otherwise the static builders make four captions,
 * and Show applies each with a flag that picks the normal or dimmed tint. OnFirstFrame must record
 * the tints before OnFrame first uses them.
 */
#include "economy/ShopCaptions.h"

#include <cmath>

#include "quiz/QuizManager.h"

namespace qw {

namespace {
constexpr std::int32_t kTopHealthLevel = ShopButton::kLastBuyableHealthLevel + 1;

std::string Coins(std::int32_t price) {
    return std::to_string(price) + " coins";
}
// Rounds to the nearest whole second, so 59.6 reads "60 s".
std::string Seconds(float seconds) {
    return std::to_string(static_cast<long>(std::lround(seconds))) + " s";
}
// Health level 1 is the scene's three points; each level above adds one.
std::string MaxHealth(std::int32_t level) {
    // With a base of 3, level 1 gives 3 and level 4 gives 3 + 4 - 1 = 6.
    return std::to_string(static_cast<long>(std::lround(ShopButton::kBaseMaxHealth)) + level - 1);
}
}  // namespace

std::string ShopCaptions::HealthCaption(std::int32_t level, std::int32_t price) {
    const std::string top = MaxHealth(kTopHealthLevel);
    // The cap keeps a level past the top from reading above the limit: level 5 still shows "6 of
    // 6".
    if (level > ShopButton::kLastBuyableHealthLevel)
        return "Max health: " + MaxHealth(std::min(level, kTopHealthLevel)) + " of " + top +
               ", bought out";
    return "Max health: " + MaxHealth(level) + " of " + top + ", +1 for " + Coins(price);
}

std::string ShopCaptions::CoinBoostCaption(std::int32_t amount, std::int32_t price) {
    const std::string top = std::to_string(QuizManager::kMaxCoinBoost);
    if (amount >= QuizManager::kMaxCoinBoost)
        return "Coins per answer: " + top + " of " + top + ", bought out";
    return "Coins per answer: " + std::to_string(amount) + " of " + top + ", +" +
           std::to_string(ShopButton::kCoinBoostStep) + " for " + Coins(price);
}

std::string ShopCaptions::TimerCaption(float seconds, std::int32_t price) {
    const std::string top = Seconds(ShopButton::kMaxTime);
    if (seconds >= ShopButton::kMaxTime) return "Quiz time: " + top + " of " + top + ", bought out";
    return "Quiz time: " + Seconds(seconds) + " of " + top + ", +" +
           Seconds(ShopButton::kTimeStep) + " for " + Coins(price);
}

std::string ShopCaptions::SkinCaption(bool owned, std::int32_t price) {
    return owned ? "New skin: owned" : "New skin: " + Coins(price);
}

void ShopCaptions::OnFirstFrame() {
    // Taken once, before any dimming, so the stored tint is the undimmed colour. A button without
    // an image keeps the white default.
    for (Entry* entry : {&health, &coinBoost, &timer, &skin})
        if (entry->button)
            if (const Image* image = entry->button->GetComponent<Image>())
                entry->tint = image->color();
}

void ShopCaptions::OnFrame() {
    // GetPrice dereferences the quiz manager untested, so it must be set before the prices are
    // asked for.
    if (!shop || !shop->quizManager) return;
    const ShopButton& s = *shop;
    const QuizManager& quiz = *s.quizManager;
    const std::int32_t healthPrice = s.GetPrice(ShopButton::kHealthPrice);
    const std::int32_t boostPrice = s.GetPrice(ShopButton::kCoinBoostPrice);
    const std::int32_t timerPrice = s.GetPrice(ShopButton::kTimerPrice);
    // The shop sells the skin at its full price.
    const std::int32_t skinPrice = ShopButton::kSkinPrice;
    // The values follow the field order of Shown; two swapped integers would still compile. The
    // discount needs no field of its own because it shows in the prices: 400 becomes 200.
    const Shown now{quiz.currentHealthBarLevel,
                    quiz.coinBoostAmount,
                    quiz.coins,
                    healthPrice,
                    boostPrice,
                    timerPrice,
                    quiz.timeInSeconds,
                    quiz.isSkinPurchased};
    // An empty optional equals no snapshot, so the first pass always writes.
    if (shown_ == now) return;
    shown_ = now;
    const bool healthOpen = quiz.currentHealthBarLevel <= ShopButton::kLastBuyableHealthLevel;
    const bool boostOpen = quiz.coinBoostAmount < QuizManager::kMaxCoinBoost;
    const bool timerOpen = quiz.timeInSeconds < ShopButton::kMaxTime;
    // A bought-out upgrade counts as affordable whatever the balance, so its button is not dimmed.
    Show(health, HealthCaption(quiz.currentHealthBarLevel, healthPrice),
         !healthOpen || quiz.coins >= healthPrice);
    Show(coinBoost, CoinBoostCaption(quiz.coinBoostAmount, boostPrice),
         !boostOpen || quiz.coins >= boostPrice);
    Show(timer, TimerCaption(quiz.timeInSeconds, timerPrice),
         !timerOpen || quiz.coins >= timerPrice);
    Show(skin, SkinCaption(quiz.isSkinPurchased, skinPrice),
         quiz.isSkinPurchased || quiz.coins >= skinPrice);
}

void ShopCaptions::Show(const Entry& entry, const std::string& caption, bool affordable) const {
    if (entry.caption && entry.caption->text() != caption) entry.caption->SetText(caption);
    if (!entry.button) return;
    // Dimming scales the stored tint, not the image's present colour, so repeated calls do not
    // darken it further. White becomes 0.6, 0.6, 0.65 with alpha 0.75.
    if (Image* image = entry.button->GetComponent<Image>())
        image->SetColor(affordable ? entry.tint
                                   : Color{entry.tint.r * 0.6f, entry.tint.g * 0.6f,
                                           entry.tint.b * 0.65f, entry.tint.a * 0.75f});
}

}  // namespace qw

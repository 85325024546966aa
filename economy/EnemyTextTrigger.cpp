/*
 * Drives the gate's buttons and purchases from one record per level, which LevelEntry builds from
 * the level number. Saved flags decide which play buttons appear and, at the start, which buy
 * buttons and texts are removed. The balance lives in the quiz manager, which a purchase or a
 * reset changes and then asks to save. The first frame looks that manager up if none is assigned,
 * so it must run before the other handlers use it.
 */
#include "economy/EnemyTextTrigger.h"

#include "data/SaveData.h"
#include "data/SaveKeys.h"
#include "economy/SceneRefs.h"
#include "platform/Log.h"
#include "platform/Scene.h"

namespace qw {

// The record refers to this component's own fields instead of copying them, so it must not outlive
// the component. Any number other than 1 or 2 gives level 3.
EnemyTextTrigger::Level EnemyTextTrigger::LevelEntry(int number) {
    switch (number) {
        case 1:
            return {1,
                    kLevel1Price,
                    Level1Text,
                    ButtonPlayLevel1,
                    ButtonBuyLevel1,
                    "Level 1 purchased!"};
        case 2:
            return {2,
                    kLevel2Price,
                    Level2Text,
                    ButtonPlayLevel2,
                    ButtonBuyLevel2,
                    "Level 2 purchased!"};
        default:
            return {3,
                    kLevel3Price,
                    Level3Text,
                    ButtonPlayLevel3,
                    ButtonBuyLevel3,
                    "Level 3 purchased!"};
    }
}

void EnemyTextTrigger::OnFirstFrame() {
    SetAllShown(false);
    SetShown(NotEnoughCoinsText, false);
    for (int number = keys::kFirstLevel; number <= keys::kLastLevel; ++number) {
        const Level level = LevelEntry(number);
        // Play buttons are left alone here; they stay hidden until the player enters the zone.
        if (SaveData::Read(keys::LevelPurchased(number)) && Exists(level.buy)) {
            DestroyObject(level.buy);
            DestroyObject(level.text);
        }
    }
    // An assigned manager is kept; otherwise the scene has to contain one.
    if (!quizManager) quizManager = sceneObject().scene().FindObjectOfType<QuizManager>();
    quizManager->UpdateCoinsText();
}

void EnemyTextTrigger::OnTriggerEntered2D(Collider2D& other) {
    if (!IsPlayer(other)) return;
    SetShown(ButtonText, true);
    for (int number = keys::kFirstLevel; number <= keys::kLastLevel; ++number) {
        // Text and buy button are shown without reading the flag, because a bought level has
        // already lost both objects.
        const Level level = LevelEntry(number);
        SetShown(level.text, true);
        SetShown(level.buy, true);
    }
    // The flags are read on each entry, so a level bought while the player stands in the zone gets
    // its play button the next time the player enters.
    for (int number = keys::kFirstLevel; number <= keys::kLastLevel; ++number)
        if (SaveData::Read(keys::LevelPurchased(number))) SetShown(LevelEntry(number).play, true);
    quizManager->UpdateCoinsText();
}

void EnemyTextTrigger::OnTriggerLeft2D(Collider2D& other) {
    // The not-enough notice is left to its routine.
    if (IsPlayer(other)) SetAllShown(false);
}

void EnemyTextTrigger::SetAllShown(bool shown) {
    SetShown(ButtonText, shown);
    for (int number = keys::kFirstLevel; number <= keys::kLastLevel; ++number) {
        const Level level = LevelEntry(number);
        SetShown(level.text, shown);
        SetShown(level.play, shown);
        SetShown(level.buy, shown);
    }
}

void EnemyTextTrigger::BuyLevel1() {
    BuyLevel(1);
}
void EnemyTextTrigger::BuyLevel2() {
    BuyLevel(2);
}
void EnemyTextTrigger::BuyLevel3() {
    BuyLevel(3);
}

// Whether the level was bought already is not tested: its buy button, destroyed by the first
// purchase, is what prevents a second one.
void EnemyTextTrigger::BuyLevel(int number) {
    const Level level = LevelEntry(number);
    QuizManager& quiz = *quizManager;
    const std::int32_t price = GetPrice(level.price);
    // A balance equal to the price is enough: with 500 coins level 2 is bought and 0 remain, while
    // 499 only brings up the notice. Level 1 costs 0, so an empty balance buys it.
    if (quiz.coins < price) {
        StartRoutine(ShowNotEnoughCoins(), "ShowNotEnoughCoins");
        return;
    }
    quiz.coins -= price;
    quiz.UpdateCoinsText();
    Log::Info(level.purchasedLine);
    // The level's key is written before SavePlayerData's save, so the balance and the purchase
    // reach the disk in one transaction: a process ended in between cannot keep the coins taken
    // without the level.
    SaveData::Write(keys::LevelPurchased(number), true);
    quiz.SavePlayerData();
    DestroyObject(level.buy);
    DestroyObject(level.text);
}

Routine EnemyTextTrigger::ShowNotEnoughCoins() {
    // Ends before the wait when there is no notice to show.
    if (!Exists(NotEnoughCoinsText)) co_return;
    NotEnoughCoinsText->SetActive(true);
    co_await WaitSeconds(kNoticeSeconds);
    SetShown(NotEnoughCoinsText, false);
}

// As in a purchase, the flags are written before SavePlayerData, so its save covers them together
// with the zero balance.
void EnemyTextTrigger::ResetData() {
    for (int number = keys::kFirstLevel; number <= keys::kLastLevel; ++number)
        SaveData::Write(keys::LevelPurchased(number), false);
    QuizManager& quiz = *quizManager;
    quiz.coins = 0;
    quiz.UpdateCoinsText();
    quiz.SavePlayerData();
    Log::Info("Game data has been reset!");
}

}  // namespace qw

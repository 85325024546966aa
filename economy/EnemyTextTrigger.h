#pragma once

#include <cstdint>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Routine.h"
#include "platform/SceneObject.h"
#include "quiz/QuizManager.h"

namespace qw {

// The quiz level gate: a zone around the gate character that, while the player stands in it,
// shows the level text and buy button of every level not yet bought and the play button of
// every level bought. A purchase takes the level's price from the quiz manager's balance,
// records it, and destroys the level's buy button and text for good.
class EnemyTextTrigger : public Component {
  public:
    static constexpr std::int32_t kLevel1Price = 0;
    static constexpr std::int32_t kLevel2Price = 500;
    static constexpr std::int32_t kLevel3Price = 1000;
    static constexpr float kNoticeSeconds = 0.5f;

    Ref<SceneObject> ButtonText;
    Ref<SceneObject> Level1Text;
    Ref<SceneObject> Level2Text;
    Ref<SceneObject> Level3Text;
    Ref<SceneObject> ButtonPlayLevel1;
    Ref<SceneObject> ButtonPlayLevel2;
    Ref<SceneObject> ButtonPlayLevel3;
    Ref<SceneObject> ButtonBuyLevel1;
    Ref<SceneObject> ButtonBuyLevel2;
    Ref<SceneObject> ButtonBuyLevel3;
    Ref<SceneObject> NotEnoughCoinsText;
    Ref<QuizManager> quizManager;

    void BuyLevel1();
    void BuyLevel2();
    void BuyLevel3();
    // Forgets the level purchases and empties the balance.
    void ResetData();
    // Levels are not discounted: the price is the base price.
    std::int32_t GetPrice(std::int32_t basePrice) const { return basePrice; }
    Routine ShowNotEnoughCoins();

    void OnFirstFrame() override;
    void OnTriggerEntered2D(Collider2D& other) override;
    void OnTriggerLeft2D(Collider2D& other) override;

  private:
    struct Level {
        int number;
        std::int32_t price;
        Ref<SceneObject>& text;
        Ref<SceneObject>& play;
        Ref<SceneObject>& buy;
        const char* purchasedLine;
    };
    Level LevelEntry(int number);
    void BuyLevel(int number);
    void SetAllShown(bool shown);
};

}  // namespace qw

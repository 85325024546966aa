/*
 * Loads the island from prepared save values and reads back the text and the image alpha of the
 * shop's four upgrade buttons. The parameterized cases store their values before LoadIsland, so
 * they check the captions a player meets first. The next test presses a button twice and follows
 * its caption and dimming as the balance falls. The last one goes through the reset question with
 * both answers and checks the balance in memory and in the store.
 */
#include <gtest/gtest.h>

#include <string>

#include "../quiz/QuizSceneFixture.h"
#include "data/SaveData.h"
#include "data/SaveKeys.h"
#include "economy/ShopCaptions.h"

// The shop's buttons on the island say what a purchase costs now and how far each upgrade has
// come; "Reset all" asks before it erases.
namespace qw::test {
namespace {

constexpr const char* kShop = "Canvas/ShopCanvas/";

class ShopCaptionsTest : public QuizSceneTest {
  protected:
    std::string Caption(const std::string& button) { return Text(kShop + button + "/Text"); }
    // Any alpha below 1 counts as dimmed; the exact shade is left open.
    bool Dimmed(const std::string& button) { return At<Image>(kShop + button).color().a < 1.0f; }
};

// One saved state and what the four buttons make of it. The captions show maximum health, which is
// the stored level plus two: level 1 reads 3 and level 4 reads 6. A dimmed flag means that the
// price is out of reach, so an upgrade that is bought out or owned stays bright even with no
// coins.
struct CaptionCase {
    const char* name;
    int coins, healthLevel, boost;
    float time;
    bool skin;
    const char *health, *coin, *timer, *skinCaption;
    bool healthDimmed, coinDimmed, timerDimmed, skinDimmed;
};

class ShopCaptionCases : public ShopCaptionsTest,
                         public testing::WithParamInterface<CaptionCase> {};

TEST_P(ShopCaptionCases, ShowTheValueItsLimitAndThePriceToPayNow) {
    const CaptionCase& c = GetParam();
    store().SetInt(keys::PlayerCoins.name, c.coins);
    store().SetInt(keys::CurrentHealthBarLevel.name, c.healthLevel);
    store().SetInt(keys::CoinBoostAmount.name, c.boost);
    store().SetFloat(keys::TimeInSeconds.name, c.time);
    store().SetInt(keys::IsSkinPurchased.name, c.skin);
    // The discount comes with the skin, so one flag of the case sets both keys.
    store().SetInt(keys::IsDiscountActive.name, c.skin);
    LoadIsland();
    Step();
    EXPECT_EQ(Caption("HealthButton"), c.health);
    EXPECT_EQ(Caption("CoinButton"), c.coin);
    EXPECT_EQ(Caption("TimerButton"), c.timer);
    EXPECT_EQ(Caption("SkinButton"), c.skinCaption);
    EXPECT_EQ(Dimmed("HealthButton"), c.healthDimmed);
    EXPECT_EQ(Dimmed("CoinButton"), c.coinDimmed);
    EXPECT_EQ(Dimmed("TimerButton"), c.timerDimmed);
    EXPECT_EQ(Dimmed("SkinButton"), c.skinDimmed);
}

// The balances sit around the prices. With 350 coins the boost at 300 and the time at 200 are
// bright, while health at 400 and the skin at 1500 are dimmed. With the skin owned, 150 coins
// exactly meet the halved boost price of 150, which is enough, but miss the 200 for health.
INSTANTIATE_TEST_SUITE_P(
    Shop, ShopCaptionCases,
    testing::Values(CaptionCase{"NewPlayer", 0, 1, 10, 60, false,
                                "Max health: 3 of 6, +1 for 400 coins",
                                "Coins per answer: 10 of 30, +5 for 300 coins",
                                "Quiz time: 60 s of 130 s, +10 s for 200 coins",
                                "New skin: 1500 coins", true, true, true, true},
                    CaptionCase{"PaysSomeButNotAll", 350, 2, 15, 70, false,
                                "Max health: 4 of 6, +1 for 400 coins",
                                "Coins per answer: 15 of 30, +5 for 300 coins",
                                "Quiz time: 70 s of 130 s, +10 s for 200 coins",
                                "New skin: 1500 coins", true, false, false, true},
                    CaptionCase{"HalfPriceWithTheSkin", 150, 3, 25, 120, true,
                                "Max health: 5 of 6, +1 for 200 coins",
                                "Coins per answer: 25 of 30, +5 for 150 coins",
                                "Quiz time: 120 s of 130 s, +10 s for 100 coins", "New skin: owned",
                                true, false, false, false},
                    CaptionCase{"AllAtTheirLimits", 0, 4, 30, 130, true,
                                "Max health: 6 of 6, bought out",
                                "Coins per answer: 30 of 30, bought out",
                                "Quiz time: 130 s of 130 s, bought out", "New skin: owned", false,
                                false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShopCaptionsTest, ACaptionFollowsAPurchase) {
    store().SetInt(keys::PlayerCoins.name, 500);
    LoadIsland();
    // The panel has to be open first, because a press on a hidden button does nothing.
    Object("Canvas/ShopCanvas").SetActive(true);
    Press(std::string(kShop) + "TimerButton");
    EXPECT_EQ(Caption("TimerButton"), "Quiz time: 70 s of 130 s, +10 s for 200 coins");
    // 500 less 200 leaves 300 coins, which still covers the next purchase.
    EXPECT_FALSE(Dimmed("TimerButton"));
    Press(std::string(kShop) + "TimerButton");
    // 100 coins left: the next ten seconds are out of reach, and the button says so.
    EXPECT_EQ(Caption("TimerButton"), "Quiz time: 80 s of 130 s, +10 s for 200 coins");
    EXPECT_TRUE(Dimmed("TimerButton"));
}

TEST_F(ShopCaptionsTest, ResetAsksFirstAndOnlyYesErases) {
    store().SetInt(keys::PlayerCoins.name, 700);
    LoadIsland();
    Object("Canvas/ShopCanvas").SetActive(true);
    Press(std::string(kShop) + "ResetButton");
    // Stops the test here if the question is missing, as the presses below depend on it.
    ASSERT_TRUE(Shown("Canvas/ResetConfirm"));
    EXPECT_EQ(Text("Canvas/ResetConfirm/Text"), "Erase all progress? This cannot be undone.");
    // The question is modal: the shop behind it takes no press.
    Press(std::string(kShop) + "BackButton");
    EXPECT_TRUE(Shown("Canvas/ShopCanvas"));

    Press("Canvas/ResetConfirm/NoButton");
    EXPECT_FALSE(Shown("Canvas/ResetConfirm"));
    // Answering no must leave both copies of the balance alone, the one in memory and the stored
    // one.
    EXPECT_EQ(manager().coins, 700);
    EXPECT_EQ(store().GetInt(keys::PlayerCoins.name), 700);

    Press(std::string(kShop) + "ResetButton");
    Press("Canvas/ResetConfirm/YesButton");
    EXPECT_FALSE(Shown("Canvas/ResetConfirm"));
    EXPECT_EQ(manager().coins, 0);
    // The reset may either delete the key or store zero; both count as erased.
    EXPECT_FALSE(store().HasKey(keys::PlayerCoins.name) &&
                 store().GetInt(keys::PlayerCoins.name) != 0);
}

}  // namespace
}  // namespace qw::test

/*
 * Drives the level gate by calling its trigger and purchase methods directly, without moving a
 * body through the scene. A test writes the save, calls Load to build the scene from it, enters
 * the zone and buys, then compares the quiz's coins, the stored values, the coin label and the
 * gate's objects. Those objects have two ways to be out of sight: a bought level's button and text
 * are gone, while the rest are merely hidden outside the zone. The play button follows at the next
 * entry, so the order of purchase, leaving and entering matters.
 */
#include <gtest/gtest.h>

#include "EconomyFixture.h"

namespace qw::test {
namespace {

constexpr const char* kGateUi = "Canvas/GateUi/";

class LevelGateTest : public EconomyTest {
  protected:
    std::string Ui(const std::string& name) { return kGateUi + name; }
    // Existence is asked first, so an object that a purchase has removed counts as not shown.
    bool UiShown(const std::string& name) { return Exists(Ui(name)) && Shown(Ui(name)); }
    void Enter() { gate().OnTriggerEntered2D(playerCollider()); }
    void Leave() { gate().OnTriggerLeft2D(playerCollider()); }
    // The gate picks its buttons on entry, so a purchase becomes a play button after one round
    // trip out of the zone and back.
    void Reenter() {
        Leave();
        Enter();
    }
    void Buy(int level) {
        if (level == 1) gate().BuyLevel1();
        if (level == 2) gate().BuyLevel2();
        if (level == 3) gate().BuyLevel3();
    }
};

TEST_F(LevelGateTest, APurchaseNeedsTheLevelsPrice) {
    struct Case {
        int level;
        std::int32_t coins;
        bool bought;
    };
    // Levels 2 and 3 are tried one coin short and at the exact price. At 1250 coins level 3 leaves
    // 250, which shows that the price is deducted and the balance not just cleared.
    const Case cases[] = {
        {1, 0, true},    {2, 499, false}, {2, 500, true},
        {3, 999, false}, {3, 1000, true}, {3, 1250, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " with " << c.coins);
        store().DeleteAll();
        SaveData::Write(keys::PlayerCoins, c.coins);
        Load();
        Enter();
        // Empties the log, so the exact comparison below sees what the purchase wrote and nothing
        // from the load.
        TakeLog();
        const std::string n = std::to_string(c.level);

        Buy(c.level);

        const std::int32_t price = c.level == 1 ? 0 : c.level == 2 ? 500 : 1000;
        const std::int32_t left = c.bought ? c.coins - price : c.coins;
        EXPECT_EQ(quiz().coins, left);
        EXPECT_EQ(SaveData::Read(keys::PlayerCoins), left);
        EXPECT_EQ(At<TextLabel>("Canvas/CoinText").text(), std::to_string(left));
        EXPECT_EQ(SaveData::Read(keys::LevelPurchased(c.level)), c.bought);
        // A refused purchase may not leave even a false value behind: the key must stay absent.
        EXPECT_EQ(SaveData::Has(keys::LevelPurchased(c.level)), c.bought);
        EXPECT_EQ(Exists(Ui("BuyLevel" + n)), !c.bought);
        EXPECT_EQ(Exists(Ui("Level" + n + "Text")), !c.bought);
        EXPECT_EQ(UiShown("NotEnoughCoinsText"), !c.bought);
        const auto log = TakeLog();
        EXPECT_EQ(log, c.bought ? std::vector<std::string>{"info: Level " + n + " purchased!"}
                                : std::vector<std::string>{});
        // Never the play button at once: only at the next entry.
        EXPECT_FALSE(UiShown("PlayLevel" + n));
        Reenter();
        EXPECT_EQ(UiShown("PlayLevel" + n), c.bought);
        EXPECT_EQ(UiShown("BuyLevel" + n), !c.bought);
    }
}

TEST_F(LevelGateTest, TheZoneShowsWhatEachLevelNeeds) {
    SaveData::Write(keys::LevelPurchased(1), true);
    store().SetInt(keys::LevelPurchased(2).name, 2);  // any value but 1 is not bought
    Load();
    EXPECT_FALSE(Exists(Ui("BuyLevel1")));
    EXPECT_FALSE(Exists(Ui("Level1Text")));
    for (const char* hidden : {"ButtonText", "Level2Text", "Level3Text", "BuyLevel2", "BuyLevel3",
                               "PlayLevel1", "PlayLevel2", "PlayLevel3", "NotEnoughCoinsText"})
        EXPECT_FALSE(UiShown(hidden)) << hidden;

    gate().OnTriggerEntered2D(strangerCollider());
    EXPECT_FALSE(UiShown("ButtonText"));
    Enter();
    for (const char* shown :
         {"ButtonText", "Level2Text", "Level3Text", "BuyLevel2", "BuyLevel3", "PlayLevel1"})
        EXPECT_TRUE(UiShown(shown)) << shown;
    EXPECT_FALSE(UiShown("PlayLevel2"));
    EXPECT_FALSE(UiShown("PlayLevel3"));
    Leave();
    for (const char* hidden :
         {"ButtonText", "Level2Text", "Level3Text", "BuyLevel2", "BuyLevel3", "PlayLevel1"})
        EXPECT_FALSE(UiShown(hidden)) << hidden;
}

TEST_F(LevelGateTest, TheNoticeShowsHalfASecondWithoutASoundAndOutlivesTheZone) {
    Load();
    Enter();
    gate().BuyLevel3();
    Step();
    // Steps last 0.25 s. This second refusal comes at 0.25 s, yet the notice is gone at 0.5 s,
    // when the routine of the first one ends.
    gate().BuyLevel2();
    Leave();
    EXPECT_TRUE(UiShown("NotEnoughCoinsText"));
    Step();
    EXPECT_FALSE(UiShown("NotEnoughCoinsText")) << "the first routine to end hides it";
    EXPECT_TRUE(shop().audioSource->events().empty());
}

TEST_F(LevelGateTest, TheResetForgetsThePurchasesAndTheBalance) {
    SaveData::Write(keys::PlayerCoins, 2000);
    Load();
    Enter();
    gate().BuyLevel2();
    Step();  // the destroyed buttons go at the end of the frame
    TakeLog();

    gate().ResetData();

    // The gate's reset keeps the purchase keys and stores false in them, unlike the shop's reset,
    // which removes them.
    for (int level = 1; level <= 3; ++level) {
        EXPECT_TRUE(SaveData::Has(keys::LevelPurchased(level)));
        EXPECT_FALSE(SaveData::Read(keys::LevelPurchased(level)));
    }
    EXPECT_EQ(quiz().coins, 0);
    EXPECT_EQ(SaveData::Read(keys::PlayerCoins), 0);
    EXPECT_EQ(At<TextLabel>("Canvas/CoinText").text(), "0");
    EXPECT_EQ(TakeLog(), std::vector<std::string>{"info: Game data has been reset!"});
    Reenter();
    EXPECT_FALSE(Exists(Ui("BuyLevel2"))) << "destroyed buttons come back with the next load";
    EXPECT_FALSE(UiShown("PlayLevel2"));
    Load();
    Enter();
    EXPECT_TRUE(UiShown("BuyLevel2"));
}

// 900 coins pay 500 for level 2 and the remaining 400 for health. At zero both sides refuse, each
// with its own notice object.
TEST_F(LevelGateTest, TheShopAndTheGateShareOneBalance) {
    SaveData::Write(keys::PlayerCoins, 900);
    Load();
    gate().BuyLevel2();
    shop().OnButtonShopHealth();
    EXPECT_EQ(quiz().coins, 0);
    shop().OnButtonShopTimer();
    EXPECT_TRUE(Shown("Canvas/UINotEnoughCoins"));
    gate().BuyLevel3();
    EXPECT_TRUE(UiShown("NotEnoughCoinsText"));
    EXPECT_EQ(SaveData::Read(keys::PlayerCoins), 0);
}

}  // namespace
}  // namespace qw::test

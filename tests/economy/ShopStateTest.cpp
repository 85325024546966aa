/*
 * Covers the shop's state around the purchases: what a load takes from the save, which panels and
 * buttons show, what the full reset leaves, and what reaches the disk. Load builds a fresh scene
 * from the store, so a test can reload to see what a later session would find. Snapshot gives the
 * stored entries as text and InMemory the quiz's values, and comparing the two tells a change in
 * memory from one that was saved. The last test puts a RecordingStore in front of the database to
 * look at every save a purchase makes.
 */
#include <gtest/gtest.h>

#include <functional>

#include "EconomyFixture.h"
#include "RecordingStore.h"
#include "engine/runtime/Runtime.h"
#include "engine/store/SqliteStore.h"

namespace qw::test {
namespace {

class ShopStateTest : public EconomyTest {
  protected:
    // Gives a recorded save the same text form as Snapshot, so that the two compare line by line.
    std::vector<std::string> Lines(const std::vector<SaveStore::Entry>& entries) {
        std::vector<std::string> lines;
        for (const auto& e : entries) lines.push_back(Describe(e));
        return lines;
    }
};

TEST_F(ShopStateTest, TheLoadBringsTheStoredValuesIntoTheQuizAndTheHealth) {
    struct Case {
        const char* name;
        // An empty optional leaves its key out of the store, and the load then has to supply the
        // default.
        std::optional<std::int32_t> coins, level, boost;
        std::optional<float> time;
        // The maximum set in the scene, which holds when the stored level is outside 1 to 4.
        float sceneMax;
        Upgrades loaded;
        float maxHealth;
        const char* warning;
    };
    // A level from 1 to 4 gives a maximum of level plus two, whatever the scene says: level 3
    // turns the scene's 8 into 5, while levels 0 and 5 keep the 8. A boost of 45 is cut to 30
    // without an expected warning. Negative values fall back to the key's default, so -40 coins
    // become 0 and a boost of -5 becomes 10.
    const Case cases[] = {
        {"a fresh device", {}, {}, {}, {}, 3, {0, 1, 10, 60}, 3, nullptr},
        {"boost 28 is kept", 5, 2, 28, 125.0f, 3, {5, 2, 28, 125}, 4, nullptr},
        {"a boost above 30 is capped", 5, 4, 45, 60.0f, 3, {5, 4, 30, 60}, 6, nullptr},
        {"level 0 keeps the scene's maximum", 5, 0, 10, 60.0f, 8, {5, 0, 10, 60}, 8, nullptr},
        {"level 5 keeps the scene's maximum", 5, 5, 10, 60.0f, 8, {5, 5, 10, 60}, 8, nullptr},
        {"level 3", 5, 3, 10, 60.0f, 8, {5, 3, 10, 60}, 5, nullptr},
        {"a negative balance is damage",
         -40,
         1,
         10,
         60.0f,
         3,
         {0, 1, 10, 60},
         3,
         "warning: Save key \"PlayerCoins\" holds -40, below zero; using 0"},
        {"a negative boost is damage",
         5,
         1,
         -5,
         60.0f,
         3,
         {5, 1, 10, 60},
         3,
         "warning: Save key \"CoinBoostAmount\" holds -5, below zero; using 10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store().DeleteAll();
        if (c.coins) SaveData::Write(keys::PlayerCoins, *c.coins);
        if (c.level) SaveData::Write(keys::CurrentHealthBarLevel, *c.level);
        if (c.boost) SaveData::Write(keys::CoinBoostAmount, *c.boost);
        if (c.time) SaveData::Write(keys::TimeInSeconds, *c.time);
        // Values that the load caps or replaces are corrected in memory alone; the store must
        // still hold what was written.
        const auto before = Snapshot();
        EconomyScene setup;
        setup.sceneMaxHealth = c.sceneMax;
        Load(setup);
        EXPECT_EQ(InMemory(), c.loaded);
        EXPECT_FLOAT_EQ(health().StartingHealth(), c.maxHealth);
        EXPECT_FLOAT_EQ(health().currentHealth(), c.maxHealth);
        EXPECT_EQ(At<TextLabel>("Canvas/CoinText").text(), std::to_string(c.loaded.coins));
        EXPECT_EQ(Snapshot(), before) << "the load only reads";
        const auto log = TakeLog();
        if (c.warning) {
            EXPECT_TRUE(Has(log, c.warning));
        }
    }
}

TEST_F(ShopStateTest, TheStartShowsTheJoystickAndHidesThePanels) {
    Load();
    EXPECT_TRUE(Shown("Canvas/Joystick"));
    for (const char* hidden : {"Canvas/ShopCanvas", "Canvas/ChatShopCanvas", "Canvas/UIReached",
                               "Canvas/UINotEnoughCoins", "Canvas/ShopText", "Canvas/ShopButton",
                               "Canvas/ChatShopButton", "Canvas/Gallery"})
        EXPECT_FALSE(Shown(hidden)) << hidden;
    // The clip is assigned at the start but stays silent until a notice needs it.
    EXPECT_EQ(shop().audioSource->clip(), setup_.noticeSound);
    EXPECT_FALSE(shop().audioSource->IsPlaying());
    EXPECT_EQ(shop().quizManager.get(), &quiz());
}

TEST_F(ShopStateTest, ThePanelButtonsSwapTheJoystickForAPanel) {
    Load();
    TakeLog();
    shop().OnButtonClick();
    EXPECT_TRUE(Shown("Canvas/ShopCanvas"));
    EXPECT_FALSE(Shown("Canvas/Joystick"));
    shop().OnBackButtonClick();
    EXPECT_FALSE(Shown("Canvas/ShopCanvas"));
    EXPECT_TRUE(Shown("Canvas/Joystick"));
    shop().OnbuttonChatClick();
    EXPECT_TRUE(Shown("Canvas/ChatShopCanvas"));
    EXPECT_FALSE(Shown("Canvas/Joystick"));
    shop().OnBackButtonChatClick();
    EXPECT_FALSE(Shown("Canvas/ChatShopCanvas"));
    EXPECT_TRUE(Shown("Canvas/Joystick"));

    At<ButtonGalery>("Shop").OnButtonClick();
    EXPECT_TRUE(Shown("Canvas/Gallery"));
    At<ButtonGalery>("Shop").OnBackButtonClick();
    EXPECT_FALSE(Shown("Canvas/Gallery"));
    // The log is compared whole and in order: the six presses above leave exactly these three
    // lines.
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"info: Shop Canvas displayed.",
                                                   "info: Shop Canvas displayed.",
                                                   "info: Shop and all elements are hidden."}));
}

TEST_F(ShopStateTest, TheZoneShowsItsButtonsToThePlayerOnly) {
    Load();
    // Opened before the zone is entered, so that the last check can tell whether leaving closes
    // it.
    shop().OnButtonClick();
    zone().OnTriggerEntered2D(strangerCollider());
    EXPECT_FALSE(Shown("Canvas/ShopText"));
    zone().OnTriggerEntered2D(playerCollider());
    for (const char* path : {"Canvas/ShopText", "Canvas/ShopButton", "Canvas/ChatShopButton"})
        EXPECT_TRUE(Shown(path)) << path;
    // Someone else leaving must not take the buttons away from a player who is still inside.
    zone().OnTriggerLeft2D(strangerCollider());
    EXPECT_TRUE(Shown("Canvas/ShopText"));
    zone().OnTriggerLeft2D(playerCollider());
    for (const char* path : {"Canvas/ShopText", "Canvas/ShopButton", "Canvas/ChatShopButton"})
        EXPECT_FALSE(Shown(path)) << path;
    EXPECT_TRUE(Shown("Canvas/ShopCanvas")) << "an open panel stays open";
}

// Every key of the game is set; the reset leaves only the six upgrade keys, while what is on
// screen (badge, skin, gate buttons, the boost flag in memory) waits for the next scene load.
TEST_F(ShopStateTest, TheFullResetLeavesOnlyTheSixKeys) {
    // Filling each key by its kind means that a key the reset overlooks turns up in the snapshot
    // below, including keys added to the list later.
    for (const SaveKeyInfo& key : keys::AllSaveKeys()) {
        if (key.kind == SaveKeyKind::Float) {
            store().SetFloat(key.name, 90.0f);
        } else if (key.kind == SaveKeyKind::String) {
            store().SetString(key.name, "Budi");
        } else {
            store().SetInt(key.name, 1);
        }
    }
    // Replaces the filler in the upgrade keys with values away from the defaults, so that each of
    // them has something to reset.
    Store({2000, 3, 25, 100, true, true});
    SaveData::Write(keys::HasPurchasedCoinBoost, true);
    Load();
    health().TakeDamage(2);
    TakeLog();

    shop().ResetData();

    EXPECT_EQ(Snapshot(), (std::vector<std::string>{"CoinBoostAmount=10", "CurrentHealthBarLevel=1",
                                                    "IsDiscountActive=0", "IsSkinPurchased=0",
                                                    "PlayerCoins=0", "TimeInSeconds=60.000000"}));
    EXPECT_EQ(InMemory(), (Upgrades{0, 1, 10, 60, false, false}));
    EXPECT_FLOAT_EQ(health().StartingHealth(), 3);
    EXPECT_FLOAT_EQ(health().currentHealth(), 3);
    EXPECT_EQ(At<TextLabel>("Canvas/CoinText").text(), "0");
    EXPECT_TRUE(Has(TakeLog(), "info: All player data has been reset."));
    EXPECT_TRUE(quiz().hasPurchasedCoinBoost());
    EXPECT_EQ(Object("Player").transform().localScale(), kPlayerScale * 1.2f);
    EXPECT_TRUE(Shown("Badges/Skin"));
    // Level 1 was stored as bought, so the load took its button away, and the reset does not bring
    // it back in the running scene.
    EXPECT_FALSE(Exists("Canvas/GateUi/BuyLevel1"));

    // On disk as well: a second connection sees the same six keys.
    auto disk = engine::SqliteStore::Open(tempDir() / "save.db");
    EXPECT_EQ(disk->Entries().size(), 6u);

    // The new scene reads the cleared save, so the badge, the scale, the boost flag and the gate
    // button finally match it.
    Load();
    EXPECT_FALSE(quiz().hasPurchasedCoinBoost());
    EXPECT_EQ(Object("Player").transform().localScale(), kPlayerScale);
    EXPECT_FALSE(Shown("Badges/Skin"));
    EXPECT_TRUE(Exists("Canvas/GateUi/BuyLevel1"));
}

// A process may end between any two saves: whatever the last save stored must be the state
// before the purchase or the whole purchase, never coins taken without what they bought.
TEST_F(ShopStateTest, EachPurchaseReachesTheDiskInOneSave) {
    struct Case {
        const char* name;
        Upgrades before;
        // The lambdas look up the shop or the gate when called, which is after the loop has loaded
        // the scene for the case.
        std::function<void()> press;
    };
    // Each case holds exactly the price and leaves the other fields at their defaults. Level 1
    // costs nothing, but its purchase key still changes the store.
    const Case cases[] = {
        {"health", {400}, [this] { shop().OnButtonShopHealth(); }},
        {"boost", {300}, [this] { shop().OnButtonShopCoin(); }},
        {"time", {200}, [this] { shop().OnButtonShopTimer(); }},
        {"skin", {1500}, [this] { shop().OnButtonShopSkin(); }},
        {"level 2", {500}, [this] { gate().BuyLevel2(); }},
        {"level 1", {0}, [this] { gate().BuyLevel1(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A database file for each case keeps one purchase from leaking into the next.
        auto recording = std::make_unique<RecordingStore>(
            engine::SqliteStore::Open(tempDir() / (std::string(c.name) + ".db")));
        // Taken before the move: ownership passes to the runtime, but the object stays where it
        // is, so the test can still read its records.
        RecordingStore& recorder = *recording;
        engine::Runtime::Get().InstallStore(std::move(recording));
        Store(c.before);
        Load();
        const auto before = Snapshot();
        // Drops the saves made while the case was being prepared, leaving just those of the press.
        recorder.saves.clear();

        c.press();

        const auto after = Snapshot();
        // A press that did nothing would pass the comparisons below, so the store has to differ
        // first.
        ASSERT_NE(after, before);
        // Without a single save the loop would check nothing, and the purchase would be lost when
        // the process ends.
        ASSERT_FALSE(recorder.saves.empty());
        for (const auto& saved : recorder.saves) {
            const auto lines = Lines(saved);
            // The skin badge is an award that follows the purchase, saved on its own.
            if (lines != after && std::string(c.name) == "skin") {
                // A save made before the award must already hold everything else: the coins taken,
                // the skin, the discount and the unlock.
                auto withoutBadge = after;
                std::erase(withoutBadge, "SkinBadgeActivated=1");
                EXPECT_EQ(lines, withoutBadge);
                continue;
            }
            // Saving in two steps would fail here: for health, a record with 0 coins but still
            // level 1 is neither the old state nor the finished purchase.
            EXPECT_EQ(lines, after);
        }
    }
}

}  // namespace
}  // namespace qw::test

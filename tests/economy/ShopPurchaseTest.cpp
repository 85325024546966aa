/*
 * Checks the shop's four purchases one press at a time, mostly through a table of states before
 * and after. For each row the save is cleared and filled, the scene loaded, the button's method
 * called, and then the quiz, the store, the health, the coin label, the notice, the sound and the
 * log are compared. A purchase either goes through completely or changes nothing but the notice,
 * the sound and the log, apart from a badge key in one case. The remaining tests cover what a
 * single press cannot show, such as the skin's discount on later purchases and two notices that
 * overlap in time.
 */
#include <gtest/gtest.h>

#include <set>

#include "EconomyFixture.h"

namespace qw::test {
namespace {

enum class Notice { None, Reached, NotEnough };

// Lets a failed comparison print the notice in words instead of an enum number.
const char* Name(Notice n) {
    switch (n) {
        case Notice::None:
            return "none";
        case Notice::Reached:
            return "reached";
        case Notice::NotEnough:
            return "not enough coins";
    }
    return "?";
}

// One press of a shop button. A refused press has the same values in before and after, and
// maxHealth is expected for the current health as well as for the maximum.
struct PurchaseCase {
    const char* name;
    Upgrades before;
    // A pointer to the member function, so that one loop can press any of the four buttons on the
    // shop of the scene just loaded.
    void (ShopButton::*button)();
    Upgrades after;
    float maxHealth;
    Notice notice;
    std::vector<std::string> addedKeys;  // besides the six upgrade keys
    const char* logLine;                 // nullptr: no line expected
};

class ShopPurchaseTest : public EconomyTest {
  protected:
    // The entries of keys other than the six upgrade keys.
    std::multiset<std::string> Others() {
        // Built once, on the first call. Whatever is not in this set is a side effect of a
        // purchase, such as a badge or an unlock flag.
        static const std::set<std::string> six = {
            keys::PlayerCoins.name,     keys::CurrentHealthBarLevel.name,
            keys::CoinBoostAmount.name, keys::TimeInSeconds.name,
            keys::IsSkinPurchased.name, keys::IsDiscountActive.name};
        std::multiset<std::string> others;
        for (const auto& entry : store().Entries())
            if (!six.count(entry.key)) others.insert(Describe(entry));
        return others;
    }
};

constexpr auto Health = &ShopButton::OnButtonShopHealth;
constexpr auto Boost = &ShopButton::OnButtonShopCoin;
constexpr auto Timer = &ShopButton::OnButtonShopTimer;
constexpr auto Skin = &ShopButton::OnButtonShopSkin;

// The defaults are the values of a new player, so a row names just the fields it cares about.
Upgrades U(std::int32_t coins, std::int32_t level = 1, std::int32_t boost = 10, float time = 60,
           bool skin = false, bool discount = false) {
    return {coins, level, boost, time, skin, discount};
}
// Sets the discount without the skin, a state in which the halved prices can be tested apart from
// owning the skin.
Upgrades Discounted(std::int32_t coins, std::int32_t level = 1, std::int32_t boost = 10,
                    float time = 60) {
    return U(coins, level, boost, time, false, true);
}

// The rows also pin the order of the checks. Health, boost and time look at the coins before the
// limit, so 399 coins at the top health level give the coin notice and 400 give the limit notice.
// The skin looks at ownership first, so an owner with 100 coins is told that it is owned. The last
// step towards a limit is cut but costs the full price: a boost of 28 plus 5 would be 33 and stops
// at 30, and a time of 125 plus 10 stops at 130.
const PurchaseCase kPurchases[] = {
    {"health at exactly its price",
     U(400),
     Health,
     U(0, 2),
     4,
     Notice::None,
     {},
     "Health Increased, -400 coins"},
    {"health discounted",
     Discounted(200),
     Health,
     Discounted(0, 2),
     4,
     Notice::None,
     {},
     "Health Increased, -200 coins"},
    {"health one coin short",
     U(399),
     Health,
     U(399),
     3,
     Notice::NotEnough,
     {},
     "Not enough coins to buy health."},
    {"discounted health one coin short",
     Discounted(199),
     Health,
     Discounted(199),
     3,
     Notice::NotEnough,
     {},
     "Not enough coins to buy health."},
    {"health up to the top level",
     U(1000, 3),
     Health,
     U(600, 4),
     6,
     Notice::None,
     {},
     "Health Increased, -400 coins"},
    {"health at the top level with enough coins",
     U(400, 4),
     Health,
     U(400, 4),
     6,
     Notice::Reached,
     {"MaxUpgradeBadgeActivated=1"},
     "Health is already at maximum, no further upgrades available."},
    {"health at the top level with too few coins",
     U(399, 4),
     Health,
     U(399, 4),
     6,
     Notice::NotEnough,
     {},
     "Not enough coins to buy health."},

    {"boost at exactly its price",
     U(300),
     Boost,
     U(0, 1, 15),
     3,
     Notice::None,
     {"HasPurchasedCoinBoost=1"},
     "Coins Purchased: +5 coins, -300 coins"},
    {"boost discounted",
     Discounted(150),
     Boost,
     Discounted(0, 1, 15),
     3,
     Notice::None,
     {"HasPurchasedCoinBoost=1"},
     "Coins Purchased: +5 coins, -150 coins"},
    {"discounted boost one coin short",
     Discounted(149),
     Boost,
     Discounted(149),
     3,
     Notice::NotEnough,
     {},
     "Not enough coins to buy more coins."},
    {"boost from 25 to its limit",
     U(300, 1, 25),
     Boost,
     U(0, 1, 30),
     3,
     Notice::None,
     {"HasPurchasedCoinBoost=1"},
     "Coins Purchased: +5 coins, -300 coins"},
    {"boost stored as 28 stops at 30",
     U(300, 1, 28),
     Boost,
     U(0, 1, 30),
     3,
     Notice::None,
     {"HasPurchasedCoinBoost=1"},
     "Coins Purchased: +5 coins, -300 coins"},
    {"boost at its limit",
     U(300, 1, 30),
     Boost,
     U(300, 1, 30),
     3,
     Notice::Reached,
     {},
     "Maximum coin boost reached."},
    {"boost at its limit with too few coins",
     U(299, 1, 30),
     Boost,
     U(299, 1, 30),
     3,
     Notice::NotEnough,
     {},
     "Not enough coins to buy more coins."},

    {"time at exactly its price",
     U(200),
     Timer,
     U(0, 1, 10, 70),
     3,
     Notice::None,
     {},
     "Timer increased by 10 seconds, -200 coins"},
    {"time discounted",
     Discounted(100),
     Timer,
     Discounted(0, 1, 10, 70),
     3,
     Notice::None,
     {},
     "Timer increased by 10 seconds, -100 coins"},
    {"discounted time one coin short",
     Discounted(99),
     Timer,
     Discounted(99),
     3,
     Notice::NotEnough,
     {},
     "Not enough coins to buy more time."},
    {"time stored as 125 stops at 130",
     U(200, 1, 10, 125),
     Timer,
     U(0, 1, 10, 130),
     3,
     Notice::None,
     {},
     "Timer increased by 10 seconds, -200 coins"},
    {"time at its limit",
     U(200, 1, 10, 130),
     Timer,
     U(200, 1, 10, 130),
     3,
     Notice::Reached,
     {},
     nullptr},
    {"time at its limit with too few coins",
     U(199, 1, 10, 130),
     Timer,
     U(199, 1, 10, 130),
     3,
     Notice::NotEnough,
     {},
     "Not enough coins to buy more time."},

    {"skin at exactly its price",
     U(1500),
     Skin,
     U(0, 1, 10, 60, true, true),
     3,
     Notice::None,
     {"Alpha2Unlocked=1", "SkinBadgeActivated=1"},
     "Skin purchased, 50% discount activated."},
    {"skin one coin short",
     U(1499),
     Skin,
     U(1499),
     3,
     Notice::NotEnough,
     {},
     "Not enough coins to buy the skin."},
    {"skin is never discounted",
     Discounted(1499),
     Skin,
     Discounted(1499),
     3,
     Notice::NotEnough,
     {},
     "Not enough coins to buy the skin."},
    {"skin already owned with too few coins",
     U(100, 1, 10, 60, true, true),
     Skin,
     U(100, 1, 10, 60, true, true),
     3,
     Notice::Reached,
     {},
     "Skin already purchased. You cannot buy it again."},
    {"skin already owned with enough coins",
     U(1500, 1, 10, 60, true, true),
     Skin,
     U(1500, 1, 10, 60, true, true),
     3,
     Notice::Reached,
     {},
     "Skin already purchased. You cannot buy it again."},
};

TEST_F(ShopPurchaseTest, EachPurchaseCompletesOrChangesNothing) {
    for (const PurchaseCase& c : kPurchases) {
        SCOPED_TRACE(c.name);
        store().DeleteAll();
        Store(c.before);
        Load();
        // The load must reproduce the stored state exactly; otherwise the differences below could
        // not be put down to the press.
        ASSERT_EQ(InMemory(), c.before);
        // Taken before the press, so other keys already in the store stay expected and just the
        // case's own additions come on top.
        std::multiset<std::string> expectedOthers = Others();
        expectedOthers.insert(c.addedKeys.begin(), c.addedKeys.end());
        TakeLog();

        (shop().*c.button)();

        // A case without a notice is a completed purchase; either notice means a refusal.
        const bool bought = c.notice == Notice::None;
        EXPECT_EQ(InMemory(), c.after);
        EXPECT_EQ(Stored(), bought ? c.after : c.before);
        EXPECT_EQ(Others(), expectedOthers);
        EXPECT_FLOAT_EQ(health().StartingHealth(), c.maxHealth);
        // A health level raises the current health together with the maximum: after the step from
        // level 1 to 2 both read 4.
        EXPECT_FLOAT_EQ(health().currentHealth(), c.maxHealth);
        EXPECT_EQ(At<TextLabel>("Canvas/CoinText").text(), std::to_string(c.after.coins));
        // If both notices were up, this would report Reached, so a wrong extra one fails the cases
        // that expect NotEnough.
        const Notice shown = Shown("Canvas/UIReached")          ? Notice::Reached
                             : Shown("Canvas/UINotEnoughCoins") ? Notice::NotEnough
                                                                : Notice::None;
        EXPECT_STREQ(Name(shown), Name(c.notice));
        EXPECT_EQ(NoticeSounds(), bought ? 0 : 1);
        const auto log = TakeLog();
        if (c.logLine) {
            // Looks for the line among others, since a purchase may log more than this, such as an
            // award.
            EXPECT_TRUE(Has(log, std::string("info: ") + c.logLine)) << c.logLine;
        } else {
            // The message is built when the check fails, and then the log has a first line to
            // print.
            EXPECT_TRUE(log.empty()) << log.front();
        }
        EXPECT_GE(quiz().coins, 0);
    }
}

TEST_F(ShopPurchaseTest, TheBoostPaysFromItsFirstPurchaseAndTheSkinIsWornAtOnce) {
    // 1500 for the skin, which is never discounted, leaves 300 for two boosts at 150 each, taking
    // the amount from 10 to 20.
    Store(U(1800));
    Load();
    shop().OnButtonShopSkin();
    EXPECT_EQ(Object("Player").transform().localScale(), kPlayerScale * 1.2f);
    EXPECT_TRUE(Shown("Badges/Skin"));
    // The discount now halves the boost: 300 coins buy two.
    shop().OnButtonShopCoin();
    shop().OnButtonShopCoin();
    EXPECT_EQ(quiz().coins, 0);
    EXPECT_EQ(quiz().coinBoostAmount, 20);
    EXPECT_TRUE(quiz().hasPurchasedCoinBoost());
}

TEST_F(ShopPurchaseTest, TheTimeBoughtIsStoredAsAFloat) {
    Store(U(200, 1, 10, 60));
    Load();
    shop().OnButtonShopTimer();
    // The store keeps the types apart: reading the float key as an integer yields the default of
    // -1, not 70.
    EXPECT_EQ(store().GetInt(keys::TimeInSeconds.name, -1), -1);
    EXPECT_FLOAT_EQ(store().GetFloat(keys::TimeInSeconds.name, -1), 70.0f);
}

// Both notices play the one sound; each press starts its own routine and none is cancelled, so
// the notice hides 0.5 s after the first press and the sound restarts at the second.
TEST_F(ShopPurchaseTest, TwoPressesWithinHalfASecondShareTheNotice) {
    // With no coins both presses are refused for the same reason and raise the same notice object.
    Store(U(0));
    Load();
    shop().OnButtonShopHealth();
    EXPECT_TRUE(Shown("Canvas/UINotEnoughCoins"));
    Step();  // 0.25 s
    shop().OnButtonShopTimer();
    EXPECT_EQ(NoticeSounds(), 2);
    const auto& events = shop().audioSource->events();
    EXPECT_EQ(events.back().clip, setup_.noticeSound);
    EXPECT_DOUBLE_EQ(events.back().time - events.front().time, 0.25);
    Step();  // 0.5 s after the first press
    // The second routine would run until 0.75 s, but the first one has already hidden the notice
    // they share.
    EXPECT_FALSE(Shown("Canvas/UINotEnoughCoins"));
    // Now the second routine ends too, and the notice stays hidden.
    Step();
    EXPECT_FALSE(Shown("Canvas/UINotEnoughCoins"));
}

TEST_F(ShopPurchaseTest, ANoticeWithoutASoundStillShows) {
    // A scene without the clip leaves the shop with nothing to play, and the refusal must still be
    // visible.
    EconomyScene setup;
    setup.noticeSound = nullptr;
    Load(setup);
    shop().OnButtonShopHealth();
    EXPECT_TRUE(Shown("Canvas/UINotEnoughCoins"));
    EXPECT_EQ(NoticeSounds(), 0);
}

}  // namespace
}  // namespace qw::test

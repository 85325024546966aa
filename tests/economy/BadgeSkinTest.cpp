/*
 * Runs the badge manager, the skin switcher and the health pickup in the economy scene and checks
 * what they show, store and log. Values that a start should find are written to the store before
 * Load, since Load also runs the first frame. After that the tests call the components directly
 * and compare visible objects, saved keys and log lines. The badge rules are tried on the rows of
 * one table, and the skin tests share two helpers that each state the whole look of one skin.
 */
#include <gtest/gtest.h>

#include "EconomyFixture.h"

namespace qw::test {
namespace {

class BadgeTest : public EconomyTest {};

// The object is the name of a child of "Badges", and the line is the log text without its "info: "
// prefix. The award is a pointer to a member function, so it needs an instance to run on:
// (badges().*b.award)().
struct BadgeCase {
    const char* object;
    const FlagKey* key;
    void (BadgeManager::*award)();
    const char* line;
};
const BadgeCase kBadges[] = {
    {"CompleteLV1quiz", &keys::CompleteLV1quizBadgeActivated,
     &BadgeManager::ActivateCompleteLV1quizBadge, "Complete LV1 Quiz badge activated."},
    {"Collect4000Coin", &keys::Collect4000CoinBadgeActivated,
     &BadgeManager::ActivateCollect4000CoinBadge, "Collect 4000 Coin badge activated."},
    {"CompleteQuiz10s", &keys::CompleteQuiz10sBadgeActivated,
     &BadgeManager::ActivateCompleteQuiz10sBadge, "CompleteQuiz10s badge activated."},
    {"Skin", &keys::SkinBadgeActivated, &BadgeManager::ActivateSkinBadge, "Skin badge activated."},
    {"MaxUpgrade", &keys::MaxUpgradeBadgeActivated, &BadgeManager::ActivateMaxUpgradeBadge,
     "Max Upgrade badge activated."},
};

TEST_F(BadgeTest, TheStartShowsTheBadgesWhoseKeyHoldsOne) {
    SaveData::Write(keys::SkinBadgeActivated, 1);
    // Two is neither missing nor one. A start that showed a badge for any non-zero value would
    // pass the other keys and fail here.
    store().SetInt(keys::MaxUpgradeBadgeActivated.name, 2);
    SaveData::Write(keys::CompleteLV1quizBadgeActivated, 1);
    Load();
    for (const BadgeCase& b : kBadges) {
        // The keys are compared by address, which works because the table points at these same key
        // objects.
        const bool earned =
            b.key == &keys::SkinBadgeActivated || b.key == &keys::CompleteLV1quizBadgeActivated;
        EXPECT_EQ(Shown(std::string("Badges/") + b.object), earned) << b.object;
    }
}

TEST_F(BadgeTest, AwardingTwiceKeepsTheBadgeShownAndItsKeyAtOne) {
    for (const BadgeCase& b : kBadges) {
        SCOPED_TRACE(b.object);
        // Each row starts from an empty store, so the count of one entry at the end covers this
        // badge alone. The log is emptied after the load, so it then holds just the lines of the
        // two awards.
        store().DeleteAll();
        Load();
        TakeLog();
        (badges().*b.award)();
        (badges().*b.award)();
        EXPECT_TRUE(Shown(std::string("Badges/") + b.object));
        EXPECT_TRUE(SaveData::Read(*b.key));
        EXPECT_EQ(TakeLog(), (std::vector<std::string>{std::string("info: ") + b.line,
                                                       std::string("info: ") + b.line}));
        // One entry means the second award wrote to the same key and neither award stored anything
        // else.
        EXPECT_EQ(store().Entries().size(), 1u);
    }
}

TEST_F(BadgeTest, AMissingBadgeObjectRecordsNothing) {
    Load();
    // Only the manager's reference is emptied. The award must notice this before it writes, or the
    // key would record a badge that was not shown.
    badges().skinBadge.Reset();
    TakeLog();
    badges().ActivateSkinBadge();
    EXPECT_FALSE(SaveData::Has(keys::SkinBadgeActivated));
    EXPECT_EQ(TakeLog(), std::vector<std::string>{"warning: SkinBadge is not assigned."});
}

TEST_F(BadgeTest, TheResetWritesZeroToAllFiveAndHidesThem) {
    Load();
    for (const BadgeCase& b : kBadges) (badges().*b.award)();
    TakeLog();
    badges().ResetBadgeData();
    for (const BadgeCase& b : kBadges) {
        EXPECT_TRUE(SaveData::Has(*b.key)) << b.object;
        // The default of -1 tells a stored zero from a deleted key, which would read as -1.
        EXPECT_EQ(store().GetInt(b.key->name, -1), 0) << b.object;
        EXPECT_FALSE(Shown(std::string("Badges/") + b.object)) << b.object;
    }
    EXPECT_EQ(TakeLog(), std::vector<std::string>{"info: Badge data reset."});
}

class SkinTest : public EconomyTest {
  protected:
    Vector3 Scale() { return Object("Player").transform().localScale(); }
    // A raw pointer is enough here, as the tests compare which controller it is, not what it
    // contains.
    const AnimatorController* Controller() { return At<Animator>("Player").controller().get(); }
    CapsuleCollider2D& Capsule() { return At<CapsuleCollider2D>("Player"); }
    void ExpectAlpha1() {
        EXPECT_EQ(Scale(), kPlayerScale);
        EXPECT_EQ(Controller(), setup_.alpha1.get());
        EXPECT_EQ(Capsule().offset(), CharacterSwitcher::alpha1ColliderOffset);
        EXPECT_EQ(Capsule().size(), CharacterSwitcher::alpha1ColliderSize);
        EXPECT_TRUE(Shown("Player/Shadow1"));
        EXPECT_FALSE(Shown("Player/Shadow2"));
    }
    void ExpectAlpha2() {
        // The player's scale is 2 on each axis, so this skin gives 2.4.
        EXPECT_EQ(Scale(), kPlayerScale * 1.2f);
        // Shared, not copied.
        EXPECT_EQ(Controller(), setup_.alpha2.get());
        EXPECT_EQ(Capsule().offset(), (Vector2{0.1f, 0.1f}));
        EXPECT_EQ(Capsule().size(), (Vector2{1.2f, 0.0f}));
        EXPECT_FALSE(Shown("Player/Shadow1"));
        EXPECT_TRUE(Shown("Player/Shadow2"));
    }
};

TEST_F(SkinTest, TheStartWearsAlpha2OnlyWhenItsKeyHoldsOne) {
    struct Case {
        std::optional<std::int32_t> key;
        bool alpha2;
    };
    // The three cases are no key, one and two; only the exact value one puts the second skin on.
    for (const Case& c : {Case{std::nullopt, false}, Case{1, true}, Case{2, false}}) {
        SCOPED_TRACE(c.key.value_or(-1));
        store().DeleteAll();
        if (c.key) store().SetInt(keys::Alpha2Unlocked.name, *c.key);
        Load();
        EXPECT_EQ(switcher().isAlpha2Unlocked, c.alpha2);
        // This holds for the second skin too, so the switcher must note the scale before enlarging
        // the player. Otherwise it would take 2.4 as the original.
        EXPECT_EQ(switcher().originalScale, kPlayerScale);
        if (c.alpha2) {
            ExpectAlpha2();
        } else {
            ExpectAlpha1();
        }
    }
}

TEST_F(SkinTest, TheScaleIsSetAbsolutelyNeverCompounded) {
    Load();
    switcher().SetAlpha2Skin();
    // A switch that multiplied the current scale would reach 2 * 1.2 * 1.2 = 2.88 here instead of
    // 2.4.
    switcher().SetAlpha2Skin();
    ExpectAlpha2();
    switcher().SetAlpha1Skin();
    ExpectAlpha1();
    switcher().SetAlpha1Skin();
    ExpectAlpha1();
    EXPECT_TRUE(store().Entries().empty()) << "switching stores nothing";
}

TEST_F(SkinTest, UnlockingAgainStoresTheKeyAgainAndPutsAlpha2On) {
    Load();
    switcher().UnlockAlpha2Skin();
    switcher().SetAlpha1Skin();
    // With zero in the store and the unlocked flag still true in memory, an unlock that trusted
    // the flag and skipped the write would fail the next check.
    store().SetInt(keys::Alpha2Unlocked.name, 0);
    switcher().UnlockAlpha2Skin();
    EXPECT_TRUE(SaveData::Read(keys::Alpha2Unlocked));
    EXPECT_TRUE(switcher().isAlpha2Unlocked);
    ExpectAlpha2();
}

TEST_F(SkinTest, TheAnimatorRunsTheSwappedControllerWithItsParameters) {
    Load();
    // The value is set on the first controller and must still be there after the swap; both
    // controllers have a "Speed" parameter.
    At<Animator>("Player").SetFloat("Speed", 0.5f);
    switcher().SetAlpha2Skin();
    Step();
    EXPECT_EQ(At<Animator>("Player").currentStateName(), "Idle");
    EXPECT_FLOAT_EQ(At<Animator>("Player").GetFloat("Speed"), 0.5f);
    EXPECT_EQ(Controller(), setup_.alpha2.get());
}

class HealthCollectibleTest : public EconomyTest {};

TEST_F(HealthCollectibleTest, APickupHealsThePlayerOnceAndDisappears) {
    struct Case {
        const char* name;
        float damage;
        float after;
    };
    // At full health 3 + 1 is held at the maximum of 3, and the pickup is still used up. After 2
    // damage the result is 3 - 2 + 1 = 2.
    for (const Case& c : {Case{"at full health", 0, 3}, Case{"after damage", 2, 2}}) {
        SCOPED_TRACE(c.name);
        Load();
        health().TakeDamage(c.damage);
        auto& pickup = At<HealthCollectible>("Pickup");
        // The stranger has no "Player" tag, so its touch must leave the pickup in place for the
        // player.
        pickup.OnTriggerEntered2D(strangerCollider());
        EXPECT_TRUE(Shown("Pickup"));
        pickup.OnTriggerEntered2D(playerCollider());
        EXPECT_FLOAT_EQ(health().currentHealth(), c.after);
        EXPECT_FLOAT_EQ(health().StartingHealth(), 3);
        EXPECT_FALSE(Shown("Pickup"));
    }
}

}  // namespace
}  // namespace qw::test

/*
 * Checks how health points and the death flag change, and how the bar images follow them. A test
 * builds a scene with the component, calls its methods directly and reads the values back; only
 * the bar test needs frames, because the images are refreshed as frames run. Health and death are
 * separate state: neither can be worked out from the other.
 */
#include "quiz/Health.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "EngineTest.h"
#include "platform/Scene.h"
#include "platform/Sprites.h"
#include "platform/Ui.h"
#include "quiz/Healthbar.h"

namespace qw::test {
namespace {

class HealthTest : public EngineTest {
  protected:
    // The maximum is set while the scene is being built, before the component starts, so that it
    // starts full at that value. The reference belongs to the loaded scene, so use it before the
    // next LoadScene().
    Health& MakeHealth(float maximum) {
        Health* made = nullptr;
        LoadScene([&](Scene& scene) {
            SceneObject& player = scene.CreateObject("Player");
            made = &player.AddComponent<Health>();
            made->startingHealth = maximum;
        });
        return *made;
    }
};

TEST_F(HealthTest, EveryChangeStaysWithinZeroAndTheMaximum) {
    using Step = std::function<void(Health&)>;
    struct Case {
        const char* what;
        float maximum;
        std::vector<Step> steps;
        float health, newMaximum;
        bool dead;
    };
    // These helpers turn a call into a value that the table can hold. They capture the amount by
    // copy, because the step runs long after the helper's parameter is gone.
    const auto damage = [](float d) { return Step([d](Health& h) { h.TakeDamage(d); }); };
    const auto heal = [](float v) { return Step([v](Health& h) { h.AddHealth(v); }); };
    const auto set = [](float v) { return Step([v](Health& h) { h.SetHealth(v); }); };
    const auto maximum = [](float v) { return Step([v](Health& h) { h.StartingHealth(v); }); };
    const Step reset = [](Health& h) { h.ResetHealth(); };
    // Damage or a set value that reaches 0 marks death: 3 - 1 - 5 stops at 0, dead. A negative
    // heal also stops at 0 (3 - 1 - 5) but leaves the flag alone. A reset refills without
    // reviving, so full health with `dead` true is a valid state. Raising the maximum adds no
    // health, while lowering it from 3 to 2 cuts the health to 2.
    const Case cases[] = {
        {"starts full", 3, {}, 3, 3, false},
        {"three hits of 1", 3, {damage(1), damage(1), damage(1)}, 0, 3, true},
        {"two hits leave it alive", 3, {damage(1), damage(1)}, 1, 3, false},
        {"damage beyond 0", 3, {damage(1), damage(5)}, 0, 3, true},
        {"heal beyond the maximum", 3, {damage(1), heal(2)}, 3, 3, false},
        {"negative heal to 0 is not death", 3, {damage(1), heal(-5)}, 0, 3, false},
        {"set beyond the maximum", 4, {set(10)}, 4, 4, false},
        {"set below 0", 4, {set(-1)}, 0, 4, true},
        {"raised maximum keeps the health", 3, {maximum(4)}, 3, 4, false},
        {"lowered maximum clamps the health", 3, {maximum(2)}, 2, 2, false},
        {"reset restores, death stays", 3, {damage(3), reset}, 3, 3, true},
        {"reset after damage", 3, {damage(2), reset}, 3, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Health& h = MakeHealth(c.maximum);
        for (const Step& step : c.steps) step(h);
        EXPECT_FLOAT_EQ(h.currentHealth(), c.health);
        EXPECT_FLOAT_EQ(h.StartingHealth(), c.newMaximum);
        EXPECT_EQ(h.dead(), c.dead);
    }
}

TEST_F(HealthTest, DeathComesWithTheHitThatReachesZero) {
    Health& h = MakeHealth(3);
    h.TakeDamage(1);
    h.TakeDamage(1);
    // At 1 of 3 it is still alive, so the flag has to come from the third hit itself.
    EXPECT_FALSE(h.dead());
    h.TakeDamage(1);
    EXPECT_TRUE(h.dead());
}

TEST_F(HealthTest, FindsTheAnimatorOfItsObjectWhenCreated) {
    Health* animated = nullptr;
    Health* plain = nullptr;
    Animator* animator = nullptr;
    LoadScene([&](Scene& scene) {
        SceneObject& player = scene.CreateObject("Player");
        animated = &player.AddComponent<Health>();
        // Added after the health: the lookup happens at creation, once every component is there.
        animator = &player.AddComponent<Animator>();
        plain = &scene.CreateObject("Statue").AddComponent<Health>();
    });
    EXPECT_EQ(animated->anim.get(), animator);
    // Without an animator on the object the reference stays empty, which is a permitted state.
    EXPECT_FALSE(plain->anim);
}

TEST_F(HealthTest, BarsShowTenthsOfTheHealthAndOnlyTheCurrentOneFollows) {
    Health* health = nullptr;
    Image* total = nullptr;
    Image* current = nullptr;
    LoadScene([&](Scene& scene) {
        health = &scene.CreateObject("Player").AddComponent<Health>();
        health->startingHealth = 3;
        SceneObject& bar = scene.CreateObject("HealthBar");
        total = &bar.CreateChild("Total").AddComponent<Image>();
        current = &bar.CreateChild("Current").AddComponent<Image>();
        Healthbar& healthbar = bar.AddComponent<Healthbar>();
        // All three references are set before the first frame, in which the bars are first filled.
        healthbar.playerHealth = health;
        healthbar.totalhealthBar = total;
        healthbar.currenthealthBar = current;
    });
    Frames(1);
    // A full bar stands for ten points, whatever the maximum: 3 / 10 = 0.3.
    EXPECT_FLOAT_EQ(total->fillAmount(), 0.3f);
    EXPECT_FLOAT_EQ(current->fillAmount(), 0.3f);
    health->StartingHealth(6);
    // Raising the maximum leaves the health at 3, so the reset is needed to reach 6 and a fill of
    // 0.6. The total bar keeps the 0.3 it took at the start.
    health->ResetHealth();
    Frames(1);
    EXPECT_FLOAT_EQ(total->fillAmount(), 0.3f);
    EXPECT_FLOAT_EQ(current->fillAmount(), 0.6f);
    health->TakeDamage(6);
    Frames(1);
    EXPECT_FLOAT_EQ(current->fillAmount(), 0.0f);
}

}  // namespace
}  // namespace qw::test

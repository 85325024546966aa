/*
 * Checks trigger contacts in the 2D world: when enters and leaves are logged as transforms,
 * shapes, layers or trigger flags change, and that dynamic bodies fall and land. GroundTrigger
 * builds the shared zone and player on the ground plane, where world x and z are the two axes. Its
 * tests change something, run a few frames so that physics steps see it, and compare the shared
 * log, which is cleared first where just the new calls count. SideWorld keeps the default plane,
 * where y is up.
 */
#include <gmock/gmock.h>

#include <functional>
#include <string>
#include <vector>

#include "Physics2DFixture.h"
#include "TriggerScenes.h"

namespace qw {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// The island's arrangement on the ground plane (the shared trigger scene), for what only the 2D
// world does: its plane, its layers and the player's capsule.
class GroundTrigger : public test::TriggerTest {
  protected:
    // Hides the base Build and fixes the world to the ground plane. The pointers are copied after
    // the base call because loading the scene fills `made`; another Build loads a new scene and
    // replaces them, so don't keep copies across calls.
    void Build(Vector3 playerStart) {
        TriggerTest::Build(test::kGround2D, playerStart);
        zone = made.zone;
        player = made.player;
        capsule = player->GetComponent<CapsuleCollider2D>();
    }

    SceneObject* zone = nullptr;
    SceneObject* player = nullptr;
    CapsuleCollider2D* capsule = nullptr;
};

// The player's 2D body follows a transform that something else (the 3D body) moves.
TEST_F(GroundTrigger, WalkingThroughByTransformAlongZEnters) {
    // Forty moves of 0.2 take z from -4 to 4, right across the zone, which covers -1 to 1 on both
    // axes; x = 0.5 stays within it. The body is given no velocity, so the contact can come only
    // from the moved transform.
    Build({0.5f, 0, -4});
    for (int i = 0; i < 40; ++i) {
        Vector3 p = player->transform().position();
        player->transform().SetPosition({p.x, p.y, p.z + 0.2f});
        Frames(2, 0.02);
    }
    EXPECT_THAT(log, ElementsAre("Zone entered Player", "Player entered Zone", "Zone left Player",
                                 "Player left Zone"));
}

TEST_F(GroundTrigger, ResizingTheCapsuleInsideTheZoneGivesNoLeaveAndNoEnter) {
    Build({0, 0, 0});
    Frames(3);
    ASSERT_THAT(log, ElementsAre("Zone entered Player", "Player entered Zone"));
    log.clear();
    // The capsule overlaps the zone through both changes, so remaking its shape must not look like
    // a leave followed by an enter.
    player->transform().SetLocalScale({1.2f, 1.2f, 1.2f});
    capsule->SetSize({1.2f, 0});
    capsule->SetOffset({0.1f, 0.1f});
    Frames(3);
    capsule->SetSize({0.87f, 1.553379f});
    Frames(3);
    EXPECT_THAT(log, IsEmpty());
}

TEST_F(GroundTrigger, LayersThatDoNotCollideDoNotTrigger) {
    // Switched off before the scene is built, and the layers are set before the first Frames call,
    // so no step there sees the pair as able to touch.
    Physics2DSettings::SetLayersCollide(8, 9, false);
    Build({0, 0, 0});
    zone->SetLayer(8);
    player->SetLayer(9);
    Frames(3);
    EXPECT_THAT(log, IsEmpty());
    // Nothing moves here: allowing the pair again is enough to start the contact.
    Physics2DSettings::SetLayersCollide(8, 9, true);
    Frames(3);
    EXPECT_THAT(log, ElementsAre("Zone entered Player", "Player entered Zone"));
}

// Settings changed while the two stand still: the next step sees them.
TEST_F(GroundTrigger, ALayerOrSizeChangedWhileStandingInsideEndsTheContact) {
    struct Case {
        const char* change;
        std::function<void()> apply;
    };
    // The changes capture `this` rather than the pointers, since the loop's Build replaces zone,
    // player and capsule before they run.
    const Case cases[] = {
        {"layers that do not collide",
         [this] {
             Physics2DSettings::SetLayersCollide(8, 9, false);
             zone->SetLayer(8);
             player->SetLayer(9);
         }},
        {"the zone made solid", [this] { zone->GetComponent<BoxCollider2D>()->SetTrigger(false); }},
        {"the zone's offset moved away",
         [this] {
             // Moves the collider while the object stays in place, so the change must be noticed
             // without any transform moving.
             zone->GetComponent<BoxCollider2D>()->SetOffset({30, 30});
         }},
        {"the capsule shrunk to a point elsewhere",
         [this] {
             capsule->SetSize({0.01f, 0.01f});
             capsule->SetOffset({25, 25});
         }},
    };
    for (const Case& c : cases) {
        // Settings outlast a single pass, such as the layer pair that the first case switches off.
        // They are reset before Build, which sets the ground plane again.
        Physics2DSettings::RestoreDefaults();
        log.clear();
        Build({0, 0, 0});
        Frames(3);
        ASSERT_THAT(log, ElementsAre("Zone entered Player", "Player entered Zone")) << c.change;
        log.clear();
        c.apply();
        Frames(3);
        // Both colliders stay enabled here, so the contact ends with a leave on both sides, unlike
        // one whose collider is switched off or destroyed.
        EXPECT_THAT(log, ElementsAre("Zone left Player", "Player left Zone")) << c.change;
    }
}

TEST_F(GroundTrigger, TwoStaticCollidersDoNotTrigger) {
    // Both boxes sit at the origin and overlap, but neither object has a Body2D, and a contact
    // needs at least one.
    LoadScene([&](Scene& s) {
        Physics2DSettings::SetPlane(Plane2D::Ground);
        auto& a = s.CreateObject("A");
        a.AddComponent<BoxCollider2D>().SetTrigger(true);
        a.AddComponent<test::TriggerLog>(&log);
        s.CreateObject("B").AddComponent<BoxCollider2D>();
    });
    Frames(3);
    EXPECT_THAT(log, IsEmpty());
}

// Zones that stand still share what Box2D keeps of them; each one the game moves, turns or
// makes solid is met where it is now, while the others stay.
TEST_F(GroundTrigger, ZonesMovedTurnedOrMadeSolidAreMetWhereTheyAreNow) {
    Build({0, 0, 0});
    // Adds an object to the scene that is already running; the caller adds the collider, so zones
    // can differ in shape.
    auto zoneAt = [&](const char* name, Vector3 at) -> SceneObject& {
        SceneObject& o = SceneManager::ActiveScene().CreateObject(name);
        o.transform().SetPosition(at);
        o.AddComponent<test::TriggerLog>(&log);
        return o;
    };
    SceneObject& round = zoneAt("Round", {5, 0, 5});
    round.AddComponent<CircleCollider2D>().SetRadius(0.5f);
    round.GetComponent<CircleCollider2D>()->SetTrigger(true);
    SceneObject& bar = zoneAt("Bar", {0, 0, 3});
    auto& barArea = bar.AddComponent<BoxCollider2D>();
    // Lies along x from -3 to 3 and is 0.2 thick around z = 3, out of reach of the player at the
    // origin.
    barArea.SetSize({6, 0.2f});
    barArea.SetTrigger(true);
    Frames(3);
    ASSERT_THAT(log, ElementsAre("Zone entered Player", "Player entered Zone"));

    // The steps run in order on the same scene, and a later one relies on where the earlier ones
    // left the zones. `expected` holds the calls of that step alone, so an unwanted leave or enter
    // from another zone fails it as well.
    struct Step {
        const char* change;
        std::function<void()> apply;
        std::vector<std::string> expected;
    };
    const Step steps[] = {
        {"the zone moved away",
         [&] {
             zone->transform().SetPosition({10, 0, 10});
         },
         {"Zone left Player", "Player left Zone"}},
        {"a round zone moved onto the player",
         [&] {
             // With a radius of 0.5 it now covers x from 0 to 1, overlapping the capsule, which is
             // 0.435 wide on either side.
             round.transform().SetPosition({0.5f, 0, 0});
         },
         {"Round entered Player", "Player entered Round"}},
        // Along x at z = 3, then turned to lie along z from 0 to 6, across the player.
        {"a bar turned onto the player",
         [&] { bar.transform().SetRotation(Quaternion::Euler(0, 90, 0)); },
         {"Bar entered Player", "Player entered Bar"}},
        {"the round zone made solid",
         [&] { round.GetComponent<CircleCollider2D>()->SetTrigger(false); },
         {"Round left Player", "Player left Round"}},
        {"and a trigger again",
         [&] { round.GetComponent<CircleCollider2D>()->SetTrigger(true); },
         {"Round entered Player", "Player entered Round"}},
        {"the zone back under the player",
         [&] {
             zone->transform().SetPosition({0, 0, 0});
         },
         {"Zone entered Player", "Player entered Zone"}},
        {"the bar moved off",
         [&] {
             // Still turned along z and 0.2 thick, the bar now lies around x = -4, clear of the
             // player.
             bar.transform().SetPosition({-4, 0, 0});
         },
         {"Bar left Player", "Player left Bar"}},
    };
    for (const Step& step : steps) {
        log.clear();
        step.apply();
        Frames(2);
        EXPECT_EQ(log, step.expected) << step.change;
    }
}

TEST_F(GroundTrigger, BadLayerNumbersAreRefused) {
    // Layers run from 0 to 31. Setting a pair outside that range throws, while the queries below
    // answer false or an empty mask.
    EXPECT_THROW(Physics2DSettings::SetLayersCollide(0, 32, false), std::invalid_argument);
    EXPECT_THROW(Physics2DSettings::SetLayersCollide(-1, 0, false), std::invalid_argument);
    EXPECT_FALSE(Physics2DSettings::LayersCollide(0, 40));
    EXPECT_EQ(Physics2DSettings::CollisionMask(40), 0u);
}

TEST_F(GroundTrigger, ThePlaneGoesBackToSideWhenTheSceneUnloads) {
    Build({0, 0, 0});
    ASSERT_EQ(Physics2DSettings::plane(), Plane2D::Ground);
    // The new scene sets no plane itself, so Side must come from unloading the old one.
    LoadScene([](Scene&) {}, "Other");
    EXPECT_EQ(Physics2DSettings::plane(), Plane2D::Side);
}

class SideWorld : public test::Physics2DTest {};

// Dynamic bodies are simulated: they fall with gravity times their scale and land on floors.
TEST_F(SideWorld, DynamicBodiesFallAndLand) {
    Body2D* falling = nullptr;
    Body2D* floating = nullptr;
    LoadScene([&](Scene& s) {
        auto& floor = s.CreateObject("Floor");
        // The floor's top is at y = 0 and it reaches from x = -10 to 10, so it lies under both
        // circles.
        floor.transform().SetPosition({0, -0.5f, 3});
        floor.AddComponent<BoxCollider2D>().SetSize({20, 1});
        auto& a = s.CreateObject("A");
        a.transform().SetPosition({0, 2, 3});
        falling = &a.AddComponent<Body2D>();
        a.AddComponent<CircleCollider2D>();
        auto& b = s.CreateObject("B");
        b.transform().SetPosition({5, 2, 0});
        floating = &b.AddComponent<Body2D>();
        // Without gravity B must hang at y = 2, which shows that the scale is applied per body.
        floating->SetGravityScale(0);
        b.AddComponent<CircleCollider2D>();
    });
    RunSeconds(3);
    // A circle of radius 0.5 rests with its centre 0.5 above the floor; the tolerance leaves room
    // for the solver's small gap or overlap. The z of 3 must survive, since the side plane
    // simulates x and y.
    EXPECT_NEAR(falling->transform().position().y, 0.5f, 0.02f);
    EXPECT_FLOAT_EQ(falling->transform().position().z, 3.0f);
    EXPECT_FLOAT_EQ(floating->transform().position().y, 2.0f);
}

}  // namespace
}  // namespace qw

#include <gmock/gmock.h>

#include <functional>

#include "Physics2DFixture.h"

namespace qw {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// The island's arrangement: a ground plane, a static trigger zone, and a kinematic player whose
// capsule (a box and two circles inside Box2D) walks along x.
class GroundTrigger : public test::Physics2DTest {
  protected:
    void Build(Vector3 playerStart) {
        LoadScene([&, playerStart](Scene& s) {
            Physics2DSettings::SetPlane(Plane2D::Ground);
            zone = &s.CreateObject("Zone");
            zone->transform().SetPosition({0, 0, 0});
            auto& area = zone->AddComponent<BoxCollider2D>();
            area.SetSize({2, 2});
            area.SetTrigger(true);
            zoneCollider = &area;
            zone->AddComponent<test::TriggerLog2D>(&log);
            zone->AddComponent<test::TriggerLog2D>(&log).SetEnabled(false);

            player = &s.CreateObject("Player");
            player->SetTag("Player");
            player->transform().SetPosition(playerStart);
            body = &player->AddComponent<Body2D>();
            body->SetKinematic(true);
            capsule = &player->AddComponent<CapsuleCollider2D>();
            capsule->SetSize({0.87f, 1.553379f});
            capsule->SetOffset({0, 0.02331018f});
            player->AddComponent<test::TriggerLog2D>(&log);
        });
    }

    std::vector<std::string> log;
    SceneObject* zone = nullptr;
    SceneObject* player = nullptr;
    Body2D* body = nullptr;
    BoxCollider2D* zoneCollider = nullptr;
    CapsuleCollider2D* capsule = nullptr;
};

TEST_F(GroundTrigger, WalkingThroughByVelocityEntersAndLeavesOncePerPair) {
    Build({-4, 1.5f, 0});
    body->SetVelocity({4, 0});
    RunSeconds(2.5);
    EXPECT_THAT(log, ElementsAre("Zone entered Player", "Player entered Zone", "Zone left Player",
                                 "Player left Zone"));
    // The ground plane moves x and z and leaves the height alone.
    EXPECT_GT(player->transform().position().x, 4.0f);
    EXPECT_FLOAT_EQ(player->transform().position().y, 1.5f);
    EXPECT_FLOAT_EQ(player->transform().position().z, 0.0f);
}

// The player's 2D body follows a transform that something else (the 3D body) moves.
TEST_F(GroundTrigger, WalkingThroughByTransformAlongZEnters) {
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
    player->transform().SetLocalScale({1.2f, 1.2f, 1.2f});
    capsule->SetSize({1.2f, 0});
    capsule->SetOffset({0.1f, 0.1f});
    Frames(3);
    capsule->SetSize({0.87f, 1.553379f});
    Frames(3);
    EXPECT_THAT(log, IsEmpty());
}

struct EndCase {
    const char* name;
    std::function<void(SceneObject& zone, SceneObject& player)> end;
    std::function<void(SceneObject& zone, SceneObject& player)> restart;  // empty: none
};

class EndingContacts : public GroundTrigger, public testing::WithParamInterface<EndCase> {};

TEST_P(EndingContacts, EndWithoutLeaveAndRestartWithANewEnter) {
    Build({0, 0, 0});
    Frames(3);
    ASSERT_THAT(log, ElementsAre("Zone entered Player", "Player entered Zone"));
    log.clear();
    GetParam().end(*zone, *player);
    Frames(5);
    EXPECT_THAT(log, IsEmpty());
    if (!GetParam().restart) return;
    GetParam().restart(*zone, *player);
    Frames(3);
    EXPECT_THAT(log, ElementsAre("Zone entered Player", "Player entered Zone"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EndingContacts,
    testing::Values(
        EndCase{
            "ZoneColliderOff",
            [](SceneObject& z, SceneObject&) { z.GetComponent<Collider2D>()->SetEnabled(false); },
            [](SceneObject& z, SceneObject&) { z.GetComponent<Collider2D>()->SetEnabled(true); }},
        EndCase{
            "PlayerColliderOff",
            [](SceneObject&, SceneObject& p) { p.GetComponent<Collider2D>()->SetEnabled(false); },
            [](SceneObject&, SceneObject& p) { p.GetComponent<Collider2D>()->SetEnabled(true); }},
        EndCase{"ZoneHidden", [](SceneObject& z, SceneObject&) { z.SetActive(false); },
                [](SceneObject& z, SceneObject&) { z.SetActive(true); }},
        EndCase{"PlayerHidden", [](SceneObject&, SceneObject& p) { p.SetActive(false); },
                [](SceneObject&, SceneObject& p) { p.SetActive(true); }},
        EndCase{"ZoneDestroyed", [](SceneObject& z, SceneObject&) { z.Destroy(); }, nullptr},
        EndCase{"PlayerColliderDestroyed",
                [](SceneObject&, SceneObject& p) { p.GetComponent<Collider2D>()->Destroy(); },
                nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GroundTrigger, LayersThatDoNotCollideDoNotTrigger) {
    Physics2DSettings::SetLayersCollide(8, 9, false);
    Build({0, 0, 0});
    zone->SetLayer(8);
    player->SetLayer(9);
    Frames(3);
    EXPECT_THAT(log, IsEmpty());
    Physics2DSettings::SetLayersCollide(8, 9, true);
    Frames(3);
    EXPECT_THAT(log, ElementsAre("Zone entered Player", "Player entered Zone"));
}

TEST_F(GroundTrigger, TwoStaticCollidersDoNotTrigger) {
    LoadScene([&](Scene& s) {
        Physics2DSettings::SetPlane(Plane2D::Ground);
        auto& a = s.CreateObject("A");
        a.AddComponent<BoxCollider2D>().SetTrigger(true);
        a.AddComponent<test::TriggerLog2D>(&log);
        s.CreateObject("B").AddComponent<BoxCollider2D>();
    });
    Frames(3);
    EXPECT_THAT(log, IsEmpty());
}

TEST_F(GroundTrigger, BadLayerNumbersAreRefused) {
    EXPECT_THROW(Physics2DSettings::SetLayersCollide(0, 32, false), std::invalid_argument);
    EXPECT_THROW(Physics2DSettings::SetLayersCollide(-1, 0, false), std::invalid_argument);
    EXPECT_FALSE(Physics2DSettings::LayersCollide(0, 40));
    EXPECT_EQ(Physics2DSettings::CollisionMask(40), 0u);
}

TEST_F(GroundTrigger, ThePlaneGoesBackToSideWhenTheSceneUnloads) {
    Build({0, 0, 0});
    ASSERT_EQ(Physics2DSettings::plane(), Plane2D::Ground);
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
        floor.transform().SetPosition({0, -0.5f, 3});
        floor.AddComponent<BoxCollider2D>().SetSize({20, 1});
        auto& a = s.CreateObject("A");
        a.transform().SetPosition({0, 2, 3});
        falling = &a.AddComponent<Body2D>();
        a.AddComponent<CircleCollider2D>();
        auto& b = s.CreateObject("B");
        b.transform().SetPosition({5, 2, 0});
        floating = &b.AddComponent<Body2D>();
        floating->SetGravityScale(0);
        b.AddComponent<CircleCollider2D>();
    });
    RunSeconds(3);
    EXPECT_NEAR(falling->transform().position().y, 0.5f, 0.02f);
    EXPECT_FLOAT_EQ(falling->transform().position().z, 3.0f);
    EXPECT_FLOAT_EQ(floating->transform().position().y, 2.0f);
}

}  // namespace
}  // namespace qw

#include <gmock/gmock.h>

#include <ostream>

#include "EngineTest.h"
#include "TriggerScenes.h"
#include "platform/Physics3D.h"
#include "platform/SceneObject.h"

namespace qw {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// A character's trigger volume and the player's capsule (the shared trigger scene), for what
// only the 3D world does.
using TriggerVolume = test::TriggerTest;

// Bounding boxes overlap well before the shapes do: a sphere just off the box's corner is out.
TEST_F(TriggerVolume, OnlyExactContactCounts) {
    Build(test::kSpace3D, {1.25f, 1.5f, 1.25f});  // bounding boxes overlap at the corner only
    Frames(3);
    EXPECT_THAT(log, IsEmpty());
    made.player->transform().SetPosition({1.2f, 1, 0});
    Frames(2);
    EXPECT_THAT(log, ElementsAre("Zone entered Player", "Player entered Zone"));
}

// Where a volume's exact contact with the player's capsule (radius 0.3, 1.5 high) starts and ends,
// on either side of the surface by a centimetre and by half a millimetre. A box volume keeps
// Bullet's rounded edges (its 4 cm margin): turned by 45 degrees, its upright edge reaches 1.6977
// along x, not the sharp corner's 1.7142.
struct VolumeCase {
    const char* name;
    Shape3D shape;
    float yawDegrees;
    Vector3 player;
    bool touching;
};

void PrintTo(const VolumeCase& c, std::ostream* out) {
    *out << c.name;
}

class VolumeEdge : public test::EngineTest, public testing::WithParamInterface<VolumeCase> {};

TEST_P(VolumeEdge, ContactStartsAtTheShapesSurface) {
    const VolumeCase& c = GetParam();
    std::vector<std::string> log;
    SceneObject* player = nullptr;
    LoadScene([&](Scene& s) {
        auto& zone = s.CreateObject("Zone");
        zone.transform().SetPosition({0, 1, 0});
        zone.transform().SetRotation(Quaternion::Euler(0, c.yawDegrees, 0));
        Collider3D* volume = nullptr;
        if (c.shape == Shape3D::Box) {
            auto& box = zone.AddComponent<BoxCollider3D>();
            box.SetSize({2, 2, 2});
            volume = &box;
        } else if (c.shape == Shape3D::Sphere) {
            auto& sphere = zone.AddComponent<SphereCollider3D>();
            sphere.SetRadius(1);
            volume = &sphere;
        } else {
            auto& capsule = zone.AddComponent<CapsuleCollider3D>();  // lying along x
            capsule.SetRadius(0.5f);
            capsule.SetHeight(3);
            capsule.SetDirection(Axis3D::X);
            volume = &capsule;
        }
        volume->SetTrigger(true);
        zone.AddComponent<test::TriggerLog>(&log);
        player = &s.CreateObject("Player");
        player->transform().SetPosition({0, 30, 0});  // far off until placed
        player->AddComponent<Body3D>().SetUseGravity(false);
        auto& capsule = player->AddComponent<CapsuleCollider3D>();
        capsule.SetRadius(0.3f);
        capsule.SetHeight(1.5f);
    });
    Frames(2);
    player->transform().SetPosition(c.player);
    Frames(2);
    if (c.touching)
        EXPECT_THAT(log, ElementsAre("Zone entered Player"));
    else
        EXPECT_THAT(log, IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Volumes, VolumeEdge,
    testing::Values(
        VolumeCase{"BoxSideInside", Shape3D::Box, 0, {1.29f, 1, 0}, true},
        VolumeCase{"BoxSideOutside", Shape3D::Box, 0, {1.31f, 1, 0}, false},
        VolumeCase{"BoxSideJustInside", Shape3D::Box, 0, {1.2995f, 1, 0}, true},
        VolumeCase{"BoxSideJustOutside", Shape3D::Box, 0, {1.3005f, 1, 0}, false},
        VolumeCase{"BoxDeepInside", Shape3D::Box, 0, {0.2f, 1.1f, -0.3f}, true},
        VolumeCase{"BoxTopInside", Shape3D::Box, 0, {0.5f, 2.74f, 0.5f}, true},
        VolumeCase{"BoxTopOutside", Shape3D::Box, 0, {0.5f, 2.76f, 0.5f}, false},
        VolumeCase{"TurnedBoxEdgeInside", Shape3D::Box, 45, {1.69f, 1, 0}, true},
        VolumeCase{"TurnedBoxRoundedEdgeOutside", Shape3D::Box, 45, {1.705f, 1, 0}, false},
        VolumeCase{"SphereInside", Shape3D::Sphere, 0, {1.29f, 1, 0}, true},
        VolumeCase{"SphereOutside", Shape3D::Sphere, 0, {1.31f, 1, 0}, false},
        VolumeCase{"SphereJustOutside", Shape3D::Sphere, 0, {1.3005f, 1, 0}, false},
        VolumeCase{"SphereBelowInside", Shape3D::Sphere, 0, {0, -0.74f, 0}, true},
        VolumeCase{"CapsuleSideInside", Shape3D::Capsule, 0, {0, 1, 0.79f}, true},
        VolumeCase{"CapsuleSideOutside", Shape3D::Capsule, 0, {0, 1, 0.81f}, false},
        VolumeCase{"CapsuleEndInside", Shape3D::Capsule, 0, {1.52f, 1, 0.6f}, true},
        VolumeCase{"CapsuleEndOutside", Shape3D::Capsule, 0, {1.53f, 1, 0.62f}, false},
        VolumeCase{"TurnedCapsuleInside", Shape3D::Capsule, 90, {0.6f, 1, 1.52f}, true},
        VolumeCase{"TurnedCapsuleOutside", Shape3D::Capsule, 90, {0.62f, 1, 1.53f}, false}),
    [](const testing::TestParamInfo<VolumeCase>& info) { return std::string(info.param.name); });

// A player standing still right at a volume's edge (inside by 0.2 mm, where only Bullet's narrow
// phase can tell): whatever changes the shapes or where they are ends the contact, though the
// player's body does not move.
struct EdgeChange {
    const char* name;
    void (*change)(SceneObject& zone, SceneObject& player);
};

void PrintTo(const EdgeChange& c, std::ostream* out) {
    *out << c.name;
}

class StandingAtTheEdge : public test::EngineTest,
                          public testing::WithParamInterface<EdgeChange> {};

TEST_P(StandingAtTheEdge, AChangeOfTheShapesEndsTheContact) {
    std::vector<std::string> log;
    SceneObject* zone = nullptr;
    SceneObject* player = nullptr;
    LoadScene([&](Scene& s) {
        zone = &s.CreateObject("Zone");
        zone->transform().SetPosition({0, 1, 0});
        auto& box = zone->AddComponent<BoxCollider3D>();
        box.SetSize({2, 2, 2});
        box.SetTrigger(true);
        zone->AddComponent<test::TriggerLog>(&log);
        player = &s.CreateObject("Player");
        player->transform().SetPosition({1.2998f, 1, 0});
        player->AddComponent<Body3D>().SetUseGravity(false);
        auto& capsule = player->AddComponent<CapsuleCollider3D>();
        capsule.SetRadius(0.3f);
        capsule.SetHeight(1.5f);
    });
    Frames(3);
    ASSERT_THAT(log, ElementsAre("Zone entered Player"));
    log.clear();
    GetParam().change(*zone, *player);
    Frames(3);
    EXPECT_THAT(log, ElementsAre("Zone left Player"));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, StandingAtTheEdge,
    testing::Values(EdgeChange{"TheVolumeMoves",
                               [](SceneObject& zone, SceneObject&) {
                                   zone.transform().SetPosition({-0.01f, 1, 0});
                               }},
                    EdgeChange{"TheVolumeShrinks",
                               [](SceneObject& zone, SceneObject&) {
                                   zone.GetComponent<BoxCollider3D>()->SetSize({1.98f, 2, 2});
                               }},
                    EdgeChange{"ThePlayerGetsThinner",
                               [](SceneObject&, SceneObject& player) {
                                   player.GetComponent<CapsuleCollider3D>()->SetRadius(0.29f);
                               }},
                    EdgeChange{
                        "ThePlayersColliderMovesOnItsBody",
                        [](SceneObject&, SceneObject& player) {
                            player.GetComponent<CapsuleCollider3D>()->SetCenter({0.02f, 0, 0});
                        }}),
    [](const testing::TestParamInfo<EdgeChange>& info) { return std::string(info.param.name); });

class SolidBody : public test::EngineTest {};

// The game sets the velocity; a wall stops the body, and a body moved by the game is simulated
// from where it was put.
TEST_F(SolidBody, StopsAtAWallAndStartsWhereTheGamePutsIt) {
    Body3D* body = nullptr;
    LoadScene([&](Scene& s) {
        auto& wall = s.CreateObject("Wall");
        wall.transform().SetPosition({3, 0, 0});
        wall.AddComponent<BoxCollider3D>().SetSize({1, 4, 4});
        auto& ball = s.CreateObject("Ball");
        body = &ball.AddComponent<Body3D>();
        body->SetUseGravity(false);
        ball.AddComponent<SphereCollider3D>().SetRadius(0.5f);
    });
    body->SetVelocity({5, 0, 0});
    RunSeconds(2);
    EXPECT_NEAR(body->transform().position().x, 2.0f, 0.05f);
    body->transform().SetPosition({-10, 0, 0});
    body->SetVelocity({0, 0, 2});
    RunSeconds(1);
    EXPECT_NEAR(body->transform().position().x, -10, 1e-4f);
    EXPECT_NEAR(body->transform().position().z, 2, 1e-3f);
}

TEST_F(SolidBody, GravityPullsBodiesThatUseIt) {
    Body3D* falling = nullptr;
    Body3D* floating = nullptr;
    LoadScene([&](Scene& s) {
        auto& a = s.CreateObject("A");
        falling = &a.AddComponent<Body3D>();
        a.AddComponent<SphereCollider3D>();
        auto& b = s.CreateObject("B");
        b.transform().SetPosition({5, 0, 0});
        floating = &b.AddComponent<Body3D>();
        floating->SetUseGravity(false);
        b.AddComponent<SphereCollider3D>();
    });
    RunSeconds(1);
    EXPECT_NEAR(falling->velocity().y, -9.81f, 0.01f);
    EXPECT_LT(falling->transform().position().y, -4.0f);
    EXPECT_FLOAT_EQ(floating->transform().position().y, 0);
}

}  // namespace
}  // namespace qw

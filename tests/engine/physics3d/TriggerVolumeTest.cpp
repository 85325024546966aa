#include <gmock/gmock.h>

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

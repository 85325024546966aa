#include <gmock/gmock.h>

#include <functional>

#include "EngineTest.h"
#include "platform/Physics3D.h"
#include "platform/SceneObject.h"

namespace qw {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

struct TriggerLog3D : Component {
    std::vector<std::string>* lines;
    explicit TriggerLog3D(std::vector<std::string>* l) : lines(l) {}
    void OnTriggerEntered3D(Collider3D& other) override {
        lines->push_back(name() + " entered " + other.name());
    }
    void OnTriggerLeft3D(Collider3D& other) override {
        lines->push_back(name() + " left " + other.name());
    }
};

// A character's trigger volume (a box 2 units wide) and the player's body, a capsule without
// gravity, starting at `start`.
class TriggerVolume : public test::EngineTest {
  protected:
    void Build(Vector3 start) {
        LoadScene([&, start](Scene& s) {
            npc = &s.CreateObject("Npc");
            npc->transform().SetPosition({0, 1, 0});
            volume = &npc->AddComponent<BoxCollider3D>();
            volume->SetSize({2, 2, 2});
            volume->SetTrigger(true);
            npc->AddComponent<TriggerLog3D>(&log);

            player = &s.CreateObject("Player");
            player->SetTag("Player");
            player->transform().SetPosition(start);
            body = &player->AddComponent<Body3D>();
            body->SetUseGravity(false);
            auto& capsule = player->AddComponent<CapsuleCollider3D>();
            capsule.SetRadius(0.3f);
            capsule.SetHeight(1.5f);
            player->AddComponent<TriggerLog3D>(&log);
        });
    }
    std::vector<std::string> log;
    SceneObject* npc = nullptr;
    SceneObject* player = nullptr;
    BoxCollider3D* volume = nullptr;
    Body3D* body = nullptr;
};

TEST_F(TriggerVolume, ABodyWalkingThroughEntersAndLeavesOnce) {
    Build({-4, 1, 0});
    body->SetVelocity({4, 0, 0});
    RunSeconds(2);
    EXPECT_THAT(log, ElementsAre("Npc entered Player", "Player entered Npc", "Npc left Player",
                                 "Player left Npc"));
    EXPECT_NEAR(player->transform().position().x, 4, 0.05f);
    EXPECT_FLOAT_EQ(player->transform().position().y, 1);
    EXPECT_FLOAT_EQ(body->velocity().x, 4);
}

// Bounding boxes overlap well before the shapes do: a sphere just off the box's corner is out.
TEST_F(TriggerVolume, OnlyExactContactCounts) {
    Build({1.25f, 1.5f, 1.25f});  // bounding boxes overlap at the corner, shapes do not
    Frames(3);
    EXPECT_THAT(log, IsEmpty());
    player->transform().SetPosition({1.2f, 1, 0});
    Frames(2);
    EXPECT_THAT(log, ElementsAre("Npc entered Player", "Player entered Npc"));
}

TEST_F(TriggerVolume, ASwitchedOffVolumeReportsNothing) {
    Build({-4, 1, 0});
    volume->SetEnabled(false);
    body->SetVelocity({4, 0, 0});
    RunSeconds(1);
    EXPECT_THAT(log, IsEmpty());
    // Switched on with the body inside, it reports a new enter.
    volume->SetEnabled(true);
    Frames(2);
    EXPECT_THAT(log, ElementsAre("Npc entered Player", "Player entered Npc"));
}

struct EndCase {
    const char* name;
    std::function<void(SceneObject& npc, SceneObject& player)> end;
    std::function<void(SceneObject& npc, SceneObject& player)> restart;  // empty: none
};

class EndingVolumeContacts : public TriggerVolume, public testing::WithParamInterface<EndCase> {};

TEST_P(EndingVolumeContacts, EndWithoutLeaveAndRestartWithANewEnter) {
    Build({0, 1, 0});
    Frames(3);
    ASSERT_THAT(log, ElementsAre("Npc entered Player", "Player entered Npc"));
    log.clear();
    GetParam().end(*npc, *player);
    Frames(5);
    EXPECT_THAT(log, IsEmpty());
    if (!GetParam().restart) return;
    GetParam().restart(*npc, *player);
    Frames(3);
    EXPECT_THAT(log, ElementsAre("Npc entered Player", "Player entered Npc"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EndingVolumeContacts,
    testing::Values(
        EndCase{
            "VolumeOff",
            [](SceneObject& n, SceneObject&) { n.GetComponent<Collider3D>()->SetEnabled(false); },
            [](SceneObject& n, SceneObject&) { n.GetComponent<Collider3D>()->SetEnabled(true); }},
        EndCase{
            "PlayerColliderOff",
            [](SceneObject&, SceneObject& p) { p.GetComponent<Collider3D>()->SetEnabled(false); },
            [](SceneObject&, SceneObject& p) { p.GetComponent<Collider3D>()->SetEnabled(true); }},
        EndCase{"NpcHidden", [](SceneObject& n, SceneObject&) { n.SetActive(false); },
                [](SceneObject& n, SceneObject&) { n.SetActive(true); }},
        EndCase{"PlayerHidden", [](SceneObject&, SceneObject& p) { p.SetActive(false); },
                [](SceneObject&, SceneObject& p) { p.SetActive(true); }},
        EndCase{"NpcDestroyed", [](SceneObject& n, SceneObject&) { n.Destroy(); }, nullptr},
        EndCase{"PlayerColliderDestroyed",
                [](SceneObject&, SceneObject& p) { p.GetComponent<Collider3D>()->Destroy(); },
                nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// Hooks of disabled components are not called; the others on the object still are.
TEST_F(TriggerVolume, DisabledComponentsGetNoCalls) {
    Build({-4, 1, 0});
    npc->GetComponent<TriggerLog3D>()->SetEnabled(false);
    body->SetVelocity({4, 0, 0});
    RunSeconds(2);
    EXPECT_THAT(log, ElementsAre("Player entered Npc", "Player left Npc"));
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

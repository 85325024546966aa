#include <gmock/gmock.h>

#include "EngineTest.h"
#include "platform/Physics2D.h"
#include "platform/Physics3D.h"
#include "platform/SceneObject.h"

namespace qw {
namespace {

struct ZoneLog : Component {
    std::vector<std::string>* lines;
    explicit ZoneLog(std::vector<std::string>* l) : lines(l) {}
    void OnTriggerEntered2D(Collider2D& other) override {
        lines->push_back("entered " + other.name());
    }
};

class OneWorld : public test::EngineTest {
  protected:
    void TearDown() override {
        Physics2DSettings::RestoreDefaults();
        EngineTest::TearDown();
    }
};

// The island's player: a 3D body carries it, a kinematic 2D capsule follows it on the ground
// plane. The 2D zone sees the player in the same step that the 3D body brought it in.
TEST_F(OneWorld, The2DBodyFollowsThe3DStepWithinTheSameStep) {
    std::vector<std::string> log;
    SceneObject* player = nullptr;
    LoadScene([&](Scene& s) {
        Physics2DSettings::SetPlane(Plane2D::Ground);
        auto& zone = s.CreateObject("Shop");
        zone.transform().SetPosition({0, 0, 3});
        auto& area = zone.AddComponent<BoxCollider2D>();
        area.SetSize({2, 2});
        area.SetTrigger(true);
        zone.AddComponent<ZoneLog>(&log);

        player = &s.CreateObject("Player");
        player->transform().SetPosition({0, 1, 1.45f});  // capsule's far end 0.05 short of the zone
        auto& body = player->AddComponent<Body3D>();
        body.SetUseGravity(false);
        body.SetVelocity({0, 0, 5});
        player->AddComponent<SphereCollider3D>().SetRadius(0.3f);
        player->AddComponent<Body2D>().SetKinematic(true);
        player->AddComponent<CapsuleCollider2D>().SetSize({0.5f, 1});
    });
    Frames(1, 0.02);  // one step: 0.1 further along z
    EXPECT_THAT(log, testing::ElementsAre("entered Player"));
    EXPECT_FLOAT_EQ(player->transform().position().y, 1);
    EXPECT_NEAR(player->transform().position().z, 1.55f, 1e-5f);
}

}  // namespace
}  // namespace qw

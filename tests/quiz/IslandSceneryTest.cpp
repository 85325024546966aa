#include <gtest/gtest.h>

#include <string>

#include "QuizSceneFixture.h"
#include "engine/runtime/JoystickInput.h"
#include "platform/Joystick.h"
#include "platform/Physics3D.h"

// The island's trees and rocks stand in the player's way; flowers and signposts do not.
namespace qw::test {
namespace {

class IslandSceneryTest : public QuizSceneTest {
  protected:
    // Puts the player at `from`, holds the joystick at `direction` for two seconds and returns
    // where the player ends up.
    Vector3 Walk(Vector3 from, Vector2 direction) {
        FinishIntroduction();
        Object("Player").transform().SetPosition(from);
        auto& joystick = At<Joystick>("Canvas/JoystickPanel/Joystick");
        EXPECT_TRUE(engine::HoldJoystick(joystick, direction));
        Step(8);
        engine::ReleaseJoystick(joystick);
        return Object("Player").transform().position();
    }
};

TEST_F(IslandSceneryTest, ARockBlocksTheWay) {
    LoadIsland();
    ASSERT_TRUE(At<CapsuleCollider3D>("Scenery/Rock13").enabled());
    // The rock stands at x = -11; the player walks west at it from x = -8.
    const Vector3 end = Walk({-8, 0.05f, 3}, {-1, 0});
    EXPECT_GT(end.x, -11 + 0.6f);
    EXPECT_LT(end.x, -9);  // it did walk up to the rock
}

TEST_F(IslandSceneryTest, FlowersAndSignpostsAreWalkedThrough) {
    LoadIsland();
    EXPECT_EQ(Object("Scenery/Signpost16").GetComponent<CapsuleCollider3D>(), nullptr);
    // From west of the signpost at (4.5, -1.5) eastwards past it and the flowers beside it.
    const Vector3 end = Walk({2.5f, 0.05f, -1.5f}, {1, 0});
    EXPECT_GT(end.x, 6.5f);
}

}  // namespace
}  // namespace qw::test

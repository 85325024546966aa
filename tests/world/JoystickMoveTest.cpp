#include <gmock/gmock.h>

#include "EngineTest.h"
#include "engine/runtime/JoystickInput.h"
#include "platform/SceneObject.h"
#include "world/JoystickMove.h"

namespace qw {
namespace {

constexpr float kSpeed = 3;

struct Push {
    const char* name;
    Vector2 raw;
    bool snapX;
    Vector2 velocity;  // per unit of speed
};

class JoystickMoveSteps : public test::EngineTest, public testing::WithParamInterface<Push> {};

TEST_P(JoystickMoveSteps, SetsTheBodysVelocityEveryStep) {
    Joystick* joystick = nullptr;
    Body2D* body = nullptr;
    LoadScene([&](Scene& s) {
        joystick = &s.CreateObject("Joystick").AddComponent<Joystick>();
        joystick->snapX = GetParam().snapX;
        auto& mover = s.CreateObject("Mover");
        body = &mover.AddComponent<Body2D>();
        body->SetGravityScale(0);
        mover.AddComponent<CircleCollider2D>();
        auto& move = mover.AddComponent<JoystickMove>();
        move.movementJoystick = Ref<Joystick>(joystick);
        move.playerSpeed = kSpeed;
    });
    // Already moving: a push without a vertical part stops it.
    body->SetVelocity({1, 1});
    ASSERT_TRUE(engine::HoldJoystick(*joystick, GetParam().raw));
    Frames(10, 0.02);
    const Vector2 expected = GetParam().velocity * kSpeed;
    EXPECT_NEAR(body->velocity().x, expected.x, 1e-5f);
    EXPECT_NEAR(body->velocity().y, expected.y, 1e-5f);
    // The body is found before the first frame's step, so all ten steps moved it.
    EXPECT_NEAR(body->position().x, expected.x * 10 * 0.02f, 1e-4f);
    EXPECT_NEAR(body->position().y, expected.y * 10 * 0.02f, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Pushes, JoystickMoveSteps,
    testing::Values(Push{"HorizontalOnlyStops", {1, 0}, false, {0, 0}},
                    // Snapping makes the direction exactly (1, 0.1).
                    Push{"SlightlyUpMovesAlongBoth", {0.5f, 0.1f}, true, {1, 0.1f}},
                    Push{"Down", {0, -1}, false, {0, -1}}, Push{"Released", {0, 0}, false, {0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qw

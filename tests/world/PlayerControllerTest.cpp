/*
 * Steers a player with a held joystick over a small terrain and checks its velocity, facing,
 * animator speed and height. The fixture builds ground, a step, a roof and the player in one scene
 * and keeps pointers to the parts that the tests read. Within a frame the physics step comes
 * before the controller sets the velocity, so a new push moves the body from the following frame
 * on, and expected distances count one step fewer than the frames run.
 */
#include <gmock/gmock.h>

#include <cmath>
#include <memory>

#include "EngineTest.h"
#include "engine/runtime/JoystickInput.h"
#include "platform/SceneObject.h"
#include "world/PlayerController.h"

namespace qw {
namespace {

constexpr int kTerrainLayer = 8;
// The height at which the player is held above the terrain: 1.2 over the ground, 1.7 over the
// step.
constexpr float kGroundDist = 1.2f;
constexpr float kSpeed = 5;
constexpr float kStep = 0.02f;  // one physics step per frame

// Ground at height 0 up to x = 4 (a heightfield), a step up to 0.5 from x = 4 to 10 (a mesh),
// nothing beyond; a low roof, not terrain, over the ground. The player stands at `start` with its
// body, capsule, sprite, animator and controller; the joystick sits on a panel of its own.
class PlayerMovement : public test::EngineTest {
  protected:
    void Build(Vector3 start) {
        LoadScene([&, start](Scene& s) {
            auto& ground = s.CreateObject("Ground");
            ground.SetLayer(kTerrainLayer);
            ground.transform().SetPosition({-10, 0, -10});
            // 8 by 11 heights, 88 in all, spaced 2 apart. From (-10, -10) they span 14 in x and 20
            // in z, so the ground ends at x = 4, where the step begins.
            ground.AddComponent<TerrainCollider3D>().SetHeightfield(
                8, 11, std::vector<float>(88, 0), {2, 2});
            auto& step = s.CreateObject("Step");
            step.SetLayer(kTerrainLayer);
            step.transform().SetPosition({0, 0.5f, 0});
            step.AddComponent<TerrainCollider3D>().SetMesh(
                {{4, 0, -10}, {10, 0, -10}, {10, 0, 10}, {4, 0, 10}}, {0, 1, 2, 0, 2, 3});
            // Not terrain: the height ray passes through it.
            auto& roof = s.CreateObject("Roof");
            roof.transform().SetPosition({-3, 1.95f, 0});
            // The roof fills y 1.9 to 2.0 and ends at x = 3.5. A capsule held at 1.2 reaches up to
            // 1.7 and passes below it, and one raised to 1.7 on the step, from x = 4 on, is
            // already clear of its end. Moving either can make the player collide with it.
            roof.AddComponent<BoxCollider3D>().SetSize({13, 0.1f, 40});

            joystick = &s.CreateObject("Joystick").AddComponent<Joystick>();
            auto& decoy = s.CreateObject("Decoy").AddComponent<Body3D>();

            player = &s.CreateObject("Player");
            player->SetTag("Player");
            player->transform().SetPosition(start);
            body = &player->AddComponent<Body3D>();
            // With gravity off, changes in height come from the controller, and the vertical
            // velocity can be expected to stay 0.
            body->SetUseGravity(false);
            auto& capsule = player->AddComponent<CapsuleCollider3D>();
            capsule.SetRadius(0.3f);
            capsule.SetHeight(1);
            sprite = &player->AddComponent<SpriteRenderer>();
            auto machine = std::make_shared<AnimatorController>("Alpha1");
            machine->AddFloat("Speed");
            machine->AddState("Idle");
            animator = &player->AddComponent<Animator>(machine);
            controller = &player->AddComponent<PlayerController>();
            controller->speed = kSpeed;
            controller->groundDist = kGroundDist;
            controller->terrainLayer = LayerBit(kTerrainLayer);
            // Deliberately the wrong body, so that a test can see the controller replace it with
            // the player's own.
            controller->rb = Ref<Body3D>(&decoy);
            controller->sr = Ref<SpriteRenderer>(sprite);
            controller->animator = Ref<Animator>(animator);
            controller->joystick = Ref<Joystick>(joystick);
        });
    }
    // The assertion leaves just this helper when it fails; the calling test is marked as failed
    // but runs on.
    void Hold(Vector2 raw) { ASSERT_TRUE(engine::HoldJoystick(*joystick, raw)); }
    void Run(int frames) { Frames(frames, kStep); }
    Vector3 position() const { return player->transform().position(); }
    float speedParameter() const { return animator->GetFloat("Speed"); }

    Joystick* joystick = nullptr;
    SceneObject* player = nullptr;
    Body3D* body = nullptr;
    SpriteRenderer* sprite = nullptr;
    Animator* animator = nullptr;
    PlayerController* controller = nullptr;
};

TEST_F(PlayerMovement, TakesItsOwnBodyOnTheFirstFrame) {
    Build({0, 3, 0});
    Run(1);
    EXPECT_EQ(controller->rb.get(), body);
}

// The stick's y becomes movement along z. The animator value is the length of the push, so (0.6,
// -0.8) gives 1 and half left gives 0.5.
struct Deflection {
    const char* name;
    Vector2 raw;
    bool mirroredBefore;
    Vector3 velocity;  // per unit of speed
    float speedParameter;
    bool mirroredAfter;
};

class Steering : public PlayerMovement, public testing::WithParamInterface<Deflection> {};

TEST_P(Steering, SetsVelocitySpeedAndFacing) {
    const Deflection& d = GetParam();
    Build({0, 3, 0});
    sprite->SetFlipX(d.mirroredBefore);
    // A resting row leaves the joystick untouched instead of holding it at zero.
    if (d.raw != Vector2{}) Hold(d.raw);
    // Ten frames move the body for nine steps, since the first step runs before a velocity is set:
    // at full push 5 × 9 × 0.02 = 0.9.
    Run(10);
    EXPECT_NEAR(body->velocity().x, d.velocity.x * kSpeed, 1e-5f);
    EXPECT_FLOAT_EQ(body->velocity().y, 0);
    EXPECT_NEAR(body->velocity().z, d.velocity.z * kSpeed, 1e-5f);
    EXPECT_NEAR(speedParameter(), d.speedParameter, 1e-5f);
    EXPECT_EQ(sprite->flipX(), d.mirroredAfter);
    // The frame's velocity carried the body for the steps that followed.
    EXPECT_NEAR(position().x, d.velocity.x * kSpeed * 9 * kStep, 1e-3f);
    EXPECT_NEAR(position().z, d.velocity.z * kSpeed * 9 * kStep, 1e-3f);
    // Brought down from the starting height of 3 to 1.2 above the ground, with no gravity
    // involved.
    EXPECT_NEAR(position().y, kGroundDist, 1e-4f);
}

// Rows with no sideways push expect the facing they began with; the others begin with the opposite
// one, so that a sprite left alone would fail.
INSTANTIATE_TEST_SUITE_P(
    Joystick, Steering,
    testing::Values(Deflection{"RestKeepsFacing", {0, 0}, true, {0, 0, 0}, 0, true},
                    Deflection{"FullLeftMirrors", {-1, 0}, false, {-1, 0, 0}, 1, true},
                    Deflection{"FullRightUnmirrors", {1, 0}, true, {1, 0, 0}, 1, false},
                    Deflection{"StraightUpKeepsFacing", {0, 1}, true, {0, 0, 1}, 1, true},
                    Deflection{"HalfLeft", {-0.5f, 0}, false, {-0.5f, 0, 0}, 0.5f, true},
                    Deflection{"Diagonal", {0.6f, -0.8f}, true, {0.6f, 0, -0.8f}, 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerMovement, LeftThenRightTurnsTheSpriteBack) {
    Build({0, 3, 0});
    Hold({-1, 0});
    Run(2);
    EXPECT_TRUE(sprite->flipX());
    Hold({1, 0});
    // A single frame has to be enough both to turn the sprite and to reverse the velocity.
    Run(1);
    EXPECT_FALSE(sprite->flipX());
    EXPECT_FLOAT_EQ(body->velocity().x, kSpeed);
}

// Walking right from x = 3: up the step at x = 4 on the frame that crosses it, then over the
// gap past x = 10 at the last height.
TEST_F(PlayerMovement, FollowsAStepAndKeepsItsHeightOverAGap) {
    Build({3, 0, 0});
    Hold({1, 0});
    bool sawLow = false, sawHigh = false, sawGap = false;
    // At 0.1 per step, 99 steps lead from x = 3 to about 12.9, well past the end of the mesh.
    for (int i = 0; i < 100; ++i) {
        Run(1);
        const Vector3 p = position();
        // Steps of 0.1 come out almost exactly on 4 and 10, where rounding decides which surface
        // lies below, so these frames are left out.
        if (std::abs(p.x - 4) < 0.01f || std::abs(p.x - 10) < 0.01f) continue;  // on an edge
        if (p.x < 4) {
            EXPECT_NEAR(p.y, kGroundDist, 1e-4f) << "at x " << p.x;
            sawLow = true;
        } else if (p.x < 10) {
            EXPECT_NEAR(p.y, 0.5f + kGroundDist, 1e-4f) << "at x " << p.x;
            sawHigh = true;
        } else {
            EXPECT_NEAR(p.y, 0.5f + kGroundDist, 1e-4f) << "at x " << p.x;
            sawGap = true;
        }
    }
    // Guards against a walk that skips a stretch, which would leave its height checks unrun.
    EXPECT_TRUE(sawLow && sawHigh && sawGap);
}

TEST_F(PlayerMovement, DisabledItLeavesVelocitySpeedAndFacingAsTheyWere) {
    Build({0, 3, 0});
    Hold({-1, 0});
    Run(2);
    controller->SetEnabled(false);
    // The push comes after the controller is switched off, so neither the body nor the sprite may
    // react to it.
    Hold({0, 1});
    Run(5);
    EXPECT_FLOAT_EQ(body->velocity().x, -kSpeed);
    EXPECT_FLOAT_EQ(body->velocity().z, 0);
    EXPECT_FLOAT_EQ(speedParameter(), 1);
    EXPECT_TRUE(sprite->flipX());
    EXPECT_FLOAT_EQ(position().z, 0);
    // Disabling doesn't stop the body. One step moved it before and five after, still to the left:
    // 6 × 0.1 = 0.6.
    EXPECT_NEAR(position().x, -kSpeed * 6 * kStep, 1e-3f);
}

}  // namespace
}  // namespace qw

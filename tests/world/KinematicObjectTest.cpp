/*
 * Drives kinematic bodies through single physics steps and compares their velocity and position
 * with hand-worked results. The fixture builds a floor and one body, remembers the body's scene
 * object, and offers helpers that step frames or wait for a landing. Plain movement rules are
 * tested with a body that takes its wanted velocity straight from the test, while jumping, facing
 * and animator output use the real character controller. Tests may change the shared 2D physics
 * settings, so these are restored both before and after a test. Patrol movers and the fuzzy
 * comparisons are covered at the end.
 */
#include <gmock/gmock.h>

#include <cmath>
#include <memory>

#include "EngineTest.h"
#include "core/Simulation.h"
#include "platform/Clock.h"
#include "platform/Physics2D.h"
#include "platform/SceneObject.h"
#include "platform/Sprites.h"
#include "world/AnimationController.h"
#include "world/Fuzzy.h"
#include "world/KinematicObject.h"
#include "world/PatrolPath.h"

namespace qw {
namespace {

constexpr float kStep = 0.02f;  // one physics step per frame
// One step of 0.02 s changes a falling velocity by -0.1962.
constexpr float kGravity = -9.81f;
constexpr float kHalf = 0.25f;  // half the side of the bodies' boxes

// A kinematic body that wants a set horizontal velocity, and whose ground direction a test can
// set as if it had landed before.
class SteeredBody : public KinematicObject {
  public:
    Vector2 wanted{};
    void SetGroundNormal(Vector2 normal) { groundNormal = normal; }

  protected:
    // Copies the field whenever the base asks for a velocity, so a value set once keeps applying
    // until the test changes it.
    void ComputeVelocity() override { targetVelocity = wanted; }
};

class KinematicBodies : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        Simulation::ResetForTests();
        Physics2DSettings::RestoreDefaults();
    }
    void TearDown() override {
        // Some tests set gravity to zero, and the settings belong to no scene; without this the
        // change would reach whatever test runs next.
        Physics2DSettings::RestoreDefaults();
        EngineTest::TearDown();
    }

    // A floor whose top is at y = 0 (unless `withFloor` is false) and a body of 0.5 × 0.5 whose
    // centre starts at `start`.
    template <class Body = SteeredBody>
    Body& Build(Vector2 start, bool withFloor = true) {
        // The component exists only once the scene callback has run, so a pointer carries it out
        // and is dereferenced after LoadScene.
        Body* made = nullptr;
        LoadScene([&](Scene& s) {
            if (withFloor) {
                auto& floor = s.CreateObject("Floor");
                floor.transform().SetPosition({0, -0.5f, 0});
                floor.AddComponent<BoxCollider2D>().SetSize({40, 1});
            }
            auto& o = s.CreateObject("Body");
            o.transform().SetPosition({start.x, start.y, 0});
            o.AddComponent<Body2D>();
            o.AddComponent<BoxCollider2D>().SetSize({2 * kHalf, 2 * kHalf});
            // The character controller gets a sprite and an animator with both parameters it
            // writes. They are added before the controller itself; a plain steered body goes
            // without them.
            if constexpr (std::is_same_v<Body, AnimationController>) {
                o.AddComponent<SpriteRenderer>();
                auto machine = std::make_shared<AnimatorController>("Character");
                machine->AddBool("grounded");
                machine->AddFloat("velocityX");
                machine->AddState("Idle");
                o.AddComponent<Animator>(machine);
            }
            made = &o.AddComponent<Body>();
            object = &o;
        });
        return *made;
    }
    void Run(int frames) { Frames(frames, kStep); }
    // Drops z, so checks made through this helper say nothing about depth.
    Vector2 position() const {
        const Vector3 p = object->transform().position();
        return {p.x, p.y};
    }
    // Runs until the body stands on something; false when it does not within `frames`.
    bool Land(const KinematicObject& body, int frames = 200) {
        // Checks before stepping, so a body already grounded uses no frame, and stops right after
        // the landing frame. Tests depend on that to look at the state of exactly this frame. The
        // default limit of 200 frames is 4 s.
        for (int i = 0; i < frames && !body.IsGrounded(); ++i) Run(1);
        return body.IsGrounded();
    }

    // Set by Build, or by a test that loads its own scene; null until then, so position() must not
    // be called earlier.
    SceneObject* object = nullptr;
};

TEST_F(KinematicBodies, SwitchesItsBodyToKinematicWhileEnabled) {
    auto& body = Build({0, 3});
    auto* rigid = object->GetComponent<Body2D>();
    EXPECT_TRUE(rigid->isKinematic());
    body.SetEnabled(false);
    EXPECT_FALSE(rigid->isKinematic());
}

TEST_F(KinematicBodies, FallsTwiceAsFastWithGravityModifierTwo) {
    // No floor, and a start high up, so that no contact can disturb the velocity.
    auto& body = Build({0, 50}, false);
    body.gravityModifier = 2;
    // A small upward speed makes the first step begin rising and end falling: 0.1 - 0.1962 =
    // -0.0962. The modifier goes by the velocity before the step, so this step still gets plain
    // gravity and the second one loses 0.3924.
    body.Bounce(0.1f);
    Run(1);
    // Rising: plain gravity.
    EXPECT_NEAR(body.velocity.y, 0.1f + kGravity * kStep, 1e-5f);
    const float falling = body.velocity.y;
    ASSERT_LT(falling, 0);
    Run(1);
    EXPECT_NEAR(body.velocity.y - falling, 2 * kGravity * kStep, 1e-5f);
}

// A negative `moved` means that the body ends higher than it started.
struct Movement {
    const char* name;
    float length;  // downwards, this step
    float moved;
};

class MovementLength : public KinematicBodies, public testing::WithParamInterface<Movement> {};

// The body rests right on the floor (no gap), so a cast would stop it at once: only a movement
// that does no cast goes into the floor.
TEST_P(MovementLength, CastsOnlyAboveTheMinimumAndMovesNothingBelowTheUnitLimit) {
    const Movement& m = GetParam();
    // Without gravity the step's length comes from the bounce alone.
    Physics2DSettings::SetGravity({0, 0});
    auto& body = Build({0, kHalf});
    // Turns a length into the speed that covers it in one step: 0.002 / 0.02 gives 0.1 downwards.
    body.Bounce(-m.length / kStep);
    Run(1);
    EXPECT_NEAR(position().y, kHalf - m.moved, 1e-6f);
}

// The rows sit on both sides of the two limits. In the last one the cast meets the floor at
// distance 0, and keeping the shell free pushes the body up by shellRadius instead of letting it
// sink by 0.002.
INSTANTIATE_TEST_SUITE_P(KinematicObject, MovementLength,
                         testing::Values(Movement{"TinyMovesNothing", 0.000009f, 0},
                                         Movement{"ShortMovesFullLengthUncast", 0.0009f, 0.0009f},
                                         Movement{"AtTheMinimumStillUncast", 0.001f, 0.001f},
                                         Movement{"LongerIsCastAndStopped", 0.002f,
                                                  -KinematicObject::shellRadius}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(KinematicBodies, LandsAShellAboveTheFloorAndStops) {
    auto& body = Build({0, 2});
    ASSERT_TRUE(Land(body));
    EXPECT_NEAR(position().y - kHalf, KinematicObject::shellRadius, 1e-3f);
    // The downward speed must be gone on landing; otherwise gravity would pile up while the body
    // rests.
    EXPECT_GE(body.velocity.y, -1e-4f);
    // Resting on it: still grounded, not sinking.
    Run(20);
    EXPECT_TRUE(body.IsGrounded());
    EXPECT_NEAR(position().y - kHalf, KinematicObject::shellRadius, 1e-3f);
}

TEST_F(KinematicBodies, BounceAndTeleport) {
    auto& body = Build({0, 2});
    // The vector form replaces both parts of the velocity, the number form just the vertical one,
    // so x stays 2 after the second call.
    body.Bounce(Vector2{2, 3});
    EXPECT_EQ(body.velocity, (Vector2{2, 3}));
    body.Bounce(4.0f);
    EXPECT_EQ(body.velocity, (Vector2{2, 4}));
    Run(1);
    // Teleport takes effect without a further step and clears the velocity kept by the kinematic
    // object as well as that of the physics body.
    body.Teleport({5, 6, 7});
    EXPECT_EQ(position(), (Vector2{5, 6}));
    EXPECT_EQ(body.velocity, (Vector2{0, 0}));
    EXPECT_EQ(object->GetComponent<Body2D>()->velocity(), (Vector2{0, 0}));
}

TEST_F(KinematicBodies, WalksAlongTheGroundOnlyOnceItHasLanded) {
    auto& body = Build({0, 1});
    body.wanted = {3, 0};
    Run(1);
    // Never landed: no ground direction, no sideways movement.
    EXPECT_FLOAT_EQ(position().x, 0);
    ASSERT_TRUE(Land(body));
    // Measured from the landing place, so the fall itself doesn't count: ten steps at speed 3 make
    // 0.6.
    const float x = position().x;
    Run(10);
    EXPECT_NEAR(position().x - x, 3 * 10 * kStep, 1e-3f);
}

struct Slope {
    const char* name;
    float degrees;
    bool ground;
};

class Slopes : public KinematicBodies, public testing::WithParamInterface<Slope> {};

// An airborne body rising and moving right meets a slope whose surface passes through (1, 0).
TEST_P(Slopes, GroundUpTo30DegreesAWallAt60) {
    const Slope& slope = GetParam();
    Physics2DSettings::SetGravity({0, 0});
    SteeredBody* body = nullptr;
    LoadScene([&](Scene& s) {
        const float a = slope.degrees * 3.14159265f / 180;
        auto& hill = s.CreateObject("Hill");
        // Puts the box's centre 20, half its side, below the surface along the normal (-sin a, cos
        // a), starting from (1, 0). For 30° that is (11, -17.32).
        hill.transform().SetPosition({1 + 20 * std::sin(a), -20 * std::cos(a), 0});
        hill.transform().SetRotation(Quaternion::Euler(0, 0, slope.degrees));
        hill.AddComponent<BoxCollider2D>().SetSize({40, 40});
        auto& o = s.CreateObject("Body");
        o.AddComponent<Body2D>();
        o.AddComponent<BoxCollider2D>().SetSize({2 * kHalf, 2 * kHalf});
        body = &o.AddComponent<SteeredBody>();
        object = &o;
    });
    // Pretends an earlier landing on level ground. Without a ground direction the airborne body
    // would not move sideways and so would not reach the hill.
    body->SetGroundNormal({0, 1});
    body->wanted = {5, 0};
    // With 5 to the right and 2 upwards the body climbs at about 22°, less steeply than either
    // slope, so it runs into both.
    body->Bounce(2.0f);
    bool touched = false;
    for (int i = 0; i < 30 && !touched; ++i) {
        Run(1);
        // With gravity off, a vertical speed other than 2 can come only from a contact. This
        // catches the wall, which doesn't ground the body.
        touched = body->IsGrounded() || body->velocity.y != 2.0f;
    }
    ASSERT_TRUE(touched);
    // What decides is how far the surface normal points up: cos 30° is 0.87 and counts as ground,
    // cos 60° is 0.5 and doesn't. On ground the body keeps moving right; against the wall it loses
    // both parts of its velocity.
    EXPECT_EQ(body->IsGrounded(), slope.ground);
    if (slope.ground) {
        EXPECT_GT(body->velocity.x, 0);
    } else {
        EXPECT_FLOAT_EQ(body->velocity.x, 0);
        EXPECT_FLOAT_EQ(body->velocity.y, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(KinematicObject, Slopes,
                         testing::Values(Slope{"ThirtyIsGround", 30, true},
                                         Slope{"SixtyIsAWall", 60, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(KinematicBodies, AJumpAskedForInTheAirStartsOnLanding) {
    auto& character = Build<AnimationController>({0, 1.5f});
    // One frame in the air first, so that the request is made by a falling character.
    Run(1);
    character.jump = true;
    Run(2);
    EXPECT_TRUE(character.jump);
    EXPECT_LT(character.velocity.y, 0);
    // The frame of the landing step starts it.
    ASSERT_TRUE(Land(character));
    // The step that lands comes before the controller's turn in the same frame. The request is
    // therefore used up here, and the speed is the full 10.5, with no gravity taken off yet.
    EXPECT_FALSE(character.jump);
    EXPECT_FLOAT_EQ(character.velocity.y, 7 * 1.5f);
}

TEST_F(KinematicBodies, StopJumpHalvesTheRise) {
    auto& character = Build<AnimationController>({0, kHalf + 0.5f});
    ASSERT_TRUE(Land(character));
    character.jump = true;
    // The first of these frames starts the jump, the others let it rise.
    Run(3);
    const float rising = character.velocity.y;
    ASSERT_GT(rising, 0);
    character.stopJump = true;
    Run(1);
    EXPECT_FALSE(character.stopJump);
    // Gravity acts first and the halving follows: a rise of 10 would become (10 - 0.1962) × 0.5 =
    // 4.9019.
    EXPECT_NEAR(character.velocity.y, (rising + kGravity * kStep) * 0.5f, 1e-4f);
}

TEST_F(KinematicBodies, WritesGroundedAndVelocityX) {
    auto& character = Build<AnimationController>({0, kHalf + 0.2f});
    ASSERT_TRUE(Land(character));
    character.move = {0.5f, 0};
    Run(3);
    auto* animator = object->GetComponent<Animator>();
    EXPECT_TRUE(animator->GetBool("grounded"));
    EXPECT_NEAR(animator->GetFloat("velocityX"), 0.5f, 1e-5f);
}

struct Facing {
    const char* name;
    float moveX;
    bool mirroredBefore;
    bool mirroredAfter;
};

class Facings : public KinematicBodies, public testing::WithParamInterface<Facing> {};

TEST_P(Facings, TurnsOnlyPastOneHundredth) {
    const Facing& f = GetParam();
    // Starts just above the floor; one frame is enough, since facing follows the move input.
    auto& character = Build<AnimationController>({0, kHalf + 0.01f});
    auto* sprite = object->GetComponent<SpriteRenderer>();
    sprite->SetFlipX(f.mirroredBefore);
    character.move = {f.moveX, 0};
    Run(1);
    EXPECT_EQ(sprite->flipX(), f.mirroredAfter);
}

// The two exact rows start with the facing that a turn would change, so a comparison that included
// 0.01 would fail them.
INSTANTIATE_TEST_SUITE_P(AnimationController, Facings,
                         testing::Values(Facing{"RightUnmirrors", 0.02f, true, false},
                                         Facing{"LeftMirrors", -0.02f, false, true},
                                         Facing{"ExactlyRightKeeps", 0.01f, true, true},
                                         Facing{"ExactlyLeftKeeps", -0.01f, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(KinematicBodies, AMoverGoesToTheEndAndBackAlongItsPath) {
    PatrolPath* path = nullptr;
    LoadScene([&](Scene& s) {
        auto& o = s.CreateObject("Path");
        o.transform().SetPosition({10, 1, 0});
        path = &o.AddComponent<PatrolPath>();
        path->startPosition = {-2, 0};
        path->endPosition = {2, 0};
    });
    // Lets time pass before the mover exists, which shows that it counts from its own creation and
    // not from the start of the scene.
    Run(5);
    // The ends are relative to the path object at (10, 1), so the mover runs from x = 8 to 12. A
    // length of 4 at speed 2 takes 2 s one way.
    PatrolPath::Mover mover = path->CreateMover(2);
    EXPECT_FLOAT_EQ(mover.duration, 2);
    EXPECT_NEAR(mover.Position().x, 8, 1e-4f);
    RunSeconds(1, kStep);
    EXPECT_NEAR(mover.Position().x, 10, 1e-3f);
    RunSeconds(1, kStep);
    EXPECT_NEAR(mover.Position().x, 12, 1e-3f);
    EXPECT_NEAR(mover.p, 1, 1e-4f);
    EXPECT_NEAR(mover.Position().y, 1, 1e-6f);
    // The way back takes as long as the way out, and p falls from 1 to 0 again.
    RunSeconds(2, kStep);
    EXPECT_NEAR(mover.Position().x, 8, 1e-3f);
    EXPECT_NEAR(mover.p, 0, 1e-3f);

    // A path of no length, or a mover of no speed, stays at the start.
    path->endPosition = path->startPosition;
    PatrolPath::Mover still = path->CreateMover(2);
    EXPECT_EQ(still.duration, 0);
    // A duration of 0 must still give a usable position, not the result of a division by zero.
    EXPECT_NEAR(still.Position().x, 8, 1e-4f);
    EXPECT_EQ(path->CreateMover(0).Position(), still.Position());
}

TEST(Fuzzy, Comparisons) {
    EXPECT_TRUE(Fuzzy::ValueNear(10, 10, 0.1f));
    EXPECT_FALSE(Fuzzy::ValueNear(12, 10, 0.1f));
    EXPECT_TRUE(Fuzzy::ValueNear(10.5f, 10, 0.1f));
    // The answers involve chance, so one draw proves little; repeating them makes a wrong range
    // likely to show.
    for (int i = 0; i < 50; ++i) {
        EXPECT_TRUE(Fuzzy::ValueLessThan(5, 10));
        EXPECT_TRUE(Fuzzy::ValueGreaterThan(10, 10));
        // Twice the fuzz past the test: the chance is gone.
        EXPECT_FALSE(Fuzzy::ValueLessThan(12, 10, 0.1f));
        EXPECT_FALSE(Fuzzy::ValueGreaterThan(8, 10, 0.1f));
        // The fuzz is a share of the value: 0.1 of 10 allows 9 to 11.
        const float v = Fuzzy::Value(10, 0.1f);
        EXPECT_GE(v, 9);
        EXPECT_LE(v, 11);
    }
}

}  // namespace
}  // namespace qw

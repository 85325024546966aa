#include <gmock/gmock.h>

#include <cmath>
#include <vector>

#include "EngineTest.h"
#include "engine/runtime/ScriptedInput.h"
#include "platform/Input.h"
#include "platform/SceneObject.h"
#include "world/SmoothMouseLook.h"

namespace qw {
namespace {

constexpr float kDegrees = 3.14159265f / 180;

// A camera object turned 90° to the right (looking along +x) with a mouse look on it.
class MouseLook : public test::EngineTest {
  protected:
    void Build(int frames, SmoothMouseLook::Axes axes = SmoothMouseLook::Axes::MouseXAndY) {
        LoadScene([&, frames, axes](Scene& s) {
            auto& o = s.CreateObject("Camera");
            o.transform().SetRotation(Quaternion::Euler(0, 90, 0));
            look = &o.AddComponent<SmoothMouseLook>();
            look->frameCounter = frames;
            look->axes = axes;
        });
        Frames(1);
    }
    // One frame after the mouse moved by (x, y) pixels.
    void Move(float x, float y) {
        engine::ScriptedInput::MoveMouse({x, y});
        Frames(1);
    }
    Vector3 forward() const { return look->transform().rotation().Rotate({0, 0, 1}); }

    SmoothMouseLook* look = nullptr;
};

TEST_F(MouseLook, TheMouseDeltaIsTheMovementBeforeTheFrameOnly) {
    Build(1);
    engine::ScriptedInput::MoveMouse({3, -2});
    engine::ScriptedInput::MoveMouse({4, 1});
    Frames(1);
    EXPECT_EQ(Input::GetMouseDelta(), (Vector2{7, -1}));
    Frames(1);
    EXPECT_EQ(Input::GetMouseDelta(), (Vector2{}));
}

// One move of 100 pixels (15°) averaged over four frames, counting the resting first frame.
TEST_F(MouseLook, AveragesTheLastFramesAndSettlesWhereTheMouseStopped) {
    Build(4);
    std::vector<float> turn;
    Move(100, 0);
    turn.push_back(look->angles().x);
    for (int i = 0; i < 4; ++i) {
        Frames(1);
        turn.push_back(look->angles().x);
    }
    EXPECT_THAT(turn, testing::Pointwise(testing::FloatNear(1e-4f),
                                         std::vector<float>{7.5f, 10, 11.25f, 15, 15}));
    EXPECT_FLOAT_EQ(look->angles().y, 0);
}

// Relative to the starting rotation: right turns about up, up tilts about right.
TEST_F(MouseLook, RightTurnsAndUpTiltsFromTheStartingView) {
    Build(1);
    EXPECT_NEAR(forward().x, 1, 1e-5f);
    Move(600, 0);  // 90° right: from +x to -z
    EXPECT_NEAR(forward().z, -1, 1e-5f);
    Move(-600, 200);  // back, and 30° up
    EXPECT_NEAR(forward().x, std::cos(30 * kDegrees), 1e-5f);
    EXPECT_NEAR(forward().y, std::sin(30 * kDegrees), 1e-5f);
}

struct Limit {
    const char* name;
    float minX, maxX;
    Vector2 move, expected, back, afterBack;
};

class MouseLookLimits : public MouseLook, public testing::WithParamInterface<Limit> {};

// Beyond a limit the view stops, and moving back turns it back at once.
TEST_P(MouseLookLimits, StopAtTheLimitAndComeBackAtOnce) {
    const Limit& limit = GetParam();
    Build(1);
    look->minimumX = limit.minX;
    look->maximumX = limit.maxX;
    Move(limit.move.x, limit.move.y);
    EXPECT_NEAR(look->angles().x, limit.expected.x, 1e-3f);
    EXPECT_NEAR(look->angles().y, limit.expected.y, 1e-3f);
    Move(limit.back.x, limit.back.y);
    EXPECT_NEAR(look->angles().x, limit.afterBack.x, 1e-3f);
    EXPECT_NEAR(look->angles().y, limit.afterBack.y, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(
    SmoothMouseLook, MouseLookLimits,
    testing::Values(Limit{"TiltUp", -360, 360, {0, 1000}, {0, 60}, {0, -100}, {0, 45}},
                    Limit{"TiltDown", -360, 360, {0, -1000}, {0, -60}, {0, 100}, {0, -45}},
                    Limit{"TurnRight", -30, 30, {1000, 0}, {30, 0}, {-100, 0}, {15, 0}},
                    Limit{"TurnLeft", -30, 30, {-1000, 0}, {-30, 0}, {100, 0}, {-15, 0}},
                    // A full circle is no limit: 390° is 30°.
                    Limit{"FullCircleWraps", -360, 360, {2600, 0}, {30, 0}, {-200, 0}, {0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// Turning on and on, the average stays 45° behind the latest angle, also across ±180°.
TEST_F(MouseLook, KeepsTurningSmoothlyRoundTheWholeCircle) {
    Build(4);
    for (int i = 0; i < 3; ++i) Move(200, 0);  // 30° a frame; the ring is full after these
    for (int i = 0; i < 12; ++i) {
        Move(200, 0);
        const float behind = std::remainder(30.0f * static_cast<float>(i + 4) - 45, 360.0f);
        EXPECT_NEAR(std::remainder(look->angles().x - behind, 360.0f), 0, 1e-3f) << i;
    }
}

TEST_F(MouseLook, OneAxisIgnoresTheOther) {
    Build(1, SmoothMouseLook::Axes::MouseX);
    Move(100, 100);
    EXPECT_NEAR(look->angles().x, 15, 1e-4f);
    EXPECT_FLOAT_EQ(look->angles().y, 0);
    Build(1, SmoothMouseLook::Axes::MouseY);
    Move(100, 100);
    EXPECT_FLOAT_EQ(look->angles().x, 0);
    EXPECT_NEAR(look->angles().y, 15, 1e-4f);
}

}  // namespace
}  // namespace qw

/*
 * Checks how a raw stick deflection becomes the axes a game reads, when a joystick accepts or
 * drops input, and how its knob moves on screen. The tests push deflections in through
 * HoldJoystick, whose result tells whether the input was accepted, and read them back from the
 * Joystick. Axis values are read straight after a hold, while the knob's placement is checked
 * after a frame has run. Hiding goes through the parent panel, so the joystick's own active flag
 * is left alone.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "EngineTest.h"
#include "engine/runtime/JoystickInput.h"
#include "platform/Joystick.h"

namespace qw::test {
namespace {

class JoystickTest : public EngineTest {
  protected:
    Joystick& Build() {
        Scene& scene = LoadScene([](Scene& s) {
            SceneObject& layer = s.CreateObject("JoystickLayer");
            layer.CreateChild("Fixed Joystick").AddComponent<Joystick>();
        });
        panel = scene.Find("JoystickLayer");
        return *scene.Find("JoystickLayer/Fixed Joystick")->GetComponent<Joystick>();
    }
    // Parent of the joystick, set by Build. It stays null in a test that loads its own scene
    // instead.
    SceneObject* panel = nullptr;
};

struct AxisCase {
    const char* name;
    Vector2 raw;
    float deadZone;
    Joystick::Axes axes;
    bool snapX, snapY;
    Vector2 expected;
};

TEST_F(JoystickTest, AxesAfterClampDeadZoneAndSnapping) {
    using A = Joystick::Axes;
    const AxisCase cases[] = {
        {"released", {0, 0}, 0.1f, A::Both, false, false, {0, 0}},
        {"inside the dead zone", {0.06f, -0.07f}, 0.1f, A::Both, false, false, {0, 0}},
        {"at the dead zone's edge", {0.1f, 0}, 0.1f, A::Both, false, false, {0.1f, 0}},
        {"half right, not rescaled", {0.5f, 0}, 0.1f, A::Both, false, false, {0.5f, 0}},
        {"full left", {-1, 0}, 0.1f, A::Both, false, false, {-1, 0}},
        {"straight up", {0, 1}, 0.1f, A::Both, false, false, {0, 1}},
        {"slightly up while right", {1, 0.1f}, 0.1f, A::Both, false, false, {1, 0.1f}},
        {"beyond the range, each axis clamped",
         {3, -0.5f},
         0.1f,
         A::Both,
         false,
         false,
         {1, -0.5f}},
        {"no dead zone", {0.01f, 0}, 0, A::Both, false, false, {0.01f, 0}},
        {"horizontal only", {0.4f, 0.9f}, 0.1f, A::HorizontalOnly, false, false, {0.4f, 0}},
        {"vertical only drops a small deflection",
         {0.9f, 0.05f},
         0.1f,
         A::VerticalOnly,
         false,
         false,
         {0, 0}},
        {"snapped x", {-0.3f, 0.4f}, 0.1f, A::Both, true, false, {-1, 0.4f}},
        {"snapped both", {0.3f, -0.2f}, 0.1f, A::Both, true, true, {1, -1}},
        {"snapped inside the dead zone", {0.05f, 0}, 0.1f, A::Both, true, true, {0, 0}},
    };
    Joystick& joystick = Build();
    for (const AxisCase& c : cases) {
        SCOPED_TRACE(c.name);
        // One joystick serves the whole table, so each case sets all four settings, or those of
        // the case before would carry over.
        joystick.deadZone = c.deadZone;
        joystick.axes = c.axes;
        joystick.snapX = c.snapX;
        joystick.snapY = c.snapY;
        // This holds for the released case too: a zero deflection is accepted input, even though
        // it lets the stick go.
        ASSERT_TRUE(engine::HoldJoystick(joystick, c.raw));
        EXPECT_FLOAT_EQ(joystick.Horizontal(), c.expected.x);
        EXPECT_FLOAT_EQ(joystick.Vertical(), c.expected.y);
        EXPECT_EQ(joystick.Direction(), (Vector2{joystick.Horizontal(), joystick.Vertical()}));
    }
}

TEST_F(JoystickTest, HoldingAtZeroReleases) {
    Joystick& joystick = Build();
    engine::HoldJoystick(joystick, {0.5f, 0.5f});
    EXPECT_TRUE(joystick.held());
    engine::HoldJoystick(joystick, {0, 0});
    EXPECT_FALSE(joystick.held());
    EXPECT_EQ(joystick.Direction(), (Vector2{0, 0}));
}

TEST_F(JoystickTest, NonFiniteInputIsRefused) {
    Joystick& joystick = Build();
    engine::HoldJoystick(joystick, {0.5f, 0});
    // A refused call changes nothing, so the earlier deflection of 0.5 is still read below.
    EXPECT_FALSE(engine::HoldJoystick(joystick, {std::nanf(""), 0}));
    EXPECT_FLOAT_EQ(joystick.Horizontal(), 0.5f);
}

TEST_F(JoystickTest, HiddenJoystickReadsZeroAndIsReleased) {
    Joystick& joystick = Build();
    engine::HoldJoystick(joystick, {-1, 0});
    panel->SetActive(false);
    EXPECT_EQ(joystick.Direction(), (Vector2{0, 0}));
    // Showing the panel again does not bring the old hold back; hiding it has ended the hold for
    // good.
    panel->SetActive(true);
    EXPECT_FALSE(joystick.held());
    EXPECT_EQ(joystick.Direction(), (Vector2{0, 0}));
}

TEST_F(JoystickTest, HiddenOrDisabledJoystickTakesNoInput) {
    Joystick& joystick = Build();
    panel->SetActive(false);
    EXPECT_FALSE(engine::HoldJoystick(joystick, {1, 0}));
    // The refused deflection is not stored for later, so the stick still reads zero once it is
    // shown, and likewise once it is enabled again below.
    panel->SetActive(true);
    EXPECT_EQ(joystick.Direction(), (Vector2{0, 0}));

    joystick.SetEnabled(false);
    EXPECT_FALSE(engine::HoldJoystick(joystick, {1, 0}));
    joystick.SetEnabled(true);
    EXPECT_FLOAT_EQ(joystick.Horizontal(), 0);
}

TEST_F(JoystickTest, FirstShownJoystickSkipsHiddenOnes) {
    Scene& scene = LoadScene([](Scene& s) {
        // The hidden joystick is created first, so a search by creation order alone would return
        // the wrong one.
        s.CreateObject("Hidden").AddComponent<Joystick>().sceneObject().SetActive(false);
        s.CreateObject("Shown").AddComponent<Joystick>();
    });
    EXPECT_EQ(engine::FirstShownJoystick(scene), scene.Find("Shown")->GetComponent<Joystick>());
    scene.Find("Shown")->SetActive(false);
    EXPECT_EQ(engine::FirstShownJoystick(scene), nullptr);
}

}  // namespace
}  // namespace qw::test

namespace qw::test {
namespace {

TEST_F(JoystickTest, TheKnobFollowsTheHandleWithinItsRangeAndReturnsWhenLetGo) {
    Joystick& joystick = Build();
    SceneObject& knob = joystick.sceneObject().CreateChild("Handle");
    const UiPlacement rest = UiPlacement::At({0.5f, 0.5f}, {0, 0}, {96, 96});
    knob.AddComponent<UiRect>(rest);
    joystick.handle = knob;
    joystick.handleRange = 50;
    Frames(1);
    engine::HoldJoystick(joystick, {2.0f, 0.5f});  // beyond the range on x: the knob stops at it
    Frames(1);
    const UiPlacement& moved = knob.GetComponent<UiRect>()->placement;
    // The clamped deflection times the range of 50 gives the shift: x is 1 * 50, and y is 0.5 * 50
    // with its sign turned, so pushing the stick up lowers the offset. Both corners move by the
    // same amount, which keeps the knob's size.
    EXPECT_EQ(moved.offsetMin, rest.offsetMin + Vector2(50, -25));
    EXPECT_EQ(moved.offsetMax, rest.offsetMax + Vector2(50, -25));
    engine::ReleaseJoystick(joystick);
    Frames(1);
    // The placement is compared with the saved rest value, so the shift must be undone completely
    // and not merely reduced.
    EXPECT_EQ(knob.GetComponent<UiRect>()->placement.offsetMin, rest.offsetMin);
}

}  // namespace
}  // namespace qw::test

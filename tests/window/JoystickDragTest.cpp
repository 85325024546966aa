/*
 * Pushes SDL mouse and key events into the test window, steps frames and reads the direction the
 * joystick reports. Three tests load a lone joystick through the fixture, which must happen before
 * its pointer is used, and aim presses relative to the rectangle where it is placed. The last
 * builds the whole island instead, finds the joystick through a laid-out UI tree and checks how
 * far the player moved.
 */
#include <gmock/gmock.h>

#include "WindowTest.h"
#include "content/scenes/IslandScene.h"
#include "engine/window/UiTree.h"
#include "platform/Joystick.h"
#include "quiz/QuizContent.h"

// The on-screen joystick in the window: dragged with the mouse or a finger, or driven by the
// movement keys, and left alone while hidden.
namespace qw {
namespace {

class JoystickDragTest : public test::WindowTest {
  protected:
    const UiPlacement box = UiPlacement::At({0, 1}, {40, -40}, {200, 200});
    Joystick* joystick = nullptr;

    void LoadJoystick() {
        LoadUi([&](SceneObject& canvas) {
            joystick = &test::AddBox(canvas, "Joystick", box, Color{0.8f, 0.8f, 0.8f, 1})
                            .AddComponent<Joystick>();
        });
        Step();
    }
    Vector2 Centre() const { return Placed(box).Center(); }
    // Takes fractions of the half-size from the centre, up being positive, so dy is subtracted
    // because window y grows downward. In a rectangle 200 wide, dx 0.9 lands 90 to the right.
    Vector2 Offset(float dx, float dy) const {
        const ScreenRect r = Placed(box);
        return {Centre().x + dx * r.width / 2, Centre().y - dy * r.height / 2};
    }
};

TEST_F(JoystickDragTest, AMouseDragMovesTheHandleAndLettingGoCentresIt) {
    LoadJoystick();
    PushMouse(SDL_MOUSEBUTTONDOWN, Offset(0.9f, 0));
    Step();
    EXPECT_NEAR(joystick->Horizontal(), 0.9f, 0.02f);
    EXPECT_EQ(joystick->Vertical(), 0);
    // The button is still down. Jumping straight above the centre must bring the horizontal value
    // back to 0, so it follows the pointer's position and does not add up movements.
    PushMouse(SDL_MOUSEMOTION, Offset(0, 0.6f));
    Step();
    EXPECT_EQ(joystick->Horizontal(), 0);
    EXPECT_NEAR(joystick->Vertical(), 0.6f, 0.02f);
    PushMouse(SDL_MOUSEBUTTONUP, Offset(0, 0.6f));
    Step();
    EXPECT_EQ(joystick->Direction(), (Vector2{0, 0}));
}

TEST_F(JoystickDragTest, MovementKeysDriveTheSameJoystickUntilLetGo) {
    LoadJoystick();
    PushKey(SDL_SCANCODE_A, true);
    // One letter key and one arrow key, so both sets must combine; the diagonal is expected as a
    // full -1 and 1, not scaled to unit length.
    PushKey(SDL_SCANCODE_UP, true);
    Step(2);
    EXPECT_EQ(joystick->Direction(), (Vector2{-1, 1}));
    PushKey(SDL_SCANCODE_A, false);
    PushKey(SDL_SCANCODE_UP, false);
    Step(2);
    EXPECT_EQ(joystick->Direction(), (Vector2{0, 0}));
}

TEST_F(JoystickDragTest, AHiddenJoystickTakesNeitherDragsNorKeys) {
    LoadJoystick();
    joystick->sceneObject().SetActive(false);
    PushMouse(SDL_MOUSEBUTTONDOWN, Offset(0.9f, 0));
    PushKey(SDL_SCANCODE_D, true);
    Step(2);
    // No step runs after this, so the checks see only what was taken in while hidden, although
    // button and key are still down.
    joystick->sceneObject().SetActive(true);
    EXPECT_EQ(joystick->Direction(), (Vector2{0, 0}));
    EXPECT_FALSE(joystick->held());
}

TEST_F(JoystickDragTest, DraggingTheIslandsJoystickWalksThePlayer) {
    const QuizContent content = LoadQuizContent("content/quiz");
    ASSERT_TRUE(content.ok()) << content.FaultReport();
    LoadScene([&](Scene& s) { BuildIslandScene(s, content.categories, "content/art"); }, "Island");
    Step(2);
    // Two taps on the world turn the guide's two pages; then the joystick shows.
    const Vector2 world{window_->DrawableWidth() * 0.5f, window_->DrawableHeight() * 0.3f};
    for (int page = 0; page < 2; ++page) {
        PushMouse(SDL_MOUSEBUTTONDOWN, world);
        PushMouse(SDL_MOUSEBUTTONUP, world);
        Step();
    }
    engine::UiTree tree;
    tree.Build(SceneManager::ActiveScene(), window_->DrawableWidth(), window_->DrawableHeight());
    ScreenRect area;
    for (const auto& node : tree.nodes())
        if (node.object->GetComponent<Joystick>()) area = node.rect;
    // The rectangle was copied out, so the tree and its object pointers can go before the scene
    // steps on.
    tree.Clear();
    ASSERT_GT(area.width, 0);
    const float startX = Object("Player").transform().position().x;
    // 0.95 of the width is 0.45 past the middle, or 0.9 of the half-width.
    PushMouse(SDL_MOUSEBUTTONDOWN, {area.x + area.width * 0.95f, area.y + area.height / 2});
    Step(30);
    PushMouse(SDL_MOUSEBUTTONUP, {area.x + area.width * 0.95f, area.y + area.height / 2});
    Step();
    EXPECT_GT(Object("Player").transform().position().x, startX + 0.5f);
}

}  // namespace
}  // namespace qw

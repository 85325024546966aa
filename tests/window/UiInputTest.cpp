/*
 * Pushes made-up SDL mouse, touch, key and window events at a window and checks what comes of them
 * in the UI and in the game's input calls. The fixture's scene holds a button whose listener
 * counts presses and a probe that stores one input sample per frame; the text tests add an input
 * field to the same canvas. Events have to be queued before the step meant to handle them, and
 * samples are read from the back, where the newest frame is.
 */
#include <SDL.h>

#include <ostream>

#include "WindowTest.h"
#include "platform/Input.h"

namespace qw::test {
namespace {

const UiPlacement kButtonBox = UiPlacement::At({0.5f, 0.5f}, {0, 0}, {300, 100});

// Records what the game's input calls report, frame by frame.
class InputProbe : public Component {
  public:
    // OnFrame fills this by position, so the fields must keep the order of its calls; the two
    // bools would swap without a compile error.
    struct Sample {
        bool menu, pointer;
        float horizontal, vertical;
        Vector2 mouse;
    };
    void OnFrame() override {
        samples.push_back({Input::GetButtonDown("Menu"), Input::GetPointerDown(),
                           Input::GetAxis("Horizontal"), Input::GetAxis("Vertical"),
                           Input::GetMouseDelta()});
    }
    std::vector<Sample> samples;
};

class UiInputTest : public WindowTest {
  protected:
    // A canvas with one button in the middle (with a label child) and an input probe.
    void LoadButtonScene(
        const std::function<void(SceneObject& canvas, SceneObject& button)>& extra = nullptr) {
        // extra is held by reference, so the scene must be built before this function returns. It
        // runs last, which makes whatever a case adds to the canvas a later sibling of the button,
        // able to cover it.
        LoadUi([&](SceneObject& canvas) {
            SceneObject& b = AddBox(canvas, "Button", kButtonBox, Color::White());
            button = b.AddComponent<Button>();
            button->AddListener([this] { ++presses; });
            SceneObject& label = b.CreateChild("Label");
            label.AddComponent<TextLabel>("Press me", Color::Black());
            probe = canvas.AddComponent<InputProbe>();
            if (extra) extra(canvas, b);
        });
        Step();
    }
    Vector2 ButtonCentre() const { return Placed(kButtonBox).Center(); }

    Ref<Button> button;
    Ref<InputProbe> probe;
    int presses = 0;
};

struct ClickCase {
    const char* name;
    std::function<void(SceneObject& canvas, SceneObject& button)> arrange;
    Vector2 offset;  // from the button's centre, in window pixels
    int presses;
};
// Shown in the test's name.
void PrintTo(const ClickCase& c, std::ostream* out) {
    *out << c.name;
}

class ButtonClickTest : public UiInputTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(ButtonClickTest, ClickPressesOnlyTheTopmostShownInteractableButton) {
    LoadButtonScene(GetParam().arrange);
    const Vector2 at = ButtonCentre() + GetParam().offset;
    Click(at);
    Step(2);
    EXPECT_EQ(presses, GetParam().presses);
    // The click is a primary-pointer press as well, wherever it lands.
    ASSERT_GE(probe->samples.size(), 3u);
    // The first of the two frames takes the press, the second has none. The size check above has
    // to be fatal, since size() - 2 is unsigned and would wrap round with fewer than two samples.
    EXPECT_TRUE(probe->samples[probe->samples.size() - 2].pointer);
    EXPECT_FALSE(probe->samples.back().pointer);
}

// The button reaches 150 to either side of its centre and 50 above and below. With canvas units
// equal to pixels, {148, 48} is 2 inside its corner and {152, 0} is 2 past its right edge.
const ClickCase kClickCases[] = {
    {"onTheButton", nullptr, {0, 0}, 1},
    {"onItsLabel", nullptr, {-100, 0}, 1},
    {"nearItsEdge", nullptr, {148, 48}, 1},
    {"justOutside", nullptr, {152, 0}, 0},
    {"hidden", [](SceneObject&, SceneObject& b) { b.SetActive(false); }, {0, 0}, 0},
    {"notInteractable",
     [](SceneObject&, SceneObject& b) { b.GetComponent<Button>()->SetInteractable(false); },
     {0, 0},
     0},
    {"underAPanel",
     [](SceneObject& canvas, SceneObject&) {
         // Half see-through is still a picture that takes the press; the fully clear panel of the
         // next case does not.
         AddBox(canvas, "Panel", UiPlacement::Fill(), {0, 0, 0, 0.5f});
     },
     {0, 0},
     0},
    {"underAnInvisiblePanel",
     [](SceneObject& canvas, SceneObject&) {
         AddBox(canvas, "Panel", UiPlacement::Fill(), Color::Clear());
     },
     {0, 0},
     1},
    {"underANoticeThatLetsPressesThrough",
     [](SceneObject& canvas, SceneObject&) {
         // Covers the button exactly. The opaque picture has no UiPassThrough of its own, so the
         // one on its parent has to count for it too.
         SceneObject& notice = AddBox(canvas, "Notice", kButtonBox, Color::Black());
         notice.AddComponent<UiPassThrough>();
         AddBox(notice, "Picture", UiPlacement::Fill(), Color::White());
     },
     {0, 0},
     1},
    {"underAHiddenPanel",
     [](SceneObject& canvas, SceneObject&) {
         AddBox(canvas, "Panel", UiPlacement::Fill(), Color::Black()).SetActive(false);
     },
     {0, 0},
     1},
};

INSTANTIATE_TEST_SUITE_P(Clicks, ButtonClickTest, ::testing::ValuesIn(kClickCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UiInputTest, PressCountsOnlyWhenReleasedOverTheSameButton) {
    LoadButtonScene();
    // Both events wait for the same step, so the button has to go by where the press began as well
    // as where it ended.
    PushMouse(SDL_MOUSEBUTTONDOWN, ButtonCentre());
    PushMouse(SDL_MOUSEBUTTONUP, {5, 5});
    Step(2);
    EXPECT_EQ(presses, 0);
    PushMouse(SDL_MOUSEBUTTONDOWN, {5, 5});
    PushMouse(SDL_MOUSEBUTTONUP, ButtonCentre());
    Step(2);
    EXPECT_EQ(presses, 0);
}

TEST_F(UiInputTest, TouchPressesButtonsAndGivesThePointerPress) {
    LoadButtonScene();
    const Vector2 at = ButtonCentre();
    // SDL gives finger positions as fractions from 0 to 1, hence the division by the drawable
    // size. The shared fingerId makes the two events one touch.
    for (Uint32 type : {SDL_FINGERDOWN, SDL_FINGERUP}) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = 7;
        e.tfinger.x = at.x / static_cast<float>(window_->DrawableWidth());
        e.tfinger.y = at.y / static_cast<float>(window_->DrawableHeight());
        SDL_PushEvent(&e);
    }
    Step(2);
    EXPECT_EQ(presses, 1);
    EXPECT_TRUE(probe->samples[probe->samples.size() - 2].pointer);
}

// Mouse motion adds up to the next frame's delta, y up; the mouse that SDL makes of a touch
// moves nothing.
TEST_F(UiInputTest, MouseMotionIsTheNextFramesMouseDelta) {
    LoadButtonScene();
    // Two motions from a mouse and one with the id SDL puts on mouse events it makes from touches.
    // Only the first two count: 4 + 4 = 8 across and 3 + 3 = 6 down, which becomes -6 with y up.
    // Counting the third would give {12, -9}.
    for (Uint32 which : {0u, 0u, SDL_TOUCH_MOUSEID}) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = SDL_GetWindowID(window_->handle());
        e.motion.which = which;
        e.motion.x = 10;
        e.motion.y = 10;
        e.motion.xrel = 4;
        e.motion.yrel = 3;
        SDL_PushEvent(&e);
    }
    Step();
    EXPECT_EQ(probe->samples.back().mouse, (Vector2{8, -6}));
    Step();
    EXPECT_EQ(probe->samples.back().mouse, (Vector2{}));
}

TEST_F(UiInputTest, EscapeIsTheMenuButtonForOneFrame) {
    LoadButtonScene();
    PushKey(SDL_SCANCODE_ESCAPE, true);
    Step();
    PushKey(SDL_SCANCODE_ESCAPE, false);
    Step(2);
    const auto& s = probe->samples;
    ASSERT_GE(s.size(), 3u);
    // The last three samples are the frame with the key down, the frame with its release and one
    // frame without key events.
    EXPECT_TRUE(s[s.size() - 3].menu);
    EXPECT_FALSE(s[s.size() - 2].menu);
    EXPECT_FALSE(s.back().menu);
}

struct MoveKey {
    const char* name;
    SDL_Scancode key;
    float horizontal, vertical;
};
// Shown in the test's name.
void PrintTo(const MoveKey& c, std::ostream* out) {
    *out << c.name;
}
class MovementKeyTest : public UiInputTest, public ::testing::WithParamInterface<MoveKey> {};

TEST_P(MovementKeyTest, KeyDrivesTheAxesWhileHeld) {
    LoadButtonScene();
    PushKey(GetParam().key, true);
    Step(3);
    // Compared exactly: a held key gives the full value by the third frame, and a single frame
    // after the release leaves nothing of it.
    EXPECT_EQ(probe->samples.back().horizontal, GetParam().horizontal);
    EXPECT_EQ(probe->samples.back().vertical, GetParam().vertical);
    PushKey(GetParam().key, false);
    Step();
    EXPECT_EQ(probe->samples.back().horizontal, 0);
    EXPECT_EQ(probe->samples.back().vertical, 0);
}

INSTANTIATE_TEST_SUITE_P(Keys, MovementKeyTest,
                         ::testing::Values(MoveKey{"W", SDL_SCANCODE_W, 0, 1},
                                           MoveKey{"A", SDL_SCANCODE_A, -1, 0},
                                           MoveKey{"S", SDL_SCANCODE_S, 0, -1},
                                           MoveKey{"D", SDL_SCANCODE_D, 1, 0},
                                           MoveKey{"Up", SDL_SCANCODE_UP, 0, 1},
                                           MoveKey{"Down", SDL_SCANCODE_DOWN, 0, -1},
                                           MoveKey{"Left", SDL_SCANCODE_LEFT, -1, 0},
                                           MoveKey{"Right", SDL_SCANCODE_RIGHT, 1, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UiInputTest, LosingWindowFocusLetsGoOfHeldKeys) {
    LoadButtonScene();
    PushKey(SDL_SCANCODE_D, true);
    Step();
    // No key-up for D is pushed, so the focus event alone has to bring the axis back to 0.
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    e.window.windowID = SDL_GetWindowID(window_->handle());
    SDL_PushEvent(&e);
    Step();
    EXPECT_EQ(probe->samples.back().horizontal, 0);
}

class InputFieldTest : public UiInputTest {
  protected:
    const UiPlacement fieldBox = UiPlacement::At({0.5f, 0}, {0, 100}, {500, 70});
    void LoadFieldScene() {
        LoadButtonScene([&](SceneObject& canvas, SceneObject&) {
            SceneObject& f = AddBox(canvas, "Name", fieldBox, Color::White());
            field = f.AddComponent<InputField>();
            field->AddChangeListener([this](const std::string& text) { changes.push_back(text); });
        });
    }
    Ref<InputField> field;
    std::vector<std::string> changes;
};

TEST_F(InputFieldTest, TypedTextReachesTheFocusedField) {
    LoadFieldScene();
    Click(Placed(fieldBox).Center());
    PushText("Ana");
    PushText("\xC3\xAF");  // ï, two bytes
    PushText("s");
    Step();
    EXPECT_EQ(field->text(), "Ana\xC3\xAFs");
    // The release in between makes the second press a new one. Each press takes off a whole
    // character, not a byte: first the s, then both bytes of ï, so the text goes from 6 bytes to 5
    // to 3.
    PushKey(SDL_SCANCODE_BACKSPACE, true);
    PushKey(SDL_SCANCODE_BACKSPACE, false);
    PushKey(SDL_SCANCODE_BACKSPACE, true);
    Step();
    EXPECT_EQ(field->text(), "Ana");
    EXPECT_EQ(changes, (std::vector<std::string>{"Ana", "Ana\xC3\xAF", "Ana\xC3\xAFs",
                                                 "Ana\xC3\xAF", "Ana"}));
}

TEST_F(InputFieldTest, TypingWithoutFocusChangesNothing) {
    LoadFieldScene();
    PushText("x");
    Step();
    Click(Placed(fieldBox).Center());
    Click({5, 700});  // elsewhere: the field lets go
    PushText("y");
    Step();
    EXPECT_EQ(field->text(), "");
    EXPECT_TRUE(changes.empty());
}

TEST_F(InputFieldTest, HiddenFieldLosesFocus) {
    LoadFieldScene();
    Click(Placed(fieldBox).Center());
    Step();
    // A frame passes while the field is hidden. Showing it again does not bring the focus back, so
    // the z goes nowhere.
    field->sceneObject().SetActive(false);
    Step();
    field->sceneObject().SetActive(true);
    PushText("z");
    Step();
    EXPECT_EQ(field->text(), "");
}

TEST_F(InputFieldTest, KeysTypedIntoAFieldDoNotMoveThePlayer) {
    LoadFieldScene();
    Click(Placed(fieldBox).Center());
    // One keystroke comes as a key event and a text event. The field takes the text, and the axis
    // has to stay at 0 although D is still down.
    PushKey(SDL_SCANCODE_D, true);
    PushText("d");
    Step(2);
    EXPECT_EQ(field->text(), "d");
    EXPECT_EQ(probe->samples.back().horizontal, 0);
    // Escape still reaches the game.
    PushKey(SDL_SCANCODE_ESCAPE, true);
    Step();
    EXPECT_TRUE(probe->samples.back().menu);
}

TEST_F(InputFieldTest, FieldShowsItsTextAndACaretWhileFocused) {
    LoadFieldScene();
    const ScreenRect r = Placed(fieldBox);
    const Color ink{0.08f, 0.08f, 0.1f, 1};
    const ScreenRect left{r.x, r.y, r.width / 3, r.height};
    const ScreenRect right{r.Center().x, r.y, r.width / 2, r.height};
    auto dark = [&](const ScreenRect& area) { return CountNear(Capture(), area, ink, 0.2f); };

    EXPECT_EQ(dark(r), 0);
    Click(r.Center());
    Step();
    const int caret = dark(left);
    EXPECT_GT(caret, 20);  // a thin bar at the start of the empty field

    PushText("WWW");
    Step();
    EXPECT_GT(dark(left), caret + 200);  // dark text on the white field, from its left edge
    EXPECT_EQ(dark(right), 0);

    // Includes the caret, which after three letters must still stand within the left third for the
    // count to fall once it goes.
    const int focused = dark(left);
    PushKey(SDL_SCANCODE_RETURN, true);  // Return ends the typing
    Step();
    EXPECT_LT(dark(left), focused);
    EXPECT_GT(dark(left), 200);
}

}  // namespace
}  // namespace qw::test

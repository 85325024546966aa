#include <SDL.h>

#include <iterator>
#include <numeric>
#include <optional>
#include <ostream>
#include <string>

#include "WindowTest.h"
#include "engine/window/UiTree.h"
#include "platform/Input.h"
#include "platform/UiMetrics.h"

// A scroll view in the real window: a panel whose list is taller than its viewport, with a pinned
// title and a pinned button under the list, driven by the mouse as a player would.
namespace qw::test {
namespace {

constexpr Color kPanelColor{0.9f, 0.9f, 0.8f, 1};
constexpr Color kItemColor{0.2f, 0.4f, 0.9f, 1};
constexpr Color kPinnedColor{0.9f, 0.3f, 0.2f, 1};
constexpr int kItems = 8;
// The panel, 600 × 500 in the middle of the 1280 × 720 reference; its viewport leaves 100 pixels
// at the top (the title) and at the bottom (the pinned button, in the right half).
const UiPlacement kPanel = UiPlacement::At({0.5f, 0.5f}, {0, 0}, {600, 500});
const UiPlacement kViewport{{0, 0}, {1, 1}, {0, 100}, {0, -100}};
// Items 90 tall, 100 apart from the viewport's top, in the left four fifths: the last reaches
// 100 + 7 × 100 + 90 = 890, 490 under the viewport's bottom at 400.
constexpr float kMostOffset = 490;
UiPlacement ItemPlace(int i) {
    const float top = 100 + 100 * static_cast<float>(i);
    return {{0, 0}, {0.8f, 0}, {10, top}, {0, top + 90}};
}
const UiPlacement kPinnedPlace{{0.5f, 1}, {1, 1}, {10, -90}, {-10, -10}};

class ScrollViewTest : public WindowTest {
  protected:
    // The panel with its list; `items` of them.
    void LoadList(int items = kItems) {
        LoadUi([&](SceneObject& canvas) {
            SceneObject& panel = AddBox(canvas, "Panel", kPanel, kPanelColor);
            view = panel.AddComponent<ScrollView>(kViewport);
            SceneObject& title =
                AddBox(panel, "Title", UiPlacement::Row(0, 10, 80, 10), Color{0.3f, 0.3f, 0.3f, 1});
            title.AddComponent<UiPinned>();
            for (int i = 0; i < items; ++i) {
                SceneObject& item =
                    AddBox(panel, "Item" + std::to_string(i), ItemPlace(i), kItemColor);
                item.AddComponent<Button>().AddListener([this, i] { ++presses[i]; });
                item.CreateChild("Label").AddComponent<TextLabel>("Item " + std::to_string(i));
            }
            SceneObject& pinned = AddBox(panel, "Pinned", kPinnedPlace, kPinnedColor);
            pinned.AddComponent<UiPinned>();
            pinned.AddComponent<Button>().AddListener([this] { ++pinnedPresses; });
        });
        Step();
    }
    float Scale() const { return static_cast<float>(window_->DrawableHeight()) / 720.0f; }
    // Where the `i`-th item is now, in window pixels.
    ScreenRect ItemRect(int i) const {
        const ScreenRect panel = Placed(kPanel);
        ScreenRect r = ItemPlace(i).Resolve(panel, Scale());
        r.y -= view->offset().y * Scale();
        return r;
    }
    ScreenRect Viewport() const { return kViewport.Resolve(Placed(kPanel), Scale()); }
    engine::UiHit HitAt(Vector2 at) {
        engine::UiTree tree;
        tree.Build(SceneManager::ActiveScene(), window_->DrawableWidth(),
                   window_->DrawableHeight());
        return tree.HitTest(at);
    }
    // A drag from `from` to `to` in four steps a frame apart, as a hand moves: the list follows
    // the pointer, so it is let go over the item it went down on. The hand rests before it lets
    // go, unless it `letsGoMoving`: the release then comes in the frame after the last move.
    void Drag(Vector2 from, Vector2 to, bool letsGoMoving = false) {
        PushMouse(SDL_MOUSEMOTION, from);
        PushMouse(SDL_MOUSEBUTTONDOWN, from);
        for (int i = 1; i <= 4; ++i) {
            PushMouse(SDL_MOUSEMOTION, from + (to - from) * (static_cast<float>(i) / 4));
            Step();
        }
        if (!letsGoMoving) Step(8);
        PushMouse(SDL_MOUSEBUTTONUP, to);
    }
    void Key(SDL_Scancode key) {
        PushKey(key, true);
        PushKey(key, false);
        Step();
    }
    void Wheel(Vector2 at, float notches) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.windowID = SDL_GetWindowID(window_->handle());
        e.wheel.y = static_cast<Sint32>(notches);
        e.wheel.preciseY = notches;
        e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        e.wheel.mouseX = static_cast<Sint32>(at.x);
        e.wheel.mouseY = static_cast<Sint32>(at.y);
        SDL_PushEvent(&e);
    }

    Ref<ScrollView> view;
    int presses[kItems] = {};
    int pinnedPresses = 0;
};

// The offset stays between the top and the list's end, as laid out; a list that fits does not
// scroll; shown again, the list starts at the top.
TEST_F(ScrollViewTest, OffsetIsKeptWithinTheList) {
    LoadList();
    EXPECT_EQ(view->maxOffset(), (Vector2{0, kMostOffset}));
    EXPECT_TRUE(view->CanScroll());
    view->ScrollBy({300, 1000});
    EXPECT_EQ(view->offset(), (Vector2{0, kMostOffset}));  // and not sideways
    view->ScrollBy({0, -2000});
    EXPECT_EQ(view->offset(), (Vector2{0, 0}));
    view->ScrollTo({0, 120});
    Step();
    EXPECT_EQ(view->offset(), (Vector2{0, 120}));
    view->sceneObject().SetActive(false);
    Step();
    view->sceneObject().SetActive(true);
    Step();
    EXPECT_EQ(view->offset(), (Vector2{0, 0}));

    LoadList(3);  // the last reaches 390, inside the viewport
    EXPECT_EQ(view->maxOffset(), (Vector2{0, 0}));
    EXPECT_FALSE(view->CanScroll());
    view->ScrollBy({0, 50});
    EXPECT_EQ(view->offset(), (Vector2{0, 0}));
}

// What the viewport clips away takes no press: there the pinned button or the panel does; once
// scrolled into the viewport, the same item takes it.
TEST_F(ScrollViewTest, OnlyWhatTheViewportShowsTakesPresses) {
    LoadList();
    SceneObject& item3 = *SceneManager::ActiveScene().Find("Canvas/Panel/Item3");
    SceneObject& pinned = *SceneManager::ActiveScene().Find("Canvas/Panel/Pinned");
    // Item 3 lies at 400..490 of the panel, under the viewport, partly behind the pinned button.
    const Vector2 behindPinned{Placed(kPanel).Center().x + 20, ItemRect(3).Center().y};
    const Vector2 belowViewport{ItemRect(3).x + 20, ItemRect(3).Center().y};
    EXPECT_EQ(HitAt(behindPinned).button, pinned.GetComponent<Button>());
    EXPECT_EQ(HitAt(belowViewport).button, nullptr);
    EXPECT_EQ(HitAt(ItemRect(0).Center()).button,
              SceneManager::ActiveScene().Find("Canvas/Panel/Item0")->GetComponent<Button>());
    Click(belowViewport);
    Step(2);
    EXPECT_EQ(presses[3], 0);

    view->ScrollTo({0, 200});
    Step();
    EXPECT_EQ(HitAt(ItemRect(3).Center()).button, item3.GetComponent<Button>());
    // Where game code finds it too.
    const std::optional<UiBox> box = LaidOutBox(item3);
    ASSERT_TRUE(box);
    EXPECT_NEAR(box->rect.y * box->scale, ItemRect(3).y, 0.01);
    Click(ItemRect(3).Center());
    Step(2);
    EXPECT_EQ(presses[3], 1);
    EXPECT_EQ(pinnedPresses, 0);
}

struct DragCase {
    const char* name;
    int item;      // where the press starts; -1: on the pinned button
    float dy;      // how far the pointer moves, reference pixels (up negative)
    float offset;  // the offset after it
    int presses;   // of the item (or the pinned button) it started on
};
void PrintTo(const DragCase& c, std::ostream* out) {
    *out << c.name;
}

class ScrollDragTest : public ScrollViewTest, public testing::WithParamInterface<DragCase> {};

// A drag scrolls the list with the pointer and presses nothing; a tap, even one that wobbles a
// little, presses the item it is on; a press on a pinned button scrolls nothing.
TEST_P(ScrollDragTest, DragScrollsAndTapPresses) {
    const DragCase& c = GetParam();
    LoadList();
    const Vector2 from = c.item >= 0 ? ItemRect(c.item).Center()
                                     : Placed(kPanel).Center() + Vector2{150, 210} * Scale();
    Drag(from, from + Vector2{0, c.dy * Scale()});
    Step(2);
    EXPECT_NEAR(view->offset().y, c.offset, 1);
    EXPECT_EQ(c.item >= 0 ? presses[c.item] : pinnedPresses, c.presses);
    // Let go at rest, it stays.
    EXPECT_FALSE(view->flinging());
    Step(10);
    EXPECT_NEAR(view->offset().y, c.offset, 1);
}

const DragCase kDragCases[] = {
    {"tap", 1, 0, 0, 1},
    {"wobblingTap", 1, -8, 0, 1},
    {"dragUp", 2, -100, 100, 0},
    {"dragPastTheEnd", 2, -600, kMostOffset, 0},
    {"dragDownAtTheTop", 0, 120, 0, 0},
    {"onThePinnedButton", -1, -150, 0, 0},
};
INSTANTIATE_TEST_SUITE_P(Pointer, ScrollDragTest, testing::ValuesIn(kDragCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A drag let go while moving flings the list on as fast as the pointer went, slowing frame by
// frame to a stop short of the end; a faster one stops at the end. Neither presses the item it
// began on.
TEST_F(ScrollViewTest, ADragLetGoWhileMovingFlingsOnAndSlowsToAStop) {
    LoadList();
    const Vector2 from = ItemRect(2).Center();
    Drag(from, from + Vector2{0, -80 * Scale()}, true);
    Step();
    EXPECT_TRUE(view->flinging());
    float last = view->offset().y, step = INFINITY;
    EXPECT_GT(last, 80);
    for (int frame = 0; frame < 600 && view->flinging(); ++frame) {
        Step();
        const float moved = view->offset().y - last;
        EXPECT_GE(moved, 0);
        EXPECT_LE(moved, step + 0.01f);  // slower every frame
        step = moved;
        last = view->offset().y;
    }
    EXPECT_FALSE(view->flinging());
    // 80 pixels in five frames is 960 a second: about a third of that further on.
    EXPECT_GT(last, 80 + 200);
    EXPECT_LT(last, kMostOffset);
    Step(10);
    EXPECT_EQ(view->offset().y, last);
    EXPECT_EQ(presses[2], 0);

    // Back up past the top, faster: it stops there, at once.
    const Vector2 middle = Viewport().Center();
    Drag(middle, middle + Vector2{0, 200 * Scale()}, true);
    Step(20);
    EXPECT_EQ(view->offset().y, 0);
    EXPECT_FALSE(view->flinging());
    EXPECT_EQ(std::accumulate(std::begin(presses), std::end(presses), 0), 0);
}

// A press on a list in flight catches it where it is and presses nothing; the next tap presses.
// So does the wheel, which then scrolls its step; and hiding the list stops it.
TEST_F(ScrollViewTest, APressOrTheWheelCatchesAFlingingList) {
    LoadList();
    const auto fling = [&] {
        view->ScrollTo({0, 0});
        view->Fling({0, 1500});
        Step(3);
        ASSERT_TRUE(view->flinging());
    };
    fling();
    const Vector2 at = Viewport().Center();
    Click(at);
    Step();
    EXPECT_FALSE(view->flinging());
    const float caught = view->offset().y;
    Step(10);
    EXPECT_EQ(view->offset().y, caught);
    EXPECT_EQ(std::accumulate(std::begin(presses), std::end(presses), 0), 0);
    Click(at);
    Step(2);
    EXPECT_EQ(std::accumulate(std::begin(presses), std::end(presses), 0), 1);

    fling();
    Wheel(at, -1);
    Step();
    EXPECT_FALSE(view->flinging());
    const float wheeled = view->offset().y;
    Step(5);
    EXPECT_EQ(view->offset().y, wheeled);

    fling();
    view->sceneObject().SetActive(false);
    Step();
    view->sceneObject().SetActive(true);
    Step(5);
    EXPECT_FALSE(view->flinging());
    EXPECT_EQ(view->offset().y, 0);
}

// While the list's panel is the front modal panel, the arrows scroll it a step, Page Up and Page
// Down a viewport less a step, Home and End to its ends, and the arrows do not reach the game;
// without a modal panel, or behind another one in front, the keys leave the list alone.
TEST_F(ScrollViewTest, KeysScrollTheFrontModalPanelsList) {
    LoadList();
    // The viewport shows 300 reference pixels: a page is 220.
    struct KeyCase {
        SDL_Scancode key;
        float offset;
    };
    const KeyCase modal[] = {
        {SDL_SCANCODE_DOWN, 80}, {SDL_SCANCODE_PAGEDOWN, 300},    {SDL_SCANCODE_PAGEDOWN, 490},
        {SDL_SCANCODE_UP, 410},  {SDL_SCANCODE_PAGEUP, 190},      {SDL_SCANCODE_HOME, 0},
        {SDL_SCANCODE_UP, 0},    {SDL_SCANCODE_END, kMostOffset}, {SDL_SCANCODE_RIGHT, kMostOffset},
    };
    Key(SDL_SCANCODE_DOWN);
    EXPECT_EQ(view->offset().y, 0) << "no modal panel";

    SceneObject& panel = *SceneManager::ActiveScene().Find("Canvas/Panel");
    panel.AddComponent<UiModal>();
    Step();
    for (const KeyCase& c : modal) {
        Key(c.key);
        EXPECT_NEAR(view->offset().y, c.offset, 0.01) << SDL_GetScancodeName(c.key);
    }
    // Held, an arrow scrolls on with the key's repeats, and the game never sees it.
    view->ScrollTo({0, 0});
    PushKey(SDL_SCANCODE_DOWN, true);
    Step();
    SDL_Event repeat{};
    repeat.type = SDL_KEYDOWN;
    repeat.key.windowID = SDL_GetWindowID(window_->handle());
    repeat.key.state = SDL_PRESSED;
    repeat.key.repeat = 1;
    repeat.key.keysym.scancode = SDL_SCANCODE_DOWN;
    SDL_PushEvent(&repeat);
    Step();
    EXPECT_NEAR(view->offset().y, 160, 0.01);
    EXPECT_FALSE(Input::GetKey(qw::Key::Down));
    PushKey(SDL_SCANCODE_DOWN, false);
    Step();

    // A panel in front of it without a list of its own: the keys scroll nothing.
    SceneObject& front = AddBox(*SceneManager::ActiveScene().Find("Canvas"), "Front",
                                UiPlacement::At({0, 0}, {0, 0}, {100, 100}), Color::White());
    front.AddComponent<UiModal>();
    Step();
    Key(SDL_SCANCODE_END);
    EXPECT_NEAR(view->offset().y, 160, 0.01);
}

// The wheel scrolls the list under the mouse, a step a notch, within the list; not from outside
// the viewport, nor behind a modal panel.
TEST_F(ScrollViewTest, WheelScrollsTheListUnderTheMouse) {
    LoadList();
    const Vector2 inside = Viewport().Center();
    Wheel(inside, -1);  // towards the player: further down the list
    Step();
    EXPECT_NEAR(view->offset().y, 80, 0.01);
    Wheel(inside, -20);
    Step();
    EXPECT_NEAR(view->offset().y, kMostOffset, 0.01);
    Wheel(inside, 2);
    Step();
    EXPECT_NEAR(view->offset().y, kMostOffset - 160, 0.01);
    Wheel({Viewport().x + 20, Viewport().y - 30 * Scale()}, 1);  // on the title
    Wheel({20, 20}, 1);                                          // beside the panel
    Step();
    EXPECT_NEAR(view->offset().y, kMostOffset - 160, 0.01);

    SceneObject& modal = AddBox(*SceneManager::ActiveScene().Find("Canvas"), "Modal",
                                UiPlacement::At({0, 0}, {0, 0}, {100, 100}), Color::White());
    modal.AddComponent<UiModal>();
    Step();
    Wheel(inside, 1);
    Drag(inside, inside + Vector2{0, 100 * Scale()});
    Step(2);
    EXPECT_NEAR(view->offset().y, kMostOffset - 160, 0.01);
}

// Drawn: the items only inside the viewport, a bar along its right edge that moves down as the
// list does, and all of it still in one draw call.
TEST_F(ScrollViewTest, DrawsTheListClippedWithItsBar) {
    LoadList();
    const ScreenRect vp = Viewport();
    const float s = Scale();
    const int left = static_cast<int>(vp.x + 30 * s);
    const auto colourAt = [&](float y) { return Capture().At(left, static_cast<int>(y)); };
    // The bar: near the top of the viewport's right edge, then near its bottom.
    const int barX = static_cast<int>(vp.Right() - 7 * s);
    const auto barAt = [&](float y) {
        return !Near(Capture().At(barX, static_cast<int>(y)), kPanelColor, 0.05f);
    };
    EXPECT_TRUE(barAt(vp.y + 5 * s));
    EXPECT_FALSE(barAt(vp.Bottom() - 5 * s));

    // Item 3, from 350 to 440 of the panel, left of the pinned button: cut at 400.
    view->ScrollTo({0, 50});
    Step();
    EXPECT_TRUE(Near(colourAt(vp.Bottom() - 3), kItemColor, 0.05f));
    EXPECT_TRUE(Near(colourAt(vp.Bottom() + 3), kPanelColor, 0.05f));
    EXPECT_TRUE(Near(colourAt(vp.Bottom() + 30 * s), kPanelColor, 0.05f));
    // Item 0, from 50 to 140: cut at 100, under the title.
    EXPECT_TRUE(Near(colourAt(vp.y + 3), kItemColor, 0.05f));
    EXPECT_FALSE(Near(colourAt(vp.y - 3), kItemColor, 0.05f));
    EXPECT_EQ(loop_->uiDrawCalls(), 1);

    view->ScrollTo({0, kMostOffset});
    Step();
    EXPECT_FALSE(barAt(vp.y + 5 * s));
    EXPECT_TRUE(barAt(vp.Bottom() - 5 * s));

    LoadList(3);  // nothing more to show: no bar
    EXPECT_FALSE(barAt(vp.y + 5 * s));
}

// A press made from code, as a session's click is, on an item out of sight scrolls it into
// sight, as little as needed, and counts.
TEST_F(ScrollViewTest, APressOutOfSightScrollsItIntoSight) {
    LoadList();
    SceneManager::ActiveScene().Find("Canvas/Panel/Item6")->GetComponent<Button>()->Press();
    Step(2);
    EXPECT_EQ(presses[6], 1);
    // Its bottom (790) at the viewport's (400).
    EXPECT_NEAR(view->offset().y, 390, 0.01);
    // Back up to one above: its top at the viewport's top.
    SceneManager::ActiveScene().Find("Canvas/Panel/Item1")->GetComponent<Button>()->Press();
    Step(2);
    EXPECT_EQ(presses[1], 1);
    EXPECT_NEAR(view->offset().y, 100, 0.01);
    // One in sight stays where it is.
    SceneManager::ActiveScene().Find("Canvas/Panel/Item2")->GetComponent<Button>()->Press();
    Step(2);
    EXPECT_NEAR(view->offset().y, 100, 0.01);
}

}  // namespace
}  // namespace qw::test

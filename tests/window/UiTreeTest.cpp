/*
 * Compares a UiTree that is built more than once with one built from scratch. Each rebuild case
 * loads the same rich scene, lets a one-shot hook component run the change inside a frame, then
 * compares nodes, scroll areas and a grid of hit tests, both within that frame and after it. A
 * further test counts scene walks to show that layout alone needs no new one. The picture cases go
 * through the window, where the order is capture, change, capture, forced walk, capture.
 */
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>

#include "EngineTest.h"
#include "WindowTest.h"
#include "engine/runtime/SceneStructure.h"
#include "engine/window/UiTree.h"
#include "platform/Ui.h"
#include "platform/UiLayout.h"

// A tree built for the window's events and built again for the picture after the game's code ran
// in between: whatever that code changed, the second build gives what a fresh tree gives. The
// tree's own tests need no window (it is laid out for a surface size); the last ones draw in one.
namespace qw::test {
namespace {

constexpr int kWidth = 1280, kHeight = 720;

// Runs the game code of a case in the frame hook of the frame between the two builds.
class GameCode : public Component {
  public:
    std::function<void()> run;
    void OnFrame() override {
        // run is emptied before the call, so the change happens in one frame only, and the
        // callable lives in a local, so it outlasts this component should the change destroy it.
        if (auto once = std::exchange(run, nullptr)) once();
    }
};

SceneObject& Box(SceneObject& parent, const std::string& name, const UiPlacement& placement,
                 Color color = Color::White()) {
    SceneObject& o = parent.CreateChild(name);
    o.AddComponent<UiRect>(placement);
    o.AddComponent<Image>(color);
    return o;
}

SceneObject& PressableBox(SceneObject& parent, const std::string& name,
                          const UiPlacement& placement) {
    SceneObject& o = Box(parent, name, placement);
    o.AddComponent<Button>();
    return o;
}

// Every kind of thing the tree reads: two canvases (one by its component, with a portrait
// resolution; one by its name), a root that is none, placements with portrait places, a scaled
// panel, a hidden panel, a list with a pinned title and a sideways list in it, a modal dialog made
// before what it covers with a modal panel inside, an object above the modal panels, a notice that
// lets presses through and an input field.
void BuildScene(Scene& scene) {
    // The change cases look objects up by path, so the names here and there must agree; for
    // instance Main/List/Item5 exists because the item loop makes Item0 to Item5.
    SceneObject& main = scene.CreateObject("Main");
    main.AddComponent<UiCanvas>(Vector2{1280, 720}, Vector2{720, 1280});
    main.AddComponent<GameCode>();
    SceneObject& dialog = Box(main, "Dialog", UiPlacement::At({0.5f, 0.5f}, {0, 0}, {500, 400}));
    dialog.AddComponent<UiModal>();
    PressableBox(dialog, "Ok", UiPlacement::At({0.5f, 1}, {0, -20}, {160, 60}));
    Box(dialog, "Name", UiPlacement::Row(0, 20, 60, 20)).AddComponent<InputField>();
    Box(dialog, "Sub", UiPlacement::At({1, 0}, {-10, 10}, {120, 120})).AddComponent<UiModal>();
    SceneObject& hud = Box(main, "Hud", UiPlacement::At({0, 0}, {20, 20}, {300, 80}));
    hud.CreateChild("Coins").AddComponent<TextLabel>("12");
    Box(main, "Bar", UiPlacement::Row(1, -30, 20, 100)).GetComponent<Image>()->SetFillAmount(0.6f);
    PressableBox(main, "Play", {UiPlacement::At({1, 1}, {-20, -20}, {200, 90})})
        .GetComponent<UiRect>()
        ->portraitPlacement = UiPlacement::At({0.5f, 1}, {0, -40}, {400, 120});
    PressableBox(main, "Hidden", UiPlacement::At({0, 1}, {20, -20}, {200, 90})).SetActive(false);
    PressableBox(main, "Scaled", UiPlacement::At({0.5f, 0}, {0, 20}, {200, 60}))
        .transform()
        .SetLocalScale({1.2f, 0.8f, 1});
    SceneObject& list = Box(main, "List", UiPlacement::At({0, 0.5f}, {20, 0}, {360, 420}));
    // Leaves out 60 at the top for the title and 10 at the bottom, so 420 - 60 - 10 = 350 of the
    // list's height shows the scrolled content.
    list.AddComponent<ScrollView>(UiPlacement{{0, 0}, {1, 1}, {0, 60}, {0, -10}});
    Box(list, "Title", UiPlacement::Row(0, 0, 60)).AddComponent<UiPinned>();
    for (int i = 0; i < 6; ++i) {
        // Item 0 spans 60 to 160 and item 5 spans 610 to 710, and the chips below end at 830, far
        // past the viewport's bottom at 410, so the list has room to scroll.
        const float top = 60 + 110 * static_cast<float>(i);
        PressableBox(list, "Item" + std::to_string(i),
                     {{0, 0}, {1, 0}, {10, top}, {-10, top + 100}});
    }
    SceneObject& chips = Box(list, "Chips", {{0, 0}, {1, 0}, {10, 730}, {-10, 830}});
    chips.AddComponent<ScrollView>().horizontal = true;
    chips.GetComponent<ScrollView>()->vertical = false;
    for (int i = 0; i < 5; ++i) {
        // Chip 4 spans 610 to 750 in a row only 340 wide (360 less 10 on each side), so the chips
        // can scroll sideways.
        const float left = 10 + 150 * static_cast<float>(i);
        PressableBox(chips, "Chip" + std::to_string(i),
                     {{0, 0}, {0, 1}, {left, 10}, {left + 140, -10}});
    }
    PressableBox(main, "Pause", UiPlacement::At({1, 0}, {-20, 20}, {80, 80}))
        .AddComponent<UiAboveModal>();
    SceneObject& notice = Box(main, "Notice", UiPlacement::At({0.5f, 0}, {0, 120}, {400, 60}));
    notice.AddComponent<UiPassThrough>();
    // No UiCanvas and not named Canvas, so it starts as a root the tree leaves out; the
    // rootRenamedCanvas and rootMadeCanvas cases turn it into one the tree reads.
    SceneObject& world = scene.CreateObject("World");
    Box(world, "Sign", UiPlacement::Fill());
    SceneObject& named = scene.CreateObject("Canvas");
    PressableBox(named, "Corner", UiPlacement::At({1, 1}, {-10, -10}, {100, 100}));
}

// Compares by index, so the order has to match as well as the contents. The fatal size checks keep
// the loops inside both lists, but they end only this helper: the caller still goes on to the hit
// tests.
void ExpectSameNodes(const engine::UiTree& built, const engine::UiTree& fresh) {
    ASSERT_EQ(built.nodes().size(), fresh.nodes().size());
    for (std::size_t i = 0; i < fresh.nodes().size(); ++i) {
        const engine::UiNode &a = built.nodes()[i], &b = fresh.nodes()[i];
        SCOPED_TRACE("node " + std::to_string(i) + " (" + b.object->name() + ")");
        EXPECT_EQ(a.object, b.object);
        EXPECT_EQ(a.rect, b.rect);
        EXPECT_EQ(a.scale, b.scale);
        EXPECT_EQ(a.parent, b.parent);
        EXPECT_EQ(a.portrait, b.portrait);
        EXPECT_EQ(a.clip, b.clip);
        EXPECT_EQ(a.scrollArea, b.scrollArea);
    }
    ASSERT_EQ(built.scrollAreas().size(), fresh.scrollAreas().size());
    for (std::size_t i = 0; i < fresh.scrollAreas().size(); ++i) {
        const engine::UiScrollArea &a = built.scrollAreas()[i], &b = fresh.scrollAreas()[i];
        EXPECT_EQ(a.node, b.node);
        EXPECT_EQ(a.view, b.view);
        EXPECT_EQ(a.viewport, b.viewport);
        const auto barsA = built.ScrollIndicators(a), barsB = fresh.ScrollIndicators(b);
        EXPECT_EQ(barsA.vertical, barsB.vertical);
        EXPECT_EQ(barsA.horizontal, barsB.horizontal);
    }
    const engine::UiScrollArea *frontA = built.FrontModalScrollArea(),
                               *frontB = fresh.FrontModalScrollArea();
    EXPECT_EQ(frontA ? frontA->node : -1, frontB ? frontB->node : -1);
}

void ExpectSameHits(const engine::UiTree& built, const engine::UiTree& fresh, int width,
                    int height) {
    // Mismatches are counted and reported once; at 1280 by 720 the grid has 128 x 72 = 9216
    // points, each of which could otherwise print its own failure.
    int differ = 0;
    for (int y = 5; y < height; y += 10)
        for (int x = 5; x < width; x += 10) {
            const Vector2 at{static_cast<float>(x), static_cast<float>(y)};
            const engine::UiHit a = built.HitTest(at), b = fresh.HitTest(at);
            if (a.button != b.button || a.field != b.field || a.scroll != b.scroll ||
                a.scrollScale != b.scrollScale)
                ++differ;
        }
    EXPECT_EQ(differ, 0) << "points where a press reaches something else";
}

struct Change {
    const char* name;
    // Runs in the frame between the two builds, on the scene as BuildScene made it.
    std::function<void(Scene& scene)> run;
    // Only the second build uses these; the first has kWidth by kHeight in every case. 1600 by 900
    // keeps the shape at 1.25 times the size, while 720 by 1280 is upright and brings in the
    // portrait placements.
    int width = kWidth, height = kHeight;  // the second build's surface
};
// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of Change. Without it a case would be printed as raw bytes.
void PrintTo(const Change& c, std::ostream* out) {
    *out << c.name;
}

SceneObject& Path(Scene& scene, const char* path) {
    // The lookup has to reach inactive objects too: hiddenPanelShown asks for Main/Hidden while it
    // is off. A wrong path throws with its text instead of handing back a null.
    SceneObject* o = scene.Find(path);
    if (!o) throw std::runtime_error(std::string("no ") + path);
    return *o;
}
template <class T>
T& On(Scene& scene, const char* path) {
    T* c = Path(scene, path).GetComponent<T>();
    if (!c) throw std::runtime_error(std::string("nothing of that kind on ") + path);
    return *c;
}

class UiTreeRebuildTest : public EngineTest, public ::testing::WithParamInterface<Change> {};

TEST_P(UiTreeRebuildTest, BuildAfterTheGamesCodeGivesWhatAFreshTreeGives) {
    Scene& scene = LoadScene(BuildScene);
    Frames(1);
    engine::UiTree tree;
    tree.Build(scene, kWidth, kHeight);  // as the events of a frame see the scene
    tree.Clear();
    const Change& change = GetParam();
    // tree goes on from one Build to the next, while fresh is made anew for each comparison and
    // has nothing earlier to reuse. The active scene is asked for each time because a change may
    // have loaded another.
    const auto expectFresh = [&](const char* when) {
        SCOPED_TRACE(when);
        const Scene& now = SceneManager::ActiveScene();
        tree.Build(now, change.width, change.height);  // as the picture's drawing sees it
        engine::UiTree fresh;
        fresh.Build(now, change.width, change.height);
        ExpectSameNodes(tree, fresh);
        ExpectSameHits(tree, fresh, change.width, change.height);
    };
    // Everything is captured by reference, which holds because the frame below runs the function
    // before the test returns. The first comparison happens inside that frame, when a destruction
    // or a scene load just asked for may not have taken effect yet.
    Path(scene, "Main").GetComponent<GameCode>()->run = [&] {
        change.run(SceneManager::ActiveScene());
        expectFresh("in the frame");
    };
    Frames(1);  // ends with what was destroyed gone, a scene loaded
    expectFresh("after the frame");
}

const Change kChanges[] = {
    {"nothing", [](Scene&) {}},
    // What objects there are, and in what order.
    {"panelHidden", [](Scene& s) { Path(s, "Main/Play").SetActive(false); }},
    {"hiddenPanelShown", [](Scene& s) { Path(s, "Main/Hidden").SetActive(true); }},
    {"listHiddenWithItsItems", [](Scene& s) { Path(s, "Main/List").SetActive(false); }},
    {"dialogClosed", [](Scene& s) { Path(s, "Main/Dialog").SetActive(false); }},
    {"emptyObjectMade", [](Scene& s) { Path(s, "Main/List").CreateChild("Spacer"); }},
    {"objectMade",
     [](Scene& s) {
         // Ends at 990, below the chips' 830, so the list's content gets longer as well as gaining
         // a child.
         PressableBox(Path(s, "Main/List"), "New", {{0, 0}, {1, 0}, {0, 900}, {0, 990}});
     }},
    {"rootMade",
     [](Scene& s) {
         SceneObject& root = s.CreateObject("Late");
         root.AddComponent<UiCanvas>();
         PressableBox(root, "Over", UiPlacement::Fill());
     }},
    {"objectDestroyed", [](Scene& s) { Path(s, "Main/List/Item1").Destroy(); }},
    {"dialogDestroyed", [](Scene& s) { Path(s, "Main/Dialog").Destroy(); }},
    {"canvasDestroyed", [](Scene& s) { Path(s, "Canvas").Destroy(); }},
    {"sceneLoaded",
     [](Scene&) {
         // The new scene has to be registered before it is loaded by name. Its one root is a
         // canvas by name alone, without the component.
         SceneManager::RegisterScene("Other", [](Scene& other) {
             SceneObject& canvas = other.CreateObject("Canvas");
             PressableBox(canvas, "Only", UiPlacement::At({0.5f, 0.5f}, {0, 0}, {300, 300}));
         });
         SceneManager::LoadScene("Other");
     }},
    {"sameSceneLoadedAgain", [](Scene&) { SceneManager::LoadScene("Test"); }},
    // Which components there are and which are enabled.
    {"madeModal", [](Scene& s) { Path(s, "Main/Play").AddComponent<UiModal>(); }},
    {"modalNoMore", [](Scene& s) { On<UiModal>(s, "Main/Dialog").SetEnabled(false); }},
    {"modalRemoved", [](Scene& s) { On<UiModal>(s, "Main/Dialog/Sub").Destroy(); }},
    {"aboveModalNoMore", [](Scene& s) { On<UiAboveModal>(s, "Main/Pause").SetEnabled(false); }},
    {"madeAboveModal", [](Scene& s) { Path(s, "Main/Hud").AddComponent<UiAboveModal>(); }},
    {"madeScrollable",
     [](Scene& s) { Path(s, "Main/Hud").AddComponent<ScrollView>(UiPlacement::Fill(10)); }},
    {"scrollViewOff", [](Scene& s) { On<ScrollView>(s, "Main/List").SetEnabled(false); }},
    {"innerScrollViewRemoved", [](Scene& s) { On<ScrollView>(s, "Main/List/Chips").Destroy(); }},
    {"titleUnpinned", [](Scene& s) { On<UiPinned>(s, "Main/List/Title").SetEnabled(false); }},
    {"itemPinned", [](Scene& s) { Path(s, "Main/List/Item0").AddComponent<UiPinned>(); }},
    {"placementOff", [](Scene& s) { On<UiRect>(s, "Main/Play").SetEnabled(false); }},
    {"placementRemoved", [](Scene& s) { On<UiRect>(s, "Main/Dialog/Ok").Destroy(); }},
    {"placementAdded",
     [](Scene& s) { Path(s, "Main/Hud/Coins").AddComponent<UiRect>(UiPlacement::Fill(20)); }},
    {"rootRenamedCanvas", [](Scene& s) { Path(s, "World").SetName("Canvas"); }},
    {"canvasRenamed", [](Scene& s) { Path(s, "Canvas").SetName("Board"); }},
    {"rootMadeCanvas", [](Scene& s) { Path(s, "World").AddComponent<UiCanvas>(); }},
    // Where things are.
    {"moved",
     [](Scene& s) {
         On<UiRect>(s, "Main/Play").placement = UiPlacement::At({0.5f, 0.5f}, {0, 0}, {600, 300});
     }},
    {"scaled",
     [](Scene& s) {
         Path(s, "Main/Hud").transform().SetLocalScale({2, 2, 1});
     }},
    {"listScrolled",
     [](Scene& s) {
         On<ScrollView>(s, "Main/List").ScrollTo({0, 150});
     }},
    {"chipsScrolled",
     [](Scene& s) {
         On<ScrollView>(s, "Main/List/Chips").ScrollTo({200, 0});
     }},
    {"listFlung",
     [](Scene& s) {
         // The comparison in the frame sees the list after this jump to 40; the one after the
         // frame sees it wherever the fling has brought it by then.
         On<ScrollView>(s, "Main/List").ScrollTo({0, 40});
         On<ScrollView>(s, "Main/List").Fling({0, 2000});
     }},
    {"revealAsked",
     [](Scene& s) { On<ScrollView>(s, "Main/List").Reveal(Path(s, "Main/List/Item5")); }},
    {"viewportChanged",
     [](Scene& s) { On<ScrollView>(s, "Main/List").viewport = UiPlacement::Fill(40); }},
    {"scrollsTheOtherWay",
     [](Scene& s) {
         // BuildScene left these the other way round, so both flags flip. No object or component
         // comes or goes; only values on an existing component change.
         ScrollView& chips = On<ScrollView>(s, "Main/List/Chips");
         chips.horizontal = false;
         chips.vertical = true;
     }},
    {"referenceResolution",
     [](Scene& s) {
         // Both sides of the surface are now two thirds of the reference (1280 / 1920 and 720 /
         // 1080), where they were equal to it before.
         On<UiCanvas>(s, "Main").referenceResolution = {1920, 1080};
     }},
    {"resized", [](Scene&) {}, 1600, 900},
    {"turnedUpright", [](Scene&) {}, 720, 1280},
    {"portraitPlacementDropped",
     [](Scene& s) { On<UiRect>(s, "Main/Play").portraitPlacement.reset(); }, 720, 1280},
    // What takes a press.
    {"imageClear", [](Scene& s) { On<Image>(s, "Main/Play").SetColor(Color::Clear()); }},
    {"imageEmpty", [](Scene& s) { On<Image>(s, "Main/Bar").SetFillAmount(0); }},
    {"buttonOff", [](Scene& s) { On<Button>(s, "Main/Dialog/Ok").SetEnabled(false); }},
    {"fieldOff", [](Scene& s) { On<InputField>(s, "Main/Dialog/Name").SetEnabled(false); }},
    {"passThroughOff", [](Scene& s) { On<UiPassThrough>(s, "Main/Notice").SetEnabled(false); }},
};

INSTANTIATE_TEST_SUITE_P(Changes, UiTreeRebuildTest, ::testing::ValuesIn(kChanges),
                         [](const auto& info) { return std::string(info.param.name); });

using UiTreeTest = EngineTest;

// What the walk found is laid out again while nothing it found changed: a list that flings, a
// bar that fills, a panel that moves or grows, a turned screen.
TEST_F(UiTreeTest, LayingOutAgainWalksNoSceneWhileItsStructureStays) {
    Scene& scene = LoadScene(BuildScene);
    engine::UiTree tree;
    tree.Build(scene, kWidth, kHeight);
    // The first build has to walk the scene once; the same count after the loop means that none of
    // the ten builds there did so again.
    ASSERT_EQ(tree.walks(), 1u);
    On<ScrollView>(scene, "Main/List").Fling({0, 3000});
    for (int frame = 0; frame < 10; ++frame) {
        Frames(1);
        // Goes from 0 to 0.9 over the ten frames, so the bar is quite empty in the first: an image
        // that stops or starts showing must not need a walk.
        On<Image>(scene, "Main/Bar").SetFillAmount(0.1f * static_cast<float>(frame));
        On<UiRect>(scene, "Main/Play").placement.offsetMin.x -= 5;
        Path(scene, "Main/Hud")
            .transform()
            .SetLocalScale({1 + 0.1f * static_cast<float>(frame), 1, 1});
        // Even frames are upright, 720 by 1280, and odd ones 1280 by 720, so the surface turns at
        // each build and the portrait placements come and go.
        tree.Build(scene, frame % 2 ? kWidth : kHeight, frame % 2 ? kHeight : kWidth);
    }
    EXPECT_EQ(tree.walks(), 1u);
    // The walk count alone would also hold for a tree that kept stale places, so the result is
    // compared with a fresh tree at the same size.
    engine::UiTree fresh;
    fresh.Build(scene, kWidth, kHeight);
    tree.Build(scene, kWidth, kHeight);
    ExpectSameNodes(tree, fresh);
}

}  // namespace
}  // namespace qw::test

namespace qw::test {
namespace {

struct PictureChange {
    const char* name;
    std::function<void(SceneObject& canvas)> run;
};
void PrintTo(const PictureChange& c, std::ostream* out) {
    *out << c.name;
}

// In the real window: the game's code changes the UI in the frame between the events and the
// picture, and the picture shows it as a tree that walks the scene anew draws it.
class UiTreePictureTest : public WindowTest, public ::testing::WithParamInterface<PictureChange> {};

TEST_P(UiTreePictureTest, PictureAfterTheGamesCodeIsTheFreshTreesPicture) {
    SceneObject* canvas = nullptr;
    LoadUi([&](SceneObject& c) {
        canvas = &c;
        c.AddComponent<GameCode>();
        AddBox(c, "Red", UiPlacement::At({0, 0}, {100, 100}, {300, 200}), {0.9f, 0.1f, 0.1f, 1});
        AddBox(c, "Green", UiPlacement::At({1, 1}, {-100, -100}, {300, 200}), {0.1f, 0.8f, 0.2f, 1})
            .SetActive(false);
        SceneObject& list =
            AddBox(c, "List", UiPlacement::At({0.5f, 0.5f}, {0, 0}, {300, 300}), {1, 1, 1, 1});
        list.AddComponent<ScrollView>();
        for (int i = 0; i < 6; ++i) {
            const float top = 10 + 100 * static_cast<float>(i);
            // Blue alternates between 0 and 0.9, so neighbours differ, and scrolling by 150, one
            // and a half items, changes the picture.
            AddBox(list, "Item" + std::to_string(i), {{0, 0}, {1, 0}, {10, top}, {-10, top + 80}},
                   {0.2f, 0.3f, 0.9f * static_cast<float>(i % 2), 1});
        }
    });
    Step(2);
    const engine::FrameImage before = Capture();
    canvas->GetComponent<GameCode>()->run = [&] { GetParam().run(*canvas); };
    Step();
    const engine::FrameImage shown = Capture();
    engine::NoteSceneStructureChange();  // the next picture's tree walks the scene anew
    // There is no Step between this capture and the one before, so the game's code has not run
    // again and a difference points to the tree.
    const engine::FrameImage fresh = Capture();
    // Without this check a change that shows nothing would pass, since three equal pictures also
    // match. Each picture case therefore has to alter some pixel.
    EXPECT_NE(shown.rgba, before.rgba) << "the change shows";
    EXPECT_EQ(shown.rgba, fresh.rgba);
}

const PictureChange kPictureChanges[] = {
    {"shown", [](SceneObject& c) { c.FindChild("Green")->SetActive(true); }},
    {"hidden", [](SceneObject& c) { c.FindChild("Red")->SetActive(false); }},
    {"made",
     [](SceneObject& c) {
         AddBox(c, "Blue", UiPlacement::At({0, 1}, {100, -100}, {200, 200}), {0.1f, 0.1f, 0.9f, 1});
     }},
    {"destroyed", [](SceneObject& c) { c.FindChild("Red")->Destroy(); }},
    {"madeModal", [](SceneObject& c) { c.FindChild("Red")->AddComponent<UiModal>(); }},
    {"placementOff",
     [](SceneObject& c) { c.FindChild("Red")->GetComponent<UiRect>()->SetEnabled(false); }},
    {"moved",
     [](SceneObject& c) {
         c.FindChild("Red")->GetComponent<UiRect>()->placement =
             UiPlacement::At({0, 0}, {200, 300}, {300, 200});
     }},
    {"scrolled",
     [](SceneObject& c) {
         // The items end at 590 in a list 300 high, so 150 lies within the 290 that do not fit.
         c.FindChild("List")->GetComponent<ScrollView>()->ScrollTo({0, 150});
     }},
};

// The prefix Changes also serves UiTreeRebuildTest; the suite name is part of a test's full name,
// so shared case names such as moved stay apart.
INSTANTIATE_TEST_SUITE_P(Changes, UiTreePictureTest, ::testing::ValuesIn(kPictureChanges),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qw::test

#include <SDL_image.h>
#include <gmock/gmock.h>

#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "WindowTest.h"
#include "platform/Camera.h"
#include "platform/Clock.h"
#include "platform/Physics3D.h"
#include "platform/Sprites.h"
#include "platform/WorldLook.h"

// What the window draws of the sea, of plants and of sprites: waves that move with game time,
// foliage that bends away from the actor the shader values name, and a sprite's own picture
// after it changes.
namespace qw::test {
namespace {

class WorldEffectsTest : public WindowTest {
  protected:
    // Pixels that differ by more than `tolerance` in some channel.
    static int Changed(const engine::FrameImage& a, const engine::FrameImage& b,
                       float tolerance = 0.03f) {
        int changed = 0;
        for (int y = 0; y < a.height; y += 2)
            for (int x = 0; x < a.width; x += 2)
                changed += !Near(a.At(x, y), b.At(x, y), tolerance);
        return changed;
    }
    // An orthographic camera ten units in front of the origin, looking at it, four units high.
    static void AddEye(Scene& s) {
        auto& eye = s.CreateObject("Eye");
        eye.transform().SetPosition({0, 0, -10});
        eye.AddComponent<Camera>().SetOrthographicSize(2);
    }
};

// A small piece of ground far to the side, so the view is all sea under a camera looking down
// at it from above.
TEST_F(WorldEffectsTest, TheSeaMovesWithGameTimeAndStandsStillWhilePaused) {
    LoadScene([](Scene& s) {
        auto& ground = s.CreateObject("Ground");
        ground.transform().SetPosition({300, 0, 300});
        ground.AddComponent<TerrainCollider3D>().SetHeightfield(2, 2, std::vector<float>(4, 0),
                                                                {1, 1});
        ground.AddComponent<TerrainLook>();
        auto& eye = s.CreateObject("Eye");
        eye.transform().SetPosition({0, 6, -12});
        eye.transform().SetRotation(Quaternion::Euler(25, 0, 0));
        Camera& camera = eye.AddComponent<Camera>();
        camera.SetOrthographic(false);
    });
    Step(2);
    const engine::FrameImage before = Capture();
    // Blue, not one flat colour.
    const Color middle = before.At(before.width / 2, before.height * 3 / 4);
    EXPECT_GT(middle.b, middle.r + 0.1f);
    Step(30);
    const engine::FrameImage later = Capture();
    EXPECT_GT(Changed(before, later), before.width * before.height / 4 / 10);

    Clock::SetTimeScale(0);
    Step(1);
    const engine::FrameImage paused = Capture();
    Step(30);
    EXPECT_EQ(Changed(paused, Capture(), 0.004f), 0);
    Clock::SetTimeScale(1);
}

// A tall plain plant in front of an orthographic camera: with the actor to its left, its top
// leans right; its bottom row stays where it was.
TEST_F(WorldEffectsTest, FoliageBendsAwayFromTheActorFromItsRootUp) {
    LoadScene([](Scene& s) {
        auto& eye = s.CreateObject("Eye");
        eye.transform().SetPosition({0, 1, -10});
        eye.AddComponent<Camera>().SetOrthographicSize(2);
        auto& plant = s.CreateObject("Plant");
        plant.AddComponent<SpriteRenderer>().SetColor({0.1f, 0.8f, 0.2f, 1});
        SpriteLook& look = plant.AddComponent<SpriteLook>();
        look.plainSize = {1, 2};
        look.foliage = true;
    });
    Clock::SetTimeScale(0);  // the wind's sway stands still, so the pictures differ by the push
    const auto columnOfGreen = [](const engine::FrameImage& image, int y) {
        long sum = 0, count = 0;
        for (int x = 0; x < image.width; ++x) {
            const Color c = image.At(x, y);
            if (c.g > 0.5f && c.r < 0.4f) sum += x, ++count;
        }
        return count ? static_cast<float>(sum) / count : -1.0f;
    };
    ShaderGlobals::SetFloat("_InteractionStrength", 0);
    Step(2);
    const engine::FrameImage upright = Capture();
    ShaderGlobals::SetVector("_ActorPosition", {-0.6f, 0, 0, 0});
    ShaderGlobals::SetFloat("_InteractionRadius", 2);
    ShaderGlobals::SetFloat("_InteractionStrength", 50);
    Step(1);
    const engine::FrameImage bent = Capture();
    Clock::SetTimeScale(1);

    const int top = upright.height * 3 / 10, bottom = upright.height * 7 / 10;
    ASSERT_GT(columnOfGreen(upright, top), 0);
    EXPECT_GT(columnOfGreen(bent, top) - columnOfGreen(upright, top), 20);
    EXPECT_NEAR(columnOfGreen(bent, bottom), columnOfGreen(upright, bottom), 12);
}

// Sprites are left out of a picture only when nothing of them can show: one that reaches just
// into the view at its left edge is drawn, and so is a plant standing just outside it whose top
// the actor pushes into it.
TEST_F(WorldEffectsTest, SpritesReachingIntoTheViewAreDrawn) {
    const Color kRed{0.9f, 0.1f, 0.1f, 1}, kGreen{0.1f, 0.8f, 0.2f, 1};
    SpriteRenderer* box = nullptr;
    SpriteRenderer* plant = nullptr;
    LoadScene([&](Scene& s) {
        AddEye(s);
        // A plain sprite of `colour`, `size` units, its pivot at `pivot`.
        auto plain = [&](const char* name, Color colour, Vector2 size, Vector2 pivot) {
            auto& object = s.CreateObject(name);
            auto& renderer = object.AddComponent<SpriteRenderer>();
            renderer.SetColor(colour);
            SpriteLook& look = object.AddComponent<SpriteLook>();
            look.plainSize = size;
            look.pivot = pivot;
            return std::pair<SpriteRenderer*, SpriteLook*>{&renderer, &look};
        };
        box = plain("Box", kRed, {1, 1}, {0.5f, 0.5f}).first;
        auto [renderer, look] = plain("Plant", kGreen, {0.4f, 2}, {0.5f, 0});
        plant = renderer;
        look->foliage = true;
    });
    Clock::SetTimeScale(0);
    ShaderGlobals::SetFloat("_InteractionStrength", 0);
    Step(1);
    const engine::FrameImage first = Capture();
    // The view's left edge in world x, from its height of four units.
    const float edge = -2.0f * static_cast<float>(first.width) / static_cast<float>(first.height);
    const float pixelsPerUnit = static_cast<float>(first.height) / 4;
    // The box's right fifth lies in view, below the middle; the plant's right side stands 0.3
    // units left of the view, above the middle.
    box->transform().SetPosition({edge - 0.3f, -1, 0});
    plant->transform().SetPosition({edge - 0.5f, -0.5f, 0});
    auto shows = [&](const engine::FrameImage& image, float worldY, Color colour) {
        const int y = static_cast<int>(image.height / 2 - worldY * pixelsPerUnit);
        return Near(image.At(2, y), colour, 0.05f);
    };
    Step(1);
    const engine::FrameImage upright = Capture();
    EXPECT_TRUE(shows(upright, -1, kRed));
    EXPECT_FALSE(shows(upright, 1.0f, kGreen));
    // Pushed from its left, the plant's top leans about half a unit into the view.
    ShaderGlobals::SetVector("_ActorPosition", {edge - 1.0f, 0, 0, 0});
    ShaderGlobals::SetFloat("_InteractionRadius", 2);
    ShaderGlobals::SetFloat("_InteractionStrength", 50);
    Step(1);
    const engine::FrameImage pushed = Capture();
    ShaderGlobals::SetFloat("_InteractionStrength", 0);
    Clock::SetTimeScale(1);
    EXPECT_TRUE(shows(pushed, 1.0f, kGreen));
}

// A sprite switched to another picture shows it, also when its new asset takes the address of
// one that was freed.
TEST_F(WorldEffectsTest, ASpriteShowsThePictureOfItsCurrentAsset) {
    auto picture = [&](const std::string& name, Uint8 r, Uint8 g, Uint8 b) {
        const std::string path = (tempDir() / name).string();
        SDL_Surface* surface =
            SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_ABGR8888);
        EXPECT_NE(surface, nullptr);
        *static_cast<Uint32*>(surface->pixels) = SDL_MapRGBA(surface->format, r, g, b, 255);
        EXPECT_EQ(IMG_SavePNG(surface, path.c_str()), 0);
        SDL_FreeSurface(surface);
        return path;
    };
    const std::string red = picture("red.png", 255, 0, 0), blue = picture("blue.png", 0, 0, 255);
    const Color kRed{1, 0, 0, 1}, kBlue{0, 0, 1, 1};
    SpriteRenderer* renderer = nullptr;
    LoadScene([&](Scene& s) {
        AddEye(s);
        auto& thing = s.CreateObject("Thing");
        renderer = &thing.AddComponent<SpriteRenderer>();
        SpriteLook& look = thing.AddComponent<SpriteLook>();
        look.pixelsPerUnit = 1;
        look.pivot = {0.5f, 0.5f};
    });
    auto middle = [&] {
        Step(1);
        const engine::FrameImage image = Capture();
        return image.At(image.width / 2, image.height / 2);
    };
    auto asset = [](const std::string& path) {
        return std::make_shared<const SpriteAsset>(SpriteAsset{path, 1, 1});
    };
    Sprite first = asset(red);
    renderer->SetSprite(first);
    EXPECT_TRUE(Near(middle(), kRed, 0.05f));
    renderer->SetSprite(asset(blue));
    EXPECT_TRUE(Near(middle(), kBlue, 0.05f));
    renderer->SetSprite(first);
    EXPECT_TRUE(Near(middle(), kRed, 0.05f));

    // Assets made in one place in turn, each after the one before is gone: the same address.
    alignas(SpriteAsset) static unsigned char place[sizeof(SpriteAsset)];
    auto inPlace = [](const std::string& path) {
        return std::shared_ptr<const SpriteAsset>(new (place) SpriteAsset{path, 1, 1},
                                                  [](const SpriteAsset* a) { a->~SpriteAsset(); });
    };
    for (int i = 0; i < 4; ++i) {
        renderer->SetSprite(nullptr);
        renderer->SetSprite(inPlace(i % 2 ? red : blue));
        EXPECT_TRUE(Near(middle(), i % 2 ? kRed : kBlue, 0.05f)) << i;
    }
    renderer->SetSprite(nullptr);
}

// What decides whether and how a sprite is drawn takes effect in the next picture, also where
// the drawer keeps its walk over the sprites between pictures: its object hidden and shown, the
// renderer and its look switched off and on, a look added, changed or destroyed.
TEST_F(WorldEffectsTest, ChangesToASpritesObjectAndLookShowInTheNextPicture) {
    const Color kRed{0.9f, 0.1f, 0.1f, 1};
    SceneObject* thing = nullptr;
    SpriteRenderer* renderer = nullptr;
    LoadScene([&](Scene& s) {
        AddEye(s);
        thing = &s.CreateObject("Thing");
        renderer = &thing->AddComponent<SpriteRenderer>();
        renderer->SetColor(kRed);
    });
    // Red at the middle, and at 0.8 units to the right of it (the default look's plain disc
    // is half a unit wide, a look of two units reaches there).
    auto shown = [&] {
        Step(1);
        const engine::FrameImage image = Capture();
        const int unit = image.height / 4;
        // The default look's pivot is at the bottom middle: the disc stands on the origin.
        const int y = image.height / 2 - unit / 8;
        return std::pair<bool, bool>{
            Near(image.At(image.width / 2, y), kRed, 0.08f),
            Near(image.At(image.width / 2 + unit * 4 / 5, y), kRed, 0.08f)};
    };
    using Shows = std::pair<bool, bool>;
    EXPECT_EQ(shown(), (Shows{true, false}));
    thing->SetActive(false);
    EXPECT_EQ(shown(), (Shows{false, false}));
    thing->SetActive(true);
    EXPECT_EQ(shown(), (Shows{true, false}));
    renderer->SetEnabled(false);
    EXPECT_EQ(shown(), (Shows{false, false}));
    renderer->SetEnabled(true);
    SpriteLook& look = thing->AddComponent<SpriteLook>();
    look.plainSize = {2, 2};
    look.pivot = {0.5f, 0.5f};
    EXPECT_EQ(shown(), (Shows{true, true}));
    look.plainSize = {0.5f, 0.5f};
    EXPECT_EQ(shown(), (Shows{true, false}));
    look.plainSize = {2, 2};
    look.SetEnabled(false);
    EXPECT_EQ(shown(), (Shows{true, false}));
    look.SetEnabled(true);
    EXPECT_EQ(shown(), (Shows{true, true}));
    look.Destroy();
    EXPECT_EQ(shown(), (Shows{true, false}));
    thing->Destroy();
    EXPECT_EQ(shown(), (Shows{false, false}));
}

}  // namespace
}  // namespace qw::test

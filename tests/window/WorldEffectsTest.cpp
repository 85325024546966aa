#include <gmock/gmock.h>

#include <vector>

#include "WindowTest.h"
#include "platform/Camera.h"
#include "platform/Clock.h"
#include "platform/Physics3D.h"
#include "platform/Sprites.h"
#include "platform/WorldLook.h"

// What the window draws of the sea and of plants: waves that move with game time, and foliage
// that bends away from the actor the shader values name.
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

}  // namespace
}  // namespace qw::test

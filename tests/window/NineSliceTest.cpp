#include <SDL.h>
#include <SDL_image.h>

#include <memory>
#include <string>

#include "WindowTest.h"

// A sprite with a border stretched over a large rectangle keeps its border's size.
namespace qw::test {
namespace {

constexpr Color kRed{1, 0, 0, 1};
constexpr Color kGreen{0, 1, 0, 1};

class NineSliceTest : public WindowTest {
  protected:
    // A 24 × 24 picture for a border of 6: a red frame 3 pixels wide, the rest green, so that the
    // slices meet in one colour.
    std::string FramePicture() {
        const std::string path = (tempDir() / "frame.png").string();
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 24, 24, 32, SDL_PIXELFORMAT_ABGR8888);
        EXPECT_NE(s, nullptr);
        auto* pixels = static_cast<Uint32*>(s->pixels);
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x) {
                const bool frame = x < 3 || y < 3 || x >= 21 || y >= 21;
                pixels[y * 24 + x] = frame ? SDL_MapRGBA(s->format, 255, 0, 0, 255)
                                           : SDL_MapRGBA(s->format, 0, 255, 0, 255);
            }
        EXPECT_EQ(IMG_SavePNG(s, path.c_str()), 0);
        SDL_FreeSurface(s);
        return path;
    }
};

TEST_F(NineSliceTest, BorderKeepsItsSizeWhenStretched) {
    const std::string path = FramePicture();
    const UiPlacement box = UiPlacement::At({0.5f, 0.5f}, {0, 0}, {480, 240});
    LoadUi([&](SceneObject& canvas) {
        auto sprite = std::make_shared<SpriteAsset>(SpriteAsset{path, 24, 24, 6});
        AddBox(canvas, "Panel", box, Color::White()).GetComponent<Image>()->SetSprite(sprite);
    });
    Step();
    const auto image = Capture();
    const ScreenRect r = Placed(box);
    const float px = r.width / 480;  // window pixels per reference pixel
    const float cy = r.Center().y, cx = r.Center().x;
    // Stretched whole, the frame would be 60 reference pixels wide on the left and right.
    EXPECT_TRUE(Near(image.At(r.x + 1.5f * px, cy), kRed, 0.1f));
    EXPECT_TRUE(Near(image.At(r.x + 8 * px, cy), kGreen, 0.1f));
    EXPECT_TRUE(Near(image.At(r.Right() - 1.5f * px, cy), kRed, 0.1f));
    EXPECT_TRUE(Near(image.At(r.Right() - 8 * px, cy), kGreen, 0.1f));
    EXPECT_TRUE(Near(image.At(cx, r.y + 1.5f * px), kRed, 0.1f));
    EXPECT_TRUE(Near(image.At(cx, r.y + 8 * px), kGreen, 0.1f));
    EXPECT_TRUE(Near(image.At(cx, r.Bottom() - 1.5f * px), kRed, 0.1f));
}

TEST_F(NineSliceTest, FillShrinksThePanelAndKeepsBothEnds) {
    const std::string path = FramePicture();
    const UiPlacement box = UiPlacement::At({0.5f, 0.5f}, {0, 0}, {480, 120});
    LoadUi([&](SceneObject& canvas) {
        Image& bar = *AddBox(canvas, "Bar", box, Color::White()).GetComponent<Image>();
        bar.SetSprite(std::make_shared<SpriteAsset>(SpriteAsset{path, 24, 24, 6}));
        bar.SetFillAmount(0.5f);
    });
    Step();
    const auto image = Capture();
    const ScreenRect r = Placed(box);
    const float px = r.width / 480;
    const float end = r.x + r.width / 2, cy = r.Center().y;
    EXPECT_TRUE(Near(image.At(end - 1.5f * px, cy), kRed, 0.1f));  // the right edge, moved in
    EXPECT_TRUE(Near(image.At(end - 8 * px, cy), kGreen, 0.1f));
    EXPECT_TRUE(Near(image.At(r.x + 1.5f * px, cy), kRed, 0.1f));
    EXPECT_TRUE(Near(image.At(end + 3 * px, cy), clearColor(), 0.02f));
}

}  // namespace
}  // namespace qw::test

#include <epoxy/gl.h>

#include <cstdint>
#include <vector>

#include "WindowTest.h"
#include "engine/window/SpriteAtlas.h"

// Pictures in an atlas sample as from textures of their own: their edges repeated round them
// and, at every mip level, nothing of their neighbours.
namespace qw::test {
namespace {

using engine::SpriteAtlas;

class AtlasTest : public WindowTest {
  protected:
    // The page's texels at `level`, rows from the top of the texture (v = 0).
    std::vector<std::uint8_t> Level(unsigned texture, int level) {
        const int side = SpriteAtlas::kPageSize >> level;
        std::vector<std::uint8_t> texels(static_cast<std::size_t>(side) * side * 4);
        glBindTexture(GL_TEXTURE_2D, texture);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        return texels;
    }
    static const std::uint8_t* At(const std::vector<std::uint8_t>& texels, int level, int x,
                                  int y) {
        const int side = SpriteAtlas::kPageSize >> level;
        return &texels[(static_cast<std::size_t>(y) * side + x) * 4];
    }
};

std::vector<std::uint8_t> Plain(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    std::vector<std::uint8_t> pixels;
    for (int i = 0; i < w * h; ++i) pixels.insert(pixels.end(), {r, g, b, 255});
    return pixels;
}

TEST_F(AtlasTest, PicturesShareAPageWithEdgesRepeatedAndOwnMipLevels) {
    SpriteAtlas atlas;
    // A 10 × 6 green picture with a red left column, beside a blue one.
    std::vector<std::uint8_t> edged = Plain(10, 6, 0, 255, 0);
    for (int y = 0; y < 6; ++y)
        edged[static_cast<std::size_t>(y * 10) * 4 + 1] = 0,
                                                     edged[static_cast<std::size_t>(y * 10) * 4] =
                                                         255;
    const SpriteAtlas::Entry& a = atlas.Add("edged", 10, 6, edged.data());
    const SpriteAtlas::Entry& b = atlas.Add("blue", 20, 20, Plain(20, 20, 0, 0, 255).data());
    EXPECT_EQ(&atlas.Add("edged", 1, 1, edged.data()), &a);
    ASSERT_NE(a.texture, 0u);
    EXPECT_EQ(a.texture, b.texture);
    EXPECT_EQ(atlas.pages(), 1u);
    EXPECT_EQ(a.width, 10);
    EXPECT_FLOAT_EQ((a.u1 - a.u0) * SpriteAtlas::kPageSize, 10);
    EXPECT_FLOAT_EQ((a.v1 - a.v0) * SpriteAtlas::kPageSize, 6);

    const auto base = Level(a.texture, 0);
    const int x0 = static_cast<int>(a.u0 * SpriteAtlas::kPageSize + 0.5f);
    const int y0 = static_cast<int>(a.v0 * SpriteAtlas::kPageSize + 0.5f);
    // Inside, and the gutter: the left column repeated leftwards, the right one rightwards.
    EXPECT_EQ(At(base, 0, x0, y0)[0], 255);
    EXPECT_EQ(At(base, 0, x0 + 5, y0 + 3)[1], 255);
    EXPECT_EQ(At(base, 0, x0 - engine::kAtlasGutter, y0 - 3)[0], 255);
    EXPECT_EQ(At(base, 0, x0 + 10 + 3, y0 + 6 + 3)[1], 255);

    // The last level: each cell shows its own colours only.
    constexpr int last = engine::kAtlasLevels;
    const auto top = Level(a.texture, last);
    const int bx = static_cast<int>(b.u0 * SpriteAtlas::kPageSize) >> last;
    const int by = static_cast<int>(b.v0 * SpriteAtlas::kPageSize) >> last;
    const int cells = engine::AtlasCellSide(20) >> last;
    for (int y = by - 1; y < by - 1 + cells; ++y)
        for (int x = bx - 1; x < bx - 1 + cells; ++x) {
            const std::uint8_t* t = At(top, last, x, y);
            EXPECT_EQ(t[0], 0);
            EXPECT_EQ(t[1], 0);
            EXPECT_EQ(t[2], 255);
        }
    const int ax = (x0 - engine::kAtlasGutter) >> last, ay = (y0 - engine::kAtlasGutter) >> last;
    for (int x = ax; x < ax + (engine::AtlasCellSide(10) >> last); ++x)
        EXPECT_EQ(At(top, last, x, ay)[2], 0) << x;
}

}  // namespace
}  // namespace qw::test

#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "engine/window/Font.h"

// One texture holding every glyph the UI has drawn (white, with coverage in alpha), a white
// patch for plain rectangles and the UI's pictures, so panels, pictures and text share a texture
// and batch together. Glyphs fill shelves from the top, pictures from the bottom, each picture in
// a cell with its own mip levels as in a SpriteAtlas (glyphs and the patch are drawn at their own
// size, so their level 0 is what shows).
namespace qw::engine {

class GlyphAtlas {
  public:
    static constexpr int kSize = 2048;

    struct Entry {
        float u0, v0, u1, v1;
        int width, height;  // pixels
    };

    // Needs the window's GL context to be current.
    GlyphAtlas();
    ~GlyphAtlas();
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    unsigned texture() const noexcept { return texture_; }
    // Texture coordinates of the middle of the white patch.
    float whiteU() const noexcept { return whiteUv_; }
    float whiteV() const noexcept { return whiteUv_; }

    // The glyph of `font` in the atlas, drawn into it on first use. nullptr when it is full: the
    // caller draws what it has gathered, calls Clear and asks again.
    const Entry* Find(Font& font, bool bold, char32_t codepoint);
    // Forgets the glyphs; the pictures stay.
    void Clear();
    // The picture at `path`, loaded into the atlas on first use; nullptr when it cannot be
    // loaded or has no room left (the caller draws it from a texture of its own).
    const Entry* FindPicture(const std::string& path);

  private:
    unsigned texture_ = 0;
    float whiteUv_ = 0;
    int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
    std::unordered_map<std::uint64_t, Entry> entries_;
    // The pictures' shelf runs along y = pictureBase_ upwards; pictureTop_ is the highest row
    // they take.
    int pictureX_ = 0, pictureBase_ = kSize, pictureHeight_ = 0, pictureTop_ = kSize;
    std::unordered_map<std::string, Entry> pictures_;  // width 0: not in the atlas
};

}  // namespace qw::engine

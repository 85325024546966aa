#pragma once

#include <cstdint>
#include <unordered_map>

#include "engine/window/Font.h"

// One texture holding every glyph the UI has drawn (white, with coverage in alpha) and a white
// patch for plain rectangles, so panels and text share a texture and batch together.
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
    void Clear();

  private:
    unsigned texture_ = 0;
    float whiteUv_ = 0;
    int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
    std::unordered_map<std::uint64_t, Entry> entries_;
};

}  // namespace qw::engine

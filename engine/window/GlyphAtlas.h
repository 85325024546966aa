#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/window/Font.h"

// One texture holding every glyph the UI has drawn (white, with coverage in alpha), a white
// patch for plain rectangles, images of whole labels and the UI's pictures, so panels, pictures
// and text share a texture and batch together. Glyphs fill shelves from the top down to
// kLabelsTop, label images shelves from there down to the pictures, pictures rise from the bottom,
// each in a cell with its own mip levels as in a SpriteAtlas (glyphs, label images and the patch
// are drawn at their own size, so their level 0 is what shows).
namespace qw::engine {

class GlyphAtlas {
  public:
    static constexpr int kSize = 2048;
    // The first row of the label images' shelves.
    static constexpr int kLabelsTop = 1024;

    struct Entry {
        float u0, v0, u1, v1;
        int width, height;  // pixels
        // A glyph's coverage rows (width × height bytes) in coverage(); unused for pictures.
        std::uint32_t coverage = 0;
    };
    // A label image's place, in atlas pixels.
    struct LabelSlot {
        int x = 0, y = 0, width = 0, height = 0;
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
    // Forgets the glyphs; the label images and pictures stay.
    void Clear();
    // Coverage of a glyph found by Find, a row of `width` bytes after another.
    const std::uint8_t* Coverage(const Entry& glyph) const noexcept {
        return coverage_.data() + glyph.coverage;
    }

    // Room for a label image of `width` × `height` pixels; std::nullopt when the label shelves
    // are full (the caller draws what it has gathered, calls ClearLabels and asks again) or it
    // can never fit.
    std::optional<LabelSlot> PlaceLabel(int width, int height);
    // Writes `rgba` (width × height texels) at the top left of `slot`.
    void WriteLabel(const LabelSlot& slot, int width, int height, const std::uint8_t* rgba);
    // Forgets every label image; labelGeneration() changes, so slots placed before are stale.
    void ClearLabels();
    std::uint64_t labelGeneration() const noexcept { return labelGeneration_; }
    // The picture at `path`, loaded into the atlas on first use; nullptr when it cannot be
    // loaded or has no room left (the caller draws it from a texture of its own).
    const Entry* FindPicture(const std::string& path);

  private:
    unsigned texture_ = 0;
    float whiteUv_ = 0;
    int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
    std::unordered_map<std::uint64_t, Entry> entries_;
    std::vector<std::uint8_t> coverage_;
    int labelX_ = 0, labelY_ = kLabelsTop, labelHeight_ = 0;
    std::uint64_t labelGeneration_ = 0;
    // The pictures' shelf runs along y = pictureBase_ upwards; pictureTop_ is the highest row
    // they take.
    int pictureX_ = 0, pictureBase_ = kSize, pictureHeight_ = 0, pictureTop_ = kSize;
    std::unordered_map<std::string, Entry> pictures_;  // width 0: not in the atlas
};

}  // namespace qw::engine

#pragma once

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

struct SDL_Surface;
typedef struct _TTF_Font TTF_Font;

// Fonts on SDL2_ttf: one Font per face and pixel size, with its glyph metrics cached.
namespace qw::engine {

// Fonts are rendered at whole pixel sizes: the size of a text of `fontSize` reference pixels on
// a canvas of `scale` window pixels to a reference pixel.
inline int FontPixelSize(float fontSize, float scale) {
    return std::clamp(static_cast<int>(std::lround(fontSize * scale)), 4, 400);
}

class Font {
  public:
    struct Glyph {
        char32_t codepoint;  // the one drawn: a character the face lacks is drawn as "?"
        int advance;
        int minX;  // left edge of the ink relative to the pen (negative: it reaches back)
    };

    // Opens `path` at `pixelSize`; throws std::runtime_error naming the file when it cannot.
    Font(const std::string& path, int pixelSize);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    int pixelSize() const noexcept { return pixelSize_; }
    int height() const noexcept { return height_; }
    int lineSkip() const noexcept { return lineSkip_; }

    const Glyph& GlyphOf(char32_t codepoint);
    int Kerning(char32_t previous, char32_t next) const;
    // The glyph in white on transparent, as an ARGB8888 surface the caller frees.
    SDL_Surface* Render(char32_t codepoint) const;

  private:
    TTF_Font* font_ = nullptr;
    int pixelSize_, height_ = 0, lineSkip_ = 0;
    std::unordered_map<char32_t, Glyph> glyphs_;
};

// The UI's two faces (DejaVu Sans and its bold) at every size asked for.
class FontSet {
  public:
    static constexpr const char* kRegularPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    static constexpr const char* kBoldPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

    // Checks that the faces open; throws std::runtime_error saying what to install otherwise.
    FontSet();
    Font& Get(int pixelSize, bool bold);
    std::size_t size() const noexcept { return fonts_.size(); }
    // Drops every font; references from Get end with it.
    void Clear() { fonts_.clear(); }

  private:
    std::map<std::pair<int, bool>, std::unique_ptr<Font>> fonts_;
};

}  // namespace qw::engine

/*
 * Wraps SDL_ttf faces and opens them on demand. FontSet keeps one Font for each size and weight,
 * and each Font measures a character once and answers from its cache afterwards. SDL_ttf has to be
 * initialised before the first Font is made.
 */
#include "engine/window/Font.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <stdexcept>

namespace qw::engine {

Font::Font(const std::string& path, int pixelSize) : pixelSize_(std::max(1, pixelSize)) {
    font_ = TTF_OpenFont(path.c_str(), pixelSize_);
    if (!font_)
        throw std::runtime_error("cannot open the font " + path + " (" + TTF_GetError() +
                                 "); it comes with the Debian package fonts-dejavu-core");
    TTF_SetFontHinting(font_, TTF_HINTING_LIGHT);
    TTF_SetFontKerning(font_, 1);
    height_ = TTF_FontHeight(font_);
    lineSkip_ = TTF_FontLineSkip(font_);
}

Font::~Font() {
    if (font_) TTF_CloseFont(font_);
}

const Font::Glyph& Font::GlyphOf(char32_t codepoint) {
    if (auto it = glyphs_.find(codepoint); it != glyphs_.end()) return it->second;
    char32_t drawn = codepoint;
    if (!TTF_GlyphIsProvided32(font_, drawn)) drawn = U'?';
    int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
    if (TTF_GlyphMetrics32(font_, drawn, &minX, &maxX, &minY, &maxY, &advance) != 0) advance = 0;
    // Stored under the character asked for, so a missing one is looked up in the face only once.
    // References to the entries survive later insertions, as unordered_map does not move its
    // elements.
    return glyphs_.emplace(codepoint, Glyph{drawn, advance, minX}).first->second;
}

int Font::Kerning(char32_t previous, char32_t next) const {
    return TTF_GetFontKerningSizeGlyphs32(font_, previous, next);
}

SDL_Surface* Font::Render(char32_t codepoint) const {
    return TTF_RenderGlyph32_Blended(font_, codepoint, SDL_Color{255, 255, 255, 255});
}

FontSet::FontSet() {
    Get(16, false);
    Get(16, true);
}

Font& FontSet::Get(int pixelSize, bool bold) {
    auto& slot = fonts_[{pixelSize, bold}];
    // If opening throws, the slot stays null and the next Get for it tries again.
    if (!slot) slot = std::make_unique<Font>(bold ? kBoldPath : kRegularPath, pixelSize);
    return *slot;
}

}  // namespace qw::engine

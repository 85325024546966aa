/*
 * Packs glyphs, label images and pictures into one square texture, each kind on shelves of its
 * own, and hands out their places. Find and FindPicture look in a map first and rasterise or load
 * only on a miss, while PlaceLabel merely reserves room that WriteLabel fills. The three kinds
 * share the free rows, so each checks its neighbours' limits before taking space. Clear and
 * ClearLabels free places for reuse, so quads that still refer to them must be drawn first.
 */
#include "engine/window/GlyphAtlas.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <vector>

#include "engine/window/SpriteAtlas.h"
#include "engine/window/SpriteTextures.h"

namespace qw::engine {

namespace {
constexpr int kWhitePatch = 4;
constexpr int kPadding = 1;  // keeps linear filtering from bleeding between glyphs
}  // namespace

GlyphAtlas::GlyphAtlas() {
    texture_ = NewAtlasPage(kSize);
    // The patch's centre, 2 / 2048, lies two texels from its edges, so linear filtering there
    // reads only white.
    whiteUv_ = (kWhitePatch / 2.0f) / kSize;
    Clear();
}

GlyphAtlas::~GlyphAtlas() {
    glDeleteTextures(1, &texture_);
}

void GlyphAtlas::Clear() {
    // Entry pointers and coverage offsets handed out before are invalid from here on.
    entries_.clear();
    coverage_.clear();
    const std::vector<std::uint8_t> white(kWhitePatch * kWhitePatch * 4, 255);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kWhitePatch, kWhitePatch, GL_RGBA, GL_UNSIGNED_BYTE,
                    white.data());
    shelfX_ = kWhitePatch + kPadding;
    shelfY_ = 0;
    shelfHeight_ = kWhitePatch;
}

const GlyphAtlas::Entry* GlyphAtlas::Find(Font& font, bool bold, char32_t codepoint) {
    // The code point takes bits 0 to 31, boldness bit 32 and the pixel size the bits above. The
    // font object is not in the key, so two fonts of equal size and boldness share entries.
    const std::uint64_t key = (static_cast<std::uint64_t>(font.pixelSize()) << 33) |
                              (static_cast<std::uint64_t>(bold) << 32) | codepoint;
    if (auto it = entries_.find(key); it != entries_.end()) return &it->second;

    SDL_Surface* rendered = font.Render(font.GlyphOf(codepoint).codepoint);
    // An empty entry is remembered instead of nullptr, which would tell the caller that the atlas
    // is full; the glyph is not tried again until Clear.
    if (!rendered) return &entries_.emplace(key, Entry{0, 0, 0, 0, 0, 0}).first->second;
    SDL_Surface* surface = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(rendered);
    if (!surface) return &entries_.emplace(key, Entry{0, 0, 0, 0, 0, 0}).first->second;

    const int w = surface->w, h = surface->h;
    // A glyph 20 wide at x = 2040 would end at 2060, past 2048, so it starts a new shelf below the
    // tallest glyph of this one.
    if (shelfX_ + w > kSize) {
        shelfX_ = 0;
        shelfY_ += shelfHeight_ + kPadding;
        shelfHeight_ = 0;
    }
    // Nothing is stored for a glyph without room, so the same request can succeed after Clear.
    if (w > kSize || shelfY_ + h > std::min(kLabelsTop, pictureTop_)) {
        SDL_FreeSurface(surface);
        return nullptr;
    }
    glBindTexture(GL_TEXTURE_2D, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The pitch is in bytes but GL counts the row length in pixels, four bytes each.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, surface->pitch / 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, shelfX_, shelfY_, w, h, GL_RGBA, GL_UNSIGNED_BYTE,
                    surface->pixels);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);

    const float s = static_cast<float>(kSize);
    // A copy of the coverage, from which label images are made without reading the texture.
    const auto coverage = static_cast<std::uint32_t>(coverage_.size());
    // Rows are packed without the surface's padding: after a first glyph of 10 × 12 the next
    // begins at offset 120. An offset is kept because the vector may move as it grows.
    for (int y = 0; y < h; ++y) {
        const auto* row = static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch;
        for (int x = 0; x < w; ++x) coverage_.push_back(row[x * 4 + 3]);
    }
    SDL_FreeSurface(surface);
    const Entry entry{shelfX_ / s, shelfY_ / s, (shelfX_ + w) / s, (shelfY_ + h) / s,
                      w,           h,           coverage};
    shelfX_ += w + kPadding;
    shelfHeight_ = std::max(shelfHeight_, h);
    return &entries_.emplace(key, entry).first->second;
}

const GlyphAtlas::Entry* GlyphAtlas::FindPicture(const std::string& path) {
    if (auto it = pictures_.find(path); it != pictures_.end())
        return it->second.width > 0 ? &it->second : nullptr;
    // Stored before loading, so a picture that fails or finds no room keeps width 0 and is not
    // tried again, even after ClearLabels.
    Entry& entry = pictures_[path];
    entry = {};
    SDL_Surface* surface = LoadPicture(path);
    if (!surface) return nullptr;
    const int w = surface->w, h = surface->h;
    const int cellW = AtlasCellSide(w), cellH = AtlasCellSide(h);
    if (pictureX_ + cellW > kSize) {
        pictureX_ = 0;
        // Shelves climb: if the tallest cell on the first is 64 high, the next has its base at
        // 2048 - 64 = 1984.
        pictureBase_ -= pictureHeight_;
        pictureHeight_ = 0;
    }
    // Below the glyphs' and the label images' lowest shelves, on whole cells.
    const int y = pictureBase_ - cellH;
    if (cellW > kSize || y < std::max(shelfY_ + shelfHeight_, labelY_ + labelHeight_)) {
        SDL_FreeSurface(surface);
        return nullptr;
    }
    glBindTexture(GL_TEXTURE_2D, texture_);
    WriteAtlasCell(pictureX_, y, w, h, static_cast<const std::uint8_t*>(surface->pixels),
                   surface->pitch);
    SDL_FreeSurface(surface);
    const float s = static_cast<float>(kSize);
    // The coordinates leave out the gutter around the picture inside its cell.
    entry = {(pictureX_ + kAtlasGutter) / s,
             (y + kAtlasGutter) / s,
             (pictureX_ + kAtlasGutter + w) / s,
             (y + kAtlasGutter + h) / s,
             w,
             h};
    pictureX_ += cellW;
    pictureHeight_ = std::max(pictureHeight_, cellH);
    pictureTop_ = std::min(pictureTop_, y);
    return &entry;
}

}  // namespace qw::engine

namespace qw::engine {

std::optional<GlyphAtlas::LabelSlot> GlyphAtlas::PlaceLabel(int width, int height) {
    if (width <= 0 || height <= 0) return std::nullopt;
    if (labelX_ + width > kSize) {
        labelX_ = 0;
        labelY_ += labelHeight_ + kPadding;
        labelHeight_ = 0;
    }
    // Pictures already placed bound the labels from below, and ClearLabels does not move that
    // bound.
    if (width > kSize || labelY_ + height > pictureTop_) return std::nullopt;
    const LabelSlot slot{labelX_, labelY_, width, height};
    labelX_ += width + kPadding;
    labelHeight_ = std::max(labelHeight_, height);
    return slot;
}

// The image may be smaller than its slot, but a larger one would overwrite its neighbours.
void GlyphAtlas::WriteLabel(const LabelSlot& slot, int width, int height,
                            const std::uint8_t* rgba) {
    glBindTexture(GL_TEXTURE_2D, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexSubImage2D(GL_TEXTURE_2D, 0, slot.x, slot.y, width, height, GL_RGBA, GL_UNSIGNED_BYTE,
                    rgba);
}

void GlyphAtlas::ClearLabels() {
    labelX_ = 0;
    labelY_ = kLabelsTop;
    labelHeight_ = 0;
    ++labelGeneration_;
}

}  // namespace qw::engine

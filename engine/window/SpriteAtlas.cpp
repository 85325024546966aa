/*
 * Packs pictures into shared page textures and remembers where each one went. Get and Add look a
 * name up in one common map and, on a miss, have Place find room, write the pixels and work out
 * the texture rectangle. Pages fill in shelves: cells go left to right, and a new shelf starts
 * below the tallest cell of the last. Nothing is ever taken out, so entries hold until the atlas
 * is destroyed, and references to them survive later additions because the map does not move its
 * elements.
 */
#include "engine/window/SpriteAtlas.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>

#include "engine/window/GlProgram.h"
#include "engine/window/SpriteTextures.h"

namespace qw::engine {

namespace {
// For v of zero or more and a positive `to`; a multiple stays as it is.
int RoundUp(int v, int to) {
    return (v + to - 1) / to * to;
}

// The next mip level of `pixels` (`width` × `height`, both even): each texel the mean of four.
std::vector<std::uint8_t> Halve(const std::vector<std::uint8_t>& pixels, int width, int height) {
    const int w = width / 2, h = height / 2;
    std::vector<std::uint8_t> half(static_cast<std::size_t>(w) * h * 4);
    auto at = [&](int x, int y, int c) {
        return static_cast<int>(pixels[(static_cast<std::size_t>(y) * width + x) * 4 + c]);
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c) {
                const int sum = at(2 * x, 2 * y, c) + at(2 * x + 1, 2 * y, c) +
                                at(2 * x, 2 * y + 1, c) + at(2 * x + 1, 2 * y + 1, c);
                // Adding 2 rounds to the nearest value instead of down; four texels of 255 give
                // 1022 / 4 = 255, so the byte cannot overflow.
                half[(static_cast<std::size_t>(y) * w + x) * 4 + c] =
                    static_cast<std::uint8_t>((sum + 2) / 4);
            }
    return half;
}
}  // namespace

// A side of 100 pixels needs 132 with both gutters and takes 144, the next multiple of 16.
int AtlasCellSide(int pixels) {
    return RoundUp(pixels + 2 * kAtlasGutter, kAtlasAlign);
}

unsigned NewAtlasPage(int size) {
    const unsigned texture = NewClampedTexture(true);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    // The chain stops at this level, so the page counts as complete without levels down to 1 × 1.
    // A page of 2048 ends at 128.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, kAtlasLevels);
    for (int level = 0; level <= kAtlasLevels; ++level)
        glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, size >> level, size >> level, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, nullptr);
    return texture;
}

void WriteAtlasCell(int x, int y, int width, int height, const std::uint8_t* rgba, int pitch) {
    const int cellW = AtlasCellSide(width), cellH = AtlasCellSide(height);
    // The picture with its edges repeated into the gutter, as clamping repeats them.
    std::vector<std::uint8_t> cell(static_cast<std::size_t>(cellW) * cellH * 4);
    for (int cy = 0; cy < cellH; ++cy) {
        // Clamping fills the gutters and the padding from rounding up alike: with a height of 100,
        // cell rows 0 to 16 read row 0 and rows 115 to 143 read row 99.
        const int sy = std::clamp(cy - kAtlasGutter, 0, height - 1);
        const std::uint8_t* row = rgba + static_cast<std::size_t>(sy) * pitch;
        for (int cx = 0; cx < cellW; ++cx) {
            const int sx = std::clamp(cx - kAtlasGutter, 0, width - 1);
            std::copy_n(row + sx * 4, 4, &cell[(static_cast<std::size_t>(cy) * cellW + cx) * 4]);
        }
    }
    // The cell's rows are tightly packed, so unpack settings left by another upload must not
    // apply.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    for (int level = 0, w = cellW, h = cellH;; ++level) {
        // The shifts lose nothing, as x and y are multiples of 16 and there are four halvings at
        // most. For the same reason w and h are even whenever Halve gets them.
        glTexSubImage2D(GL_TEXTURE_2D, level, x >> level, y >> level, w, h, GL_RGBA,
                        GL_UNSIGNED_BYTE, cell.data());
        if (level == kAtlasLevels) break;
        cell = Halve(cell, w, h);
        w /= 2;
        h /= 2;
    }
}

SpriteAtlas::~SpriteAtlas() {
    for (Page& page : pages_) glDeleteTextures(1, &page.texture);
}

// A failed load is stored as well, with texture 0, so the file is not tried again.
const SpriteAtlas::Entry& SpriteAtlas::Get(const std::string& path) {
    if (auto it = entries_.find(path); it != entries_.end()) return it->second;
    Entry entry{};
    if (SDL_Surface* surface = LoadPicture(path)) {
        entry = Place(surface->w, surface->h, static_cast<const std::uint8_t*>(surface->pixels),
                      surface->pitch);
        SDL_FreeSurface(surface);
    }
    return entries_.emplace(path, entry).first->second;
}

// Names share the map with the paths of Get. For a name already there, the new size and pixels are
// ignored.
const SpriteAtlas::Entry& SpriteAtlas::Add(const std::string& name, int width, int height,
                                           const std::uint8_t* rgba) {
    if (auto it = entries_.find(name); it != entries_.end()) return it->second;
    return entries_.emplace(name, Place(width, height, rgba, width * 4)).first->second;
}

SpriteAtlas::Page& SpriteAtlas::NewPage(int size) {
    Page& page = pages_.emplace_back();
    page.size = size;
    page.texture = NewAtlasPage(size);
    return page;
}

SpriteAtlas::Entry SpriteAtlas::Place(int width, int height, const std::uint8_t* rgba, int pitch) {
    // An empty picture gets texture 0, the same as one that could not be loaded.
    if (width <= 0 || height <= 0) return {};
    const int cellW = AtlasCellSide(width), cellH = AtlasCellSide(height);

    // The first page with room on its current shelf or below it; a picture too large for a page
    // gets one of its own size.
    Page* page = nullptr;
    for (Page& p : pages_) {
        // The shelf is too short for this cell, so a new one is opened if the page has the height
        // and width for it. What was left of the old shelf stays unused.
        if (p.shelfX + cellW > p.size) {
            if (p.shelfY + p.shelfHeight + cellH > p.size || cellW > p.size) continue;
            p.shelfX = 0;
            p.shelfY += p.shelfHeight;
            p.shelfHeight = 0;
        }
        if (p.shelfY + cellH > p.size) continue;
        page = &p;
        break;
    }
    // A side of 3000 takes a cell of 3040 and so a page of 4096. Such a page joins the others and
    // can take further pictures.
    if (!page) page = &NewPage(std::max(kPageSize, RoundUp(std::max(cellW, cellH), kPageSize)));
    const int x = page->shelfX, y = page->shelfY;
    page->shelfX += cellW;
    page->shelfHeight = std::max(page->shelfHeight, cellH);

    glBindTexture(GL_TEXTURE_2D, page->texture);
    WriteAtlasCell(x, y, width, height, rgba, pitch);

    // The rectangle leaves the gutter out: a picture 100 wide at x = 0 on a page of 2048 runs from
    // 16 / 2048 to 116 / 2048.
    const float s = static_cast<float>(page->size);
    return {page->texture,
            (x + kAtlasGutter) / s,
            (y + kAtlasGutter) / s,
            (x + kAtlasGutter + width) / s,
            (y + kAtlasGutter + height) / s,
            width,
            height};
}

}  // namespace qw::engine

#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// Pictures packed into a few large textures (pages), so quads of different pictures share a
// texture and with it a draw call. Each picture sits in a cell of its own, aligned to
// 2^kLevels pixels, with a gutter of its edge pixels repeated around it; the cell's mip levels
// (down to kLevels) are made from the cell alone. So a picture samples as it does from a texture
// of its own that clamps at its edges, also where it is drawn smaller. Needs the window's GL
// context to be current.
namespace qw::engine {

// The last mip level a page has; a picture drawn smaller than 1/2^kAtlasLevels of its size
// samples that level.
inline constexpr int kAtlasLevels = 4;
// Cells start on multiples of this, so each mip level's cell starts on a whole texel.
inline constexpr int kAtlasAlign = 1 << kAtlasLevels;
// Repeated edge pixels on every side of a picture: one texel still at the last level.
inline constexpr int kAtlasGutter = kAtlasAlign;

// The side of the cell a picture side of `pixels` takes, gutters included.
int AtlasCellSide(int pixels);
// A new page texture of `size` × `size` texels with its mip levels, bound, its texels unset.
unsigned NewAtlasPage(int size);
// Writes the picture (`width` × `height` RGBA pixels, rows `pitch` bytes apart, from the top)
// with its gutter into the cell at (x, y), a multiple of kAtlasAlign, of the bound page, and the
// cell's mip levels made from it.
void WriteAtlasCell(int x, int y, int width, int height, const std::uint8_t* rgba, int pitch);

class SpriteAtlas {
  public:
    static constexpr int kPageSize = 2048;

    struct Entry {
        unsigned texture = 0;  // the page; 0 when the picture cannot be loaded
        float u0, v0, u1, v1;  // the picture's texture rectangle; v0 is its top row
        int width, height;     // pixels
    };

    SpriteAtlas() = default;
    ~SpriteAtlas();
    SpriteAtlas(const SpriteAtlas&) = delete;
    SpriteAtlas& operator=(const SpriteAtlas&) = delete;

    // The picture at `path`, loaded on first use; its texture is 0 when it cannot be loaded,
    // which is reported on stderr once per file.
    const Entry& Get(const std::string& path);
    // Adds a picture of `width` × `height` RGBA pixels (rows from the top) under `name`, or
    // returns the one added under that name before.
    const Entry& Add(const std::string& name, int width, int height, const std::uint8_t* rgba);

    std::size_t pages() const noexcept { return pages_.size(); }

  private:
    struct Page {
        unsigned texture = 0;
        int size = 0;
        int shelfX = 0, shelfY = 0, shelfHeight = 0;
    };
    Entry Place(int width, int height, const std::uint8_t* rgba, int pitch);
    Page& NewPage(int size);

    std::vector<Page> pages_;
    std::unordered_map<std::string, Entry> entries_;
};

}  // namespace qw::engine

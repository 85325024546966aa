#pragma once

#include <string>
#include <unordered_map>

// GL textures of the sprites' image files (SDL2_image), loaded on first use and kept.
struct SDL_Surface;

namespace qw::engine {

// The picture at `path` as RGBA bytes in memory order (SDL_PIXELFORMAT_ABGR8888), a surface the
// caller frees; nullptr when it cannot be loaded, which is reported on stderr (the engine log is
// off in the running game).
SDL_Surface* LoadPicture(const std::string& path);

class SpriteTextures {
  public:
    SpriteTextures() = default;
    ~SpriteTextures();
    SpriteTextures(const SpriteTextures&) = delete;
    SpriteTextures& operator=(const SpriteTextures&) = delete;

    // The texture of the picture at `path`; 0 when it cannot be loaded, which is reported on
    // stderr once per file (the engine log is off in the running game).
    unsigned Get(const std::string& path);

  private:
    std::unordered_map<std::string, unsigned> textures_;
};

}  // namespace qw::engine

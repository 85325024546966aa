#pragma once

#include <string>
#include <unordered_map>

// GL textures of the sprites' image files (SDL2_image), loaded on first use and kept.
namespace qw::engine {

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

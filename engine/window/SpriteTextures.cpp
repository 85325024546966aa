/*
 * Decodes image files into four-byte RGBA surfaces and uploads each path once as a mipmapped GL
 * texture, remembering failures as 0 so a bad file is not tried again.
 */
#include "engine/window/SpriteTextures.h"

#include <SDL.h>
#include <SDL_image.h>
#include <epoxy/gl.h>

#include <cstdio>

#include "engine/window/GlProgram.h"

namespace qw::engine {

// The GL context must still be current here.
SpriteTextures::~SpriteTextures() {
    for (auto& [path, texture] : textures_)
        if (texture) glDeleteTextures(1, &texture);
}

SDL_Surface* LoadPicture(const std::string& path) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) {
        std::fprintf(stderr, "quizworld: cannot load the picture %s: %s\n", path.c_str(),
                     IMG_GetError());
        return nullptr;
    }
    SDL_Surface* surface = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0);
    // The conversion made a separate surface, so the loaded one goes whether or not that
    // succeeded.
    SDL_FreeSurface(loaded);
    if (!surface)
        std::fprintf(stderr, "quizworld: cannot convert the picture %s: %s\n", path.c_str(),
                     SDL_GetError());
    return surface;
}

unsigned SpriteTextures::Get(const std::string& path) {
    if (auto it = textures_.find(path); it != textures_.end()) return it->second;
    unsigned& texture = textures_[path];
    SDL_Surface* surface = LoadPicture(path);
    if (!surface) return texture = 0;
    texture = NewClampedTexture(true);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Row length counts pixels, not bytes: a pitch of 16 gives 4, even if the picture is 3 wide.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, surface->pitch / 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, surface->w, surface->h, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 surface->pixels);
    // Back to 0, or later uploads would step through their rows by this picture's pitch.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glGenerateMipmap(GL_TEXTURE_2D);
    SDL_FreeSurface(surface);
    return texture;
}

}  // namespace qw::engine

#pragma once

#include "platform/Scene.h"

// The window draws a frame in two layers: the world (through a WorldRenderer, when one is set)
// and the UI on top of it. The world renderer reads the scene and owns its GL state.
namespace qw::engine {

class WorldRenderer {
  public:
    virtual ~WorldRenderer() = default;
    // Draws the world of `scene` into the bound framebuffer, `width` × `height` pixels, which
    // has been cleared (colour and depth). The UI is drawn after it with depth testing off.
    virtual void Draw(const Scene& scene, int width, int height) = 0;
};

}  // namespace qw::engine

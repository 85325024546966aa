#pragma once

#include "engine/window/SpriteDrawer.h"
#include "engine/window/TerrainDrawer.h"
#include "engine/window/WorldRenderer.h"

// The window's drawing of the 3D world, read from the scene: the ground and the sea, then the
// flat sprites, through the main camera (perspective with its field of view, or orthographic
// with its size; where a follow camera put it). A scene without a camera shows no world. Needs
// the window's GL context to be current.
namespace qw::engine {

class WorldDrawer : public WorldRenderer {
  public:
    // Throws std::runtime_error when a shader does not build.
    WorldDrawer();

    void Draw(const Scene& scene, int width, int height) override;

    // Draw calls of the last picture.
    int drawCalls() const noexcept { return drawCalls_; }
    const SpriteDrawer& sprites() const noexcept { return sprites_; }

  private:
    TerrainDrawer terrain_;
    SpriteDrawer sprites_;
    int drawCalls_ = 0;
    // The largest viewport the driver takes, and the range its corners may lie in.
    int maxViewport_[2] = {0, 0};
    float viewportRange_[2] = {0, 0};
};

}  // namespace qw::engine

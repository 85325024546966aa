#pragma once

#include "engine/window/GlProgram.h"
#include "engine/window/WorldView.h"
#include "platform/Types.h"

// The sea around the island: one wide quad at the sea level, drawn with moving waves. Little
// swells in four directions bend its normal, which mixes the deep colour with the sky it mirrors
// (more at a grazing view) and puts the sun's glints on it; the waves run with game time, so they
// stand still while the game is paused. Needs the window's GL context to be current.
namespace qw::engine {

class SeaDrawer {
  public:
    // Throws std::runtime_error when the shader does not build.
    SeaDrawer();
    ~SeaDrawer();
    SeaDrawer(const SeaDrawer&) = delete;
    SeaDrawer& operator=(const SeaDrawer&) = delete;

    // Opaque, with the depth test of the ground drawn before it. `towardsLight` is a unit vector.
    void Draw(const WorldView& view, float level, Color colour, Vector3 towardsLight);

  private:
    GlProgram program_;
    unsigned vertexArray_ = 0, vertexBuffer_ = 0;
    float level_ = 0;
    bool uploaded_ = false;
};

}  // namespace qw::engine

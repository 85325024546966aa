#pragma once

#include <cstdint>
#include <vector>

#include "engine/window/BatchPlan.h"
#include "engine/window/GlProgram.h"
#include "platform/Types.h"
#include "platform/UiLayout.h"

// Textured, coloured quads in window pixels, drawn in their order over one
// another: gathered, then drawn from one streamed vertex buffer in as few draw
// calls as keep the picture (a quad joins an earlier one of its texture when it
// overlaps nothing drawn between them).
namespace qw::engine {

class QuadBatch {
  public:
    // Needs the window's GL context to be current; throws std::runtime_error when
    // the shader does not build.
    QuadBatch();
    ~QuadBatch();
    QuadBatch(const QuadBatch&) = delete;
    QuadBatch& operator=(const QuadBatch&) = delete;

    // Starts a frame on a surface of `width` × `height` pixels (y grows
    // downwards).
    void Begin(int width, int height);
    void Quad(unsigned texture, const ScreenRect& rect, float u0, float v0, float u1, float v1,
              Color color);
    // Draws what has been gathered, before anything that comes after.
    void Flush();
    // Draw calls since Begin.
    int drawCalls() const noexcept { return drawCalls_; }

  private:
    struct Vertex {
        float x, y, u, v;
        std::uint8_t r, g, b, a;
    };
    struct Gathered {
        unsigned texture;
        Vertex corners[4];
    };
    static constexpr std::size_t kMaxQuads = 8192;

    GlProgram program_;
    QuadStream stream_;
    std::vector<Gathered> quads_;
    std::vector<Vertex> vertices_;
    BatchPlan plan_;
    int drawCalls_ = 0;
};

}  // namespace qw::engine

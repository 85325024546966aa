#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/window/BatchPlan.h"
#include "engine/window/GlProgram.h"
#include "platform/Types.h"
#include "platform/UiLayout.h"

// Textured, coloured quads in window pixels, drawn in their order over one
// another: gathered, then drawn from one streamed vertex buffer in as few draw
// calls as keep the picture (a quad joins an earlier one of its texture when it
// overlaps nothing drawn between them). Quads may be clipped to a rectangle: cut on the CPU, so
// clipped and whole ones still share their draw calls.
namespace qw::engine {

// A colour channel as a quad's vertex carries it: 0..255.
inline std::uint8_t QuadChannel(float v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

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
    // What of the quads that follow is drawn: only the part inside `clip` (nothing of one that
    // lies wholly outside it), or all with std::nullopt. Begin clears it.
    void SetClip(const std::optional<ScreenRect>& clip) noexcept { clip_ = clip; }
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
    std::optional<ScreenRect> clip_;
    int drawCalls_ = 0;
};

}  // namespace qw::engine

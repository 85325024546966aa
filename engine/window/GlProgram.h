#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <span>
#include <vector>

// Shader programs and buffers the window's drawers share. Needs the window's GL
// context to be current.
namespace qw::engine {

// A linked program of one vertex and one fragment shader (GLSL 330 core) with the locations of its
// uniforms, looked up once by name: a drawer lists its uniforms' names in an array and names each
// by its index there (an enum of the same order).
class GlProgram {
  public:
    GlProgram() = default;
    // Compiles and links the program, looks up `uniforms` and points the samplers
    // named in `samplers` at texture units 0, 1, ... in their order. A uniform the
    // driver left out has location -1, which GL ignores when set. Throws
    // std::runtime_error with the driver's log, naming `what` (such as "UI"), when
    // a step fails.
    GlProgram(const char* vertexSource, const char* fragmentSource, const char* what,
              std::span<const char* const> uniforms, std::initializer_list<const char*> samplers);
    ~GlProgram();
    GlProgram(GlProgram&& other) noexcept;
    GlProgram& operator=(GlProgram&& other) noexcept;

    unsigned id() const noexcept { return id_; }
    // The location of the `uniform`-th name given to the constructor.
    int operator[](std::size_t uniform) const { return locations_[uniform]; }
    void Use() const;

  private:
    unsigned id_ = 0;
    std::vector<int> locations_;
};

// A static element buffer for `quads` quads of four vertices each (bottom left,
// bottom right, top left, top right, or any order with that pairing), two
// triangles a quad, as 16-bit indices; bound to the current vertex array.
// `quads` is at most 16384.
unsigned BuildQuadIndexBuffer(std::size_t quads);

// glViewport of x, y, width, height.
void UseViewport(const std::array<int, 4>& viewport);

// A new 2D texture, bound, that samples linearly and clamps at its edges (a
// video frame, a coverage mask): its pixels still to be uploaded. With `mipmapped` it
// also blends between mip levels when drawn smaller (a sprite, an atlas page).
unsigned NewClampedTexture(bool mipmapped = false);

// One attribute of a vertex: `components` values of `type` (a GL type such as
// GL_FLOAT) at `offset`, scaled to 0..1 when `normalized`.
struct VertexAttribute {
    unsigned index;
    int components;
    unsigned type;
    bool normalized;
    std::size_t offset;
};

// A vertex array with a vertex buffer for `quads` quads of `vertexSize`-byte
// vertices in each of a few frames, and the shared quad index buffer: what a
// drawer streams its quads through. The buffer is sized once (and grows for
// good should a frame need more); each frame writes its vertices behind one
// another in a region of its own, one the GPU finished reading frames ago, so
// neither the driver nor we allocate. Where the driver has buffer storage
// (GL 4.4), the buffer stays mapped and vertices are copied straight in: no
// upload call, which a software rasteriser's driver would allocate for. A GPU
// reads them after the draw call returns, so each region waits for the fence
// set when it was last drawn from; a software rasteriser has read them before
// the call returns.
struct QuadStream {
    static constexpr std::size_t kFrames = 3;
    unsigned vertexArray = 0, vertexBuffer = 0, indexBuffer = 0;
    std::size_t vertexSize = 0;
    std::size_t regionVertices = 0;  // one frame's share of the buffer
    std::size_t indexQuads = 0;      // the quads one draw call's indices reach
    std::size_t region = 0;
    std::size_t used = 0;  // vertices of the current region written
    std::vector<VertexAttribute> attributes;
    unsigned char* mapped = nullptr;  // the buffer's memory, with buffer storage
    bool fenced = false;
    void* fences[kFrames] = {};
};
QuadStream BuildQuadStream(std::size_t quads, std::size_t vertexSize,
                           std::initializer_list<VertexAttribute> attributes);
void DeleteQuadStream(QuadStream& stream);
// Moves on to the next frame's region.
void BeginQuadStreamFrame(QuadStream& stream);
// Writes `quads` quads of vertices (four each) behind what the frame wrote so
// far; returns the number of the first vertex written, for DrawStreamedQuads.
std::size_t UploadStreamedQuads(QuadStream& stream, const void* vertices, std::size_t quads);
// Draws `quads` quads as triangles with what is bound, the first `firstQuad`
// quads after vertex `base`; binds the stream's vertex array and leaves it
// bound.
void DrawStreamedQuads(const QuadStream& stream, std::size_t base, std::size_t firstQuad,
                       std::size_t quads);

}  // namespace qw::engine

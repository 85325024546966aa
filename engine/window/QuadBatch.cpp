/*
 * Gathers coloured, textured rectangles given in window pixels and draws them together with alpha
 * blending. Begin empties the batch and sets the viewport, Quad cuts each rectangle to the clip
 * and queues it, and Flush uploads the queue and draws it. The plan refers to quads by their place
 * in quads_, so the two are filled and cleared together. A frame has to end with Flush, since the
 * next Begin drops whatever is still queued.
 */
#include "engine/window/QuadBatch.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "engine/window/GlProgram.h"

namespace qw::engine {

namespace {
// Turns pixels into clip space and flips y: on a surface 800 wide, x = 400 lands at 0, while y = 0
// lands at +1, the top edge.
constexpr const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 uv;
layout(location = 2) in vec4 color;
uniform vec2 viewport;
out vec2 fragmentUv;
out vec4 fragmentColor;
void main() {
    gl_Position = vec4(position.x / viewport.x * 2.0 - 1.0, 1.0 - position.y / viewport.y * 2.0, 0.0, 1.0);
    fragmentUv = uv;
    fragmentColor = color;
}
)";
constexpr const char* kFragmentShader = R"(#version 330 core
in vec2 fragmentUv;
in vec4 fragmentColor;
uniform sampler2D picture;
out vec4 outColor;
void main() {
    outColor = fragmentColor * texture(picture, fragmentUv);
}
)";

constexpr const char* kUniforms[] = {"viewport"};
// An index into kUniforms, so the two must change together.
constexpr std::size_t kViewport = 0;
}  // namespace

// The attribute numbers match the locations in the vertex shader. The colour bytes are normalised,
// so 255 arrives there as 1.0.
QuadBatch::QuadBatch() : program_(kVertexShader, kFragmentShader, "UI", kUniforms, {"picture"}) {
    // Every quad is two triangles of the same four-vertex pattern: one static
    // index buffer.
    stream_ = BuildQuadStream(kMaxQuads, sizeof(Vertex),
                              {{0, 2, GL_FLOAT, false, offsetof(Vertex, x)},
                               {1, 2, GL_FLOAT, false, offsetof(Vertex, u)},
                               {2, 4, GL_UNSIGNED_BYTE, true, offsetof(Vertex, r)}});
    quads_.reserve(kMaxQuads);
    vertices_.reserve(kMaxQuads * 4);
}

QuadBatch::~QuadBatch() {
    DeleteQuadStream(stream_);
}

void QuadBatch::Begin(int width, int height) {
    quads_.clear();
    plan_.Clear();
    clip_.reset();
    drawCalls_ = 0;
    BeginQuadStreamFrame(stream_);
    program_.Use();
    glUniform2f(program_[kViewport], static_cast<float>(width), static_cast<float>(height));
}

void QuadBatch::Quad(unsigned texture, const ScreenRect& rect, float u0, float v0, float u1,
                     float v1, Color color) {
    float x0 = rect.x, y0 = rect.y, x1 = rect.Right(), y1 = rect.Bottom();
    if (clip_) {
        // Under a clip, an empty or mirrored rectangle is dropped, which also keeps the divisions
        // below from dividing by zero. Written as a negation, the test rejects NaN too.
        if (!(x1 > x0 && y1 > y0)) return;
        const float cx0 = std::max(x0, clip_->x), cy0 = std::max(y0, clip_->y);
        const float cx1 = std::min(x1, clip_->Right()), cy1 = std::min(y1, clip_->Bottom());
        if (!(cx1 > cx0 && cy1 > cy0)) return;
        // The texture is cut where the rectangle is: its coordinates run evenly across it.
        const float du = (u1 - u0) / (x1 - x0), dv = (v1 - v0) / (y1 - y0);
        // The far coordinate comes first because it needs the uncut u0. For x from 0 to 100 with u
        // from 0 to 1, a clip from 25 to 75 gives u1 = 0.75, then u0 = 0.25.
        u1 = u0 + (cx1 - x0) * du;
        u0 += (cx0 - x0) * du;
        v1 = v0 + (cy1 - y0) * dv;
        v0 += (cy0 - y0) * dv;
        x0 = cx0, y0 = cy0, x1 = cx1, y1 = cy1;
    }
    // A full batch is drawn at once and gathering goes on; the clip and the draw call count carry
    // over.
    if (quads_.size() >= kMaxQuads) Flush();
    const std::uint8_t r = QuadChannel(color.r), g = QuadChannel(color.g), b = QuadChannel(color.b),
                       a = QuadChannel(color.a);
    quads_.push_back({texture,
                      {{x0, y0, u0, v0, r, g, b, a},
                       {x1, y0, u1, v0, r, g, b, a},
                       {x0, y1, u0, v1, r, g, b, a},
                       {x1, y1, u1, v1, r, g, b, a}}});
    // A pixel wider on each side than the rectangle: what its edge pixels may be
    // touched by.
    plan_.Add(texture, {std::min(x0, x1) - 1, std::min(y0, y1) - 1, std::max(x0, x1) + 1,
                        std::max(y0, y1) + 1});
}

void QuadBatch::Flush() {
    if (quads_.empty()) return;
    plan_.Finish();
    vertices_.clear();
    // The plan's order replaces the order of arrival, so each batch is one unbroken run of
    // vertices.
    for (std::uint32_t q : plan_.order())
        vertices_.insert(vertices_.end(), std::begin(quads_[q].corners),
                         std::end(quads_[q].corners));
    const std::size_t base = UploadStreamedQuads(stream_, vertices_.data(), quads_.size());
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that the target gathers coverage: alpha 0.5 drawn over 0 leaves
    // 0.5, where the colour factors would leave 0.25.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Another program may have been put in use since Begin; the viewport set there stays with this
    // one.
    program_.Use();
    glActiveTexture(GL_TEXTURE0);
    for (const BatchPlan::Batch& batch : plan_.batches()) {
        glBindTexture(GL_TEXTURE_2D, static_cast<unsigned>(batch.kind));
        DrawStreamedQuads(stream_, base, batch.first, batch.count);
        ++drawCalls_;
    }
    glBindVertexArray(0);
    quads_.clear();
    plan_.Clear();
}

}  // namespace qw::engine

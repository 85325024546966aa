/*
 * Builds shader programs and streams quads to OpenGL through a vertex buffer split into three
 * regions, used in turn. The order for a frame is BeginQuadStreamFrame, then UploadStreamedQuads
 * followed by DrawStreamedQuads, which takes the vertex number the upload returned. Where the
 * buffer stays mapped, fences hold the CPU back from a region the GPU may still read. Everything
 * acts on the current GL context and leaves bindings changed behind it, such as the program, the
 * array buffer or the vertex array.
 */
#include "engine/window/GlProgram.h"

#include <epoxy/gl.h>

#include <algorithm>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace qw::engine {

namespace {
// Throws with the driver's log when a shader or program step failed; `object`
// is deleted then.
void Check(GLuint object, bool program, const char* what) {
    GLint ok = 0;
    (program ? glGetProgramiv : glGetShaderiv)(object, program ? GL_LINK_STATUS : GL_COMPILE_STATUS,
                                               &ok);
    if (ok) return;
    // Zeroed, so the message is still a valid string if the driver writes nothing; a longer log is
    // cut to 1023 characters.
    char log[1024] = {};
    (program ? glGetProgramInfoLog : glGetShaderInfoLog)(object, sizeof log, nullptr, log);
    (program ? glDeleteProgram : glDeleteShader)(object);
    throw std::runtime_error(std::string("the ") + what + " shader does not " +
                             (program ? "link: " : "compile: ") + log);
}

GLuint CompileShader(GLenum kind, const char* source, const char* what) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    // On failure Check deletes this shader before it throws, so the caller only has to release
    // what it made earlier.
    Check(shader, false, what);
    return shader;
}

unsigned BuildGlProgram(const char* vertexSource, const char* fragmentSource, const char* what) {
    const GLuint vs = CompileShader(GL_VERTEX_SHADER, vertexSource, what);
    GLuint fs = 0;
    // The vertex shader already exists here and Check knows only the fragment shader, so a failed
    // compile must release the vertex shader on the way out.
    try {
        fs = CompileShader(GL_FRAGMENT_SHADER, fragmentSource, what);
    } catch (...) {
        glDeleteShader(vs);
        throw;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Deleting an attached shader only marks it: GL frees it together with the program. Doing this
    // before the link check means a failed link, where Check deletes the program, leaves no shader
    // behind.
    glDeleteShader(vs);
    glDeleteShader(fs);
    Check(program, true, what);
    return program;
}
}  // namespace

GlProgram::GlProgram(const char* vertexSource, const char* fragmentSource, const char* what,
                     std::span<const char* const> uniforms,
                     std::initializer_list<const char*> samplers)
    : id_(BuildGlProgram(vertexSource, fragmentSource, what)) {
    locations_.reserve(uniforms.size());
    for (const char* name : uniforms) locations_.push_back(glGetUniformLocation(id_, name));
    // glUniform1i writes to the program in use, so it has to be bound first; it stays bound
    // afterwards. The unit advances even for a sampler the driver dropped, so the later names keep
    // their numbers.
    glUseProgram(id_);
    GLint unit = 0;
    for (const char* name : samplers) glUniform1i(glGetUniformLocation(id_, name), unit++);
}

GlProgram::~GlProgram() {
    if (id_) glDeleteProgram(id_);
}

// The source is left with id 0, which its destructor skips, so the program is deleted once.
GlProgram::GlProgram(GlProgram&& other) noexcept
    : id_(std::exchange(other.id_, 0)), locations_(std::move(other.locations_)) {}

GlProgram& GlProgram::operator=(GlProgram&& other) noexcept {
    // Without this test a self-assignment would delete the very program it is meant to keep.
    if (this != &other) {
        if (id_) glDeleteProgram(id_);
        id_ = std::exchange(other.id_, 0);
        locations_ = std::move(other.locations_);
    }
    return *this;
}

void GlProgram::Use() const {
    glUseProgram(id_);
}

// Quad 0 gets indices 0, 1, 2, 2, 1, 3 and quad 1 gets 4, 5, 6, 6, 5, 7. With 16384 quads the last
// index is 65535, the largest that 16 bits hold.
unsigned BuildQuadIndexBuffer(std::size_t quads) {
    std::vector<std::uint16_t> indices;
    indices.reserve(quads * 6);
    for (std::size_t q = 0; q < quads; ++q)
        for (int i : {0, 1, 2, 2, 1, 3}) indices.push_back(static_cast<std::uint16_t>(q * 4 + i));
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint16_t)), indices.data(),
                 GL_STATIC_DRAW);
    return buffer;
}

namespace {
constexpr std::size_t kMaxIndexQuads = 16384;  // 16-bit indices

// Mesa's software rasterisers run a draw's vertex stage inside the draw call.
bool SoftwareRasteriser() {
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return renderer && (std::strstr(renderer, "llvmpipe") || std::strstr(renderer, "softpipe"));
}

// (Re)makes the vertex buffer for kFrames regions of `regionVertices` and
// points the vertex array's attributes at it.
void AllocateVertices(QuadStream& stream) {
    glBindVertexArray(stream.vertexArray);
    // On growth the old buffer is unmapped and replaced, since storage made by glBufferStorage
    // cannot be resized.
    if (stream.vertexBuffer) {
        if (stream.mapped) {
            glBindBuffer(GL_ARRAY_BUFFER, stream.vertexBuffer);
            glUnmapBuffer(GL_ARRAY_BUFFER);
        }
        glDeleteBuffers(1, &stream.vertexBuffer);
        stream.mapped = nullptr;
    }
    glGenBuffers(1, &stream.vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, stream.vertexBuffer);
    const auto bytes =
        static_cast<GLsizeiptr>(QuadStream::kFrames * stream.regionVertices * stream.vertexSize);
    if (epoxy_gl_version() >= 44 || epoxy_has_gl_extension("GL_ARB_buffer_storage")) {
        // Persistent lets the buffer stay mapped while draws read it; coherent makes the CPU's
        // writes visible to later draws without an explicit flush.
        const GLbitfield flags = GL_MAP_WRITE_BIT | GL_MAP_PERSISTENT_BIT | GL_MAP_COHERENT_BIT;
        glBufferStorage(GL_ARRAY_BUFFER, bytes, nullptr, flags);
        stream.mapped =
            static_cast<unsigned char*>(glMapBufferRange(GL_ARRAY_BUFFER, 0, bytes, flags));
    }
    if (!stream.mapped) glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_DYNAMIC_DRAW);
    // glVertexAttribPointer records the buffer bound at that moment, so a new buffer needs all
    // attributes pointed at it again.
    for (const VertexAttribute& a : stream.attributes) {
        glEnableVertexAttribArray(a.index);
        glVertexAttribPointer(a.index, a.components, a.type, a.normalized ? GL_TRUE : GL_FALSE,
                              static_cast<GLsizei>(stream.vertexSize),
                              reinterpret_cast<void*>(a.offset));
    }
    glBindVertexArray(0);
}

// A mapped region may be written once the GPU has drawn from it.
void WaitForRegion(QuadStream& stream, std::size_t region) {
    auto& fence = stream.fences[region];
    if (!fence) return;
    auto* sync = static_cast<GLsync>(fence);
    // The flush bit sends the fence to the GPU if it is still queued; otherwise the wait could be
    // for a command never submitted.
    glClientWaitSync(sync, GL_SYNC_FLUSH_COMMANDS_BIT, 1'000'000'000);
    glDeleteSync(sync);
    fence = nullptr;
}
}  // namespace

QuadStream BuildQuadStream(std::size_t quads, std::size_t vertexSize,
                           std::initializer_list<VertexAttribute> attributes) {
    QuadStream stream;
    stream.vertexSize = vertexSize;
    stream.regionVertices = quads * 4;
    stream.attributes = attributes;
    stream.fenced = !SoftwareRasteriser();
    glGenVertexArrays(1, &stream.vertexArray);
    AllocateVertices(stream);
    // AllocateVertices unbinds the vertex array, and the element buffer binding is part of that
    // array's state. It must be bound again before the index buffer is made, and unbound before
    // other code binds an element buffer.
    glBindVertexArray(stream.vertexArray);
    stream.indexQuads = std::min(quads, kMaxIndexQuads);
    stream.indexBuffer = BuildQuadIndexBuffer(stream.indexQuads);
    glBindVertexArray(0);
    return stream;
}

// From region 1 the calls go on to 2, 0 and 1 again, so the fence waited for on the return to
// region 1 was set two calls earlier. Without a mapping glBufferSubData leaves the synchronising
// to the driver, and no fence is needed.
void BeginQuadStreamFrame(QuadStream& stream) {
    if (stream.mapped && stream.fenced) {
        // Behind every draw of the frame that ends: its region is free once the GPU
        // passes it.
        auto& fence = stream.fences[stream.region];
        if (fence) glDeleteSync(static_cast<GLsync>(fence));
        fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    }
    stream.region = (stream.region + 1) % QuadStream::kFrames;
    stream.used = 0;
    if (stream.mapped && stream.fenced) WaitForRegion(stream, stream.region);
}

std::size_t UploadStreamedQuads(QuadStream& stream, const void* vertices, std::size_t quads) {
    const std::size_t count = quads * 4;
    if (stream.used + count > stream.regionVertices) {
        // More than a frame's share: a larger buffer from now on. The draws made
        // from the old one keep it until they are done.
        for (std::size_t r = 0; r < QuadStream::kFrames; ++r) WaitForRegion(stream, r);
        // With 4000 vertices a region, 3600 used and 800 to add, the new region holds max(8000,
        // 4400) = 8000. Earlier vertices are not copied over, so a number returned before the
        // growth does not apply to the new buffer: draw each upload before making the next.
        stream.regionVertices = std::max(stream.regionVertices * 2, stream.used + count);
        stream.used = 0;
        AllocateVertices(stream);
    }
    const std::size_t first = stream.region * stream.regionVertices + stream.used;
    if (count > 0) {
        if (stream.mapped) {
            std::memcpy(stream.mapped + first * stream.vertexSize, vertices,
                        count * stream.vertexSize);
        } else {
            glBindBuffer(GL_ARRAY_BUFFER, stream.vertexBuffer);
            glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(first * stream.vertexSize),
                            static_cast<GLsizeiptr>(count * stream.vertexSize), vertices);
        }
    }
    stream.used += count;
    return first;
}

void DrawStreamedQuads(const QuadStream& stream, std::size_t base, std::size_t firstQuad,
                       std::size_t quads) {
    glBindVertexArray(stream.vertexArray);
    for (std::size_t done = 0; done < quads;) {
        // The base vertex is added after the 16-bit index is read, so the same indices serve any
        // part of the buffer. With 16384 index quads, 40000 quads take three draws: 16384, 16384
        // and 7232.
        const std::size_t n = std::min(quads - done, stream.indexQuads);
        glDrawElementsBaseVertex(GL_TRIANGLES, static_cast<GLsizei>(n * 6), GL_UNSIGNED_SHORT,
                                 nullptr, static_cast<GLint>(base + (firstQuad + done) * 4));
        done += n;
    }
}

void DeleteQuadStream(QuadStream& stream) {
    for (std::size_t r = 0; r < QuadStream::kFrames; ++r)
        if (stream.fences[r]) glDeleteSync(static_cast<GLsync>(stream.fences[r]));
    if (stream.mapped) {
        glBindBuffer(GL_ARRAY_BUFFER, stream.vertexBuffer);
        glUnmapBuffer(GL_ARRAY_BUFFER);
    }
    glDeleteBuffers(1, &stream.indexBuffer);
    glDeleteBuffers(1, &stream.vertexBuffer);
    glDeleteVertexArrays(1, &stream.vertexArray);
    // Resetting the handles makes a second call harmless, as GL ignores deletes of name 0.
    stream = {};
}

void UseViewport(const std::array<int, 4>& viewport) {
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

unsigned NewClampedTexture(bool mipmapped) {
    unsigned texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // GL's default minifying filter expects mip levels, so a texture with level 0 alone could not
    // be sampled without this. With `mipmapped` the caller has to supply the levels.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    mipmapped ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture;
}

}  // namespace qw::engine

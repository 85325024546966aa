#include "engine/window/GlProgram.h"

#include <epoxy/gl.h>

#include <algorithm>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace qw::engine {

namespace {
// Throws with the driver's log when a shader or program step failed; `object` is deleted then.
void Check(GLuint object, bool program, const char* what) {
    GLint ok = 0;
    (program ? glGetProgramiv : glGetShaderiv)(object, program ? GL_LINK_STATUS : GL_COMPILE_STATUS,
                                               &ok);
    if (ok) return;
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
    Check(shader, false, what);
    return shader;
}
}  // namespace

unsigned BuildGlProgram(const char* vertexSource, const char* fragmentSource, const char* what) {
    const GLuint vs = CompileShader(GL_VERTEX_SHADER, vertexSource, what);
    GLuint fs = 0;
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
    glDeleteShader(vs);
    glDeleteShader(fs);
    Check(program, true, what);
    return program;
}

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

QuadStream BuildQuadStream(std::size_t quads, std::size_t vertexSize,
                           std::initializer_list<VertexAttribute> attributes) {
    QuadStream stream;
    stream.vertexSize = vertexSize;
    stream.regionVertices = quads * 4;
    glGenVertexArrays(1, &stream.vertexArray);
    glBindVertexArray(stream.vertexArray);
    glGenBuffers(1, &stream.vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, stream.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(QuadStream::kFrames * stream.regionVertices * vertexSize),
                 nullptr, GL_DYNAMIC_DRAW);
    for (const VertexAttribute& a : attributes) {
        glEnableVertexAttribArray(a.index);
        glVertexAttribPointer(a.index, a.components, a.type, a.normalized ? GL_TRUE : GL_FALSE,
                              static_cast<GLsizei>(vertexSize), reinterpret_cast<void*>(a.offset));
    }
    stream.indexBuffer = BuildQuadIndexBuffer(quads);
    glBindVertexArray(0);
    return stream;
}

void BeginQuadStreamFrame(QuadStream& stream) {
    stream.region = (stream.region + 1) % QuadStream::kFrames;
    stream.used = 0;
}

void DrawStreamedQuads(QuadStream& stream, const void* vertices, std::size_t quads) {
    const std::size_t count = std::min(quads, stream.regionVertices / 4) * 4;
    if (count == 0) return;
    glBindVertexArray(stream.vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, stream.vertexBuffer);
    if (stream.used + count > stream.regionVertices) {
        // More than a frame's share: the whole buffer afresh, which the driver may allocate.
        glBufferData(GL_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(QuadStream::kFrames * stream.regionVertices *
                                             stream.vertexSize),
                     nullptr, GL_DYNAMIC_DRAW);
        stream.used = 0;
    }
    const std::size_t first = stream.region * stream.regionVertices + stream.used;
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(first * stream.vertexSize),
                    static_cast<GLsizeiptr>(count * stream.vertexSize), vertices);
    glDrawElementsBaseVertex(GL_TRIANGLES, static_cast<GLsizei>(count / 4 * 6), GL_UNSIGNED_SHORT,
                             nullptr, static_cast<GLint>(first));
    stream.used += count;
}

void DeleteQuadStream(QuadStream& stream) {
    glDeleteBuffers(1, &stream.indexBuffer);
    glDeleteBuffers(1, &stream.vertexBuffer);
    glDeleteVertexArrays(1, &stream.vertexArray);
    stream = {};
}

unsigned NewClampedTexture() {
    unsigned texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture;
}

}  // namespace qw::engine

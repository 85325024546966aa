#pragma once

#include <cstddef>

// Shader programs and buffers the window's drawers share. Needs the window's GL context to be
// current.
namespace qw::engine {

// Compiles and links a program of one vertex and one fragment shader (GLSL 330 core). Throws
// std::runtime_error with the driver's log, naming `what` (such as "UI"), when a step fails.
unsigned BuildGlProgram(const char* vertexSource, const char* fragmentSource, const char* what);

// A static element buffer for `quads` quads of four vertices each (bottom left, bottom right,
// top left, top right, or any order with that pairing), two triangles a quad, as 16-bit indices;
// bound to the current vertex array. `quads` is at most 16384.
unsigned BuildQuadIndexBuffer(std::size_t quads);

}  // namespace qw::engine

#include "engine/window/SeaDrawer.h"

#include <epoxy/gl.h>

#include <cmath>

#include "engine/window/GlProgram.h"
#include "platform/Clock.h"

namespace qw::engine {

namespace {
constexpr const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 position;
uniform mat4 viewProjection;
out vec3 world;
void main() {
    world = position;
    gl_Position = viewProjection * vec4(position, 1.0);
}
)";
// Each swell is a sine across the surface; the sum of their slopes tilts the normal. Far away
// the swells fade, so the horizon stays calm instead of shimmering.
constexpr const char* kFragmentShader = R"(#version 330 core
in vec3 world;
uniform vec3 eye;
uniform float time;
uniform vec4 seaColour;
uniform vec3 towardsLight;
out vec4 outColor;
vec2 slope(vec2 p, vec2 direction, float frequency, float speed, float height) {
    vec2 d = normalize(direction);
    return d * (cos(dot(p, d) * frequency + time * speed) * frequency * height);
}
void main() {
    vec2 p = world.xz;
    float distance = length(eye - world);
    float calm = clamp(1.0 - distance / 140.0, 0.15, 1.0);
    vec2 s = slope(p, vec2(1.0, 0.35), 0.9, 1.2, 0.09) + slope(p, vec2(-0.45, 1.0), 1.6, 1.7, 0.05) +
             slope(p, vec2(0.7, -0.8), 3.2, 2.5, 0.025) + slope(p, vec2(-1.0, -0.25), 5.7, 3.3, 0.012);
    vec3 n = normalize(vec3(-s.x * calm, 1.0, -s.y * calm));
    vec3 v = normalize(eye - world);
    float fresnel = pow(1.0 - max(dot(n, v), 0.0), 4.0);
    vec3 deep = seaColour.rgb * vec3(0.62, 0.78, 0.86);
    vec3 sky = vec3(0.78, 0.90, 0.97);
    vec3 colour = mix(deep, sky, 0.12 + 0.7 * fresnel);
    // Light through the face of a swell turns it a little greener.
    colour += vec3(0.02, 0.10, 0.08) * max(s.x + s.y, 0.0) * 1.5 * calm;
    vec3 h = normalize(towardsLight + v);
    colour += vec3(1.0, 0.98, 0.92) * pow(max(dot(n, h), 0.0), 90.0) * 0.55;
    float crest = sin(dot(p, vec2(0.8, 0.6)) * 2.1 + time * 1.1) *
                  sin(dot(p, vec2(-0.5, 0.9)) * 2.9 - time * 1.3);
    colour = mix(colour, vec3(0.96, 0.99, 1.0), smoothstep(0.82, 1.0, crest) * 0.35 * calm);
    outColor = vec4(colour, 1.0);
}
)";
// Half the side of the sea's square around the origin: beyond what any view reaches.
constexpr float kSeaHalf = 2000;
// Game seconds after which the wave clock wraps, so the shader's float keeps its precision;
// a multiple of every swell's period would be seamless, this is merely rare.
constexpr double kTimeWrap = 3600;

// The shader's uniforms, named by their place in kUniforms.
enum Uniform : std::size_t { kViewProjection, kEye, kTime, kSeaColour, kTowardsLight };
constexpr const char* kUniforms[] = {"viewProjection", "eye", "time", "seaColour", "towardsLight"};
}  // namespace

SeaDrawer::SeaDrawer() : program_(kVertexShader, kFragmentShader, "sea", kUniforms, {}) {
    glGenVertexArrays(1, &vertexArray_);
    glGenBuffers(1, &vertexBuffer_);
}

SeaDrawer::~SeaDrawer() {
    glDeleteBuffers(1, &vertexBuffer_);
    glDeleteVertexArrays(1, &vertexArray_);
}

void SeaDrawer::Draw(const WorldView& view, float level, Color colour, Vector3 towardsLight) {
    glBindVertexArray(vertexArray_);
    if (!uploaded_ || level_ != level) {
        const float quad[] = {-kSeaHalf, level, -kSeaHalf, kSeaHalf, level, -kSeaHalf,
                              -kSeaHalf, level, kSeaHalf,  kSeaHalf, level, kSeaHalf};
        glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
        glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
        level_ = level;
        uploaded_ = true;
    }
    program_.Use();
    glUniformMatrix4fv(program_[kViewProjection], 1, GL_FALSE, view.viewProjection().m.data());
    const Vector3 eye = view.eye();
    glUniform3f(program_[kEye], eye.x, eye.y, eye.z);
    glUniform1f(program_[kTime], static_cast<float>(std::fmod(Clock::TimeAsDouble(), kTimeWrap)));
    glUniform4f(program_[kSeaColour], colour.r, colour.g, colour.b, 1);
    glUniform3f(program_[kTowardsLight], towardsLight.x, towardsLight.y, towardsLight.z);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindVertexArray(0);
}

}  // namespace qw::engine

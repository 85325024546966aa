#include "engine/window/TerrainDrawer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/physics3d/ShownTerrains.h"
#include "engine/window/GlProgram.h"

namespace qw::engine {

namespace {
constexpr const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec2 uv;
layout(location = 3) in float edgeDistance;
uniform mat4 viewProjection;
out vec3 fragmentNormal;
out vec2 fragmentUv;
out float fragmentEdge;
void main() {
    gl_Position = viewProjection * vec4(position, 1.0);
    fragmentNormal = normal;
    fragmentUv = uv;
    fragmentEdge = edgeDistance;
}
)";
// Sunlight with a generous ambient part, so flat ground shows its picture at about its own
// colours; the shore's line wobbles a little so the coast does not look ruled.
constexpr const char* kFragmentShader = R"(#version 330 core
in vec3 fragmentNormal;
in vec2 fragmentUv;
in float fragmentEdge;
uniform sampler2D ground;
uniform sampler2D shore;
uniform vec4 tint;
uniform float shoreWidth;
uniform int hasShore;
uniform vec3 towardsLight;
out vec4 outColor;
void main() {
    vec4 colour = texture(ground, fragmentUv);
    if (hasShore == 1) {
        float wobble = 0.35 * sin(fragmentUv.x * 2.3 + fragmentUv.y * 0.7) +
                       0.25 * sin(fragmentUv.y * 3.1 - fragmentUv.x * 1.3);
        float edge = fragmentEdge + wobble * shoreWidth * 0.25;
        float sand = 1.0 - smoothstep(0.45 * shoreWidth, shoreWidth, edge);
        colour = mix(colour, texture(shore, fragmentUv), sand);
    }
    float light = 0.62 + 0.45 * max(dot(normalize(fragmentNormal), towardsLight), 0.0);
    outColor = vec4(colour.rgb * tint.rgb * light, 1.0);
}
)";

// Where the sunlight comes from: above, a little from the left and from the viewer's side.
const Vector3 kTowardsLight =
    Vector3{-0.35f, 1.0f, -0.45f} / Vector3{-0.35f, 1.0f, -0.45f}.Length();
// How far below the sea the shore's walls reach, so no gap shows at their foot.
constexpr float kSkirtBelowSea = 0.5f;

// Where the light comes from: against the forward axis of the scene's sun, when it has one.
Vector3 TowardsLight(const Scene& scene) {
    Vector3 towards = kTowardsLight;
    scene.ForEachComponent([&](Component& c) {
        auto* sun = dynamic_cast<const SunLook*>(&c);
        if (!sun || !sun->IsActiveAndEnabled()) return true;
        towards = -sun->transform().TransformDirection({0, 0, 1});
        return false;
    });
    const float length = towards.Length();
    return length > 1e-6f ? towards / length : kTowardsLight;
}

void SetRepeat(unsigned texture) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
}
}  // namespace

TerrainDrawer::TerrainDrawer() {
    program_ = BuildGlProgram(kVertexShader, kFragmentShader, "terrain");
    viewProjectionUniform_ = glGetUniformLocation(program_, "viewProjection");
    tintUniform_ = glGetUniformLocation(program_, "tint");
    shoreWidthUniform_ = glGetUniformLocation(program_, "shoreWidth");
    hasShoreUniform_ = glGetUniformLocation(program_, "hasShore");
    lightUniform_ = glGetUniformLocation(program_, "towardsLight");
    glUseProgram(program_);
    glUniform1i(glGetUniformLocation(program_, "ground"), 0);
    glUniform1i(glGetUniformLocation(program_, "shore"), 1);

    const unsigned char white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
}

TerrainDrawer::~TerrainDrawer() {
    for (Mesh& mesh : meshes_) Release(mesh);
    glDeleteTextures(1, &white_);
    glDeleteProgram(program_);
}

void TerrainDrawer::Release(Mesh& mesh) {
    if (mesh.indexBuffer) glDeleteBuffers(1, &mesh.indexBuffer);
    if (mesh.vertexBuffer) glDeleteBuffers(1, &mesh.vertexBuffer);
    if (mesh.vertexArray) glDeleteVertexArrays(1, &mesh.vertexArray);
    mesh.indexBuffer = mesh.vertexBuffer = mesh.vertexArray = 0;
    mesh.indexCount = 0;
}

TerrainDrawer::Mesh& TerrainDrawer::MeshOf(const TerrainCollider3D& terrain, const Key& key) {
    auto it = std::find_if(meshes_.begin(), meshes_.end(),
                           [&](const Mesh& m) { return m.terrain.get() == &terrain; });
    if (it == meshes_.end()) {
        meshes_.push_back({Ref<TerrainCollider3D>(const_cast<TerrainCollider3D*>(&terrain)), key});
        Upload(meshes_.back(), BuildTerrainMesh(terrain, key.tileSize, key.skirtBottom));
        return meshes_.back();
    }
    if (!(it->key == key)) {
        it->key = key;
        Upload(*it, BuildTerrainMesh(terrain, key.tileSize, key.skirtBottom));
    }
    return *it;
}

void TerrainDrawer::Upload(Mesh& mesh, const TerrainMeshData& data) {
    if (!mesh.vertexArray) {
        glGenVertexArrays(1, &mesh.vertexArray);
        glGenBuffers(1, &mesh.vertexBuffer);
        glGenBuffers(1, &mesh.indexBuffer);
    }
    glBindVertexArray(mesh.vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(data.vertices.size() * sizeof(TerrainVertex)),
                 data.vertices.data(), GL_STATIC_DRAW);
    const auto stride = static_cast<GLsizei>(sizeof(TerrainVertex));
    auto attribute = [&](GLuint index, GLint size, std::size_t offset) {
        glEnableVertexAttribArray(index);
        glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offset));
    };
    attribute(0, 3, offsetof(TerrainVertex, position));
    attribute(1, 3, offsetof(TerrainVertex, normal));
    attribute(2, 2, offsetof(TerrainVertex, u));
    attribute(3, 1, offsetof(TerrainVertex, edgeDistance));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)),
                 data.indices.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
    mesh.indexCount = static_cast<int>(data.indices.size());
}

void TerrainDrawer::Draw(const Scene& scene, const WorldView& view) {
    drawCalls_ = 0;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glUseProgram(program_);
    glUniformMatrix4fv(viewProjectionUniform_, 1, GL_FALSE, view.viewProjection().m.data());
    const Vector3 light = TowardsLight(scene);
    glUniform3f(lightUniform_, light.x, light.y, light.z);

    for (Mesh& mesh : meshes_) mesh.seen = false;
    const TerrainLook* seaLook = nullptr;
    for (const TerrainCollider3D* terrain : ShownTerrains()) {
        const TerrainLook* look = terrain->GetComponent<TerrainLook>();
        if (look && !look->enabled()) look = nullptr;
        if (look && look->sea && !seaLook) seaLook = look;
        const Transform& t = terrain->transform();
        Key key{terrain->revision(),
                t.position(),
                t.lossyScale(),
                t.rotation(),
                look ? look->tileSize : TerrainLook{}.tileSize,
                look && look->sea ? look->seaLevel - kSkirtBelowSea : -INFINITY};
        Mesh& mesh = MeshOf(*terrain, key);
        mesh.seen = true;
        DrawMesh(mesh, look);
    }
    // Meshes of terrains that are gone, hidden or switched off this frame.
    for (Mesh& mesh : meshes_)
        if (!mesh.seen) Release(mesh);
    std::erase_if(meshes_, [](const Mesh& m) { return !m.seen; });
    glBindVertexArray(0);
    if (seaLook) {
        sea_.Draw(view, seaLook->seaLevel, seaLook->seaColor, light);
        ++drawCalls_;
    }
}

void TerrainDrawer::DrawMesh(const Mesh& mesh, const TerrainLook* look) {
    if (mesh.indexCount == 0) return;
    const unsigned ground = look && look->ground ? textures_.Get(look->ground->path) : 0;
    const unsigned shore = look && look->shore ? textures_.Get(look->shore->path) : 0;
    const Color tint =
        ground ? (look ? look->tint : Color::White()) : (look ? look->tint : kPlainGround);
    glActiveTexture(GL_TEXTURE1);
    SetRepeat(shore ? shore : white_);
    glActiveTexture(GL_TEXTURE0);
    SetRepeat(ground ? ground : white_);
    glUniform4f(tintUniform_, tint.r, tint.g, tint.b, 1);
    glUniform1i(hasShoreUniform_, shore ? 1 : 0);
    glUniform1f(shoreWidthUniform_, look ? std::max(1e-3f, look->shoreWidth) : 1.0f);
    glBindVertexArray(mesh.vertexArray);
    glDrawElements(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr);
    ++drawCalls_;
}

}  // namespace qw::engine

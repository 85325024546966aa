#include "engine/window/TerrainDrawer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/physics3d/ShownTerrains.h"
#include "engine/runtime/KeptComponents.h"
#include "engine/window/GlProgram.h"
#include "engine/window/PathMask.h"

namespace qw::engine {

namespace {
constexpr const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in float edgeDistance;
uniform mat4 viewProjection;
// The edge distance rides in the world position's w: one interpolated value fewer a pixel, and
// less for a software rasteriser to set up a triangle.
out vec4 fragmentWorld;
out vec3 fragmentNormal;
void main() {
    gl_Position = viewProjection * vec4(position, 1.0);
    fragmentWorld = vec4(position, edgeDistance);
    fragmentNormal = normal;
}
)";
// Sunlight with a generous ambient part, so flat ground shows its picture at about its own
// colours; the shore's line wobbles a little so the coast does not look ruled. A path covers the
// ground where its mask passes the middle and darkens a thin rim outside that, fading out on the
// sand; the ground just above the sea is darker (wet) and, at the water's edge, foam white.
constexpr const char* kFragmentShader = R"(#version 330 core
in vec4 fragmentWorld;
in vec3 fragmentNormal;
uniform sampler2D ground;
uniform sampler2D shore;
uniform sampler2D pathMask;
uniform sampler2D path;
uniform vec4 tint;
uniform float shoreWidth;
uniform int hasShore;
uniform int hasShoreLevel;
uniform float shoreLevel;
uniform float shoreBlend;
uniform int hasPath;
uniform vec2 maskOrigin;
uniform vec2 maskSize;
uniform int hasSea;
uniform float seaLevel;
uniform vec3 towardsLight;
uniform float tileSize;
out vec4 outColor;
void main() {
    vec3 world = fragmentWorld.xyz;
    float edgeDistance = fragmentWorld.w;
    // The pictures lie flat on the ground, one tile a tileSize; on a wall (a negative edge
    // distance) they run along it and up.
    vec2 fragmentUv = (edgeDistance < 0.0 ? vec2(world.x + world.z, world.y) : world.xz) / tileSize;
    vec4 colour = texture(ground, fragmentUv);
    float wobble = 0.35 * sin(fragmentUv.x * 2.3 + fragmentUv.y * 0.7) +
                   0.25 * sin(fragmentUv.y * 3.1 - fragmentUv.x * 1.3);
    float sand = 0.0;
    if (hasShore == 1) {
        float edge = max(edgeDistance, 0.0) + wobble * shoreWidth * 0.25;
        sand = 1.0 - smoothstep(0.45 * shoreWidth, shoreWidth, edge);
        if (hasShoreLevel == 1) {
            float height = world.y + wobble * shoreBlend * 0.6;
            sand = max(sand, 1.0 - smoothstep(shoreLevel - shoreBlend, shoreLevel, height));
        }
        colour = mix(colour, texture(shore, fragmentUv), sand);
    }
    if (hasPath == 1) {
        // A path fades out where it runs onto the beach.
        float m = texture(pathMask, (world.xz - maskOrigin) / maskSize).r;
        float inside = smoothstep(0.47, 0.56, m) * (1.0 - 0.8 * sand);
        float rim = smoothstep(0.28, 0.47, m) * (1.0 - smoothstep(0.47, 0.56, m)) * (1.0 - sand);
        colour.rgb *= 1.0 - 0.25 * rim;
        colour = mix(colour, texture(path, fragmentUv), inside);
    }
    if (hasSea == 1) {
        float above = world.y - seaLevel;
        colour.rgb *= mix(0.74, 1.0, smoothstep(0.01, 0.12, above));
        float foam = 1.0 - smoothstep(0.0, 0.045, above);
        colour.rgb = mix(colour.rgb, vec3(0.96, 0.98, 1.0), 0.85 * foam);
    }
    float light = 0.62 + 0.45 * max(dot(normalize(fragmentNormal), towardsLight), 0.0);
    outColor = vec4(colour.rgb * tint.rgb * light, 1.0);
}
)";

// The shader's uniforms, named by their place in kUniforms.
enum Uniform : std::size_t {
    kViewProjection,
    kTint,
    kShoreWidth,
    kHasShore,
    kLight,
    kHasShoreLevel,
    kShoreLevel,
    kShoreBlend,
    kHasPath,
    kMaskOrigin,
    kMaskSize,
    kHasSea,
    kSeaLevel,
    kTileSize
};
constexpr const char* kUniforms[] = {"viewProjection", "tint",          "shoreWidth", "hasShore",
                                     "towardsLight",   "hasShoreLevel", "shoreLevel", "shoreBlend",
                                     "hasPath",        "maskOrigin",    "maskSize",   "hasSea",
                                     "seaLevel",       "tileSize"};
static_assert(std::size(kUniforms) == kTileSize + 1);

// Where the sunlight comes from: above, a little from the left and from the viewer's side.
const Vector3 kTowardsLight =
    Vector3{-0.35f, 1.0f, -0.45f} / Vector3{-0.35f, 1.0f, -0.45f}.Length();
// How far below the sea the shore's walls reach, so no gap shows at their foot.
constexpr float kSkirtBelowSea = 0.5f;
// Texels of a path mask per world unit: a path's edge stays smooth from the player's camera.
constexpr float kPathMaskDensity = 8;

// Where the light comes from: against the forward axis of the scene's sun, when it has one.
Vector3 TowardsLight(const Scene& scene) {
    Vector3 towards = kTowardsLight;
    ForEachKept<SunLook>(scene, [&](const SunLook& sun) {
        if (!sun.IsActiveAndEnabled()) return true;
        towards = -sun.transform().TransformDirection({0, 0, 1});
        return false;
    });
    const float length = towards.Length();
    return length > 1e-6f ? towards / length : kTowardsLight;
}

// How far from the edge the shader's sand reaches: its smoothstep ends at the shore's width, and
// the wobble adds up to (0.35 + 0.25) × 0.25 of it. Without a shore the distance is not read.
float EdgeReach(const TerrainLook* look) {
    if (!look || !look->shore) return 0;
    return std::max(1e-3f, look->shoreWidth) * (1.0f + 0.6f * 0.25f);
}

void SetRepeat(unsigned texture) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
}
}  // namespace

TerrainDrawer::TerrainDrawer()
    : program_(kVertexShader, kFragmentShader, "terrain", kUniforms,
               {"ground", "shore", "pathMask", "path"}) {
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
}

void TerrainDrawer::Release(Mesh& mesh) {
    ReleaseMask(mesh);
    if (mesh.indexBuffer) glDeleteBuffers(1, &mesh.indexBuffer);
    if (mesh.vertexBuffer) glDeleteBuffers(1, &mesh.vertexBuffer);
    if (mesh.vertexArray) glDeleteVertexArrays(1, &mesh.vertexArray);
    mesh.indexBuffer = mesh.vertexBuffer = mesh.vertexArray = 0;
    mesh.indexCount = 0;
}

void TerrainDrawer::ReleaseMask(Mesh& mesh) {
    if (mesh.pathMask) glDeleteTextures(1, &mesh.pathMask);
    mesh.pathMask = 0;
    mesh.maskPaths.clear();
}

// The mask is made again only when the paths or the ground under them changed, so a steady
// frame compares the paths and allocates nothing.
void TerrainDrawer::UpdateMask(Mesh& mesh, const std::vector<GroundPath>& paths) {
    if (mesh.pathMask && mesh.maskPaths == paths) return;
    ReleaseMask(mesh);
    const PathMask mask = BuildPathMask(paths, mesh.lo, mesh.hi, kPathMaskDensity);
    mesh.pathMask = NewClampedTexture();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, mask.width, mask.height, 0, GL_RED, GL_UNSIGNED_BYTE,
                 mask.values.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    mesh.maskPaths = paths;
    mesh.maskOrigin = mask.origin;
    mesh.maskSize = mask.size;
}

TerrainDrawer::Mesh& TerrainDrawer::MeshOf(const TerrainCollider3D& terrain, const Key& key) {
    auto it = std::find_if(meshes_.begin(), meshes_.end(),
                           [&](const Mesh& m) { return m.terrain.get() == &terrain; });
    if (it == meshes_.end()) {
        meshes_.push_back({Ref<TerrainCollider3D>(const_cast<TerrainCollider3D*>(&terrain)), key});
        Upload(meshes_.back(), BuildTerrainMesh(terrain, key.tileSize, key.skirtBottom,
                                                key.hiddenBelow, key.edgeReach));
        return meshes_.back();
    }
    if (!(it->key == key)) {
        it->key = key;
        Upload(*it, BuildTerrainMesh(terrain, key.tileSize, key.skirtBottom, key.hiddenBelow,
                                     key.edgeReach));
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
    // The pictures' coordinates follow from the position (the shader works them out).
    attribute(2, 1, offsetof(TerrainVertex, edgeDistance));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)),
                 data.indices.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
    mesh.indexCount = static_cast<int>(data.indices.size());
    mesh.chunks = data.chunks;
    // The ground's extent on x and z, which a path mask covers; a new shape needs a new mask.
    ReleaseMask(mesh);
    mesh.lo = mesh.hi = {};
    for (std::size_t i = 0; i < data.vertices.size(); ++i) {
        const Vector3 p = data.vertices[i].position;
        if (i == 0) mesh.lo = mesh.hi = {p.x, p.z};
        mesh.lo = {std::min(mesh.lo.x, p.x), std::min(mesh.lo.y, p.z)};
        mesh.hi = {std::max(mesh.hi.x, p.x), std::max(mesh.hi.y, p.z)};
    }
}

void TerrainDrawer::Draw(const Scene& scene, const WorldView& view) {
    drawCalls_ = 0;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    program_.Use();
    UseViewport(view.drawViewport());
    glUniformMatrix4fv(program_[kViewProjection], 1, GL_FALSE, view.drawProjection().m.data());
    const Vector3 light = TowardsLight(scene);
    glUniform3f(program_[kLight], light.x, light.y, light.z);

    for (Mesh& mesh : meshes_) mesh.seen = false;
    auto lookOf = [](const TerrainCollider3D& terrain) {
        const TerrainLook* look = terrain.GetComponent<TerrainLook>();
        return look && look->enabled() ? look : nullptr;
    };
    // The first look with a sea draws it, over every ground below its level.
    const TerrainLook* seaLook = nullptr;
    for (const TerrainCollider3D* terrain : ShownTerrains())
        if (const TerrainLook* look = lookOf(*terrain); look && look->sea) {
            seaLook = look;
            break;
        }
    for (const TerrainCollider3D* terrain : ShownTerrains()) {
        const TerrainLook* look = lookOf(*terrain);
        const Transform& t = terrain->transform();
        Key key{terrain->revision(),
                t.position(),
                t.lossyScale(),
                t.rotation(),
                look ? look->tileSize : TerrainLook{}.tileSize,
                look && look->sea ? look->seaLevel - kSkirtBelowSea : -INFINITY,
                seaLook ? seaLook->seaLevel : -INFINITY,
                EdgeReach(look)};
        Mesh& mesh = MeshOf(*terrain, key);
        mesh.seen = true;
        if (look && look->path && !look->paths.empty())
            UpdateMask(mesh, look->paths);
        else if (mesh.pathMask)
            ReleaseMask(mesh);
        DrawMesh(mesh, look, view);
    }
    // Meshes of terrains that are gone, hidden or switched off this frame.
    for (Mesh& mesh : meshes_)
        if (!mesh.seen) Release(mesh);
    std::erase_if(meshes_, [](const Mesh& m) { return !m.seen; });
    glBindVertexArray(0);
    if (seaLook) {
        // The sea meets the shore at the depth the ground has there, and which of the two shows
        // at a pixel comes down to how their depths round: it is drawn as its own few large
        // triangles clip in the surface's viewport, so the coast stays where it is.
        UseViewport(view.surfaceViewport());
        sea_.Draw(view, seaLook->seaLevel, seaLook->seaColor, light);
        ++drawCalls_;
    }
}

void TerrainDrawer::DrawMesh(const Mesh& mesh, const TerrainLook* look, const WorldView& view) {
    if (mesh.indexCount == 0) return;
    // From the first chunk in view to the last: one draw call, which costs a software
    // rasteriser more than the few chunks out of view between them.
    std::uint32_t first = 0, end = 0;
    for (const TerrainChunk& chunk : mesh.chunks) {
        if (!view.MayShow(chunk.lo, chunk.hi)) continue;
        if (end == 0) first = chunk.firstIndex;
        end = chunk.firstIndex + chunk.indexCount;
    }
    if (end == 0) return;
    const unsigned ground = look && look->ground ? textures_.Get(look->ground->path) : 0;
    const unsigned shore = look && look->shore ? textures_.Get(look->shore->path) : 0;
    const unsigned path = look && look->path && mesh.pathMask ? textures_.Get(look->path->path) : 0;
    const Color tint =
        ground ? (look ? look->tint : Color::White()) : (look ? look->tint : kPlainGround);
    glActiveTexture(GL_TEXTURE3);
    SetRepeat(path ? path : white_);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, path ? mesh.pathMask : white_);
    glActiveTexture(GL_TEXTURE1);
    SetRepeat(shore ? shore : white_);
    glActiveTexture(GL_TEXTURE0);
    SetRepeat(ground ? ground : white_);
    glUniform4f(program_[kTint], tint.r, tint.g, tint.b, 1);
    glUniform1f(program_[kTileSize], mesh.key.tileSize > 1e-3f ? mesh.key.tileSize : 1.0f);
    glUniform1i(program_[kHasShore], shore ? 1 : 0);
    glUniform1f(program_[kShoreWidth], look ? std::max(1e-3f, look->shoreWidth) : 1.0f);
    const bool byLevel = shore && look->shoreLevel && std::isfinite(*look->shoreLevel);
    glUniform1i(program_[kHasShoreLevel], byLevel ? 1 : 0);
    glUniform1f(program_[kShoreLevel], byLevel ? *look->shoreLevel : 0.0f);
    glUniform1f(program_[kShoreBlend], look ? std::max(1e-3f, look->shoreBlend) : 1.0f);
    glUniform1i(program_[kHasPath], path ? 1 : 0);
    glUniform2f(program_[kMaskOrigin], mesh.maskOrigin.x, mesh.maskOrigin.y);
    glUniform2f(program_[kMaskSize], std::max(mesh.maskSize.x, 1e-3f),
                std::max(mesh.maskSize.y, 1e-3f));
    const bool sea = look && look->sea;
    glUniform1i(program_[kHasSea], sea ? 1 : 0);
    glUniform1f(program_[kSeaLevel], sea ? look->seaLevel : 0.0f);
    glBindVertexArray(mesh.vertexArray);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(end - first), GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(first * sizeof(std::uint32_t)));
    ++drawCalls_;
}

}  // namespace qw::engine

#include "engine/window/TerrainMesh.h"

#include <algorithm>
#include <cmath>

namespace qw::engine {

namespace {
constexpr float kFarFromEdge = 1e6f;

Vector3 Normalised(Vector3 v, Vector3 fallback) {
    const float length = v.Length();
    return length > 1e-6f ? v / length : fallback;
}

// Facing up, whatever the winding or a mirroring scale made of it.
Vector3 Upwards(Vector3 n) {
    return n.y < 0 ? -n : n;
}

// Closes the chunk of the indices added since `firstIndex`, when there are any.
void EndChunk(TerrainMeshData& mesh, std::size_t firstIndex) {
    if (mesh.indices.size() == firstIndex) return;
    TerrainChunk chunk;
    chunk.firstIndex = static_cast<std::uint32_t>(firstIndex);
    chunk.indexCount = static_cast<std::uint32_t>(mesh.indices.size() - firstIndex);
    chunk.lo = chunk.hi = mesh.vertices[mesh.indices[firstIndex]].position;
    for (std::size_t i = firstIndex; i < mesh.indices.size(); ++i) {
        const Vector3 p = mesh.vertices[mesh.indices[i]].position;
        chunk.lo = {std::min(chunk.lo.x, p.x), std::min(chunk.lo.y, p.y),
                    std::min(chunk.lo.z, p.z)};
        chunk.hi = {std::max(chunk.hi.x, p.x), std::max(chunk.hi.y, p.y),
                    std::max(chunk.hi.z, p.z)};
    }
    mesh.chunks.push_back(chunk);
}

void AddQuad(TerrainMeshData& mesh, std::uint32_t a, std::uint32_t b, std::uint32_t c,
             std::uint32_t d) {
    for (std::uint32_t i : {a, b, c, c, b, d}) mesh.indices.push_back(i);
}

void BuildHeightfield(const TerrainCollider3D& terrain, const Transform& t, float tile,
                      float skirtBottom, float hiddenBelow, TerrainMeshData& mesh) {
    const int columns = terrain.columns(), rows = terrain.rows();
    const Vector2 cell = terrain.cellSize();
    const Vector3 scale = t.lossyScale();
    const auto& heights = terrain.heights();
    auto at = [&](int c, int r) {
        c = std::clamp(c, 0, columns - 1);
        r = std::clamp(r, 0, rows - 1);
        const Vector3 local{c * cell.x, heights[static_cast<std::size_t>(r * columns + c)],
                            r * cell.y};
        return t.TransformPoint(terrain.center() + local);
    };
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const Vector3 p = at(c, r);
            const Vector3 alongX = at(c + 1, r) - at(c - 1, r);
            const Vector3 alongZ = at(c, r + 1) - at(c, r - 1);
            const Vector3 normal = Upwards(Normalised(Vector3::Cross(alongZ, alongX), {0, 1, 0}));
            const float edge = std::min(
                static_cast<float>(std::min(c, columns - 1 - c)) * cell.x * std::abs(scale.x),
                static_cast<float>(std::min(r, rows - 1 - r)) * cell.y * std::abs(scale.z));
            mesh.vertices.push_back({p, normal, p.x / tile, p.z / tile, edge});
        }
    auto index = [&](int c, int r) { return static_cast<std::uint32_t>(r * columns + c); };
    auto hidden = [&](std::uint32_t i) { return mesh.vertices[i].position.y < hiddenBelow; };
    for (int r0 = 0; r0 + 1 < rows; r0 += kTerrainChunkCells)
        for (int c0 = 0; c0 + 1 < columns; c0 += kTerrainChunkCells) {
            const std::size_t first = mesh.indices.size();
            for (int r = r0; r + 1 < rows && r < r0 + kTerrainChunkCells; ++r)
                for (int c = c0; c + 1 < columns && c < c0 + kTerrainChunkCells; ++c) {
                    const std::uint32_t a = index(c, r), b = index(c + 1, r), d = index(c, r + 1),
                                        e = index(c + 1, r + 1);
                    if (hidden(a) && hidden(b) && hidden(d) && hidden(e)) continue;
                    AddQuad(mesh, a, b, d, e);
                }
            EndChunk(mesh, first);
        }

    // The walls: each side of the grid, its top edge on the ground and its foot at skirtBottom;
    // none without a finite foot (no sea to stand in).
    if (!std::isfinite(skirtBottom)) return;
    struct Side {
        int c0, r0, dc, dr, count;
        Vector3 outward;  // local
    };
    const Side sides[] = {{0, 0, 1, 0, columns, {0, 0, -1}},
                          {0, rows - 1, 1, 0, columns, {0, 0, 1}},
                          {0, 0, 0, 1, rows, {-1, 0, 0}},
                          {columns - 1, 0, 0, 1, rows, {1, 0, 0}}};
    const std::size_t wallsFirst = mesh.indices.size();
    for (const Side& side : sides) {
        const Vector3 outward = Normalised(t.TransformDirection(side.outward), {0, 0, -1});
        const auto first = static_cast<std::uint32_t>(mesh.vertices.size());
        for (int i = 0; i < side.count; ++i) {
            const Vector3 top = at(side.c0 + side.dc * i, side.r0 + side.dr * i);
            if (top.y <= skirtBottom) continue;
            const float along = (top.x + top.z) / tile;
            const Vector3 foot{top.x, skirtBottom, top.z};
            mesh.vertices.push_back({top, outward, along, top.y / tile, 0});
            mesh.vertices.push_back({foot, outward, along, foot.y / tile, 0});
        }
        const auto added = static_cast<std::uint32_t>(mesh.vertices.size()) - first;
        // A side partly under the skirt's foot is left out whole rather than drawn with gaps.
        if (added != static_cast<std::uint32_t>(side.count) * 2) {
            mesh.vertices.resize(first);
            continue;
        }
        for (std::uint32_t i = 0; i + 1 < static_cast<std::uint32_t>(side.count); ++i)
            AddQuad(mesh, first + 2 * i, first + 2 * i + 2, first + 2 * i + 1, first + 2 * i + 3);
    }
    EndChunk(mesh, wallsFirst);
}

void BuildMesh(const TerrainCollider3D& terrain, const Transform& t, float tile, float hiddenBelow,
               TerrainMeshData& mesh) {
    const auto& v = terrain.vertices();
    const auto& triangles = terrain.triangles();
    for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
        Vector3 p[3];
        for (int k = 0; k < 3; ++k)
            p[k] =
                t.TransformPoint(terrain.center() + v[static_cast<std::size_t>(triangles[i + k])]);
        if (p[0].y < hiddenBelow && p[1].y < hiddenBelow && p[2].y < hiddenBelow) continue;
        const Vector3 normal =
            Upwards(Normalised(Vector3::Cross(p[1] - p[0], p[2] - p[0]), {0, 1, 0}));
        for (const Vector3& q : p) {
            mesh.indices.push_back(static_cast<std::uint32_t>(mesh.vertices.size()));
            mesh.vertices.push_back({q, normal, q.x / tile, q.z / tile, kFarFromEdge});
        }
    }
}
}  // namespace

TerrainMeshData BuildTerrainMesh(const TerrainCollider3D& terrain, float tileSize,
                                 float skirtBottom, float hiddenBelow) {
    TerrainMeshData mesh;
    const float tile = tileSize > 1e-3f ? tileSize : 1.0f;
    const Transform& t = terrain.transform();
    if (terrain.kind() == TerrainCollider3D::Kind::Heightfield && terrain.columns() > 0 &&
        terrain.rows() > 0)
        BuildHeightfield(terrain, t, tile, skirtBottom, hiddenBelow, mesh);
    else if (terrain.kind() == TerrainCollider3D::Kind::Mesh)
        BuildMesh(terrain, t, tile, hiddenBelow, mesh);
    if (terrain.kind() == TerrainCollider3D::Kind::Mesh) EndChunk(mesh, 0);
    return mesh;
}

}  // namespace qw::engine

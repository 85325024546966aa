#include "engine/window/TerrainMesh.h"

#include <algorithm>
#include <cmath>

namespace qw::engine {

namespace {
constexpr float kFarFromEdge = 1e6f;
// A wall's edge distance, which tells the shader that the wall's pictures run along it and up.
constexpr float kWall = -1;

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

// A rectangle of cells, from sample (c0, r0) to sample (c1, r1), in the chunk numbered `chunk`.
struct Rect {
    int c0, r0, c1, r1, chunk;
};

bool Near(float a, float b) {
    return std::abs(a - b) <= 1e-5f * (1.0f + std::abs(a) + std::abs(b));
}

// The cells of each chunk in rectangles, chunk after chunk, each a single cell or cells that lie
// in one plane with the same normal and an edge distance that changes evenly across them, so the
// rectangle's corners draw them as their own triangles would. Hidden cells are in none.
template <typename CellHidden>
std::vector<Rect> MergedCells(const TerrainCollider3D& terrain, const TerrainMeshData& mesh,
                              const CellHidden& cellHidden) {
    const int columns = terrain.columns(), rows = terrain.rows();
    const auto& heights = terrain.heights();
    auto at = [&](int c, int r) { return static_cast<std::size_t>(r * columns + c); };
    std::vector<bool> taken(heights.size(), false);  // by cell, at its first sample
    std::vector<Rect> rects;
    int chunk = 0;
    for (int r0 = 0; r0 + 1 < rows; r0 += kTerrainChunkCells)
        for (int c0 = 0; c0 + 1 < columns; c0 += kTerrainChunkCells, ++chunk) {
            const int cEnd = std::min(c0 + kTerrainChunkCells, columns - 1),
                      rEnd = std::min(r0 + kTerrainChunkCells, rows - 1);
            for (int r = r0; r < rEnd; ++r)
                for (int c = c0; c < cEnd; ++c) {
                    if (taken[at(c, r)] || cellHidden(c, r)) continue;
                    // The plane through the cell's first corner and its two neighbours, for
                    // the height and the edge distance alike.
                    const TerrainVertex& origin = mesh.vertices[at(c, r)];
                    const float h = heights[at(c, r)], e = origin.edgeDistance;
                    const float hc = heights[at(c + 1, r)] - h, hr = heights[at(c, r + 1)] - h;
                    const float ec = mesh.vertices[at(c + 1, r)].edgeDistance - e,
                                er = mesh.vertices[at(c, r + 1)].edgeDistance - e;
                    auto fits = [&](int sc, int sr) {
                        const TerrainVertex& v = mesh.vertices[at(sc, sr)];
                        const auto dc = static_cast<float>(sc - c), dr = static_cast<float>(sr - r);
                        return Near(heights[at(sc, sr)], h + hc * dc + hr * dr) &&
                               Near(v.edgeDistance, e + ec * dc + er * dr) &&
                               Near(v.normal.x, origin.normal.x) &&
                               Near(v.normal.y, origin.normal.y) &&
                               Near(v.normal.z, origin.normal.z);
                    };
                    auto cellFits = [&](int cc, int cr) {
                        return !taken[at(cc, cr)] && !cellHidden(cc, cr) && fits(cc, cr) &&
                               fits(cc + 1, cr) && fits(cc, cr + 1) && fits(cc + 1, cr + 1);
                    };
                    Rect rect{c, r, c + 1, r + 1, chunk};
                    if (cellFits(c, r)) {
                        while (rect.c1 < cEnd && cellFits(rect.c1, r)) ++rect.c1;
                        for (bool grows = true; grows && rect.r1 < rEnd;) {
                            for (int cc = c; grows && cc < rect.c1; ++cc)
                                grows = cellFits(cc, rect.r1);
                            if (grows) ++rect.r1;
                        }
                    }
                    for (int cr = rect.r0; cr < rect.r1; ++cr)
                        for (int cc = rect.c0; cc < rect.c1; ++cc) taken[at(cc, cr)] = true;
                    rects.push_back(rect);
                }
        }
    return rects;
}

void BuildHeightfield(const TerrainCollider3D& terrain, const Transform& t, float tile,
                      float skirtBottom, float hiddenBelow, float edgeReach,
                      TerrainMeshData& mesh) {
    const int columns = terrain.columns(), rows = terrain.rows();
    const Vector2 cell = terrain.cellSize();
    const Vector3 scale = t.lossyScale();
    const auto& heights = terrain.heights();
    // Farther than edgeReach from the edge the distance changes nothing drawn, nor does it in a
    // cell whose nearest corner is that far; beyond both it is one value, which lets the inland
    // cells merge.
    const float edgeCap =
        edgeReach + std::max(cell.x * std::abs(scale.x), cell.y * std::abs(scale.z));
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
            mesh.vertices.push_back({p, normal, p.x / tile, p.z / tile, std::min(edge, edgeCap)});
        }
    auto index = [&](int c, int r) { return static_cast<std::uint32_t>(r * columns + c); };
    auto hidden = [&](std::uint32_t i) { return mesh.vertices[i].position.y < hiddenBelow; };
    auto cellHidden = [&](int c, int r) {
        return hidden(index(c, r)) && hidden(index(c + 1, r)) && hidden(index(c, r + 1)) &&
               hidden(index(c + 1, r + 1));
    };
    const std::vector<Rect> rects = MergedCells(terrain, mesh, cellHidden);
    std::vector<bool> used(mesh.vertices.size(), false);
    for (const Rect& rect : rects)
        for (int r : {rect.r0, rect.r1})
            for (int c : {rect.c0, rect.c1}) used[index(c, r)] = true;
    // The walls meet the ground at every sample of the grid's rim.
    for (int c = 0; c < columns; ++c) used[index(c, 0)] = used[index(c, rows - 1)] = true;
    for (int r = 0; r < rows; ++r) used[index(0, r)] = used[index(columns - 1, r)] = true;

    std::size_t chunkFirst = mesh.indices.size();
    std::vector<std::uint32_t> rim;
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const Rect& rect = rects[i];
        const std::uint32_t a = index(rect.c0, rect.r0), b = index(rect.c1, rect.r0),
                            d = index(rect.c0, rect.r1), e = index(rect.c1, rect.r1);
        rim.clear();
        if (rect.c1 - rect.c0 > 1 || rect.r1 - rect.r0 > 1) {
            // Every sample on the rim that a neighbour's corner or a wall uses, so that no edge
            // of this rectangle passes one by (a crack, however thin, along a T-junction).
            for (int c = rect.c0; c < rect.c1; ++c) rim.push_back(index(c, rect.r0));
            for (int r = rect.r0; r < rect.r1; ++r) rim.push_back(index(rect.c1, r));
            for (int c = rect.c1; c > rect.c0; --c) rim.push_back(index(c, rect.r1));
            for (int r = rect.r1; r > rect.r0; --r) rim.push_back(index(rect.c0, r));
            std::erase_if(rim, [&](std::uint32_t k) { return !used[k]; });
        }
        if (rim.size() <= 4) {
            AddQuad(mesh, a, b, d, e);
        } else {
            // A fan round the middle, which lies in the same plane with the same attributes.
            TerrainVertex middle = mesh.vertices[a];
            middle.position = (mesh.vertices[a].position + mesh.vertices[b].position +
                               mesh.vertices[d].position + mesh.vertices[e].position) /
                              4.0f;
            middle.u = middle.position.x / tile;
            middle.v = middle.position.z / tile;
            middle.edgeDistance = (mesh.vertices[a].edgeDistance + mesh.vertices[b].edgeDistance +
                                   mesh.vertices[d].edgeDistance + mesh.vertices[e].edgeDistance) /
                                  4.0f;
            const auto m = static_cast<std::uint32_t>(mesh.vertices.size());
            mesh.vertices.push_back(middle);
            for (std::size_t k = 0; k < rim.size(); ++k)
                for (std::uint32_t v : {m, rim[k], rim[(k + 1) % rim.size()]})
                    mesh.indices.push_back(v);
        }
        if (i + 1 == rects.size() || rects[i + 1].chunk != rect.chunk) {
            EndChunk(mesh, chunkFirst);
            chunkFirst = mesh.indices.size();
        }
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
            mesh.vertices.push_back({top, outward, along, top.y / tile, kWall});
            mesh.vertices.push_back({foot, outward, along, foot.y / tile, kWall});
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
                                 float skirtBottom, float hiddenBelow, float edgeReach) {
    TerrainMeshData mesh;
    const float tile = tileSize > 1e-3f ? tileSize : 1.0f;
    const Transform& t = terrain.transform();
    if (terrain.kind() == TerrainCollider3D::Kind::Heightfield && terrain.columns() > 0 &&
        terrain.rows() > 0)
        BuildHeightfield(terrain, t, tile, skirtBottom, hiddenBelow, edgeReach, mesh);
    else if (terrain.kind() == TerrainCollider3D::Kind::Mesh)
        BuildMesh(terrain, t, tile, hiddenBelow, mesh);
    if (terrain.kind() == TerrainCollider3D::Kind::Mesh) EndChunk(mesh, 0);
    return mesh;
}

}  // namespace qw::engine

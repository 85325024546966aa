#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/Physics3D.h"
#include "platform/SceneObject.h"

// The triangles of a TerrainCollider3D's ground in world space, ready for drawing: the same
// surface the physics walks on.
namespace qw::engine {

struct TerrainVertex {
    Vector3 position;
    Vector3 normal;
    // The pictures' coordinates: world x and z over the tile size; on a wall, along it and up.
    // The drawer's shader works them out from the position (by the edge distance's sign).
    float u, v;
    // World units to the outer edge of a heightfield (where its shore is); large for a mesh;
    // negative on a wall.
    float edgeDistance;
};

// A run of the mesh's indices and the box (world space) its triangles lie in, so a drawer can
// leave out the parts outside the view.
struct TerrainChunk {
    std::uint32_t firstIndex = 0, indexCount = 0;
    Vector3 lo, hi;
};

struct TerrainMeshData {
    std::vector<TerrainVertex> vertices;
    std::vector<std::uint32_t> indices;
    std::vector<TerrainChunk> chunks;  // covering the indices in their order
};

// The ground of `terrain` as placed by its object's transform. A heightfield gets smooth normals
// and, when `skirtBottom` is below it, walls from its outer edge down to that height so that it
// does not float over the sea; a mesh gets one flat normal a triangle. Triangles that lie wholly
// below `hiddenBelow` (the opaque sea drawn over them) are left out; their vertices stay. A
// heightfield's chunks are blocks of kTerrainChunkCells × kTerrainChunkCells cells and its walls.
// Within a chunk, cells that lie in one plane with the same normal are drawn as one rectangle
// (fanned round its middle where a neighbour's corner lies on its rim, so no crack opens). The
// edge distance matters only up to `edgeReach` (what the shader reads of it); past that and a
// cell it is stored as one value, so the inland cells merge.
inline constexpr int kTerrainChunkCells = 8;
TerrainMeshData BuildTerrainMesh(const TerrainCollider3D& terrain, float tileSize,
                                 float skirtBottom, float hiddenBelow = -INFINITY,
                                 float edgeReach = INFINITY);

}  // namespace qw::engine

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "EngineTest.h"
#include "engine/window/TerrainMesh.h"
#include "platform/Physics3D.h"

// The ground's triangles as drawn: cells under the sea left out, the rest in chunks that cover
// the index list in order, each within its box.
namespace qw::test {
namespace {

class TerrainMeshTest : public EngineTest {
  protected:
    // A flat heightfield of `side` × `side` samples, a unit apart, at height -1 (under a sea at
    // 0), with the samples of `raised` (column, row) at height 1.
    TerrainCollider3D& Field(int side, const std::vector<std::pair<int, int>>& raised) {
        TerrainCollider3D* made = nullptr;
        LoadScene([&](Scene& scene) {
            std::vector<float> heights(static_cast<std::size_t>(side * side), -1.0f);
            for (auto [c, r] : raised) heights[static_cast<std::size_t>(r * side + c)] = 1;
            made = &scene.CreateObject("Ground").AddComponent<TerrainCollider3D>();
            made->SetHeightfield(side, side, std::move(heights), {1, 1});
        });
        return *made;
    }
};

// Each chunk follows the one before it in the index list, and its box holds its triangles.
void ExpectChunksCover(const engine::TerrainMeshData& mesh) {
    std::uint32_t next = 0;
    for (const engine::TerrainChunk& chunk : mesh.chunks) {
        EXPECT_EQ(chunk.firstIndex, next);
        EXPECT_GT(chunk.indexCount, 0u);
        for (std::uint32_t i = chunk.firstIndex; i < chunk.firstIndex + chunk.indexCount; ++i) {
            const Vector3 p = mesh.vertices[mesh.indices[i]].position;
            EXPECT_TRUE(p.x >= chunk.lo.x && p.y >= chunk.lo.y && p.z >= chunk.lo.z &&
                        p.x <= chunk.hi.x && p.y <= chunk.hi.y && p.z <= chunk.hi.z);
        }
        next = chunk.firstIndex + chunk.indexCount;
    }
    EXPECT_EQ(next, mesh.indices.size());
}

TEST_F(TerrainMeshTest, CellsWhollyUnderTheSeaAreLeftOut) {
    // One raised sample touches the four cells round it; the other twelve lie under the sea.
    const TerrainCollider3D& terrain = Field(5, {{2, 2}});
    const auto all = engine::BuildTerrainMesh(terrain, 1, -INFINITY);
    EXPECT_EQ(all.indices.size(), 16u * 6);
    const auto shown = engine::BuildTerrainMesh(terrain, 1, -INFINITY, 0);
    EXPECT_EQ(shown.indices.size(), 4u * 6);
    EXPECT_EQ(shown.vertices.size(), all.vertices.size());
    for (std::uint32_t i : shown.indices) {
        const Vector3 p = shown.vertices[i].position;
        EXPECT_LE(std::abs(p.x - 2), 1.0f);
        EXPECT_LE(std::abs(p.z - 2), 1.0f);
    }
    ExpectChunksCover(shown);
}

TEST_F(TerrainMeshTest, ChunksAreBlocksOfCellsAndTheWalls) {
    // 19 × 19 cells: three blocks of at most kTerrainChunkCells a side, and a chunk of walls.
    std::vector<std::pair<int, int>> everywhere;
    for (int r = 0; r < 20; ++r)
        for (int c = 0; c < 20; ++c) everywhere.push_back({c, r});
    const auto mesh = engine::BuildTerrainMesh(Field(20, everywhere), 1, -2);
    static_assert(engine::kTerrainChunkCells == 8);
    EXPECT_EQ(mesh.chunks.size(), 3u * 3 + 1);
    EXPECT_EQ(mesh.chunks.front().indexCount, 8u * 8 * 6);
    EXPECT_EQ(mesh.chunks.back().indexCount, 4u * 19 * 6);
    ExpectChunksCover(mesh);
}

}  // namespace
}  // namespace qw::test

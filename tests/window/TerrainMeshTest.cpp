#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "EngineTest.h"
#include "engine/window/TerrainMesh.h"
#include "platform/Physics3D.h"

// The ground's triangles as drawn: cells under the sea left out, the rest in chunks that cover
// the index list in order, each within its box; cells in one plane merged without changing the
// surface or opening a crack.
namespace qw::test {
namespace {

class TerrainMeshTest : public EngineTest {
  protected:
    // A heightfield of `side` × `side` samples, a unit apart, at height -1 (under a sea at 0),
    // with the samples of `raised` (column, row) at height 1; every other sample 0.1 higher, so
    // that no two cells lie in one plane and none merge.
    TerrainCollider3D& Field(int side, const std::vector<std::pair<int, int>>& raised) {
        std::vector<float> heights(static_cast<std::size_t>(side * side), -1.0f);
        for (auto [c, r] : raised) heights[static_cast<std::size_t>(r * side + c)] = 1;
        for (int r = 0; r < side; ++r)
            for (int c = 0; c < side; ++c)
                heights[static_cast<std::size_t>(r * side + c)] += (c + r) % 2 ? 0.1f : 0.0f;
        return Heightfield(side, std::move(heights));
    }

    TerrainCollider3D& Heightfield(int side, std::vector<float> heights) {
        TerrainCollider3D* made = nullptr;
        LoadScene([&](Scene& scene) {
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

// The shader works a vertex's picture coordinates out from its position, by the sign of its edge
// distance: on the ground x and z over the tile size, on a wall along it and up. Every vertex,
// the fans' middles and the walls' included, must agree with that.
TEST_F(TerrainMeshTest, PictureCoordinatesFollowFromThePositionAsTheShaderReadsThem) {
    std::vector<float> heights(6 * 6, 0.5f);
    heights[2 * 6 + 3] = 1.5f;  // a bump among flat cells: merged rectangles and fans
    const float tile = 2.5f;
    const auto mesh = engine::BuildTerrainMesh(Heightfield(6, std::move(heights)), tile, -1);
    int walls = 0;
    for (const engine::TerrainVertex& v : mesh.vertices) {
        const Vector3 p = v.position;
        const bool wall = v.edgeDistance < 0;
        walls += wall;
        EXPECT_NEAR(v.u, (wall ? p.x + p.z : p.x) / tile, 1e-5f);
        EXPECT_NEAR(v.v, (wall ? p.y : p.z) / tile, 1e-5f);
    }
    EXPECT_EQ(walls, 4 * 6 * 2) << "each side's samples, at the top and at the foot";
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

TEST_F(TerrainMeshTest, CellsInOnePlaneMergeKeepingTheSurfaceWithoutCracks) {
    // 16 × 16 cells: a plateau (its rim nearest the edge, where the edge distance bends), a
    // slope, and bumps that lie in no plane.
    constexpr int kSide = 17;
    std::vector<float> heights;
    for (int r = 0; r < kSide; ++r)
        for (int c = 0; c < kSide; ++c)
            heights.push_back(c > 9    ? 1 + 0.25f * static_cast<float>(c - 9)
                              : r <= 9 ? 1.0f
                                       : 1 + 0.1f * static_cast<float>((c * 7 + r * 3) % 5));
    const TerrainCollider3D& terrain = Heightfield(kSide, heights);
    const auto mesh = engine::BuildTerrainMesh(terrain, 1, -2, -INFINITY, 1.5f);
    ExpectChunksCover(mesh);
    EXPECT_EQ(mesh.chunks.size(), 2u * 2 + 1);
    const auto cells = static_cast<std::size_t>((kSide - 1) * (kSide - 1));
    const std::size_t walls = 4u * (kSide - 1) * 6;
    EXPECT_LT(mesh.indices.size() - walls, cells * 6 * 3 / 4) << "the plateau and slope merge";

    // The grid's samples come first; what the shader gets anywhere on a sample must be what the
    // sample has (with the edge distance capped past its reach).
    auto grid = [&](int c, int r) {
        return mesh.vertices[static_cast<std::size_t>(r * kSide + c)];
    };
    for (int r = 0; r < kSide; ++r)
        for (int c = 0; c < kSide; ++c) {
            const engine::TerrainVertex want = grid(c, r);
            EXPECT_FLOAT_EQ(want.position.y, heights[static_cast<std::size_t>(r * kSide + c)]);
            const float x = static_cast<float>(c), z = static_cast<float>(r);
            int covering = 0;
            for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
                const engine::TerrainVertex& a = mesh.vertices[mesh.indices[i]];
                const engine::TerrainVertex& b = mesh.vertices[mesh.indices[i + 1]];
                const engine::TerrainVertex& d = mesh.vertices[mesh.indices[i + 2]];
                const float area = (b.position.x - a.position.x) * (d.position.z - a.position.z) -
                                   (d.position.x - a.position.x) * (b.position.z - a.position.z);
                if (std::abs(area) < 1e-6f) continue;  // a wall, seen from above
                const float wb = ((x - a.position.x) * (d.position.z - a.position.z) -
                                  (d.position.x - a.position.x) * (z - a.position.z)) /
                                 area;
                const float wd = ((b.position.x - a.position.x) * (z - a.position.z) -
                                  (x - a.position.x) * (b.position.z - a.position.z)) /
                                 area;
                const float wa = 1 - wb - wd;
                if (wa < -1e-5f || wb < -1e-5f || wd < -1e-5f) continue;
                ++covering;
                auto mix = [&](auto member) {
                    return wa * member(a) + wb * member(b) + wd * member(d);
                };
                SCOPED_TRACE(testing::Message() << "sample " << c << ", " << r);
                EXPECT_NEAR(mix([](const auto& v) { return v.position.y; }), want.position.y,
                            1e-4f);
                EXPECT_NEAR(mix([](const auto& v) { return v.normal.x; }), want.normal.x, 1e-4f);
                EXPECT_NEAR(mix([](const auto& v) { return v.normal.y; }), want.normal.y, 1e-4f);
                EXPECT_NEAR(mix([](const auto& v) { return v.normal.z; }), want.normal.z, 1e-4f);
                EXPECT_NEAR(mix([](const auto& v) { return v.edgeDistance; }), want.edgeDistance,
                            1e-4f);
                EXPECT_NEAR(mix([](const auto& v) { return v.u; }), want.u, 1e-4f);
                EXPECT_NEAR(mix([](const auto& v) { return v.v; }), want.v, 1e-4f);
            }
            EXPECT_GT(covering, 0) << "a hole at sample " << c << ", " << r;
        }
    EXPECT_FLOAT_EQ(grid(4, 4).edgeDistance, 1.5f + 1) << "capped past its reach and a cell";
    EXPECT_FLOAT_EQ(grid(1, 4).edgeDistance, 1);

    // No corner of a triangle lies inside another triangle's edge (a T-junction, which the
    // rasteriser may leave a crack along).
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3)
        for (int k = 0; k < 3; ++k) {
            const Vector3 p = mesh.vertices[mesh.indices[i + static_cast<std::size_t>(k)]].position;
            const Vector3 q =
                mesh.vertices[mesh.indices[i + static_cast<std::size_t>((k + 1) % 3)]].position;
            const Vector3 along = q - p;
            const float length = along.Length();
            for (std::uint32_t j : mesh.indices) {
                const Vector3 o = mesh.vertices[j].position - p;
                const float t = Vector3::Dot(o, along) / (length * length);
                if (t <= 1e-4f || t >= 1 - 1e-4f) continue;
                EXPECT_GT((o - along * t).Length(), 1e-4f)
                    << "a corner at " << mesh.vertices[j].position.x << ", "
                    << mesh.vertices[j].position.z << " inside an edge";
            }
        }
}

}  // namespace
}  // namespace qw::test

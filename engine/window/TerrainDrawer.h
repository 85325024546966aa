#pragma once

#include <vector>

#include "engine/window/GlProgram.h"
#include "engine/window/SeaDrawer.h"
#include "engine/window/SpriteTextures.h"
#include "engine/window/TerrainMesh.h"
#include "engine/window/WorldView.h"
#include "platform/Physics3D.h"
#include "platform/Ref.h"
#include "platform/Scene.h"
#include "platform/WorldLook.h"

// Draws the ground of every shown TerrainCollider3D as a lit, textured mesh (its TerrainLook
// says with what), and the sea around it. Meshes are built once and rebuilt only when the
// terrain, its transform or its look change. Needs the window's GL context to be current.
namespace qw::engine {

class TerrainDrawer {
  public:
    // Throws std::runtime_error when the shader does not build.
    TerrainDrawer();
    ~TerrainDrawer();
    TerrainDrawer(const TerrainDrawer&) = delete;
    TerrainDrawer& operator=(const TerrainDrawer&) = delete;

    // Opaque, with depth test and depth writes.
    void Draw(const Scene& scene, const WorldView& view);
    int drawCalls() const noexcept { return drawCalls_; }

    // The ground colour without a picture: a friendly grass green.
    static constexpr Color kPlainGround{0.45f, 0.72f, 0.36f, 1.0f};

  private:
    struct Key {
        unsigned revision = 0;
        Vector3 position, scale;
        Quaternion rotation;
        float tileSize = 0, skirtBottom = 0;
        // The sea's level: ground wholly under the opaque sea is not drawn.
        float hiddenBelow = 0;
        // How far from the ground's edge the shader tells one distance from another.
        float edgeReach = 0;
        bool operator==(const Key&) const = default;
    };
    struct Mesh {
        Ref<TerrainCollider3D> terrain;
        Key key;
        unsigned vertexArray = 0, vertexBuffer = 0, indexBuffer = 0;
        int indexCount = 0;
        std::vector<TerrainChunk> chunks{};
        bool seen = false;
        Vector2 lo{}, hi{};  // the ground's extent on world x and z
        // The paths' coverage over [maskOrigin, maskOrigin + maskSize], and the paths it shows.
        unsigned pathMask = 0;
        std::vector<GroundPath> maskPaths{};
        Vector2 maskOrigin{}, maskSize{};
    };

    Mesh& MeshOf(const TerrainCollider3D& terrain, const Key& key);
    static void Upload(Mesh& mesh, const TerrainMeshData& data);
    static void Release(Mesh& mesh);
    static void ReleaseMask(Mesh& mesh);
    static void UpdateMask(Mesh& mesh, const std::vector<GroundPath>& paths);
    void DrawMesh(const Mesh& mesh, const TerrainLook* look, const WorldView& view);

    GlProgram program_;
    unsigned white_ = 0;
    SeaDrawer sea_;
    std::vector<Mesh> meshes_;
    SpriteTextures textures_;
    int drawCalls_ = 0;
};

}  // namespace qw::engine

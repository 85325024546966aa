/*
 * Hands the 3D components' registration, velocity and gravity settings over to World3D, and keeps
 * in the component the values that have to outlast its time there. A collider's shape edits raise
 * two counts, its own and a shared one, which a reader can compare instead of the settings
 * themselves. Terrain data is checked in full before a member is written, so a refused call throws
 * and leaves the old terrain and both counts as they were.
 */
#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/physics/Finite.h"
#include "engine/physics3d/World3D.h"
#include "platform/Physics3D.h"
#include "platform/SceneObject.h"

namespace qw {

namespace {
// One count for the whole process, neither atomic nor locked, so collider settings must change on
// one thread at a time.
std::uint64_t shapeChanges = 0;
}  // namespace

std::uint64_t engine::ColliderShapeChanges() noexcept {
    return shapeChanges;
}

void Collider3D::ShapeChanged() noexcept {
    ++shapeRevision_;
    ++shapeChanges;
}

using engine::World3D;

bool Physics3D::Raycast(Vector3 origin, Vector3 direction, float maxDistance, LayerMask layerMask,
                        RayHit3D& hit) {
    return World3D::Get().Raycast(origin, direction, maxDistance, layerMask, hit);
}

Vector3 Physics3D::gravity() {
    return World3D::Get().gravity();
}
void Physics3D::SetGravity(Vector3 gravity) {
    World3D::Get().SetGravity(gravity);
}

// Current() can be null here, and then there is no world to leave.
Body3D::~Body3D() {
    if (World3D* world = World3D::Current()) world->RemoveBody(*this);
}

void Body3D::OnEnabled() {
    World3D::Get().AddBody(*this);
}

// The velocity is read before the body leaves, because velocity() asks the world first and falls
// back on velocity_ only when the world has no answer.
void Body3D::OnDisabled() {
    velocity_ = velocity();
    World3D::Get().RemoveBody(*this);
}

Vector3 Body3D::velocity() const {
    Vector3 v;
    return World3D::Get().Velocity(*this, v) ? v : velocity_;
}

void Body3D::SetVelocity(Vector3 velocity) {
    velocity_ = velocity;
    World3D::Get().SetVelocity(*this, velocity);
}

void Body3D::SetUseGravity(bool use) {
    useGravity_ = use;
    World3D::Get().GravityChanged(*this);
}

Collider3D::~Collider3D() {
    if (World3D* world = World3D::Current()) world->RemoveCollider(*this);
}

void Collider3D::OnEnabled() {
    World3D::Get().AddCollider(*this);
}
void Collider3D::OnDisabled() {
    World3D::Get().RemoveCollider(*this);
}

Body3D* Collider3D::attachedBody() const {
    return World3D::Get().AttachedBody(*this);
}

namespace {

[[noreturn]] void Refuse(const TerrainCollider3D& terrain, const std::string& fault) {
    throw std::invalid_argument("TerrainCollider3D on \"" + terrain.name() + "\": " + fault);
}

}  // namespace

void TerrainCollider3D::SetHeightfield(int columns, int rows, std::vector<float> heights,
                                       Vector2 cellSize) {
    if (columns < 2 || rows < 2)
        Refuse(*this, "a heightfield needs at least 2 columns and 2 rows, got " +
                          std::to_string(columns) + " x " + std::to_string(rows));
    // Both factors are widened before they are multiplied: 50000 x 50000 is 2.5 billion, more than
    // a 32-bit int holds.
    const auto expected = static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows);
    if (heights.size() != expected)
        Refuse(*this, "a heightfield of " + std::to_string(columns) + " x " + std::to_string(rows) +
                          " needs " + std::to_string(expected) + " heights, got " +
                          std::to_string(heights.size()));
    for (std::size_t i = 0; i < heights.size(); ++i)
        if (!std::isfinite(heights[i]))
            Refuse(*this, "height " + std::to_string(i) + " is not a number");
    // Written as !(x > 0) so that NaN, which fails the comparison, is refused along with zero and
    // negatives; infinity passes that test and needs isfinite.
    if (!(cellSize.x > 0) || !(cellSize.y > 0) || !std::isfinite(cellSize.x) ||
        !std::isfinite(cellSize.y))
        Refuse(*this, "the cell size must be positive");
    kind_ = Kind::Heightfield;
    columns_ = columns;
    rows_ = rows;
    heights_ = std::move(heights);
    cellSize_ = cellSize;
    vertices_.clear();
    triangles_.clear();
    ++revision_;
    ShapeChanged();
}

void TerrainCollider3D::SetMesh(std::vector<Vector3> vertices, std::vector<int> triangles) {
    if (triangles.empty() || triangles.size() % 3 != 0)
        Refuse(*this,
               "a mesh needs three indices per triangle, got " + std::to_string(triangles.size()));
    for (std::size_t i = 0; i < vertices.size(); ++i)
        if (!engine::Finite(vertices[i]))
            Refuse(*this, "vertex " + std::to_string(i) + " is not a number");
    // With 4 vertices the indices 0 to 3 pass. As the triangle list is not empty by now, a mesh
    // without vertices is refused here too.
    for (std::size_t i = 0; i < triangles.size(); ++i)
        if (triangles[i] < 0 || static_cast<std::size_t>(triangles[i]) >= vertices.size())
            Refuse(*this, "index " + std::to_string(i) + " (" + std::to_string(triangles[i]) +
                              ") is outside the " + std::to_string(vertices.size()) + " vertices");
    kind_ = Kind::Mesh;
    columns_ = rows_ = 0;
    heights_.clear();
    vertices_ = std::move(vertices);
    triangles_ = std::move(triangles);
    ++revision_;
    ShapeChanged();
}

}  // namespace qw

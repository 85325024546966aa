#pragma once

#include <limits>
#include <vector>

#include "platform/Component.h"
#include "platform/Physics2D.h"
#include "platform/Ref.h"
#include "platform/Types.h"

// 3D physics: bodies whose velocity the game sets, colliders, trigger volumes and ray casts.
// Transforms stay the truth: the physics reads the objects' world positions before each step and
// writes moved bodies back after it, so a body moved by the game is seen at the next step.
namespace qw {

class Collider3D;

// One collider met by a ray.
struct RayHit3D {
    Vector3 point;
    // Unit surface normal at `point`, facing the ray's origin.
    Vector3 normal;
    // From the ray's origin to `point`.
    float distance = 0;
    Ref<Collider3D> collider;
};

class Physics3D {
  public:
    static constexpr float kUnlimited = std::numeric_limits<float>::infinity();

    // The nearest solid collider on a layer of `layerMask` that the ray from `origin` along
    // `direction` meets within `maxDistance` (kUnlimited for no limit). Triggers are not hit.
    static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, LayerMask layerMask,
                        RayHit3D& hit);

    // (0, -9.81, 0) by default; belongs to the process.
    static Vector3 gravity();
    static void SetGravity(Vector3 gravity);
};

// A body the physics moves by its velocity, stopped by solid colliders; the game sets the
// velocity. The solid colliders on its own object make up its shape (with none, nothing stops
// it). It keeps its object's rotation: it never turns.
class Body3D : public Component {
  public:
    Body3D() = default;
    ~Body3D() override;

    Vector3 velocity() const;
    void SetVelocity(Vector3 velocity);

    // Gravity pulls the body down between the game's velocity changes; on by default.
    bool useGravity() const noexcept { return useGravity_; }
    void SetUseGravity(bool use);

    void OnEnabled() override;
    void OnDisabled() override;

  private:
    Vector3 velocity_{};  // kept while the body is not in the world
    bool useGravity_ = true;
};

// Base of the 3D colliders. A trigger volume reports OnTriggerEntered3D / OnTriggerLeft3D to the
// components of its own object and of the other object, once per pair of objects, when its shape
// (not just its bounds) overlaps the shape of a body; a volume on a body's object also meets
// static colliders. Switching a collider off, or hiding or destroying its object, ends its
// contacts without a leave; a switched-off volume reports nothing.
enum class Shape3D { Box, Sphere, Capsule, Terrain };

class Collider3D : public Component {
  public:
    ~Collider3D() override;

    // Which of the collider classes this is.
    Shape3D shape() const noexcept { return shape_; }

    bool isTrigger() const noexcept { return isTrigger_; }
    void SetTrigger(bool trigger) noexcept {
        isTrigger_ = trigger;
        ShapeChanged();
    }
    // Centre of the shape in the object's local coordinates (scaled with the object).
    Vector3 center() const noexcept { return center_; }
    void SetCenter(Vector3 center) noexcept {
        center_ = center;
        ShapeChanged();
    }
    // Grows with every Set call of the collider, so the physics looks at its settings again only
    // after one.
    unsigned shapeRevision() const noexcept { return shapeRevision_; }

    // The body whose shape this collider is part of, or nullptr.
    Body3D* attachedBody() const;

    void OnEnabled() override;
    void OnDisabled() override;

  protected:
    explicit Collider3D(Shape3D shape) noexcept : shape_(shape) {}
    void ShapeChanged() noexcept;

  private:
    Shape3D shape_;
    bool isTrigger_ = false;
    Vector3 center_{};
    unsigned shapeRevision_ = 0;
};

class BoxCollider3D : public Collider3D {
  public:
    BoxCollider3D() noexcept : Collider3D(Shape3D::Box) {}
    Vector3 size() const noexcept { return size_; }
    void SetSize(Vector3 size) noexcept {
        size_ = size;
        ShapeChanged();
    }

  private:
    Vector3 size_{1, 1, 1};
};

class SphereCollider3D : public Collider3D {
  public:
    SphereCollider3D() noexcept : Collider3D(Shape3D::Sphere) {}
    float radius() const noexcept { return radius_; }
    void SetRadius(float radius) noexcept {
        radius_ = radius;
        ShapeChanged();
    }

  private:
    float radius_ = 0.5f;
};

enum class Axis3D { X, Y, Z };

// A cylinder with round ends along `direction`; `height` includes both ends.
class CapsuleCollider3D : public Collider3D {
  public:
    CapsuleCollider3D() noexcept : Collider3D(Shape3D::Capsule) {}
    float radius() const noexcept { return radius_; }
    void SetRadius(float radius) noexcept {
        radius_ = radius;
        ShapeChanged();
    }
    float height() const noexcept { return height_; }
    void SetHeight(float height) noexcept {
        height_ = height;
        ShapeChanged();
    }
    Axis3D direction() const noexcept { return direction_; }
    void SetDirection(Axis3D direction) noexcept {
        direction_ = direction;
        ShapeChanged();
    }

  private:
    float radius_ = 0.5f;
    float height_ = 2;
    Axis3D direction_ = Axis3D::Y;
};

// Ground: a grid of heights or a triangle mesh, in the object's local coordinates. Always static,
// even on a body's object. Bad data throws std::invalid_argument naming the object and the fault.
class TerrainCollider3D : public Collider3D {
  public:
    TerrainCollider3D() noexcept : Collider3D(Shape3D::Terrain) {}
    // `heights` holds `columns` samples along x for each of `rows` rows along z (row by row);
    // sample (column, row) is at (column × cellSize.x, height, row × cellSize.y).
    void SetHeightfield(int columns, int rows, std::vector<float> heights, Vector2 cellSize);
    // Triangles as three indices into `vertices` each.
    void SetMesh(std::vector<Vector3> vertices, std::vector<int> triangles);

    enum class Kind { None, Heightfield, Mesh };
    Kind kind() const noexcept { return kind_; }
    int columns() const noexcept { return columns_; }
    int rows() const noexcept { return rows_; }
    const std::vector<float>& heights() const noexcept { return heights_; }
    Vector2 cellSize() const noexcept { return cellSize_; }
    const std::vector<Vector3>& vertices() const noexcept { return vertices_; }
    const std::vector<int>& triangles() const noexcept { return triangles_; }
    // Grows with every Set call, so the physics knows to rebuild its shape.
    unsigned revision() const noexcept { return revision_; }

  private:
    Kind kind_ = Kind::None;
    int columns_ = 0, rows_ = 0;
    std::vector<float> heights_;
    Vector2 cellSize_{1, 1};
    std::vector<Vector3> vertices_;
    std::vector<int> triangles_;
    unsigned revision_ = 0;
};

}  // namespace qw

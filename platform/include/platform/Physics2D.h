#pragma once

#include <cstdint>
#include <span>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Types.h"

// 2D physics: bodies, colliders, trigger contacts and the body cast. A scene's 2D world lies in
// one plane of the 3D scene: side (x, y) or ground (x, z); 2D coordinates below are coordinates in
// that plane. Transforms stay the truth: the physics reads the objects' world positions before
// each step and writes moved bodies back after it.
namespace qw {

// Layers are the numbers 0..31 of SceneObject::layer(); a mask holds bit `layer` for each of its
// layers.
using LayerMask = std::uint32_t;
inline constexpr LayerMask kAllLayers = 0xFFFFFFFFu;
// The mask of one layer; 0 for a number outside 0..31.
constexpr LayerMask LayerBit(int layer) {
    return layer >= 0 && layer < 32 ? LayerMask{1} << layer : LayerMask{0};
}

enum class Plane2D {
    Side,    // 2D (x, y) is world (x, y); gravity applies
    Ground,  // 2D (x, y) is world (x, z); no gravity, world y is left alone
};

// Settings of the 2D physics. Gravity and the layer matrix belong to the process; the plane
// belongs to the scene: a scene builder sets it, and it goes back to Side when the scene unloads.
class Physics2DSettings {
  public:
    // Gravity of the side plane, units per second squared; (0, -9.81) by default.
    static Vector2 gravity();
    static void SetGravity(Vector2 gravity);

    static Plane2D plane();
    static void SetPlane(Plane2D plane);

    // Whether colliders on layers `a` and `b` touch (solid contacts, triggers); all pairs do by
    // default. Layer numbers outside 0..31 throw std::invalid_argument.
    static void SetLayersCollide(int a, int b, bool collide);
    static bool LayersCollide(int a, int b);
    // The layers that `layer` touches.
    static LayerMask CollisionMask(int layer);

    // Default gravity, every layer pair colliding, side plane.
    static void RestoreDefaults();

    // A world position as a 2D point of the current plane.
    static Vector2 ToPlane(Vector3 world);
};

class Collider2D;

// Which colliders a cast reports.
struct ContactFilter2D {
    bool useTriggers = false;
    bool useLayerMask = false;
    LayerMask layerMask = kAllLayers;

    void SetLayerMask(LayerMask mask) {
        layerMask = mask;
        useLayerMask = true;
    }
};

// One collider met by a cast.
struct CastHit2D {
    // How far the caster travels along the cast before it touches (0 when it already overlaps).
    float distance = 0;
    // Where the two touch, on the surface of the collider that was hit.
    Vector2 point;
    // Unit surface normal of the collider that was hit, pointing back at the caster.
    Vector2 normal;
    Ref<Collider2D> collider;
};

// A 2D physics body: dynamic (moved by gravity, velocity and contacts) or kinematic (moved only
// by its velocity and by the game). Colliders on its object and below it move with it; colliders
// with no body above them are static. A body keeps its object's rotation: it never turns.
class Body2D : public Component {
  public:
    Body2D() = default;
    ~Body2D() override;

    bool isKinematic() const noexcept { return isKinematic_; }
    void SetKinematic(bool kinematic);

    // The object's world position in the plane. Setting it moves the object at once.
    Vector2 position() const;
    void SetPosition(Vector2 position);

    Vector2 velocity() const;
    void SetVelocity(Vector2 velocity);

    // Multiplier on gravity for a dynamic body; 1 by default.
    float gravityScale() const noexcept { return gravityScale_; }
    void SetGravityScale(float scale);

    // Sweeps the body's solid colliders along `direction` for `distance` and fills `hits` with
    // the other colliders they would touch, static or not (one entry per collider, nearest
    // first, at most hits.size()). Returns the number of entries filled; 0 while the body is
    // switched off.
    int Cast(Vector2 direction, const ContactFilter2D& filter, std::span<CastHit2D> hits,
             float distance) const;

    void OnEnabled() override;
    void OnDisabled() override;

  private:
    bool isKinematic_ = false;
    float gravityScale_ = 1;
    Vector2 velocity_{};  // kept while the body is not in the world
};

// Base of the 2D colliders. A trigger reports OnTriggerEntered2D / OnTriggerLeft2D to the
// components of both objects, once per pair of objects, when it overlaps a collider of another
// object on a layer it collides with and at least one of the two moves with a body; triggers have
// no solid contacts. Size and offset may change at any time; the change takes effect at the next
// step (or cast), and a collider resized inside a trigger stays inside it. Sizes scale with the
// object's world scale. Switching a collider off, or hiding or destroying its object, ends its
// trigger contacts without a leave; switched on again inside a trigger, it enters anew.
enum class Shape2D { Box, Circle, Capsule };

class Collider2D : public Component {
  public:
    ~Collider2D() override;

    // Which of the collider classes this is.
    Shape2D shape() const noexcept { return shape_; }

    bool isTrigger() const noexcept { return isTrigger_; }
    void SetTrigger(bool trigger) noexcept {
        isTrigger_ = trigger;
        ShapeChanged();
    }
    // Centre of the shape in the object's local 2D coordinates.
    Vector2 offset() const noexcept { return offset_; }
    void SetOffset(Vector2 offset) noexcept {
        offset_ = offset;
        ShapeChanged();
    }

    // The body this collider moves with, or nullptr when it is static.
    Body2D* attachedBody() const;

    void OnEnabled() override;
    void OnDisabled() override;

  protected:
    explicit Collider2D(Shape2D shape) noexcept : shape_(shape) {}
    // Every setter calls it, so the physics looks at a collider's settings again only after one
    // ran.
    void ShapeChanged() noexcept;

  private:
    Shape2D shape_;
    bool isTrigger_ = false;
    Vector2 offset_{};
};

class BoxCollider2D : public Collider2D {
  public:
    BoxCollider2D() noexcept : Collider2D(Shape2D::Box) {}
    Vector2 size() const noexcept { return size_; }
    void SetSize(Vector2 size) noexcept {
        size_ = size;
        ShapeChanged();
    }

  private:
    Vector2 size_{1, 1};
};

class CircleCollider2D : public Collider2D {
  public:
    CircleCollider2D() noexcept : Collider2D(Shape2D::Circle) {}
    float radius() const noexcept { return radius_; }
    void SetRadius(float radius) noexcept {
        radius_ = radius;
        ShapeChanged();
    }

  private:
    float radius_ = 0.5f;
};

enum class CapsuleDirection2D { Vertical, Horizontal };

// A box with round ends: `size` is (width, length) for a vertical capsule and (length, width)
// for a horizontal one. A capsule whose length is not above its width is a circle of that width.
class CapsuleCollider2D : public Collider2D {
  public:
    CapsuleCollider2D() noexcept : Collider2D(Shape2D::Capsule) {}
    Vector2 size() const noexcept { return size_; }
    void SetSize(Vector2 size) noexcept {
        size_ = size;
        ShapeChanged();
    }
    CapsuleDirection2D direction() const noexcept { return direction_; }
    void SetDirection(CapsuleDirection2D direction) noexcept {
        direction_ = direction;
        ShapeChanged();
    }

  private:
    Vector2 size_{0.5f, 1};
    CapsuleDirection2D direction_ = CapsuleDirection2D::Vertical;
};

}  // namespace qw

#pragma once

#include <box2d/box2d.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "engine/physics/BodyObjects.h"
#include "engine/physics/Entries.h"
#include "engine/physics/TriggerContacts.h"
#include "engine/runtime/FrameSystem.h"
#include "engine/runtime/MovedTransforms.h"
#include "platform/Physics2D.h"

// The 2D world behind Body2D and the colliders, on Box2D. Components register while they are
// enabled on a shown object; before each step (and before a cast) the world brings Box2D in line
// with the scene: new and changed shapes, bodies moved by the game. Trigger contacts are worked
// out by the world itself, as Box2D reports none between kinematic and static bodies.
namespace qw::engine {

// Grows with every change of any 2D collider's settings.
std::uint64_t Collider2DShapeChanges() noexcept;

class World2D final : public FrameSystem {
  public:
    // Made by engine::Start; one at a time.
    World2D();
    ~World2D() override;
    World2D(const World2D&) = delete;
    World2D& operator=(const World2D&) = delete;

    // The running engine's world; throws when none runs.
    static World2D& Get();
    // Null when none runs (a component let go after the end of a run has nothing to leave).
    static World2D* Current() noexcept;

    void AddBody(Body2D& body);
    void RemoveBody(Body2D& body);
    void AddCollider(Collider2D& collider);
    void RemoveCollider(Collider2D& collider);

    // Applies the component's kinematic flag and gravity scale.
    void BodySettingsChanged(Body2D& body);
    // The body's object was moved by the game.
    void BodyMoved(Body2D& body);
    void SetVelocity(Body2D& body, Vector2 velocity);
    // False when the body is not in the world.
    bool Velocity(const Body2D& body, Vector2& velocity) const;
    Body2D* AttachedBody(const Collider2D& collider) const;

    int Cast(const Body2D& body, Vector2 direction, const ContactFilter2D& filter,
             std::span<CastHit2D> hits, float distance);

    // Settings.
    Vector2 gravity() const { return gravity_; }
    void SetGravity(Vector2 gravity);
    Plane2D plane() const { return plane_; }
    void SetPlane(Plane2D plane);
    void SetLayersCollide(int a, int b, bool collide);
    bool LayersCollide(int a, int b) const;
    LayerMask CollisionMask(int layer) const;
    void RestoreDefaults();
    Vector2 ToPlane(Vector3 world) const;

    void PhysicsStep(float dt) override;
    void SceneUnloaded() override;

  private:
    struct Pose {
        Vector2 p;
        float angle = 0;
    };
    struct BodyEntry {
        Body2D* component;
        b2Body* body = nullptr;
        Vector3 seenPosition;
        Quaternion seenRotation;
        std::uint64_t seenRevision = 0;  // of the transform, when `seen`
        bool seen = false;
    };
    // Everything that decides a collider's fixtures; they are rebuilt when it changes.
    struct ShapeKey {
        std::optional<Shape2D> shape;  // none: nothing built yet
        Vector2 size;
        float radius = 0;
        int direction = 0;
        Vector2 offset;
        Vector2 scale;
        Pose relative;  // of the collider's object, in the body's frame
        int layer = 0;
        bool trigger = false;
        const BodyEntry* owner = nullptr;
        bool operator==(const ShapeKey& o) const;
    };
    struct ColliderEntry {
        Collider2D* component;
        // Of a static trigger's fixtures where they stand, grown by the touch tolerance.
        b2AABB bounds{};
        BodyEntry* owner = nullptr;  // null: static, on a Box2D body of its own or the zones'
        b2Body* ownBody = nullptr;   // the static body of an unattached collider
        // A static trigger's fixtures stand on the zones' body (ownBody) where the collider
        // stands, at `zonePose`: built there again when it moves.
        bool onZoneBody = false;
        Pose zonePose;
        std::vector<b2Fixture*> fixtures;
        ShapeKey key;
        int layer = 0;
        Vector3 seenPosition;
        Quaternion seenRotation;
        std::uint64_t seenRevision = 0;  // of the transform, when `seen`
        bool seen = false;
        // What OwnerOf gave while the bodies and the destroy requests stood at these counts.
        BodyEntry* foundOwner = nullptr;
        std::uint64_t ownerBodies = 0, ownerDestroys = 0;
        bool ownerKnown = false;
        b2Body* body() const;
    };
    class LayerFilter : public b2ContactFilter {
      public:
        explicit LayerFilter(const World2D& world) : world_(world) {}
        bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;

      private:
        const World2D& world_;
    };

    Pose PoseOf(const SceneObject& object) const;
    Vector2 ScaleOf(const SceneObject& object) const;
    BodyEntry* OwnerOf(const Collider2D& collider) const;
    // Besides the moves of transforms, what Prepare reads changes only with these; while they
    // stay, it looks only at the colliders and bodies on transforms that moved.
    struct Changes {
        std::uint64_t shapes = 0, layers = 0, destroys = 0, registrations = 0, settings = 0;
        bool operator==(const Changes&) const = default;
    };
    Changes ChangesNow() const noexcept;
    // Brings Box2D in line with the scene.
    void Prepare();
    void PrepareBody(BodyEntry& entry);
    void PrepareCollider(ColliderEntry& entry);
    ShapeKey KeyOf(const ColliderEntry& entry, BodyEntry* owner) const;
    void BuildFixtures(ColliderEntry& entry);
    void DestroyFixtures(ColliderEntry& entry);
    // Gives an unattached collider the static body its fixtures go on; lets go of it once the
    // collider moves with a body.
    void PlaceStatic(ColliderEntry& entry);
    void LeaveStaticBody(ColliderEntry& entry);
    // Notes a static collider's bounds where it stands now.
    void KeepBounds(ColliderEntry& entry);
    void Detach(BodyEntry& owner);
    void WriteBack();
    void FindTriggerContacts();
    void ApplyGravity();

    b2World world_;
    LayerFilter filter_;
    // One static body at the origin for every static trigger: Box2D's step walks each body of
    // the world several times, and a scene has many zones that never move.
    b2Body* zoneBody_ = nullptr;
    Vector2 gravity_{0, -9.81f};
    Plane2D plane_ = Plane2D::Side;
    LayerMask matrix_[32];
    Entries<BodyEntry> bodies_;
    BodyObjects bodyObjects_;
    std::uint64_t bodyChanges_ = 0;  // bodies added or removed
    Entries<ColliderEntry> colliders_;
    TriggerContacts<Collider2D> contacts_;
    std::vector<TriggerEvent<Collider2D>> events_;
    std::vector<CastHit2D> castScratch_;
    std::vector<const ColliderEntry*> castTargets_;
    std::vector<b2Fixture*> queryScratch_;
    std::uint64_t registrations_ = 0;  // bodies and colliders added or removed
    std::uint64_t settings_ = 0;       // plane changes
    bool prepared_ = false;
    Changes preparedAt_;
    MovedTransforms moved_;  // the transforms of the registered bodies and colliders
    MovedMarks marks_;
    // Known after each full Prepare, in the order the colliders registered: the triggers, and
    // the colliders that move with a body.
    std::vector<ColliderEntry*> triggers_;
    std::vector<ColliderEntry*> owned_;
    std::vector<b2AABB> moverBounds_;
};

}  // namespace qw::engine

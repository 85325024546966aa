#pragma once

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "engine/physics/BodyObjects.h"
#include "engine/physics/Entries.h"
#include "engine/physics/TriggerContacts.h"
#include "engine/physics3d/BulletMemory.h"
#include "engine/physics3d/DynamicsWorld.h"
#include "engine/runtime/FrameSystem.h"
#include "engine/runtime/MovedTransforms.h"
#include "platform/Physics3D.h"

// The 3D world behind Body3D and the colliders, on Bullet. Components register while they are
// enabled on a shown object; before each step (and before a ray cast) the world brings Bullet in
// line with the scene. A body's solid colliders make one compound shape; every other collider is
// an object of its own that follows its transform. Trigger volumes find their exact contacts after
// the step rather than trusting overlapping bounding boxes: from the shapes where these make the
// answer plain (PlainContact.h), from Bullet's narrow phase otherwise.
namespace qw::engine {

// Grows with every change of any 3D collider's settings (Collider3D::shapeRevision).
std::uint64_t ColliderShapeChanges() noexcept;

class World3D final : public FrameSystem {
  public:
    // Made by engine::Start; one at a time.
    World3D();
    ~World3D() override;
    World3D(const World3D&) = delete;
    World3D& operator=(const World3D&) = delete;

    // The running engine's world; throws when none runs.
    static World3D& Get();
    // Null when none runs (a component let go after the end of a run has nothing to leave).
    static World3D* Current() noexcept;

    void AddBody(Body3D& body);
    void RemoveBody(Body3D& body);
    void AddCollider(Collider3D& collider);
    void RemoveCollider(Collider3D& collider);

    void SetVelocity(Body3D& body, Vector3 velocity);
    bool Velocity(const Body3D& body, Vector3& velocity) const;
    void GravityChanged(Body3D& body);
    Body3D* AttachedBody(const Collider3D& collider) const;
    // The terrain colliders registered now, in the order they registered (ShownTerrains.h).
    std::span<const TerrainCollider3D* const> terrains() const noexcept { return terrains_; }

    bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, LayerMask layerMask,
                 RayHit3D& hit);
    Vector3 gravity() const { return gravity_; }
    void SetGravity(Vector3 gravity);

    void PhysicsStep(float dt) override;
    void SceneUnloaded() override;

    // The collider behind a Bullet object; for a body, the one of its compound's child.
    Collider3D* ColliderOf(const btCollisionObject& object, int childIndex) const;

    // Tags in btCollisionObject::getUserIndex, saying what its user pointer is. The object's
    // layer is kept in getUserIndex2 (set in each Prepare that may have seen it change), so the
    // ray's filter need not go to the scene object for it.
    enum ObjectKind { kBodyObject = 1, kColliderObject = 2 };

    struct BodyEntry;
    struct ShapeKey {
        std::optional<Shape3D> shape;  // none: nothing built yet
        Vector3 size;
        float radius = 0, height = 0;
        int direction = 0;
        Vector3 center;
        Vector3 scale;
        bool trigger = false;
        unsigned revision = 0;
        bool operator==(const ShapeKey& o) const;
    };
    // A Bullet shape with the data it reads in place.
    struct ShapeData {
        std::unique_ptr<btTriangleMesh> mesh;
        std::vector<float> heights;
        std::unique_ptr<btCollisionShape> shape;
    };
    struct ColliderEntry {
        Collider3D* component;
        BodyEntry* owner = nullptr;  // the body whose compound holds this shape
        ShapeKey key;
        // `key` is what KeyOf gives while the collider's shape revision and its transform's
        // revision stay these.
        bool keyHolds = false;
        unsigned keyShapeRevision = 0;
        std::uint64_t keyPoseRevision = 0;
        std::unique_ptr<ShapeData> data;            // null: nothing to collide with yet
        btVector3 offset{0, 0, 0};                  // of the shape in its object's frame
        std::unique_ptr<btCollisionObject> object;  // when not part of a body
        bool movesWithBody = false;
        Vector3 seenPosition;
        Quaternion seenRotation;
        std::uint64_t seenRevision = 0;  // of the transform, when `seen`
        bool seen = false;
        btVector3 aabbLow, aabbHigh;  // of `object` where it stands
        int box = -1;                 // its place in `boxes_` while those are known
        int boxGroup = -1;            // and its group's in `boxGroups_`
        // For a trigger volume, the narrow phase's last answer (NarrowAnswer).
        struct NarrowAnswer {
            bool holds = false;
            std::uint64_t inputs = 0;            // `narrowInputs_` then
            std::vector<btTransform> bodyPoses;  // the bodies' in Bullet's world then
            std::vector<std::pair<const btCollisionObject*, int>> touched;  // object, child
        } narrow;
    };
    struct BodyEntry {
        Body3D* component;
        std::unique_ptr<btCompoundShape> compound;
        std::unique_ptr<btRigidBody> body;
        std::vector<ColliderEntry*> parts;  // child i of the compound
        std::vector<ShapeKey> partKeys;
        bool inWorld = false;  // false: no solid collider, the body moves on its own
        bool stale = false;    // the compound refers to a shape that is gone
        Vector3 velocity;      // while not in Bullet's world
        Vector3 seenPosition;
        Quaternion seenRotation;
        std::uint64_t seenRevision = 0;  // of the transform, when `seen`
        bool seen = false;
    };

  private:
    BodyEntry* BodyOn(const SceneObject& object) const;
    bool IsPart(const ColliderEntry& entry) const;
    ShapeKey KeyOf(const Collider3D& collider) const;
    void BuildShape(ColliderEntry& entry);
    // Besides the moves of transforms, what Prepare reads changes only with these; while they
    // stay, it looks only at the colliders and bodies on transforms that moved.
    struct Changes {
        std::uint64_t shapes = 0, layers = 0, destroys = 0, registrations = 0;
        bool operator==(const Changes&) const = default;
    };
    Changes ChangesNow() const noexcept;
    void Prepare();
    void PrepareBody(BodyEntry& entry);
    void SyncBodyPose(BodyEntry& entry);
    void PrepareCollider(ColliderEntry& entry);
    void SyncPose(ColliderEntry& entry);
    // Whether a body, or a collider that moves with one, may touch the bounds.
    bool NearMover(const btVector3& low, const btVector3& high) const;
    void PlaceObject(ColliderEntry& entry);
    void BuildCompound(BodyEntry& entry);
    void RemoveFromWorld(ColliderEntry& entry);
    void MakePart(ColliderEntry& entry, BodyEntry* body);
    void ApplyGravity(BodyEntry& entry);
    void WriteBack(float dt);
    void FindTriggerContacts();
    // Whether the trigger volume's last answer from the narrow phase holds: nothing it depends on
    // changed since (narrowInputs_, the bodies' poses) and it touched one object at most, so
    // the order of what it touched is the same.
    bool NarrowAnswerHolds(const ColliderEntry& trigger) const;

    // First: installed before the members below allocate through Bullet.
    RecyclingBulletMemory bulletMemory_;
    btDefaultCollisionConfiguration configuration_;
    btCollisionDispatcher dispatcher_;
    btDbvtBroadphase broadphase_;
    btSequentialImpulseConstraintSolver solver_;
    DynamicsWorld world_;
    Vector3 gravity_{0, -9.81f, 0};
    Entries<BodyEntry> bodies_;
    Entries<ColliderEntry> colliders_;
    BodyObjects bodyObjects_;
    std::vector<const TerrainCollider3D*> terrains_;
    TriggerContacts<Collider3D> contacts_;
    std::vector<TriggerEvent<Collider3D>> events_;
    std::vector<Collider3D*> touching_;
    std::vector<const btCollisionObject*> candidates_;  // of one trigger volume
    std::vector<ColliderEntry*> partsScratch_;
    std::vector<ShapeKey> keysScratch_;
    std::uint64_t registrations_ = 0;  // bodies and colliders added or removed
    // Grows with every change of what a volume's narrow phase reads but the bodies' poses: a
    // collider's object placed, made or gone, a compound built, a body or collider (un)listed,
    // everything looked at again.
    std::uint64_t narrowInputs_ = 0;
    bool prepared_ = false;
    Changes preparedAt_;
    MovedTransforms moved_;  // the transforms of the registered bodies and colliders
    MovedMarks marks_;
    bool partsChanged_ = false;  // a part of a body got a new shape in this Prepare
    // Known after each full Prepare, in the order the colliders registered: the trigger volumes,
    // and the colliders with objects of their own that move with a body.
    std::vector<ColliderEntry*> triggers_;
    std::vector<ColliderEntry*> movers_;
    // The bounds of the colliders' own objects, side by side for the ray's reach, in groups of
    // nearby ones with their joint bounds (which only grow while the groups stand, so they hold
    // every member's); rebuilt after an object comes or goes.
    struct Box {
        btVector3 low, high;
    };
    struct BoxGroup {
        Box bounds;
        std::uint32_t first = 0, count = 0;
    };
    void KnowBoxes();
    void GroupBoxes(std::span<ColliderEntry*> entries);
    std::vector<Box> boxes_;
    std::vector<BoxGroup> boxGroups_;
    std::vector<ColliderEntry*> boxOwners_;
    std::vector<float> groupReach_;
    bool boxesKnown_ = false;
    // Shapes replaced during Prepare, kept until no compound refers to them.
    std::vector<std::unique_ptr<ShapeData>> retired_;
};

}  // namespace qw::engine

/*
 * Mirrors the scene's 3D bodies and colliders into a Bullet world, steps it, writes the results
 * back to the transforms, and answers trigger contacts and ray casts. Colliders without a body,
 * triggers and terrains get a collision object of their own, while the other colliders on a body's
 * object become children of that body's compound. Prepare brings the Bullet side up to date and
 * has to run before a step or a ray, which PhysicsStep and Raycast see to themselves. Change
 * counters and pose revisions let it skip what has not changed, so code that alters shapes,
 * membership or placement must raise the matching counter. A step then runs in fixed order:
 * simulate, write back, move the volumes that follow bodies, find the touches, deliver events.
 */
#include "engine/physics3d/World3D.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/physics/Finite.h"
#include "engine/physics3d/PlainContact.h"
#include "engine/physics3d/ShownTerrains.h"
#include "engine/runtime/Runtime.h"
#include "platform/SceneObject.h"

namespace qw::engine {
namespace {

// Collision groups: bodies meet bodies and solids; trigger volumes meet nothing in the step and
// find their contacts by asking afterwards.
constexpr int kBodies = 1 << 0;
constexpr int kSolids = 1 << 1;
constexpr int kTriggers = 1 << 2;
// Smallest half extent or radius handed to Bullet: a box of size 0 on one axis becomes 0.002 thick
// there instead of flat.
constexpr float kMinimumExtent = 0.001f;

btVector3 ToBt(Vector3 v) {
    return {v.x, v.y, v.z};
}
Vector3 FromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
btTransform PoseOf(const Transform& t) {
    const Quaternion q = t.rotation();
    return btTransform(btQuaternion(q.x, q.y, q.z, q.w), ToBt(t.position()));
}
Vector3 Abs(Vector3 v) {
    return {std::abs(v.x), std::abs(v.y), std::abs(v.z)};
}

// Asked when a touch is collected, and handed on to the finishing and the delivery of trigger
// events.
bool TakesPart(const Collider3D& c) {
    return c.IsActiveAndEnabled();
}

// Set as the last act of the constructor, so a constructor that throws leaves it as it was, and
// cleared by the destructor.
World3D* running = nullptr;

}  // namespace

// Position and rotation are left out, so a collider that only moves keeps its shape. The scale and
// the centre are in, because BuildShape bakes both into the shape and its offset. A field the
// shape does not use stays at its default on both sides and cannot make two keys differ.
bool World3D::ShapeKey::operator==(const ShapeKey& o) const {
    return shape == o.shape && size == o.size && radius == o.radius && height == o.height &&
           direction == o.direction && center == o.center && scale == o.scale &&
           trigger == o.trigger && revision == o.revision;
}

// Throws where Current returns null, for callers that cannot go on without a world.
World3D& World3D::Get() {
    if (!running) throw std::logic_error("the 3D physics world is not started");
    return *running;
}

World3D* World3D::Current() noexcept {
    return running;
}

World3D::World3D()
    : dispatcher_(&configuration_), world_(&dispatcher_, &broadphase_, &solver_, &configuration_) {
    if (running) throw std::logic_error("a 3D physics world is already running");
    world_.setGravity(ToBt(gravity_));
    // The step refreshes the bounds of the bodies only: the colliders' own objects sleep, and
    // their bounds follow their transforms in SyncPose.
    world_.setForceUpdateAllAabbs(false);
    running = this;
}

World3D::~World3D() {
    // Bullet's world must not point at objects that go before it.
    for (auto& c : colliders_) RemoveFromWorld(*c);
    // A body without solid parts has a Bullet object that was not added to the world, hence the
    // test.
    for (auto& b : bodies_)
        if (b->inWorld) world_.removeRigidBody(b->body.get());
    running = nullptr;
}

void World3D::SetGravity(Vector3 gravity) {
    gravity_ = gravity;
    world_.setGravity(ToBt(gravity));
    // Bodies are flagged to ignore the world's own gravity, so a new value has to be set on each
    // of them.
    for (auto& b : bodies_) ApplyGravity(*b);
}

// An entry without a Bullet body yet is passed over: BuildCompound calls this again when it
// creates one.
void World3D::ApplyGravity(BodyEntry& entry) {
    if (entry.body)
        entry.body->setGravity(entry.component->useGravity() ? ToBt(gravity_) : btVector3(0, 0, 0));
}

// The set of objects with registered bodies is asked first, so an object without one costs no
// component search. Null also when the component found there has no entry.
World3D::BodyEntry* World3D::BodyOn(const SceneObject& object) const {
    if (!bodyObjects_.Has(object)) return nullptr;
    const Body3D* body = object.GetComponent<Body3D>();
    return body ? bodies_.Find(*body) : nullptr;
}

// For a registered collider this is the owner found by the last Prepare, so a body added since
// then does not show yet. A collider without an entry is answered from its scene object, under the
// same conditions IsPart sets: no trigger, no terrain.
Body3D* World3D::AttachedBody(const Collider3D& collider) const {
    const ColliderEntry* entry = colliders_.Find(collider);
    if (entry && entry->owner) return entry->owner->component;
    if (!entry && !collider.isTrigger() && collider.shape() != Shape3D::Terrain) {
        if (const BodyEntry* body = BodyOn(collider.sceneObject())) return body->component;
    }
    return nullptr;
}

void World3D::AddBody(Body3D& body) {
    if (bodies_.Find(body)) return;
    // The first count makes ChangesNow differ, which sends the next Prepare through all entries.
    // The second voids the narrow-phase answers the volumes remember.
    ++registrations_;
    ++narrowInputs_;
    const Vector3 velocity = body.velocity();  // the component's own, while it has no entry
    bodies_.Add(body, moved_.Follow(body.transform())).velocity = velocity;
    bodyObjects_.Add(body.sceneObject());
}

void World3D::RemoveBody(Body3D& body) {
    BodyEntry* entry = bodies_.Find(body);
    if (!entry) return;
    ++registrations_;
    ++narrowInputs_;
    // The body leaves the world before it is freed, and is freed before the compound it points to.
    if (entry->inWorld) world_.removeRigidBody(entry->body.get());
    entry->body.reset();
    entry->compound.reset();
    // Its colliders stand on their own from the next step on.
    for (ColliderEntry* part : entry->parts) {
        part->owner = nullptr;
        // An empty key equals no collider's real key, so the next PrepareCollider builds the shape
        // anew and gives the collider an object of its own. Clearing keyHolds makes it read the
        // key even though no revision has moved.
        part->key = {};
        part->keyHolds = false;
    }
    bodyObjects_.Remove(body.sceneObject());
    moved_.Unfollow(bodies_.Erase(*entry));
}

// Adding a collider twice keeps its one entry and its one place among the terrains; the raised
// counts then cost no more than a full Prepare.
void World3D::AddCollider(Collider3D& collider) {
    ++registrations_;
    ++narrowInputs_;
    if (!colliders_.Find(collider)) colliders_.Add(collider, moved_.Follow(collider.transform()));
    if (collider.shape() == Shape3D::Terrain &&
        std::find(terrains_.begin(), terrains_.end(), &collider) == terrains_.end())
        terrains_.push_back(static_cast<const TerrainCollider3D*>(&collider));
}

void World3D::RemoveCollider(Collider3D& collider) {
    if (collider.shape() == Shape3D::Terrain) std::erase(terrains_, &collider);
    ColliderEntry* entry = colliders_.Find(collider);
    if (!entry) return;
    ++registrations_;
    ++narrowInputs_;
    contacts_.Forget(collider);
    if (BodyEntry* body = entry->owner) {
        // Its compound still holds this shape: out of the world until the next Prepare rebuilds
        // it. (This may run from a destructor, when the scene objects are no longer there to read.)
        if (body->inWorld) {
            // Out of the world, the entry's velocity is the one that counts: Velocity reads it,
            // and BuildCompound hands it back to the body.
            body->velocity = FromBt(body->body->getLinearVelocity());
            world_.removeRigidBody(body->body.get());
            body->inWorld = false;
        }
        std::erase(body->parts, entry);
        // With the part already erased from the list, PrepareBody would find list and colliders in
        // agreement and keep the old compound, which still points to the erased shape. This flag
        // forces the rebuild.
        body->stale = true;
    }
    RemoveFromWorld(*entry);
    // Both lists hold plain pointers to entries and are refilled only by a full Prepare, so the
    // entry must leave them before it is erased.
    std::erase(triggers_, entry);
    std::erase(movers_, entry);
    moved_.Unfollow(colliders_.Erase(*entry));
}

// Does nothing for an entry without an object, as for a part of a body. The shape data stays, so
// the collider can get a new object without a rebuild. The ray boxes are dropped because they were
// laid out with this object among them.
void World3D::RemoveFromWorld(ColliderEntry& entry) {
    if (!entry.object) return;
    ++narrowInputs_;
    world_.removeCollisionObject(entry.object.get());
    entry.object.reset();
    boxesKnown_ = false;
}

// A velocity that is not finite is ignored and the old one stays. The value is kept in the entry
// too, so it holds while the body is not built or is out of the world.
void World3D::SetVelocity(Body3D& body, Vector3 velocity) {
    BodyEntry* entry = bodies_.Find(body);
    if (!entry || !Finite(velocity)) return;
    entry->velocity = velocity;
    if (entry->body) {
        entry->body->setLinearVelocity(ToBt(velocity));
        entry->body->activate(true);
    }
}

// In the world Bullet's value is the current one, since collisions and gravity change it there;
// the entry's copy may be older. For an unregistered body the result is false and the output is
// left untouched.
bool World3D::Velocity(const Body3D& body, Vector3& velocity) const {
    const BodyEntry* entry = bodies_.Find(body);
    if (!entry) return false;
    velocity = entry->inWorld ? FromBt(entry->body->getLinearVelocity()) : entry->velocity;
    return true;
}

void World3D::GravityChanged(Body3D& body) {
    if (BodyEntry* entry = bodies_.Find(body)) ApplyGravity(*entry);
}

// The casts rely on shape() naming the collider's real class. Only the fields that shape uses are
// filled in.
World3D::ShapeKey World3D::KeyOf(const Collider3D& c) const {
    ShapeKey key;
    key.shape = c.shape();
    switch (c.shape()) {
        case Shape3D::Box:
            key.size = static_cast<const BoxCollider3D&>(c).size();
            break;
        case Shape3D::Sphere:
            key.radius = static_cast<const SphereCollider3D&>(c).radius();
            break;
        case Shape3D::Capsule: {
            const auto& capsule = static_cast<const CapsuleCollider3D&>(c);
            key.radius = capsule.radius();
            key.height = capsule.height();
            key.direction = static_cast<int>(capsule.direction());
            break;
        }
        case Shape3D::Terrain:
            // The revision stands in for the heights or triangles, which are not compared
            // themselves.
            key.revision = static_cast<const TerrainCollider3D&>(c).revision();
            break;
    }
    key.center = c.center();
    key.scale = c.sceneObject().transform().lossyScale();
    key.trigger = c.isTrigger();
    return key;
}

// Reads the trigger flag and the shape from the stored key, so the key has to be refreshed first,
// as PrepareCollider does.
bool World3D::IsPart(const ColliderEntry& entry) const {
    return !entry.key.trigger && entry.key.shape != Shape3D::Terrain &&
           BodyOn(entry.component->sceneObject());
}

void World3D::BuildShape(ColliderEntry& entry) {
    // A body's compound may still point to the old shape until PrepareBody replaces it, so the old
    // data is parked here and freed at the end of Prepare.
    if (entry.data) retired_.push_back(std::move(entry.data));
    const ShapeKey& k = entry.key;
    if (!k.shape) return;
    const Vector3 s = Abs(k.scale);
    auto data = std::make_unique<ShapeData>();
    // The offset takes the signed scale while the extents take its absolute value: a centre of (1,
    // 0, 0) under a scale of (-2, 1, 1) lands at (-2, 0, 0), yet a box there keeps positive half
    // extents.
    entry.offset = ToBt(Vector3::Scale(k.center, k.scale));
    switch (*k.shape) {
        case Shape3D::Box: {
            const Vector3 half = Vector3::Scale(Abs(k.size), s) * 0.5f;
            data->shape = std::make_unique<btBoxShape>(btVector3(std::max(half.x, kMinimumExtent),
                                                                 std::max(half.y, kMinimumExtent),
                                                                 std::max(half.z, kMinimumExtent)));
            break;
        }
        case Shape3D::Sphere:
            // A sphere cannot be stretched, so the largest axis scale sets its radius: radius 0.5
            // under a scale of (1, 3, 2) gives 1.5.
            data->shape = std::make_unique<btSphereShape>(
                std::max(std::abs(k.radius) * std::max({s.x, s.y, s.z}), kMinimumExtent));
            break;
        case Shape3D::Capsule: {
            const float axis[3] = {s.x, s.y, s.z};
            const int a = k.direction;
            // The two axes across the capsule, by wrapping round: for direction 1 they are z and
            // x. The larger scale of the two widens the radius.
            const float across = std::max(axis[(a + 1) % 3], axis[(a + 2) % 3]);
            const float radius = std::max(std::abs(k.radius) * across, kMinimumExtent);
            // The collider's height includes both round ends, Bullet's only the straight part
            // between them. Radius 0.5 and height 2 along y under a scale of (1, 2, 1) give 2 * 2
            // - 2 * 0.5 = 3. A capsule no taller than its two radii gets 0 and is a ball.
            const float cylinder = std::max(std::abs(k.height) * axis[a] - 2 * radius, 0.0f);
            if (a == 0) data->shape = std::make_unique<btCapsuleShapeX>(radius, cylinder);
            if (a == 1) data->shape = std::make_unique<btCapsuleShape>(radius, cylinder);
            if (a == 2) data->shape = std::make_unique<btCapsuleShapeZ>(radius, cylinder);
            break;
        }
        case Shape3D::Terrain: {
            const auto& terrain = static_cast<const TerrainCollider3D&>(*entry.component);
            if (terrain.kind() == TerrainCollider3D::Kind::Heightfield) {
                // Bullet's heightfield keeps a pointer to the samples and does not copy them, so
                // the copy lives in the shape data beside the field.
                data->heights = terrain.heights();
                const auto [low, high] =
                    std::minmax_element(data->heights.begin(), data->heights.end());
                const float lowest = *low, highest = *high;
                auto field = std::make_unique<btHeightfieldTerrainShape>(
                    terrain.columns(), terrain.rows(), data->heights.data(), lowest, highest, 1,
                    false);
                // The shift below puts the grid's first corner at the collider's centre. Three
                // columns with cells 2 wide at scale 1 span 4, so x moves by 2; heights from 0 to
                // 10 move y by 5, which brings height 0 back to the local zero.
                const Vector2 cell = terrain.cellSize();
                field->setLocalScaling(btVector3(cell.x * s.x, s.y, cell.y * s.z));
                // Bullet centres a heightfield on its grid and on its height range.
                entry.offset += btVector3((terrain.columns() - 1) * cell.x * s.x / 2,
                                          (lowest + highest) / 2 * s.y,
                                          (terrain.rows() - 1) * cell.y * s.z / 2);
                data->shape = std::move(field);
            } else if (terrain.kind() == TerrainCollider3D::Kind::Mesh) {
                // The triangle shape refers to this mesh, so both are kept in one ShapeData and go
                // together. The signed scale is worked into the vertices, so the shape needs no
                // scaling of its own. One or two indices left over at the end are ignored: seven
                // indices make two triangles.
                data->mesh = std::make_unique<btTriangleMesh>();
                const auto& v = terrain.vertices();
                const auto& t = terrain.triangles();
                for (std::size_t i = 0; i + 2 < t.size(); i += 3)
                    data->mesh->addTriangle(ToBt(Vector3::Scale(v[t[i]], k.scale)),
                                            ToBt(Vector3::Scale(v[t[i + 1]], k.scale)),
                                            ToBt(Vector3::Scale(v[t[i + 2]], k.scale)));
                data->shape = std::make_unique<btBvhTriangleMeshShape>(data->mesh.get(), true);
            }
            break;
        }
    }
    // Without a shape the entry's data stays empty. PrepareCollider then makes no object and tries
    // to build again whenever it next looks at the collider.
    if (data->shape) entry.data = std::move(data);
}

// Compared with the values kept by the last Prepare: equal counts mean that only transforms can
// have changed. Without a runtime the destroy requests count as 0.
World3D::Changes World3D::ChangesNow() const noexcept {
    Runtime* runtime = Runtime::Current();
    return {ColliderShapeChanges(), LayerChanges(),
            runtime ? runtime->scenes().destroyRequests() : 0, registrations_};
}

void World3D::Prepare() {
    // Twice a frame or more (the step, the game's rays): mostly with nothing or only the player
    // moved in between.
    if (prepared_ && ChangesNow() == preparedAt_) {
        // Only what moved since the last call is marked, and with no marks the world is already up
        // to date.
        if (!marks_.TakeFrom(moved_)) return;
        partsChanged_ = false;
        colliders_.ForEachMarked(marks_, [this](ColliderEntry& c) { PrepareCollider(c); });
        // A moved collider can still change a compound, because its scale is part of its key. Then
        // each body compares its parts; otherwise the marked bodies only take over their poses.
        // Colliders come first in either case, as the compounds are built from their shapes.
        if (partsChanged_) {
            for (auto& b : bodies_) PrepareBody(*b);
        } else {
            bodies_.ForEachMarked(marks_, [this](BodyEntry& b) { SyncBodyPose(b); });
        }
        marks_.Clear();
    } else {
        ++narrowInputs_;
        moved_.Take([](std::uint32_t) {});  // all of them are looked at
        for (auto& c : colliders_) PrepareCollider(*c);
        for (auto& b : bodies_) PrepareBody(*b);
        triggers_.clear();
        movers_.clear();
        for (auto& c : colliders_) {
            if (c->key.trigger) triggers_.push_back(c.get());
            // The owner has to be tested too: PrepareCollider returns early for a part and leaves
            // its movesWithBody as it was. What remains are triggers and terrains on an object
            // with a body.
            if (!c->owner && c->movesWithBody) movers_.push_back(c.get());
        }
    }
    // Only now has each body let go of the shapes that were replaced above.
    retired_.clear();
    preparedAt_ = ChangesNow();
    prepared_ = true;
}

// Brings one collider up to date: refreshes its key, rebuilds the shape if the key changed, then
// makes it either a part of a body or an object of its own. It only reports through partsChanged_
// that a compound may be out of date; PrepareBody does the rebuilding.
void World3D::PrepareCollider(ColliderEntry& entry) {
    const Collider3D& collider = *entry.component;
    const unsigned shapeRevision = collider.shapeRevision();
    const std::uint64_t poseRevision = collider.transform().poseRevision();
    bool rebuild = !entry.data;
    // Two revisions tell whether the key can have changed, which spares reading it. The pose
    // revision is one of them because the key holds the world scale.
    if (!entry.keyHolds || shapeRevision != entry.keyShapeRevision ||
        poseRevision != entry.keyPoseRevision) {
        ShapeKey key = KeyOf(collider);
        rebuild = rebuild || !(key == entry.key);
        entry.key = std::move(key);
        entry.keyHolds = true;
        entry.keyShapeRevision = shapeRevision;
        entry.keyPoseRevision = poseRevision;
    }
    const ShapeKey& key = entry.key;
    if (IsPart(entry)) {
        // A collider that stood alone until now would otherwise be in the world twice, by itself
        // and inside the compound.
        RemoveFromWorld(entry);
        BodyEntry* owner = BodyOn(entry.component->sceneObject());
        partsChanged_ = partsChanged_ || rebuild || owner != entry.owner;
        entry.owner = owner;
        if (rebuild) BuildShape(entry);
        return;
    }
    partsChanged_ = partsChanged_ || entry.owner;
    entry.owner = nullptr;
    entry.movesWithBody = BodyOn(entry.component->sceneObject()) != nullptr;
    // An object made earlier holds a pointer to the old shape, so a new shape brings a new object.
    // An unchanged shape without an object, as after being a part, gets only the object.
    if (rebuild || !entry.object) {
        RemoveFromWorld(entry);
        if (rebuild) BuildShape(entry);
        if (!entry.data) return;
        auto object = std::make_unique<btCollisionObject>();
        object->setCollisionShape(entry.data->shape.get());
        // The way back from a Bullet object to its entry. The user index says which type the
        // pointer has, and ColliderOf checks it before casting.
        object->setUserPointer(&entry);
        object->setUserIndex(kColliderObject);
        object->setActivationState(ISLAND_SLEEPING);
        if (key.trigger)
            object->setCollisionFlags(object->getCollisionFlags() |
                                      btCollisionObject::CF_NO_CONTACT_RESPONSE);
        entry.object = std::move(object);
        boxesKnown_ = false;
        // Placed before it is added, so that the world takes its bounds at the right pose.
        PlaceObject(entry);
        // Solids are paired only with bodies, and a trigger's empty mask keeps it out of the
        // step's pairs altogether.
        world_.AddStaticObject(*entry.object, key.trigger ? kTriggers : kSolids,
                               key.trigger ? 0 : kBodies);
        entry.seen = false;
    }
    // Refreshed on each call, as RayProbe reads the layer from here and not from the scene object.
    entry.object->setUserIndex2(entry.component->sceneObject().layer());
    SyncPose(entry);
}

void World3D::PlaceObject(ColliderEntry& entry) {
    ++narrowInputs_;
    btCollisionObject& object = *entry.object;
    object.setWorldTransform(PoseOf(entry.component->transform()) *
                             btTransform(btQuaternion::getIdentity(), entry.offset));
    object.getCollisionShape()->getAabb(object.getWorldTransform(), entry.aabbLow, entry.aabbHigh);
    // A known box is updated in place, so moving a collider does not force a regrouping. The
    // group's bounds only grow: a member going from 0..1 to 5..6 leaves them at 0..6. Raycast
    // needs them to be no smaller than the members, not to fit tightly.
    if (boxesKnown_ && entry.box >= 0) {
        boxes_[entry.box] = {entry.aabbLow, entry.aabbHigh};
        Box& group = boxGroups_[entry.boxGroup].bounds;
        group.low.setMin(entry.aabbLow);
        group.high.setMax(entry.aabbHigh);
    }
}

// An unchanged revision ends it at once; a new revision with the same position and rotation is
// only noted. A pose that is not finite is not passed on: the object stays at its last good place,
// and the next call looks again.
void World3D::SyncPose(ColliderEntry& entry) {
    if (!entry.object) return;
    const Transform& t = entry.component->transform();
    const std::uint64_t revision = t.poseRevision();
    if (entry.seen && revision == entry.seenRevision) return;
    const Vector3 position = t.position();
    const Quaternion rotation = t.rotation();
    if (entry.seen && position == entry.seenPosition && rotation == entry.seenRotation) {
        entry.seenRevision = revision;
        return;
    }
    if (!Finite(position, rotation)) return;
    PlaceObject(entry);
    world_.updateSingleAabb(entry.object.get());
    entry.seenPosition = position;
    entry.seenRotation = rotation;
    entry.seenRevision = revision;
    entry.seen = true;
}

// Parts are gathered in the order of the collider list, and the same order becomes the compound's
// child order, on which ColliderOf relies.
void World3D::PrepareBody(BodyEntry& entry) {
    partsScratch_.clear();
    keysScratch_.clear();
    for (auto& c : colliders_) {
        if (c->owner != &entry || !c->data) continue;
        partsScratch_.push_back(c.get());
        keysScratch_.push_back(c->key);
    }
    // The pointers show a part that came or went, the keys a part whose shape was rebuilt while
    // the collider stayed the same.
    if (!entry.body || entry.stale || partsScratch_ != entry.parts ||
        keysScratch_ != entry.partKeys) {
        entry.stale = false;
        entry.parts = partsScratch_;
        entry.partKeys = keysScratch_;
        BuildCompound(entry);
    }
    entry.body->setUserIndex2(entry.component->sceneObject().layer());
    SyncBodyPose(entry);
}

// Carries a pose set by the game into Bullet. WriteBack notes the pose it wrote as seen, so the
// step's own result is not taken for such a move. Poses that are not finite are held back as in
// SyncPose.
void World3D::SyncBodyPose(BodyEntry& entry) {
    if (!entry.body) return;
    const Transform& t = entry.component->transform();
    const std::uint64_t revision = t.poseRevision();
    if (entry.seen && revision == entry.seenRevision) return;
    const Vector3 position = t.position();
    const Quaternion rotation = t.rotation();
    if (entry.seen && position == entry.seenPosition && rotation == entry.seenRotation) {
        entry.seenRevision = revision;
        return;
    }
    if (!Finite(position, rotation)) return;
    entry.body->setWorldTransform(PoseOf(t));
    entry.body->setInterpolationWorldTransform(PoseOf(t));
    if (entry.inWorld) world_.updateSingleAabb(entry.body.get());
    entry.seenPosition = position;
    entry.seenRotation = rotation;
    entry.seenRevision = revision;
    entry.seen = true;
}

// Bullet keeps algorithms per pair that hold on to the old shape, so the body leaves the world
// while its compound is replaced.
void World3D::BuildCompound(BodyEntry& entry) {
    ++narrowInputs_;
    if (entry.inWorld) {
        entry.velocity = FromBt(entry.body->getLinearVelocity());
        world_.removeRigidBody(entry.body.get());
        entry.inWorld = false;
    }
    auto compound = std::make_unique<btCompoundShape>();
    // Child i is part i. The shapes stay owned by the colliders' entries; the compound only points
    // to them.
    for (ColliderEntry* part : entry.parts)
        compound->addChildShape(btTransform(btQuaternion::getIdentity(), part->offset),
                                part->data->shape.get());
    if (!entry.body) {
        // Each body has mass 1 and no inertia. There is no motion state either, so the poses are
        // read back by WriteBack.
        btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, compound.get(),
                                                      btVector3(0, 0, 0));
        info.m_friction = 0;
        info.m_restitution = 0;
        entry.body = std::make_unique<btRigidBody>(info);
        entry.body->setUserPointer(&entry);
        entry.body->setUserIndex(kBodyObject);
        entry.body->setAngularFactor(0);
        entry.body->setActivationState(DISABLE_DEACTIVATION);
        // A body never turns (no inertia, no angular factor), so the solver's gyroscopic term,
        // worked out for each body in every step, is always zero: left out.
        entry.body->setFlags((entry.body->getFlags() | BT_DISABLE_WORLD_GRAVITY) &
                             ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
        // Has to come after the flag above is set and needs the body to exist. With the flag,
        // adding the body to the world does not overwrite this gravity with the world's.
        ApplyGravity(entry);
    } else {
        // The body turns to the new compound before the old one is freed by the assignment to the
        // entry's compound below.
        entry.body->setCollisionShape(compound.get());
    }
    entry.body->setWorldTransform(PoseOf(entry.component->transform()));
    entry.body->setInterpolationWorldTransform(entry.body->getWorldTransform());
    entry.seen = false;
    entry.compound = std::move(compound);
    entry.body->setLinearVelocity(ToBt(entry.velocity));
    // With no solid part the body exists but stays out of the world, and WriteBack moves it by its
    // velocity.
    if (entry.parts.empty()) return;
    world_.addRigidBody(entry.body.get(), kBodies, kBodies | kSolids);
    entry.inWorld = true;
}

void World3D::PhysicsStep(float dt) {
    if (bodies_.empty() && colliders_.empty()) {
        contacts_.Clear();
        return;
    }
    Prepare();
    // With 0 as the substep limit Bullet makes one step of exactly dt, with no remainder carried
    // over and no interpolation.
    world_.stepSimulation(dt, 0);
    WriteBack(dt);
    // Volumes on the objects the bodies moved follow before their contacts are looked for
    // (SyncPose brings their bounds along); the bodies' bounds follow where the step left them.
    if (marks_.TakeFrom(moved_)) {
        // Only poses are synced here; the shapes were settled by Prepare above.
        colliders_.ForEachMarked(marks_, [this](ColliderEntry& c) { SyncPose(c); });
        marks_.Clear();
    }
    for (btRigidBody* body : world_.BodiesInOrder()) world_.updateSingleAabb(body);
    FindTriggerContacts();

    std::vector<TriggerEvent<Collider3D>> events;
    // The handlers run game code, so they are given a local list and not the member. Swapping it
    // back afterwards keeps its memory for the next step.
    events.swap(events_);
    events.clear();
    contacts_.Finish(events, TakesPart);
    DeliverTriggerEvents(events, TakesPart, &Component::OnTriggerEntered3D,
                         &Component::OnTriggerLeft3D, "OnTriggerEntered3D", "OnTriggerLeft3D");
    events.clear();
    events.swap(events_);
}

void World3D::WriteBack(float dt) {
    for (auto& e : bodies_) {
        Transform& t = e->component->transform();
        Vector3 moved;
        if (e->inWorld) {
            moved = FromBt(e->body->getWorldTransform().getOrigin());
        } else {
            // No solid collider: nothing to stop it, it moves by its velocity alone.
            moved = t.position() + e->velocity * dt;
            // Gravity is added after the move, so it shows one step later: from rest, with gravity
            // -10 and dt 0.1, the first step moves the body by 0 and the second by -0.1.
            if (e->component->useGravity()) e->velocity += gravity_ * dt;
        }
        // A resting body leaves its transform alone, so it raises no pose revision and gives the
        // next Prepare nothing to do.
        if (moved != t.position()) t.SetPosition(moved);
        // Read back from the transform after the write, so that SyncBodyPose finds nothing new
        // there unless the game moves the object.
        e->seenPosition = t.position();
        e->seenRotation = t.rotation();
        e->seenRevision = t.poseRevision();
        e->seen = true;
        if (!e->inWorld) continue;
        // The body takes the transform's value back, so it does not drift from what the game sees.
        btTransform pose = e->body->getWorldTransform();
        pose.setOrigin(ToBt(e->seenPosition));
        e->body->setWorldTransform(pose);
    }
}

// Null for an object of neither kind and for a body without parts. An index outside the parts,
// such as the -1 for no child, falls back to the first part. For a collider's own object the index
// is ignored, so a terrain's triangle number does no harm.
Collider3D* World3D::ColliderOf(const btCollisionObject& object, int childIndex) const {
    if (object.getUserIndex() == kColliderObject)
        return static_cast<const ColliderEntry*>(object.getUserPointer())->component;
    if (object.getUserIndex() != kBodyObject) return nullptr;
    const auto* body = static_cast<const BodyEntry*>(object.getUserPointer());
    if (body->parts.empty()) return nullptr;
    const std::size_t i =
        childIndex >= 0 && static_cast<std::size_t>(childIndex) < body->parts.size() ? childIndex
                                                                                     : 0;
    return body->parts[i]->component;
}

namespace {

// Exact contacts of one trigger volume: Bullet's bounding-box pairs are only candidates.
class TriggerProbe final : public btCollisionWorld::ContactResultCallback {
  public:
    TriggerProbe(const World3D& world, const World3D::ColliderEntry& self,
                 std::vector<Collider3D*>& touching)
        : world_(world), self_(self), touching_(touching) {
        touching_.clear();
    }

    // Stands in for the group filter, under which a trigger's empty mask would refuse every
    // partner. Another trigger is accepted too, as long as one of the two moves with a body.
    // Anything on the volume's own scene object is left out.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const SceneObject& own = self_.component->sceneObject();
        if (object == self_.object.get()) return false;
        if (object->getUserIndex() == World3D::kBodyObject) {
            const auto* body = static_cast<const World3D::BodyEntry*>(object->getUserPointer());
            return body->inWorld && &body->component->sceneObject() != &own;
        }
        if (object->getUserIndex() != World3D::kColliderObject) return false;
        const auto* other = static_cast<const World3D::ColliderEntry*>(object->getUserPointer());
        if (&other->component->sceneObject() == &own) return false;
        // As with solid contacts, at least one of the two has to move with a body.
        return self_.movesWithBody || other->movesWithBody;
    }

    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* a, int,
                             int indexA, const btCollisionObjectWrapper* b, int,
                             int indexB) override {
        // Bullet also reports points that are close but still apart, with a positive distance;
        // exactly 0 counts as touching.
        if (point.getDistance() > 0) return 0;
        // Bullet may hand over the pair in either order, so the volume's side is looked up before
        // the other side's child index is taken.
        const bool selfIsA = a->getCollisionObject() == self_.object.get();
        const btCollisionObject& object = *(selfIsA ? b : a)->getCollisionObject();
        const int child = selfIsA ? indexB : indexA;
        if (answer) answer->emplace_back(&object, child);
        Touch(object, child);
        return 0;
    }

    // When set, where the narrow phase's touches are kept as it reports them.
    std::vector<std::pair<const btCollisionObject*, int>>* answer = nullptr;

    // The volume touches the object (for a body, its compound's child).
    void Touch(const btCollisionObject& object, int childIndex) {
        // One pair can yield several contact points, so a collider already in the list is not
        // added again, and the order of first touch is kept.
        Collider3D* other = world_.ColliderOf(object, childIndex);
        if (other && TakesPart(*other) &&
            std::find(touching_.begin(), touching_.end(), other) == touching_.end())
            touching_.push_back(other);
    }

  private:
    const World3D& world_;
    const World3D::ColliderEntry& self_;
    std::vector<Collider3D*>& touching_;
};

// Nearest solid hit on the mask's layers; remembers which part of a body it was.
class RayProbe final : public btCollisionWorld::ClosestRayResultCallback {
  public:
    RayProbe(const btVector3& from, const btVector3& to, LayerMask mask)
        : ClosestRayResultCallback(from, to), mask_(mask) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        // Trigger volumes are never hit; they are the only objects in their group.
        if (proxy->m_collisionFilterGroup & kTriggers) return false;
        // The layer was stored in the object by Prepare, which Raycast runs first.
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const int kind = object->getUserIndex();
        const int layer = kind == World3D::kColliderObject || kind == World3D::kBodyObject
                              ? object->getUserIndex2()
                              : -1;
        return (mask_ & LayerBit(layer)) != 0;
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result,
                             bool normalInWorldSpace) override {
        // Has to run before the base class, which lowers the closest fraction to this hit. For a
        // compound Bullet gives the child's number in the triangle index, and that leads
        // ColliderOf to the right part of a body.
        if (result.m_hitFraction <= m_closestHitFraction)
            childIndex = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestRayResultCallback::addSingleResult(result, normalInWorldSpace);
    }

    int childIndex = -1;

  private:
    LayerMask mask_;
};

// The objects a volume's bounds reach that it may touch, as contactTest finds them.
class TriggerCandidates final : public btBroadphaseAabbCallback {
  public:
    TriggerCandidates(const btCollisionObject& self, const TriggerProbe& probe,
                      std::vector<const btCollisionObject*>& found)
        : self_(self), probe_(probe), found_(found) {
        found_.clear();
    }

    bool process(const btBroadphaseProxy* proxy) override {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (object != &self_ && probe_.needsCollision(const_cast<btBroadphaseProxy*>(proxy)))
            found_.push_back(object);
        // True lets the search go on to the next object.
        return true;
    }

  private:
    const btCollisionObject& self_;
    const TriggerProbe& probe_;
    std::vector<const btCollisionObject*>& found_;
};

// A volume's contacts where every pair it may be in is plain (PlainContactOf), touched in the
// order contactTest finds them; false when the narrow phase has to decide.
bool PlainTriggerContacts(const btCollisionObject& self, btBroadphaseInterface& broadphase,
                          TriggerProbe& probe, std::vector<const btCollisionObject*>& found) {
    const btCollisionShape& shape = *self.getCollisionShape();
    btVector3 low, high;
    // Bounds worked out afresh from the shape and pose, without the broadphase's stored ones.
    shape.getAabb(self.getWorldTransform(), low, high);
    TriggerCandidates candidates(self, probe, found);
    broadphase.aabbTest(low, high, candidates);
    for (const btCollisionObject* other : found) {
        const btCollisionShape& otherShape = *other->getCollisionShape();
        if (!otherShape.isCompound()) {
            const PlainContact contact = PlainContactOf(shape, self.getWorldTransform(), otherShape,
                                                        other->getWorldTransform());
            // Touches found up to here stay in the probe's list, so on false the caller has to
            // clear it before asking the narrow phase.
            if (contact == PlainContact::Unclear) return false;
            if (contact == PlainContact::Touching) probe.Touch(*other, -1);
            continue;
        }
        const auto& compound = static_cast<const btCompoundShape&>(otherShape);
        // The one child found touching so far, or -1 for none.
        int touched = -1;
        for (int i = 0; i < compound.getNumChildShapes(); ++i) {
            const PlainContact contact =
                PlainContactOf(shape, self.getWorldTransform(), *compound.getChildShape(i),
                               other->getWorldTransform() * compound.getChildTransform(i));
            if (contact == PlainContact::Unclear) return false;
            if (contact != PlainContact::Touching) continue;
            // Which of two touching children comes first is the narrow phase's order.
            if (touched >= 0) return false;
            touched = i;
        }
        if (touched >= 0) probe.Touch(*other, touched);
    }
    return true;
}

}  // namespace

// Tests the bounds against the bodies in the world and the volumes and terrains that ride on body
// objects. An object without a proxy is not in the world and is passed over.
bool World3D::NearMover(const btVector3& low, const btVector3& high) const {
    // As Bullet's broadphase finds the candidates: bounds that touch count.
    auto meets = [&](const btCollisionObject& object) {
        const btBroadphaseProxy* proxy = object.getBroadphaseHandle();
        return proxy && TestAabbAgainstAabb2(low, high, proxy->m_aabbMin, proxy->m_aabbMax);
    };
    const auto& bodies = world_.getNonStaticRigidBodies();
    for (int i = 0; i < bodies.size(); ++i)
        if (meets(*bodies[i])) return true;
    for (const ColliderEntry* c : movers_)
        if (c->object && meets(*c->object)) return true;
    return false;
}

// The counter covers shapes, membership and the placing of colliders. Bodies are moved by the step
// without raising it, so their poses are compared one by one, exactly and in the same order as
// they were stored.
bool World3D::NarrowAnswerHolds(const ColliderEntry& trigger) const {
    const ColliderEntry::NarrowAnswer& answer = trigger.narrow;
    if (!answer.holds || answer.inputs != narrowInputs_) return false;
    const auto& bodies = world_.getNonStaticRigidBodies();
    if (static_cast<std::size_t>(bodies.size()) != answer.bodyPoses.size()) return false;
    for (int i = 0; i < bodies.size(); ++i)
        if (!(bodies[i]->getWorldTransform() == answer.bodyPoses[i])) return false;
    return true;
}

void World3D::FindTriggerContacts() {
    contacts_.Begin();
    for (ColliderEntry* trigger : triggers_) {
        if (!trigger->object || !TakesPart(*trigger->component)) continue;
        // A volume that stands still meets only what moves with a body.
        if (!trigger->movesWithBody && !NearMover(trigger->aabbLow, trigger->aabbHigh)) continue;
        TriggerProbe probe(*this, *trigger, touching_);
        ColliderEntry::NarrowAnswer& answer = trigger->narrow;
        // The remembered touches are plain pointers to Bullet objects. Using them is sound only
        // because removing an object or rebuilding a compound raises narrowInputs_, which makes
        // the answer fail this test.
        if (NarrowAnswerHolds(*trigger)) {
            // The same shapes where they were: the same touches (a player standing still right
            // at a volume's edge, where only the narrow phase can tell).
            for (const auto& [object, child] : answer.touched) probe.Touch(*object, child);
        } else if (PlainTriggerContacts(*trigger->object, broadphase_, probe, candidates_)) {
            answer.holds = false;
        } else {
            // Drops what the plain test touched before it met an unclear pair; otherwise those
            // would stay at the front of the list.
            touching_.clear();
            answer.touched.clear();
            probe.answer = &answer.touched;
            world_.contactTest(trigger->object.get(), probe);
            // An answer is kept when all its touches are on one object, such as two children of
            // one body, and not when they are on two objects. No touch at all counts as kept as
            // well: the test is then true without looking at front().
            answer.holds =
                std::all_of(answer.touched.begin(), answer.touched.end(),
                            [&](const auto& t) { return t.first == answer.touched.front().first; });
            answer.inputs = narrowInputs_;
            answer.bodyPoses.clear();
            const auto& bodies = world_.getNonStaticRigidBodies();
            for (int i = 0; i < bodies.size(); ++i)
                answer.bodyPoses.push_back(bodies[i]->getWorldTransform());
        }
        for (Collider3D* other : touching_) contacts_.Add(*trigger->component, *other);
    }
}

void World3D::SceneUnloaded() {
    contacts_.Clear();
}

// Lays out the bounds Raycast uses for its reach. Parts of bodies have no object, so their box
// stays -1, and they are covered by the bodies' own bounds. GroupBoxes reorders the owners, which
// is why they are in a list of their own.
void World3D::KnowBoxes() {
    boxOwners_.clear();
    for (auto& c : colliders_) {
        c->box = c->boxGroup = -1;
        if (c->object) boxOwners_.push_back(c.get());
    }
    boxes_.clear();
    boxGroups_.clear();
    GroupBoxes(boxOwners_);
    boxesKnown_ = true;
}

// Halves the entries along the axis their centres spread most on, down to groups of eight.
void World3D::GroupBoxes(std::span<ColliderEntry*> entries) {
    constexpr std::size_t kGroup = 8;
    if (entries.size() > kGroup) {
        btVector3 low(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), high = -low;
        for (const ColliderEntry* c : entries) {
            // Low plus high is twice the centre; for comparing centres the halving can be left
            // out.
            low.setMin(c->aabbLow + c->aabbHigh);
            high.setMax(c->aabbLow + c->aabbHigh);
        }
        const int axis = (high - low).maxAxis();
        const auto middle = entries.begin() + static_cast<std::ptrdiff_t>(entries.size() / 2);
        // The split goes by count and not by position, so it ends even when all centres coincide.
        // Twenty entries become 10 and 10, then four groups of 5; nine become 4 and 5.
        std::nth_element(entries.begin(), middle, entries.end(),
                         [axis](const ColliderEntry* a, const ColliderEntry* b) {
                             return (a->aabbLow + a->aabbHigh)[axis] <
                                    (b->aabbLow + b->aabbHigh)[axis];
                         });
        GroupBoxes(entries.first(entries.size() / 2));
        GroupBoxes(entries.subspan(entries.size() / 2));
        return;
    }
    if (entries.empty()) return;
    BoxGroup group{{entries.front()->aabbLow, entries.front()->aabbHigh},
                   static_cast<std::uint32_t>(boxes_.size()),
                   static_cast<std::uint32_t>(entries.size())};
    // Members lie next to each other in boxes_, so first and count describe the group. Each entry
    // keeps both indices so that PlaceObject can update its box.
    for (ColliderEntry* c : entries) {
        c->box = static_cast<int>(boxes_.size());
        c->boxGroup = static_cast<int>(boxGroups_.size());
        boxes_.push_back({c->aabbLow, c->aabbHigh});
        group.bounds.low.setMin(c->aabbLow);
        group.bounds.high.setMax(c->aabbHigh);
    }
    boxGroups_.push_back(group);
}

// The direction need not have unit length, and the distances are measured along its unit vector. A
// zero or non-finite direction, a non-finite origin, or a limit that is zero, negative or NaN
// gives false; an infinite limit is allowed. The hit is written only when the result is true.
bool World3D::Raycast(Vector3 origin, Vector3 direction, float maxDistance, LayerMask layerMask,
                      RayHit3D& hit) {
    const float length = direction.Length();
    if (!(length > 0) || !std::isfinite(length) || !Finite(origin) || !(maxDistance > 0))
        return false;
    Prepare();
    const Vector3 unit = direction / length;
    const btVector3 from = ToBt(origin);
    // An unlimited ray ends just past the farthest collider, keeping Bullet's hit fraction
    // precise.
    const auto& objects = world_.getCollisionObjectArray();
    if (objects.size() == 0) return false;
    // Must follow Prepare, which may add, remove or move objects.
    if (!boxesKnown_) KnowBoxes();
    // The farthest corner of a box: on each axis the face farther from the origin. That of a
    // group's joint bounds is at least as far as any member's, also as rounded in floats.
    auto farthest = [&](const Box& box) {
        auto far = [](btScalar from, btScalar a, btScalar b) {
            return std::abs(a - from) > std::abs(b - from) ? a : b;
        };
        const btVector3 p(far(from.x(), box.low.x(), box.high.x()),
                          far(from.y(), box.low.y(), box.high.y()),
                          far(from.z(), box.low.z(), box.high.z()));
        return static_cast<float>((p - from).length());
    };
    float reach = 0;
    auto reachInto = [&](const BoxGroup& group) {
        for (std::uint32_t i = group.first; i < group.first + group.count; ++i)
            reach = std::max(reach, farthest(boxes_[i]));
    };
    // The group that may reach farthest first; then only those that may reach farther still.
    groupReach_.resize(boxGroups_.size());
    std::size_t farGroup = 0;
    for (std::size_t g = 0; g < boxGroups_.size(); ++g) {
        groupReach_[g] = farthest(boxGroups_[g].bounds);
        if (groupReach_[g] > groupReach_[farGroup]) farGroup = g;
    }
    // If the groups' bounds reach 50, 30 and 12 and the first one's members really reach 40, the
    // other two cannot add anything and their boxes are not looked at.
    if (!boxGroups_.empty()) reachInto(boxGroups_[farGroup]);
    for (std::size_t g = 0; g < boxGroups_.size(); ++g)
        if (g != farGroup && groupReach_[g] > reach) reachInto(boxGroups_[g]);
    // Bodies move in the step, so their bounds are not kept in the groups but worked out for each
    // ray.
    for (auto& b : bodies_) {
        if (!b->inWorld) continue;
        Box box;
        b->body->getCollisionShape()->getAabb(b->body->getWorldTransform(), box.low, box.high);
        reach = std::max(reach, farthest(box));
    }
    // With the farthest corner 40 away, an unlimited ray is 41 long and a ray limited to 10 stays
    // at 10. The extra 1 keeps a surface at the very end inside the ray.
    const float limit = std::min(maxDistance, reach + 1);
    const btVector3 to = from + ToBt(unit * limit);
    RayProbe probe(from, to, layerMask);
    world_.rayTest(from, to, probe);
    if (!probe.hasHit()) return false;
    Vector3 normal = FromBt(probe.m_hitNormalWorld.normalized());
    // The reported normal is turned to face against the ray, whichever side of the surface was
    // hit.
    if (Vector3::Dot(normal, unit) > 0) normal = -normal;
    hit.point = FromBt(probe.m_hitPointWorld);
    hit.normal = normal;
    // The fraction refers to the shortened ray, not to maxDistance: 0.25 of a ray 41 long is
    // 10.25.
    hit.distance = probe.m_closestHitFraction * limit;
    hit.collider = Ref<Collider3D>(ColliderOf(*probe.m_collisionObject, probe.childIndex));
    return true;
}

std::span<const TerrainCollider3D* const> ShownTerrains() noexcept {
    if (const World3D* world = World3D::Current()) return world->terrains();
    return {};
}

}  // namespace qw::engine

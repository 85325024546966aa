/*
 * Keeps a Box2D world in line with the scene's bodies and colliders, steps it, and answers casts.
 * Registering only makes an entry; Prepare, run before each step and cast, creates or updates the
 * Box2D bodies and fixtures from the transforms. After a step the new positions go back to the
 * transforms, and trigger overlaps are then searched for here and delivered as enter and leave
 * hooks. A collider's fixtures sit on the nearest registered body up its parents, or on a static
 * body when there is none.
 */
#include "engine/physics2d/World2D.h"

#include <box2d/b2_distance.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/physics/Finite.h"
#include "engine/runtime/Runtime.h"
#include "platform/SceneObject.h"

namespace qw::engine {
namespace {

// Shapes thinner than this are widened to it: Box2D needs an area to give a dynamic body mass.
constexpr float kMinimumExtent = 0.001f;
// Two outlines closer than this touch.
constexpr float kTouchTolerance = 10.0f * b2_epsilon;
// Box2D's own cast inflates polygons by their skin and calls anything nearer than this an
// initial overlap; nearer starts are advanced from zero here instead.
constexpr float kShapeCastMargin = 2.0f * b2_polygonRadius + b2_linearSlop;
// Bounds the advance in CastFixture; if the steps run out, the distance reached so far is used.
constexpr int kAdvanceIterations = 32;
constexpr float kNormalBackOff = 0.01f;

b2Vec2 ToB2(Vector2 v) {
    return {v.x, v.y};
}
Vector2 FromB2(b2Vec2 v) {
    return {v.x, v.y};
}

Vector2 Rotate(Vector2 v, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    return {c * v.x - s * v.y, s * v.x + c * v.y};
}

// Asked again at delivery time as well, since an earlier hook may have switched a collider off.
bool TakesPart(const Collider2D& c) {
    return c.IsActiveAndEnabled();
}

// The shape's true outline: Box2D's polygon skin is left out, so casts and overlaps measure the
// shapes the scene asked for.
b2DistanceProxy OutlineOf(const b2Fixture& fixture) {
    b2DistanceProxy proxy;
    const b2Shape* shape = fixture.GetShape();
    if (shape->GetType() == b2Shape::e_circle) {
        const auto* circle = static_cast<const b2CircleShape*>(shape);
        // The proxy points at the shape's own vertices, so it is good only while the fixture
        // exists.
        proxy.Set(&circle->m_p, 1, circle->m_radius);
    } else {
        const auto* polygon = static_cast<const b2PolygonShape*>(shape);
        proxy.Set(polygon->m_vertices, polygon->m_count, 0.0f);
    }
    return proxy;
}

// Distance between the cores (outlines without their radii) and the closest points.
float CoreDistance(const b2DistanceProxy& a, const b2Transform& xa, const b2DistanceProxy& b,
                   const b2Transform& xb, b2Vec2& pointA, b2Vec2& pointB) {
    b2DistanceInput input;
    input.proxyA = a;
    input.proxyB = b;
    input.transformA = xa;
    input.transformB = xb;
    // Callers subtract the radii themselves: they need the core points and the radii apart to work
    // out normals and hit points.
    input.useRadii = false;
    b2SimplexCache cache;
    // b2Distance reads the cache first; a zero count tells it to start without an earlier result.
    cache.count = 0;
    b2DistanceOutput output;
    b2Distance(&output, &cache, &input);
    pointA = output.pointA;
    pointB = output.pointB;
    return output.distance;
}

bool Overlap(const b2Fixture& a, const b2Fixture& b) {
    const b2DistanceProxy pa = OutlineOf(a), pb = OutlineOf(b);
    b2Vec2 ca, cb;
    const float d =
        CoreDistance(pa, a.GetBody()->GetTransform(), pb, b.GetBody()->GetTransform(), ca, cb);
    // Circles of radius 0.5 and 0.3 with centres 0.7 apart give 0.7 - 0.5 - 0.3 = -0.1, an
    // overlap; with centres 1.0 apart the gap is 0.2 and they do not touch.
    return d - pa.m_radius - pb.m_radius < kTouchTolerance;
}

// Sweeps `caster` along `direction` (unit) for `length` against `target`. The normal points from
// the target back at the caster.
bool CastFixture(const b2Fixture& target, const b2Fixture& caster, b2Vec2 direction, float length,
                 CastHit2D& hit) {
    const b2DistanceProxy proxyA = OutlineOf(target), proxyB = OutlineOf(caster);
    const b2Transform& xa = target.GetBody()->GetTransform();
    const b2Transform& xb = caster.GetBody()->GetTransform();
    const float radii = proxyA.m_radius + proxyB.m_radius;
    b2Vec2 pa, pb;
    float d = CoreDistance(proxyA, xa, proxyB, xb, pa, pb);
    // Cores that meet have no direction between their closest points, so the normal then falls
    // back to straight against the cast.
    b2Vec2 normal = -direction;
    if (d > b2_epsilon) normal = (1.0f / d) * (pb - pa);

    // Shapes that touch at the start hit at distance 0, whatever the direction, even when the cast
    // leads away from the target.
    if (d - radii < kTouchTolerance) {
        hit.distance = 0;
        hit.normal = FromB2(normal);
        hit.point = FromB2(pa + proxyA.m_radius * normal);
        return true;
    }
    if (length <= 0) return false;

    float travelled = 0;
    b2ShapeCastInput input;
    input.proxyA = proxyA;
    input.proxyB = proxyB;
    input.transformA = xa;
    input.transformB = xb;
    input.translationB = length * direction;
    b2ShapeCastOutput output;
    // Box2D answers false both for a miss and for shapes that start within its skin. The starting
    // gap tells them apart: beyond the margin it is a miss, within it the advance below starts
    // from zero.
    if (b2ShapeCast(&output, &input)) {
        travelled = output.lambda * length;
    } else if (d - radii > kShapeCastMargin) {
        return false;
    }

    // Box2D stops its skinned shapes short of the outlines; advance along the cast until they
    // touch. Each step is the gap over the closing speed, which never overshoots convex shapes.
    for (int i = 0; i < kAdvanceIterations; ++i) {
        b2Transform moved = xb;
        moved.p += travelled * direction;
        d = CoreDistance(proxyA, xa, proxyB, moved, pa, pb);
        // The cores meet here, so the normal of the previous round is kept.
        if (d <= b2_epsilon) break;
        normal = (1.0f / d) * (pb - pa);
        const float gap = d - radii;
        if (std::abs(gap) < 1e-5f) break;
        // The part of each unit travelled that closes the gap. Head on it is 1, so a gap of 0.3
        // takes a step of 0.3; at 60 degrees to the normal it is 0.5 and the step is 0.6.
        const float closing = -b2Dot(direction, normal);
        // Moving along the surface or away from it closes nothing, and dividing by it would blow
        // up. With a gap left this is a miss; without one the present place counts as the hit.
        if (closing <= 1e-6f) {
            if (gap > 0) return false;
            break;
        }
        travelled += gap / closing;
        // The small allowance keeps a hit right at the end of the cast from being lost to
        // rounding; the clamp below brings the reported distance back to the length.
        if (travelled > length + 1e-4f) return false;
    }
    if (travelled > length + 1e-4f) return false;
    // Witness points of shapes that touch are too noisy for a normal: take it a little before.
    b2Transform before = xb;
    // For a hit nearer than the back-off this lies behind the start, which does no harm as only
    // the direction is read from it.
    before.p += (travelled - kNormalBackOff) * direction;
    b2Vec2 qa, qb;
    const float apart = CoreDistance(proxyA, xa, proxyB, before, qa, qb);
    if (apart > b2_epsilon) normal = (1.0f / apart) * (qb - qa);
    hit.distance = std::clamp(travelled, 0.0f, length);
    hit.normal = FromB2(normal);
    // The closest point is on the target's core, so it is pushed out by the target's radius to lie
    // on the outline.
    hit.point = FromB2(pa + proxyA.m_radius * normal);
    return true;
}

// Gathers the fixtures whose broad-phase boxes meet the query box. Those boxes are looser than the
// shapes, so callers still test the outlines. It empties the list it is given, so a scratch list
// can serve one query after another but not two at once.
class CollectFixtures final : public b2QueryCallback {
  public:
    explicit CollectFixtures(std::vector<b2Fixture*>& out) : out_(out) { out_.clear(); }
    bool ReportFixture(b2Fixture* fixture) override {
        out_.push_back(fixture);
        return true;
    }

  private:
    std::vector<b2Fixture*>& out_;
};

// The tight box at the body's present transform, moved by `shift`; Cast uses the shift for the far
// end of a sweep.
b2AABB AabbOf(const b2Fixture& fixture, b2Vec2 shift = {0, 0}) {
    b2Transform xf = fixture.GetBody()->GetTransform();
    xf.p += shift;
    b2AABB box;
    fixture.GetShape()->ComputeAABB(&box, xf, 0);
    return box;
}

// Guards the writes to the layer matrix; the reading methods answer false or an empty mask for a
// layer outside the range instead of throwing.
void CheckLayer(int layer) {
    if (layer < 0 || layer >= 32)
        throw std::invalid_argument("layer " + std::to_string(layer) + " is outside 0..31");
}

// The one world. It is set last in the constructor and cleared first in the destructor, so
// components destroyed later find null through Current().
World2D* running = nullptr;

}  // namespace

// Compares exactly, and any difference rebuilds the collider's fixtures. A new property that
// shapes a fixture has to be filled in KeyOf and compared here, or changes to it go unnoticed.
bool World2D::ShapeKey::operator==(const ShapeKey& o) const {
    return shape == o.shape && size == o.size && radius == o.radius && direction == o.direction &&
           offset == o.offset && scale == o.scale && relative.p == o.relative.p &&
           relative.angle == o.relative.angle && layer == o.layer && trigger == o.trigger &&
           owner == o.owner;
}

// The body the fixtures belong on. It is null while the owner has no Box2D body, and BuildFixtures
// then makes nothing.
b2Body* World2D::ColliderEntry::body() const {
    return owner ? owner->body : ownBody;
}

// Takes the place of Box2D's category and mask filter. The pointers are those BuildFixtures
// stores, and they hold because entries stay at one address.
bool World2D::LayerFilter::ShouldCollide(b2Fixture* a, b2Fixture* b) {
    const auto* ea = reinterpret_cast<const ColliderEntry*>(a->GetUserData().pointer);
    const auto* eb = reinterpret_cast<const ColliderEntry*>(b->GetUserData().pointer);
    if (!ea || !eb) return true;
    return world_.LayersCollide(ea->layer, eb->layer);
}

World2D& World2D::Get() {
    if (!running) throw std::logic_error("the 2D physics world is not started");
    return *running;
}

World2D* World2D::Current() noexcept {
    return running;
}

World2D::World2D() : world_(b2Vec2(0, 0)), filter_(*this) {
    if (running) throw std::logic_error("a 2D physics world is already running");
    world_.SetContactFilter(&filter_);
    // Box2D does not wake sleeping bodies when gravity changes; with sleeping off they respond at
    // once.
    world_.SetAllowSleeping(false);
    RestoreDefaults();
    running = this;
}

World2D::~World2D() {
    running = nullptr;
}

void World2D::SetGravity(Vector2 gravity) {
    gravity_ = gravity;
    ApplyGravity();
}

void World2D::SetPlane(Plane2D plane) {
    if (plane_ == plane) return;
    plane_ = plane;
    ++settings_;
    // The same world pose now lands elsewhere in the plane though no transform moved, so the
    // revision shortcuts must not apply. The raised settings count makes the next Prepare go
    // through all entries.
    for (auto& b : bodies_) b->seen = false;
    for (auto& c : colliders_) c->seen = false;
    ApplyGravity();
}

void World2D::ApplyGravity() {
    // Gravity acts in the Side plane only. The value stays in gravity_, so switching back to that
    // plane restores it.
    world_.SetGravity(plane_ == Plane2D::Side ? ToB2(gravity_) : b2Vec2(0, 0));
}

void World2D::SetLayersCollide(int a, int b, bool collide) {
    CheckLayer(a);
    CheckLayer(b);
    if (collide) {
        // Both rows are kept equal so the order of the pair does not matter: for layers 2 and 5,
        // row 2 gets bit 5 and row 5 gets bit 2.
        matrix_[a] |= LayerBit(b);
        matrix_[b] |= LayerBit(a);
    } else {
        matrix_[a] &= ~LayerBit(b);
        matrix_[b] &= ~LayerBit(a);
    }
    // Box2D asks the filter when a contact is made, so pairs already near each other must be
    // flagged to be asked again.
    for (b2Body* body = world_.GetBodyList(); body; body = body->GetNext())
        for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) f->Refilter();
}

bool World2D::LayersCollide(int a, int b) const {
    if (a < 0 || a >= 32) return false;
    return (matrix_[a] & LayerBit(b)) != 0;
}

LayerMask World2D::CollisionMask(int layer) const {
    return layer >= 0 && layer < 32 ? matrix_[layer] : 0;
}

void World2D::RestoreDefaults() {
    gravity_ = {0, -9.81f};
    std::fill(std::begin(matrix_), std::end(matrix_), kAllLayers);
    SetPlane(Plane2D::Side);
    // SetPlane returns early when the plane is already Side, and the new gravity would then not
    // reach Box2D.
    ApplyGravity();
}

Vector2 World2D::ToPlane(Vector3 world) const {
    return plane_ == Plane2D::Side ? Vector2{world.x, world.y} : Vector2{world.x, world.z};
}

void World2D::AddBody(Body2D& body) {
    if (bodies_.Find(body)) return;
    // This count makes colliders look up their owner again, and the registration count sends the
    // next Prepare through all entries. The Box2D body itself is created by PrepareBody.
    ++bodyChanges_;
    ++registrations_;
    bodies_.Add(body, moved_.Follow(body.transform()));
    bodyObjects_.Add(body.sceneObject());
}

void World2D::RemoveBody(Body2D& body) {
    BodyEntry* entry = bodies_.Find(body);
    if (!entry) return;
    // Comes first because the colliders reach their fixtures through this entry's body. Destroying
    // the body first would free those fixtures and leave the colliders with dangling pointers.
    Detach(*entry);
    if (entry->body) world_.DestroyBody(entry->body);
    ++bodyChanges_;
    ++registrations_;
    bodyObjects_.Remove(body.sceneObject());
    moved_.Unfollow(bodies_.Erase(*entry));
}

// The body's colliders fall back to static until the next step finds their new owner.
void World2D::Detach(BodyEntry& owner) {
    for (auto& c : colliders_) {
        if (c->owner != &owner) continue;
        DestroyFixtures(*c);
        // The found owner is left as it is, but the body count raised in RemoveBody makes
        // PrepareCollider search again before using it.
        c->owner = nullptr;
        c->key = {};
    }
}

void World2D::AddCollider(Collider2D& collider) {
    if (colliders_.Find(collider)) return;
    ++registrations_;
    colliders_.Add(collider, moved_.Follow(collider.transform()));
}

void World2D::RemoveCollider(Collider2D& collider) {
    ColliderEntry* entry = colliders_.Find(collider);
    if (!entry) return;
    contacts_.Forget(collider);
    // Must come before LeaveStaticBody, which drops the pointer to the body that the fixtures are
    // removed from.
    DestroyFixtures(*entry);
    LeaveStaticBody(*entry);
    ++registrations_;
    // Both lists hold plain pointers to the entry and are otherwise refreshed only by a full
    // Prepare, so they must let go before Erase frees it.
    std::erase(triggers_, entry);
    std::erase(owned_, entry);
    moved_.Unfollow(colliders_.Erase(*entry));
}

void World2D::BodySettingsChanged(Body2D& body) {
    BodyEntry* entry = bodies_.Find(body);
    // Without a Box2D body there is nothing to update: PrepareBody reads both settings when it
    // creates one.
    if (!entry || !entry->body) return;
    entry->body->SetType(body.isKinematic() ? b2_kinematicBody : b2_dynamicBody);
    entry->body->SetGravityScale(body.gravityScale());
}

void World2D::BodyMoved(Body2D& body) {
    // Hands the new pose to Box2D at once instead of at the next Prepare, which then finds it
    // already seen.
    if (BodyEntry* entry = bodies_.Find(body)) PrepareBody(*entry);
}

void World2D::SetVelocity(Body2D& body, Vector2 velocity) {
    BodyEntry* entry = bodies_.Find(body);
    if (!Finite(velocity)) return;
    if (entry && entry->body) entry->body->SetLinearVelocity(ToB2(velocity));
}

bool World2D::Velocity(const Body2D& body, Vector2& velocity) const {
    const BodyEntry* entry = bodies_.Find(body);
    // False tells the component to answer with the velocity it stored itself.
    if (!entry || !entry->body) return false;
    velocity = FromB2(entry->body->GetLinearVelocity());
    return true;
}

Body2D* World2D::AttachedBody(const Collider2D& collider) const {
    // Searches the parents afresh rather than using the owner found by the last Prepare, so the
    // answer also holds between steps.
    BodyEntry* owner = OwnerOf(collider);
    return owner ? owner->component : nullptr;
}

World2D::Pose World2D::PoseOf(const SceneObject& object) const {
    const Transform& t = object.transform();
    // The angle is that of the object's x axis as seen in the plane. In the Side plane, a quarter
    // turn about z takes it to (0, 1, 0), and atan2(1, 0) gives pi / 2.
    const Vector3 x = t.rotation().Rotate({1, 0, 0});
    const Vector2 axis = ToPlane(x);
    return {ToPlane(t.position()), std::atan2(axis.y, axis.x)};
}

Vector2 World2D::ScaleOf(const SceneObject& object) const {
    // In the plane that is not Side, the second component is the z scale: (2, 1, 3) gives (2, 3).
    return ToPlane(object.transform().lossyScale());
}

// Finds the nearest registered body, starting at the collider's own object. A body component that
// is not registered, such as a disabled one, is passed over and the search goes on upwards. Null
// means the collider is static.
World2D::BodyEntry* World2D::OwnerOf(const Collider2D& collider) const {
    for (const SceneObject* o = &collider.sceneObject(); o; o = o->parent())
        if (const Body2D* body = bodyObjects_.Has(*o) ? o->GetComponent<Body2D>() : nullptr)
            if (BodyEntry* entry = bodies_.Find(*body)) return entry;
    return nullptr;
}

// A snapshot of counters. While it equals the one from the last Prepare, only moved transforms
// need a look; whatever else can change a fixture must raise one of these.
World2D::Changes World2D::ChangesNow() const noexcept {
    Runtime* runtime = Runtime::Current();
    return {Collider2DShapeChanges(), LayerChanges(),
            runtime ? runtime->scenes().destroyRequests() : 0, registrations_, settings_};
}

void World2D::Prepare() {
    // Before each step and each cast: mostly with only the player moved since the last time.
    if (prepared_ && ChangesNow() == preparedAt_) {
        if (!marks_.TakeFrom(moved_)) return;
        // Bodies go before colliders, because fixtures are built on the owner's body and placed
        // relative to its pose.
        bodies_.ForEachMarked(marks_, [this](BodyEntry& b) { PrepareBody(b); });
        colliders_.ForEachMarked(marks_, [this](ColliderEntry& c) { PrepareCollider(c); });
        marks_.Clear();
    } else {
        // Taking the marks without using them empties them, so the next call does not go over the
        // same moves again.
        moved_.Take([](std::uint32_t) {});  // all of them are looked at
        for (auto& b : bodies_) PrepareBody(*b);
        for (auto& c : colliders_) PrepareCollider(*c);
        // Only this full pass renews the two lists; the pass over moved entries leaves them as
        // they were.
        triggers_.clear();
        owned_.clear();
        for (auto& c : colliders_) {
            if (c->key.trigger) triggers_.push_back(c.get());
            if (c->owner) owned_.push_back(c.get());
        }
    }
    preparedAt_ = ChangesNow();
    prepared_ = true;
}

void World2D::PrepareBody(BodyEntry& entry) {
    const Transform& t = entry.component->transform();
    const std::uint64_t revision = t.poseRevision();
    // The cheapest check first: an unchanged revision means an unchanged pose. When the revision
    // differs but the pose is the same, the new revision is noted so the next check ends here.
    if (entry.body && entry.seen && revision == entry.seenRevision) return;
    const Vector3 position = t.position();
    const Quaternion rotation = t.rotation();
    if (entry.body && entry.seen && position == entry.seenPosition &&
        rotation == entry.seenRotation) {
        entry.seenRevision = revision;
        return;
    }
    // An existing body stays at its last good pose, and a new one is not created until its pose is
    // finite. Nothing is marked as seen, so the pose is looked at again.
    if (!Finite(position, rotation)) return;
    const Pose pose = PoseOf(entry.component->sceneObject());
    if (!entry.body) {
        b2BodyDef def;
        def.type = entry.component->isKinematic() ? b2_kinematicBody : b2_dynamicBody;
        def.position = ToB2(pose.p);
        def.angle = pose.angle;
        // Contacts cannot turn the body. Its angle comes from the transform alone, which is why
        // WriteBack copies only the position.
        def.fixedRotation = true;
        def.gravityScale = entry.component->gravityScale();
        // The entry has no Box2D body at this point, so the component answers with its stored
        // velocity.
        def.linearVelocity = ToB2(entry.component->velocity());
        entry.body = world_.CreateBody(&def);
    } else {
        entry.body->SetTransform(ToB2(pose.p), pose.angle);
    }
    entry.seenPosition = position;
    entry.seenRotation = rotation;
    entry.seenRevision = revision;
    entry.seen = true;
}

// Gathers what BuildFixtures needs from the scene, so that comparing two keys is enough to know
// whether the fixtures still fit.
World2D::ShapeKey World2D::KeyOf(const ColliderEntry& entry, BodyEntry* owner) const {
    const Collider2D& c = *entry.component;
    const SceneObject& object = c.sceneObject();
    ShapeKey key;
    key.shape = c.shape();
    switch (c.shape()) {
        case Shape2D::Box:
            key.size = static_cast<const BoxCollider2D&>(c).size();
            break;
        case Shape2D::Circle:
            key.radius = static_cast<const CircleCollider2D&>(c).radius();
            break;
        case Shape2D::Capsule: {
            const auto& capsule = static_cast<const CapsuleCollider2D&>(c);
            key.size = capsule.size();
            key.direction = static_cast<int>(capsule.direction());
            break;
        }
    }
    key.offset = c.offset();
    key.scale = ScaleOf(object);
    key.layer = object.layer();
    key.trigger = c.isTrigger();
    key.owner = owner;
    if (owner && &owner->component->sceneObject() != &object) {
        const Pose body = PoseOf(owner->component->sceneObject());
        const Pose self = PoseOf(object);
        // The collider's pose in the body's own frame. With the body at (1, 0) turned by 90
        // degrees and the collider at (1, 2), the difference (0, 2) turned back by 90 degrees
        // gives (2, 0).
        key.relative = {Rotate(self.p - body.p, -body.angle), self.angle - body.angle};
    }
    return key;
}

void World2D::PrepareCollider(ColliderEntry& entry) {
    // The owner changes only with the bodies (which are registered, and which are ending): the
    // walk up through the collider's parents is done again only then.
    Runtime* runtime = Runtime::Current();
    const std::uint64_t destroys = runtime ? runtime->scenes().destroyRequests() : 0;
    if (!entry.ownerKnown || entry.ownerBodies != bodyChanges_ || entry.ownerDestroys != destroys) {
        entry.foundOwner = OwnerOf(*entry.component);
        entry.ownerBodies = bodyChanges_;
        entry.ownerDestroys = destroys;
        entry.ownerKnown = true;
    }
    BodyEntry* owner = entry.foundOwner;
    const ShapeKey key = KeyOf(entry, owner);
    const SceneObject& object = entry.component->sceneObject();
    // Empty fixtures count as a change, so a collider whose owner had no Box2D body earlier gets
    // another try.
    if (owner != entry.owner || !(key == entry.key) || entry.fixtures.empty()) {
        // Has to run while entry.owner still names the old owner, since that is how the body
        // carrying the fixtures is found.
        DestroyFixtures(entry);
        entry.owner = owner;
        entry.key = key;
        // Kept on the entry for the contact filter and the queries, which read the layer from
        // there.
        entry.layer = key.layer;
        if (owner) {
            LeaveStaticBody(entry);
        } else {
            PlaceStatic(entry);
        }
        BuildFixtures(entry);
        if (!owner) KeepBounds(entry);
    }
    // An owned collider moves with its body, and a changed place relative to it has already
    // changed the key.
    if (owner) return;
    const std::uint64_t revision = object.transform().poseRevision();
    if (entry.seen && revision == entry.seenRevision) return;
    const Vector3 position = object.transform().position();
    const Quaternion rotation = object.transform().rotation();
    if (entry.seen && position == entry.seenPosition && rotation == entry.seenRotation) {
        entry.seenRevision = revision;
        return;
    }
    if (!Finite(position, rotation)) return;
    const Pose pose = PoseOf(object);
    // A body of its own is simply moved. Fixtures on the shared body cannot be moved one by one,
    // so they are rebuilt at the new pose, unless they were just built there.
    if (!entry.onZoneBody) {
        entry.ownBody->SetTransform(ToB2(pose.p), pose.angle);
    } else if (!(pose.p == entry.zonePose.p && pose.angle == entry.zonePose.angle)) {
        DestroyFixtures(entry);
        entry.zonePose = pose;
        BuildFixtures(entry);
    }
    KeepBounds(entry);
    entry.seenPosition = position;
    entry.seenRotation = rotation;
    entry.seenRevision = revision;
    entry.seen = true;
}

void World2D::PlaceStatic(ColliderEntry& entry) {
    // Static triggers share one body at the origin, with their fixtures built in world
    // coordinates. Solid static colliders get a body each.
    if (entry.key.trigger) {
        if (entry.onZoneBody) return;
        LeaveStaticBody(entry);
        if (!zoneBody_) {
            b2BodyDef def;
            def.type = b2_staticBody;
            zoneBody_ = world_.CreateBody(&def);
        }
        entry.ownBody = zoneBody_;
        entry.onZoneBody = true;
        // Built where the collider stands (a body of its own starts at the origin, and is
        // moved there when its pose is first seen).
        const Transform& t = entry.component->transform();
        entry.zonePose =
            Finite(t.position(), t.rotation()) ? PoseOf(entry.component->sceneObject()) : Pose{};
        // Makes PrepareCollider go on to record the pose instead of stopping at an old revision.
        entry.seen = false;
        return;
    }
    // A trigger that has become solid leaves the shared body before it gets its own.
    if (entry.onZoneBody) LeaveStaticBody(entry);
    if (entry.ownBody) return;
    b2BodyDef def;
    def.type = b2_staticBody;
    entry.ownBody = world_.CreateBody(&def);
    entry.seen = false;
}

void World2D::LeaveStaticBody(ColliderEntry& entry) {
    // The shared body carries other colliders' fixtures, so it is only let go of here, and this
    // entry's fixtures must already be destroyed. A body of its own is destroyed with whatever is
    // on it.
    if (entry.ownBody && !entry.onZoneBody) world_.DestroyBody(entry.ownBody);
    entry.ownBody = nullptr;
    entry.onZoneBody = false;
}

// Adds to entry.fixtures without clearing it, so DestroyFixtures has to come first.
void World2D::BuildFixtures(ColliderEntry& entry) {
    const ShapeKey& k = entry.key;
    b2Body* body = entry.body();
    if (!k.shape || !body) return;
    // Sizes use the scale without its sign, while the offset keeps it so that a mirrored object
    // mirrors the offset. Offset (1, 0) at scale (-2, 1) puts the centre at x = -2, with the width
    // doubled.
    const Vector2 scale{std::abs(k.scale.x), std::abs(k.scale.y)};
    Vector2 centre = k.relative.p + Rotate(Vector2{k.offset.x * k.scale.x, k.offset.y * k.scale.y},
                                           k.relative.angle);
    float angle = k.relative.angle;
    if (entry.onZoneBody) {
        // Where a body of its own at the collider's pose would put the shape, worked out as Box2D
        // works out its bodies' transforms.
        const b2Transform at(ToB2(entry.zonePose.p), b2Rot(entry.zonePose.angle));
        centre = FromB2(b2Mul(at, ToB2(centre)));
        angle += entry.zonePose.angle;
    }

    b2FixtureDef def;
    // With no density a trigger adds no mass to the body it is on.
    def.density = k.trigger ? 0.0f : 1.0f;
    def.friction = 0.4f;
    def.isSensor = k.trigger;
    // The way back from a fixture to its collider for the contact filter, the trigger search and
    // casts.
    def.userData.pointer = reinterpret_cast<uintptr_t>(&entry);
    auto add = [&](const b2Shape& shape) {
        def.shape = &shape;
        // Box2D copies the shape, so the local shapes of the helpers below may go out of scope.
        entry.fixtures.push_back(body->CreateFixture(&def));
    };
    auto addCircle = [&](Vector2 at, float radius) {
        b2CircleShape circle;
        circle.m_p = ToB2(at);
        circle.m_radius = std::max(radius, kMinimumExtent);
        add(circle);
    };
    auto addBox = [&](Vector2 at, Vector2 half) {
        b2PolygonShape box;
        box.SetAsBox(std::max(half.x, kMinimumExtent), std::max(half.y, kMinimumExtent), ToB2(at),
                     angle);
        add(box);
    };

    if (*k.shape == Shape2D::Box) {
        addBox(centre, {std::abs(k.size.x) * scale.x / 2, std::abs(k.size.y) * scale.y / 2});
    } else if (*k.shape == Shape2D::Circle) {
        // A circle stays round under uneven scale by taking the larger axis: radius 0.5 at scale
        // (2, 3) becomes 1.5.
        addCircle(centre, std::abs(k.radius) * std::max(scale.x, scale.y));
    } else {
        const bool vertical = k.direction == static_cast<int>(CapsuleDirection2D::Vertical);
        const float sx = std::abs(k.size.x) * scale.x, sy = std::abs(k.size.y) * scale.y;
        const float width = vertical ? sx : sy, length = vertical ? sy : sx;
        // No straight part is left between the round ends, so a single circle of the capsule's
        // width stands for it.
        if (length <= width) {
            addCircle(centre, width / 2);
        } else {
            // Box2D's polygon radius is fixed, so the round ends are circles of their own.
            const float half = (length - width) / 2;
            const Vector2 along = Rotate(vertical ? Vector2{0, half} : Vector2{half, 0}, angle);
            // A vertical capsule of size (1, 3) has half = (3 - 1) / 2 = 1: a box with half
            // extents (0.5, 1) and circles of radius 0.5 at 1 above and below the centre, 3 long
            // in all.
            addBox(centre, vertical ? Vector2{width / 2, half} : Vector2{half, width / 2});
            addCircle(centre + along, width / 2);
            addCircle(centre - along, width / 2);
        }
    }
}

void World2D::DestroyFixtures(ColliderEntry& entry) {
    // Finds the body through the entry, so it has to run before the owner or the static body is
    // changed.
    if (b2Body* body = entry.body())
        for (b2Fixture* f : entry.fixtures) body->DestroyFixture(f);
    entry.fixtures.clear();
}

void World2D::PhysicsStep(float dt) {
    if (bodies_.empty() && colliders_.empty()) {
        contacts_.Clear();
        return;
    }
    Prepare();
    // 8 velocity and 3 position iterations.
    world_.Step(dt, 8, 3);
    // Positions go back before any hook is called, so hooks see the scene as it is after the step.
    WriteBack();
    FindTriggerContacts();

    std::vector<TriggerEvent<Collider2D>> events;
    // Borrows the member list's storage to spare an allocation each step. Hooks run over the local
    // list, which nothing they call on the world can alter.
    events.swap(events_);
    events.clear();
    contacts_.Finish(events, TakesPart);
    DeliverTriggerEvents(events, TakesPart, &Component::OnTriggerEntered2D,
                         &Component::OnTriggerLeft2D, "OnTriggerEntered2D", "OnTriggerLeft2D");
    events.clear();
    events.swap(events_);
}

void World2D::WriteBack() {
    for (auto& e : bodies_) {
        if (!e->body) continue;
        Transform& t = e->component->transform();
        const Vector3 world = t.position();
        const Vector2 moved = FromB2(e->body->GetPosition());
        // Writing only real differences keeps a resting body from raising its transform's
        // revision.
        if (ToPlane(world) != moved) {
            t.SetPosition(plane_ == Plane2D::Side ? Vector3{moved.x, moved.y, world.z}
                                                  : Vector3{moved.x, world.y, moved.y});
        }
        // Records the result as already seen; otherwise the next Prepare would take the world's
        // own move for one made by the scene.
        e->seenPosition = t.position();
        e->seenRotation = t.rotation();
        e->seenRevision = t.poseRevision();
        e->seen = true;
    }
}

void World2D::KeepBounds(ColliderEntry& entry) {
    if (entry.fixtures.empty()) return;
    b2AABB bounds = AabbOf(*entry.fixtures[0]);
    for (const b2Fixture* f : entry.fixtures) bounds.Combine(AabbOf(*f));
    // The margin exceeds the touch tolerance, so the quick test against moving boxes does not rule
    // out a pair that Overlap would count as touching.
    const b2Vec2 grow(2 * kTouchTolerance, 2 * kTouchTolerance);
    entry.bounds.lowerBound = bounds.lowerBound - grow;
    entry.bounds.upperBound = bounds.upperBound + grow;
}

void World2D::FindTriggerContacts() {
    contacts_.Begin();
    // A trigger that stands still meets only what moves with a body: where nothing does, its
    // contacts are not looked for.
    moverBounds_.clear();
    // Measured after the step, so these are the boxes where the bodies have come to stand.
    for (const ColliderEntry* c : owned_)
        for (const b2Fixture* f : c->fixtures) moverBounds_.push_back(AabbOf(*f));
    auto nearMover = [&](const b2AABB& bounds) {
        for (const b2AABB& m : moverBounds_)
            if (b2TestOverlap(bounds, m)) return true;
        return false;
    };
    for (ColliderEntry* trigger : triggers_) {
        // Only a static trigger has kept bounds to test; one on a body is always searched for.
        if (!trigger->owner && !nearMover(trigger->bounds)) continue;
        if (!TakesPart(*trigger->component)) continue;
        for (b2Fixture* f : trigger->fixtures) {
            CollectFixtures collect(queryScratch_);
            world_.QueryAABB(&collect, AabbOf(*f));
            for (b2Fixture* g : queryScratch_) {
                const auto* other =
                    reinterpret_cast<const ColliderEntry*>(g->GetUserData().pointer);
                // Colliders on one body do not trigger each other. This also passes over the other
                // static triggers, which share a body.
                if (!other || other == trigger || other->body() == trigger->body()) continue;
                // As with solid contacts, at least one of the two has to move with a body.
                if (!trigger->owner && !other->owner) continue;
                if (!TakesPart(*other->component) || !LayersCollide(trigger->layer, other->layer))
                    continue;
                // Two triggers that overlap are found once from each side and in several pieces;
                // Add keeps a single touch for the two colliders.
                if (Overlap(*f, *g)) contacts_.Add(*trigger->component, *other->component);
            }
        }
    }
}

void World2D::SceneUnloaded() {
    // Contacts of the old scene end without leave events. The plane goes back to Side, while
    // gravity and the layer matrix stay as they were set.
    contacts_.Clear();
    SetPlane(Plane2D::Side);
}

// Sweeps the body's solid colliders without moving anything and writes the hits, nearest first. It
// returns how many were written, which is at most the size of `hits`.
int World2D::Cast(const Body2D& body, Vector2 direction, const ContactFilter2D& filter,
                  std::span<CastHit2D> hits, float distance) {
    if (hits.empty()) return 0;
    const float length = direction.Length();
    // Written as a negated comparison so that a NaN length is refused along with zero.
    if (!(length > 0) || !std::isfinite(length) || !std::isfinite(distance)) return 0;
    Prepare();
    const BodyEntry* self = bodies_.Find(body);
    if (!self || !self->body) return 0;
    // A negative distance becomes a cast of length zero, which reports only what the body touches
    // already.
    distance = std::max(distance, 0.0f);
    // The direction may have any length, as `distance` alone sets the reach: (0, 3) becomes (0,
    // 1).
    const b2Vec2 unit = ToB2(direction / length);
    const b2Vec2 sweep = distance * unit;

    castScratch_.clear();
    castTargets_.clear();
    for (const auto& own : colliders_) {
        if (own->owner != self || own->key.trigger) continue;
        for (b2Fixture* f : own->fixtures) {
            b2AABB box = AabbOf(*f);
            // The boxes at the start and the end together cover everything the shape passes on its
            // straight way.
            box.Combine(AabbOf(*f, sweep));
            CollectFixtures collect(queryScratch_);
            world_.QueryAABB(&collect, box);
            for (b2Fixture* g : queryScratch_) {
                const auto* target =
                    reinterpret_cast<const ColliderEntry*>(g->GetUserData().pointer);
                if (!target || target->body() == self->body) continue;
                if (target->key.trigger && !filter.useTriggers) continue;
                if (filter.useLayerMask && !(filter.layerMask & LayerBit(target->layer))) continue;
                if (!TakesPart(*target->component)) continue;
                CastHit2D hit;
                if (!CastFixture(*g, *f, unit, distance, hit)) continue;
                hit.collider = Ref<Collider2D>(target->component);
                // One entry per collider: the nearest of its pieces.
                auto known = std::find(castTargets_.begin(), castTargets_.end(), target);
                // The two lists run side by side, so a target's position in one gives its hit in
                // the other. This holds only until the sort below, which reorders the hits alone.
                if (known == castTargets_.end()) {
                    castTargets_.push_back(target);
                    castScratch_.push_back(hit);
                } else if (hit.distance < castScratch_[known - castTargets_.begin()].distance) {
                    castScratch_[known - castTargets_.begin()] = hit;
                }
            }
        }
    }
    // Nearest first, equal distances in the order found. An insertion sort: a cast meets a few
    // colliders, and std::stable_sort would take a temporary buffer from the heap every cast.
    for (std::size_t i = 1; i < castScratch_.size(); ++i) {
        const CastHit2D hit = castScratch_[i];
        std::size_t j = i;
        // The strict comparison stops at an equal distance, which keeps equal hits in the order
        // found.
        for (; j > 0 && hit.distance < castScratch_[j - 1].distance; --j)
            castScratch_[j] = castScratch_[j - 1];
        castScratch_[j] = hit;
    }
    // Hits beyond the room in `hits` are dropped after sorting, so the nearest ones are kept.
    const std::size_t count = std::min(castScratch_.size(), hits.size());
    std::copy_n(castScratch_.begin(), count, hits.begin());
    return static_cast<int>(count);
}

}  // namespace qw::engine

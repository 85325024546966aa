/*
 * Passes the calls of the 2D settings, bodies and colliders on to the one running physics world,
 * which holds the real state. Components register when enabled and leave when disabled or
 * destroyed. Calls go through Get(), which throws std::logic_error without a world, except in the
 * destructors.
 */
#include "engine/physics2d/World2D.h"
#include "platform/Physics2D.h"
#include "platform/SceneObject.h"

namespace qw {

using engine::World2D;

Vector2 Physics2DSettings::gravity() {
    return World2D::Get().gravity();
}
void Physics2DSettings::SetGravity(Vector2 gravity) {
    World2D::Get().SetGravity(gravity);
}
Plane2D Physics2DSettings::plane() {
    return World2D::Get().plane();
}
void Physics2DSettings::SetPlane(Plane2D plane) {
    World2D::Get().SetPlane(plane);
}
void Physics2DSettings::SetLayersCollide(int a, int b, bool collide) {
    World2D::Get().SetLayersCollide(a, b, collide);
}
bool Physics2DSettings::LayersCollide(int a, int b) {
    return World2D::Get().LayersCollide(a, b);
}
LayerMask Physics2DSettings::CollisionMask(int layer) {
    return World2D::Get().CollisionMask(layer);
}
void Physics2DSettings::RestoreDefaults() {
    World2D::Get().RestoreDefaults();
}
Vector2 Physics2DSettings::ToPlane(Vector3 world) {
    return World2D::Get().ToPlane(world);
}

// Current() gives null once the world is gone, where Get() would throw out of a destructor. A body
// already removed by OnDisabled is ignored.
Body2D::~Body2D() {
    if (World2D* world = World2D::Current()) world->RemoveBody(*this);
}

void Body2D::OnEnabled() {
    World2D::Get().AddBody(*this);
}
void Body2D::OnDisabled() {
    // Read before RemoveBody destroys the Box2D body that holds the live velocity, so enabling the
    // component again starts with it.
    velocity_ = velocity();
    World2D::Get().RemoveBody(*this);
}

void Body2D::SetKinematic(bool kinematic) {
    isKinematic_ = kinematic;
    World2D::Get().BodySettingsChanged(*this);
}

void Body2D::SetGravityScale(float scale) {
    gravityScale_ = scale;
    World2D::Get().BodySettingsChanged(*this);
}

Vector2 Body2D::position() const {
    return World2D::Get().ToPlane(transform().position());
}

void Body2D::SetPosition(Vector2 position) {
    const Vector3 world = transform().position();
    // The world axis outside the plane keeps its value: z in the Side plane, y otherwise.
    transform().SetPosition(Physics2DSettings::plane() == Plane2D::Side
                                ? Vector3{position.x, position.y, world.z}
                                : Vector3{position.x, world.y, position.y});
    World2D::Get().BodyMoved(*this);
}

Vector2 Body2D::velocity() const {
    Vector2 v;
    return World2D::Get().Velocity(*this, v) ? v : velocity_;
}

void Body2D::SetVelocity(Vector2 velocity) {
    // Kept here as well, because a body without a Box2D body yet is created with this value.
    velocity_ = velocity;
    World2D::Get().SetVelocity(*this, velocity);
}

int Body2D::Cast(Vector2 direction, const ContactFilter2D& filter, std::span<CastHit2D> hits,
                 float distance) const {
    return World2D::Get().Cast(*this, direction, filter, hits, distance);
}

namespace {
std::uint64_t shapeChanges = 0;
}  // namespace

std::uint64_t engine::Collider2DShapeChanges() noexcept {
    return shapeChanges;
}

// World2D compares this count in ChangesNow, so a raised count makes its next Prepare look at all
// colliders again.
void Collider2D::ShapeChanged() noexcept {
    ++shapeChanges;
}

Collider2D::~Collider2D() {
    if (World2D* world = World2D::Current()) world->RemoveCollider(*this);
}

void Collider2D::OnEnabled() {
    World2D::Get().AddCollider(*this);
}
void Collider2D::OnDisabled() {
    World2D::Get().RemoveCollider(*this);
}

Body2D* Collider2D::attachedBody() const {
    return World2D::Get().AttachedBody(*this);
}

}  // namespace qw

/*
 * Checks PlainContactOf, a quick yes, no or unclear answer on whether two convex shapes touch,
 * against Bullet's full narrow phase. NarrowPhase wraps a small collision world that answers for
 * one pair of shapes at a time. The parameterised test uses it twice per pose: first to search for
 * the distance at which the surfaces meet, then as the reference for the quick answer close to
 * that distance. An unclear answer is accepted there, but a minimum share of decided poses is
 * required. A separate plain test pins down situations in which the answer has to be unclear.
 */
#include "engine/physics3d/PlainContact.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <random>

namespace qw::engine {
namespace {

// Bullet's own answer: contactTest of a volume against an object, as the 3D world asked it for
// every trigger volume; touching when a contact point at no distance is reported.
class NarrowPhase {
  public:
    // The dispatcher and the world keep pointers to the members passed here, so a NarrowPhase has
    // to stay where it was built.
    NarrowPhase()
        : dispatcher_(&configuration_), world_(&dispatcher_, &broadphase_, &configuration_) {}

    // Both objects live on this call's stack, so the world is empty again when the call returns
    // and one NarrowPhase can serve thousands of queries.
    bool Touching(btCollisionShape& volume, const btTransform& volumePose, btCollisionShape& other,
                  const btTransform& otherPose) {
        btCollisionObject a, b;
        a.setCollisionShape(&volume);
        a.setWorldTransform(volumePose);
        b.setCollisionShape(&other);
        b.setWorldTransform(otherPose);
        world_.addCollisionObject(&a);
        world_.addCollisionObject(&b);
        struct Result final : btCollisionWorld::ContactResultCallback {
            bool touching = false;
            btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper*, int,
                                     int, const btCollisionObjectWrapper*, int, int) override {
                // Bullet may also report points that are still a small positive distance apart, so
                // being called back is not yet contact; zero counts as touching.
                touching = touching || point.getDistance() <= 0;
                return 0;
            }
        } result;
        world_.contactTest(&a, result);
        // The world holds raw pointers, so both objects must be taken out before they go out of
        // scope.
        world_.removeCollisionObject(&b);
        world_.removeCollisionObject(&a);
        return result.touching;
    }

  private:
    // Declaration order is construction order: the dispatcher needs the configuration, and the
    // world needs all three. Destruction runs in reverse, so the world goes first.
    btDefaultCollisionConfiguration configuration_;
    btCollisionDispatcher dispatcher_;
    btDbvtBroadphase broadphase_;
    btCollisionWorld world_;
};

// Holds factories instead of shapes because gtest copies parameters and a unique_ptr cannot be
// copied; each test also gets fresh shapes this way.
struct ShapePair {
    const char* name;
    std::function<std::unique_ptr<btConvexShape>()> volume, other;
};

void PrintTo(const ShapePair& pair, std::ostream* out) {
    *out << pair.name;
}

// Bullet takes half extents: Box(1, 0.5f, 2) measures 2 x 1 x 4.
std::unique_ptr<btConvexShape> Box(float x, float y, float z) {
    return std::make_unique<btBoxShape>(btVector3(x, y, z));
}
std::unique_ptr<btConvexShape> Sphere(float radius) {
    return std::make_unique<btSphereShape>(radius);
}
// The height is the distance between the centres of the two end spheres, along y: Capsule(0.3f,
// 0.9f) is 0.9 + 2 * 0.3 = 1.5 tall.
std::unique_ptr<btConvexShape> Capsule(float radius, float height) {
    return std::make_unique<btCapsuleShape>(radius, height);
}

class PlainContactAgrees : public testing::TestWithParam<ShapePair> {};

// Over poses in every direction around the volume, the surfaces mostly within 5 cm of each
// other: wherever PlainContactOf decides, Bullet's narrow phase says the same, both for the
// object's own shape and for the shape as the one child of a body's compound (offset as a
// collider's centre is). It decides nearly all of them.
TEST_P(PlainContactAgrees, WithBulletsNarrowPhase) {
    const ShapePair& pair = GetParam();
    auto volume = pair.volume();
    auto other = pair.other();
    btCompoundShape compound;
    const btTransform childOffset(btQuaternion::getIdentity(), btVector3(0.1f, 0.25f, -0.05f));
    // The compound does not own its child; being declared after `other`, it is destroyed before
    // it.
    compound.addChildShape(childOffset, other.get());
    NarrowPhase narrow;
    // A fixed seed, so that a failing pose number can be run again.
    std::mt19937 random(17);
    std::uniform_real_distribution<float> unit(-1, 1);
    auto rotation = [&] {
        btQuaternion q(unit(random), unit(random), unit(random), unit(random));
        // A quaternion of almost no length cannot be normalised, so such a draw becomes no
        // rotation.
        return q.length2() > 1e-3f ? q.normalized() : btQuaternion::getIdentity();
    };
    int decided = 0, touching = 0;
    constexpr int kPoses = 400;
    for (int i = 0; i < kPoses; ++i) {
        // The volume sits far from the world's origin, so an answer that forgot its position would
        // show up.
        const btTransform volumePose(
            rotation(),
            btVector3(40, 3, -25) + btVector3(unit(random), unit(random), unit(random)));
        btVector3 direction(unit(random), unit(random), unit(random));
        if (direction.length2() < 1e-4f) direction = btVector3(1, 0, 0);
        direction.normalize();
        // Out along the direction until the bounding boxes part, then back by a step chosen so
        // that the surfaces end up near each other.
        const btTransform otherTurn(rotation(), btVector3(0, 0, 0));
        // A bisection: at 0 the centres coincide and the shapes touch, while 6 is beyond any
        // pair's reach (the largest is about 2.29 + 0.75 for BoxCapsule). Both shapes are convex,
        // so there is one crossing, and 30 halvings narrow it down to float precision.
        float low = 0, high = 6;
        for (int step = 0; step < 30; ++step) {
            const float middle = (low + high) / 2;
            const btTransform pose(otherTurn.getRotation(),
                                   volumePose.getOrigin() + direction * middle);
            (narrow.Touching(*volume, volumePose, *other, pose) ? low : high) = middle;
        }
        const float surface = (low + high) / 2;
        // Negative pushes the shapes into each other, positive pulls them apart.
        const float offset = 0.05f * unit(random);
        const btTransform otherPose(otherTurn.getRotation(),
                                    volumePose.getOrigin() + direction * (surface + offset));
        // Undoes the child's offset, so that bodyPose * childOffset is otherPose again and the
        // child lies exactly where the bare shape did.
        const btTransform bodyPose = otherPose * childOffset.inverse();
        for (bool asChild : {false, true}) {
            const btTransform& pose = asChild ? bodyPose : otherPose;
            btCollisionShape& shape = asChild ? static_cast<btCollisionShape&>(compound) : *other;
            const bool bullet = narrow.Touching(*volume, volumePose, shape, pose);
            // Gets the bare shape at its own pose in both rounds; only what Bullet is asked
            // differs.
            const PlainContact plain = PlainContactOf(*volume, volumePose, *other, otherPose);
            if (plain == PlainContact::Unclear) continue;
            ++decided;
            touching += plain == PlainContact::Touching;
            EXPECT_EQ(plain == PlainContact::Touching, bullet)
                << pair.name << " pose " << i << (asChild ? " as a child" : "") << ", " << offset
                << " from the surface";
        }
    }
    // Two rounds of 400 poses give 800 answers, of which more than 720 must be decided.
    EXPECT_GT(decided, 2 * kPoses * 9 / 10);
    // With both bounds the poses must fall on either side of the surface; a one-sided sample would
    // prove little.
    EXPECT_GT(touching, decided / 4);
    EXPECT_LT(touching, decided * 3 / 4);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, PlainContactAgrees,
    testing::Values(
        ShapePair{"BoxCapsule", [] { return Box(1, 0.5f, 2); }, [] { return Capsule(0.3f, 0.9f); }},
        ShapePair{"SmallBoxCapsule", [] { return Box(0.2f, 0.1f, 0.3f); },
                  [] { return Capsule(0.3f, 0.9f); }},
        ShapePair{"BoxSphere", [] { return Box(0.5f, 0.5f, 0.5f); }, [] { return Sphere(0.4f); }},
        ShapePair{"SphereCapsule", [] { return Sphere(1.5f); }, [] { return Capsule(0.3f, 0.9f); }},
        ShapePair{"CapsuleCapsule", [] { return Capsule(0.5f, 2); },
                  [] { return Capsule(0.3f, 0.9f); }},
        ShapePair{"CapsuleSphere", [] { return Capsule(0.5f, 2); }, [] { return Sphere(0.25f); }},
        ShapePair{"SphereSphere", [] { return Sphere(1); }, [] { return Sphere(0.5f); }},
        ShapePair{"CapsuleBox", [] { return Capsule(0.5f, 2); },
                  [] { return Box(0.3f, 0.6f, 0.3f); }}),
    [](const testing::TestParamInfo<ShapePair>& info) { return std::string(info.param.name); });

// Where the narrow phase has to decide: two boxes, the surfaces nearer than the tolerance, and a
// scaled shape.
TEST(PlainContact, LeavesToTheNarrowPhaseWhatItCannotTell) {
    btBoxShape box(btVector3(1, 1, 1)), other(btVector3(0.5f, 0.5f, 0.5f));
    btTransform at(btQuaternion::getIdentity(), btVector3(0, 0, 0));
    // The boxes overlap by 1 + 0.5 - 1.2 = 0.3, and still a pair of boxes is left open.
    const btTransform near(btQuaternion::getIdentity(), btVector3(1.2f, 0, 0));
    EXPECT_EQ(PlainContactOf(box, at, other, near), PlainContact::Unclear);

    btSphereShape sphere(0.5f);
    // The surfaces meet at 1 + 0.5 = 1.5, so this gap is 0.0002; the next pose has 0.02 and is
    // decided.
    const btTransform grazing(btQuaternion::getIdentity(), btVector3(1.5002f, 0, 0));
    EXPECT_EQ(PlainContactOf(box, at, sphere, grazing), PlainContact::Unclear);
    const btTransform clear(btQuaternion::getIdentity(), btVector3(1.52f, 0, 0));
    EXPECT_EQ(PlainContactOf(box, at, sphere, clear), PlainContact::Apart);

    btSphereShape scaled(0.5f);
    // The scaled radius is 1, which overlaps the box at 1.52. Reading the unscaled 0.5 would
    // wrongly give Apart.
    scaled.setLocalScaling(btVector3(2, 2, 2));
    EXPECT_EQ(PlainContactOf(box, at, scaled, clear), PlainContact::Unclear);
}

}  // namespace
}  // namespace qw::engine

#pragma once

#include <btBulletCollisionCommon.h>

// Whether two shapes touch, where their geometry makes it plain without Bullet's narrow phase.
// Bullet sees a sphere, a capsule or a box as a core grown by a margin: a point by the radius, a
// segment by the radius, a box shrunk by its margin (4 cm, less for a small box) grown back by it,
// so that its edges and corners are rounded. Its narrow phase reports the shapes as touching when
// the cores are no farther apart than the two margins: GJK and EPA on the cores for a box,
// closed forms for spheres and capsules. Worked out here in double precision, the cores' distance
// decides only when it is clear of the margins by more than the narrow phase's own error;
// anything nearer, and any other pair of shapes, is left to the narrow phase.
namespace qw::engine {

enum class PlainContact { Touching, Apart, Unclear };

// Two boxes are left to the narrow phase, which has an algorithm of its own for them.
PlainContact PlainContactOf(const btCollisionShape& a, const btTransform& poseA,
                            const btCollisionShape& b, const btTransform& poseB);

}  // namespace qw::engine

/*
 * Checks what a 2D body's Cast reports when the body is swept through a scene: how far it gets,
 * and the normal, point and collider it meets. The tests build a scene with Slab and Caster, place
 * the body with SetPosition and cast at once, with no frame in between. CastOnFloor varies the
 * caster's shape over a flat floor, CastOnSlope tilts the surface, and CastFilter stacks three
 * slabs to test filters, buffer size and reach. Hits land in the fixture's shared array, and the
 * returned count says how many entries to read.
 */
#include <gmock/gmock.h>

#include <array>
#include <cmath>
#include <functional>

#include "Physics2DFixture.h"

namespace qw {
namespace {

constexpr float kPi = 3.14159265358979f;

class BodyCast : public test::Physics2DTest {
  protected:
    // A kinematic caster at the origin; `shape` adds its collider.
    Body2D& Caster(Scene& s, const std::function<void(SceneObject&)>& shape) {
        auto& o = s.CreateObject("Caster");
        auto& b = o.AddComponent<Body2D>();
        b.SetKinematic(true);
        shape(o);
        return b;
    }
    // A static box whose top face passes through `top` after turning by `degrees`.
    BoxCollider2D& Slab(Scene& s, const char* name, Vector2 centre, Vector2 size, float degrees = 0,
                        int layer = 0) {
        // `centre` is the middle of the box, so a slab of height 1 centred at y = -0.5 has its top
        // at 0.
        auto& o = s.CreateObject(name);
        o.transform().SetPosition({centre.x, centre.y, 0});
        o.transform().SetLocalRotation(Quaternion::Euler(0, 0, degrees));
        o.SetLayer(layer);
        // No Body2D is added: that keeps the slab static and its collider's attachedBody null, as
        // CastOnFloor expects.
        auto& box = o.AddComponent<BoxCollider2D>();
        box.SetSize(size);
        return box;
    }
    std::array<CastHit2D, 16> hits{};
};

struct FloorCase {
    const char* name;
    std::function<void(SceneObject&)> shape;
    float height;    // of the caster's origin above the floor
    float expected;  // distance down to the floor
};

class CastOnFloor : public BodyCast, public testing::WithParamInterface<FloorCase> {};

TEST_P(CastOnFloor, ReportsTheGapAndTheFloorNormal) {
    Body2D* body = nullptr;
    LoadScene([&](Scene& s) {
        Slab(s, "Floor", {0, -0.5f}, {20, 1});
        body = &Caster(s, GetParam().shape);
    });
    // Moved by the game just before the cast, within the same frame.
    body->SetPosition({0.25f, GetParam().height});
    // The reach of 2 exceeds the largest expected gap, and a count of 1 also means that the
    // caster's own collider is not reported.
    const int n = body->Cast({0, -1}, ContactFilter2D{}, hits, 2);
    // Stops the test here when nothing was hit, since hits[0].collider is dereferenced below.
    ASSERT_EQ(n, 1);
    EXPECT_NEAR(hits[0].distance, GetParam().expected, 1e-4f);
    EXPECT_NEAR(hits[0].normal.x, 0, 1e-4f);
    EXPECT_NEAR(hits[0].normal.y, 1, 1e-4f);
    EXPECT_NEAR(hits[0].point.y, 0, 1e-3f);
    EXPECT_EQ(hits[0].collider->name(), "Floor");
    EXPECT_EQ(hits[0].collider->attachedBody(), nullptr);
}

void Box(SceneObject& o) {
    o.AddComponent<BoxCollider2D>();
}
void Circle(SceneObject& o) {
    o.AddComponent<CircleCollider2D>();
}
void Capsule(SceneObject& o, Vector2 size, Vector2 offset, float scale,
             CapsuleDirection2D direction = CapsuleDirection2D::Vertical) {
    // The scale applies to the collider's size and its offset alike, which the scaled case relies
    // on.
    o.transform().SetLocalScale({scale, scale, scale});
    auto& c = o.AddComponent<CapsuleCollider2D>();
    c.SetSize(size);
    c.SetOffset(offset);
    c.SetDirection(direction);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, CastOnFloor,
    testing::Values(FloorCase{"BoxAbove", Box, 0.8f, 0.3f},
                    // Closer than Box2D's own cast can tell apart from touching.
                    FloorCase{"BoxAtShellDistance", Box, 0.51f, 0.01f},
                    FloorCase{"BoxTouching", Box, 0.5f, 0.0f},
                    FloorCase{"Circle", Circle, 0.8f, 0.3f},
                    FloorCase{"CapsuleOfSkinOne",
                              [](SceneObject& o) {
                                  // The lower end lies half the height below the shifted centre: 1
                                  // + 0.0233 - 0.7767 leaves a gap of about 0.2466.
                                  Capsule(o, {0.87f, 1.553379f}, {0, 0.02331018f}, 1);
                              },
                              1.0f, 1.0f + 0.02331018f - 1.553379f / 2},
                    FloorCase{"CapsuleWithoutLengthIsACircle",
                              [](SceneObject& o) {
                                  // With no height the width alone counts, giving a circle of
                                  // radius 0.6 and a gap of 1 - 0.6 = 0.4.
                                  Capsule(o, {1.2f, 0}, {0, 0}, 1);
                              },
                              1.0f, 0.4f},
                    FloorCase{"ScaledCapsuleWithOffset",
                              [](SceneObject& o) {
                                  // Scaled by 1.2, the radius 0.6 becomes 0.72 and the offset 0.1
                                  // becomes 0.12, so the gap is 0.4 again.
                                  Capsule(o, {1.2f, 0}, {0.1f, 0.1f}, 1.2f);
                              },
                              1.0f, 1.0f + 0.12f - 0.72f},
                    FloorCase{"ColliderOnAChild",
                              [](SceneObject& o) {
                                  // The child has no body of its own, so its collider must be cast
                                  // with the parent's. Its centre is at 1 - 0.5 = 0.5 and its
                                  // radius 0.25, which leaves 0.25.
                                  auto& feet = o.CreateChild("Feet");
                                  feet.transform().SetLocalPosition({0, -0.5f, 0});
                                  feet.AddComponent<CircleCollider2D>().SetRadius(0.25f);
                              },
                              1.0f, 0.25f},
                    FloorCase{"HorizontalCapsule",
                              [](SceneObject& o) {
                                  // Lying on its side, the capsule is 1 high, so its lowest point
                                  // is 0.5 below the origin.
                                  Capsule(o, {2, 1}, {0, 0}, 1, CapsuleDirection2D::Horizontal);
                              },
                              1.0f, 0.5f}),
    [](const auto& info) { return std::string(info.param.name); });

struct SlopeCase {
    const char* name;
    bool circle;
    float degrees;
};

class CastOnSlope : public BodyCast, public testing::WithParamInterface<SlopeCase> {};

TEST_P(CastOnSlope, NormalIsTheSlopesAndDistanceReachesItsSurface) {
    const float angle = GetParam().degrees * kPi / 180;
    Body2D* body = nullptr;
    LoadScene([&](Scene& s) {
        // Centred on the origin, the slab keeps its top face 0.5 away from the origin along the
        // normal at whatever angle it is turned.
        Slab(s, "Slope", {0, 0}, {20, 1}, GetParam().degrees);
        body = &Caster(s, GetParam().circle ? Circle : Box);
    });
    body->SetPosition({0, 3});
    ASSERT_EQ(body->Cast({0, -1}, ContactFilter2D{}, hits, 5), 1);
    // The slab's top face is the line n·p = 0.5 with n = (-sin, cos).
    const float expected = GetParam().circle
                               ? 3 - 1 / std::cos(angle)
                               : 2.5f - (0.5f + 0.5f * std::sin(angle)) / std::cos(angle);
    // The circle stops when its centre is 0.5 + 0.5 = 1 from the origin along the normal, so (3 -
    // d) * cos = 1; at 60 degrees d is 1. The surface rises towards +x, so the box meets it with
    // its lower right corner (0.5, 2.5 - d); putting that into the line's equation gives about
    // 0.634 at 60 degrees.
    EXPECT_NEAR(hits[0].distance, expected, 1e-4f);
    EXPECT_NEAR(hits[0].normal.x, -std::sin(angle), 1e-4f);
    EXPECT_NEAR(hits[0].normal.y, std::cos(angle), 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Slopes, CastOnSlope,
                         testing::Values(SlopeCase{"CircleFlat", true, 0},
                                         SlopeCase{"Circle30", true, 30},
                                         SlopeCase{"Circle60", true, 60},
                                         SlopeCase{"Box30", false, 30},
                                         SlopeCase{"Box60", false, 60}),
                         [](const auto& info) { return std::string(info.param.name); });

// Above the ground floor (layer 0, top at 0): a ledge on layer 5 (top at 1.5) and a trigger
// (top at 2). The caster's box bottom is at 2.5.
class CastFilter : public BodyCast {
  protected:
    // The base SetUp has to run first, as it prepares the engine that LoadScene needs.
    void SetUp() override {
        BodyCast::SetUp();
        LoadScene([&](Scene& s) {
            Slab(s, "Ground", {0, -0.5f}, {20, 1});
            Slab(s, "Ledge", {0, 1}, {4, 1}, 0, 5);
            Slab(s, "Zone", {0, 1.9f}, {4, 0.2f}).SetTrigger(true);
            body = &Caster(s, Box);
        });
        body->SetPosition({0, 3});
    }
    // Casts and turns the hits into "name@distance" strings, with the distance in rounded
    // hundredths so that float noise does not matter: a gap of 1.0 to the ledge reads "Ledge@100".
    // `buffer` must not exceed the 16 entries of hits.
    std::vector<std::string> Cast(const ContactFilter2D& filter, std::size_t buffer = 16,
                                  Vector2 direction = {0, -1}, float distance = 4) {
        std::vector<std::string> found;
        const int n = body->Cast(direction, filter, std::span(hits).first(buffer), distance);
        for (int i = 0; i < n; ++i)
            found.push_back(hits[i].collider->name() + "@" +
                            std::to_string(std::lround(hits[i].distance * 100)));
        return found;
    }
    Body2D* body = nullptr;
};

TEST_F(CastFilter, TriggersAreLeftOutUnlessAskedFor) {
    // The order matters too: hits come nearest first, the ledge at 2.5 - 1.5 = 1 and the ground at
    // 2.5 - 0 = 2.5.
    EXPECT_THAT(Cast({}), testing::ElementsAre("Ledge@100", "Ground@250"));
    ContactFilter2D withTriggers;
    withTriggers.useTriggers = true;
    EXPECT_THAT(Cast(withTriggers), testing::ElementsAre("Zone@50", "Ledge@100", "Ground@250"));
}

TEST_F(CastFilter, LayerMaskLeavesOutOtherLayers) {
    ContactFilter2D filter;
    // Clears just the ledge's bit, so the ground on layer 0 still passes.
    filter.SetLayerMask(kAllLayers & ~LayerBit(5));
    EXPECT_THAT(Cast(filter), testing::ElementsAre("Ground@250"));
    // Without useLayerMask the mask is not looked at.
    filter.useLayerMask = false;
    EXPECT_THAT(Cast(filter), testing::ElementsAre("Ledge@100", "Ground@250"));
}

TEST_F(CastFilter, AFullBufferKeepsTheNearest) {
    // Both solid slabs are within reach, but with room for one hit the nearer must win.
    EXPECT_THAT(Cast({}, 1), testing::ElementsAre("Ledge@100"));
}

TEST_F(CastFilter, NothingWithinReachOrBehind) {
    // The ledge is 1.0 away, just beyond this reach of 0.9.
    EXPECT_THAT(Cast({}, 16, {0, -1}, 0.9f), testing::IsEmpty());
    EXPECT_THAT(Cast({}, 16, {0, 1}, 10), testing::IsEmpty());
    // A zero direction gives no hits rather than an error, however long the reach.
    EXPECT_THAT(Cast({}, 16, {0, 0}, 10), testing::IsEmpty());
}

TEST_F(CastFilter, ADisabledBodyCastsNothing) {
    // The slabs below are still enabled, so the empty result comes from the caster's own state.
    body->SetEnabled(false);
    EXPECT_THAT(Cast({}), testing::IsEmpty());
}

}  // namespace
}  // namespace qw

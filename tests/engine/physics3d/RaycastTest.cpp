/*
 * Tests rays cast through the 3D world against heightfields, triangle meshes and boxes. The
 * TerrainRay fixture builds one small scene whose objects stand above each other, so that the
 * layer mask, the trigger flag and the distance decide which one a ray reports. Several tests
 * change a layer, a position or the enabled state and cast again with no frame in between, so the
 * query itself has to pick up the change. The last group feeds faulty terrain data and expects an
 * exception that leaves the collider empty.
 */
#include <gmock/gmock.h>

#include <vector>

#include "EngineTest.h"
#include "platform/Physics3D.h"
#include "platform/Scene.h"
#include "platform/SceneObject.h"

namespace qw {
namespace {

// Differs from layer 0, where the crate stays, and from 3 and 4, which tests use for other objects
// or for none.
constexpr int kTerrainLayer = 8;

// A 3 x 3 heightfield with 2-unit cells and a peak of 1 in the middle, placed at `origin`, and a
// box on layer 0 floating above its corner.
class TerrainRay : public test::EngineTest {
  protected:
    // The grid spans 0 to 4 along x and z from `origin`. Call it before using `terrain`, which
    // points into the scene loaded here.
    void Build(Vector3 origin) {
        LoadScene([&, origin](Scene& s) {
            auto& ground = s.CreateObject("Ground");
            ground.SetLayer(kTerrainLayer);
            ground.transform().SetPosition(origin);
            terrain = &ground.AddComponent<TerrainCollider3D>();
            // Nine samples, of which index 4 is the middle one, so the peak stands at (2, 1, 2)
            // from the origin.
            terrain->SetHeightfield(3, 3, {0, 0, 0, 0, 1, 0, 0, 0, 0}, {2, 2});

            auto& crate = s.CreateObject("Crate");
            // A unit box centred at 3, so its top is at 3.5, the height a ray from above reports.
            crate.transform().SetPosition(origin + Vector3{0.5f, 3, 0.5f});
            crate.AddComponent<BoxCollider3D>();

            // A trigger straight above the peak and on the terrain's own layer: a ray down to the
            // peak goes through it, and only its being a trigger keeps it from being the hit.
            auto& volume = s.CreateObject("Volume");
            volume.SetLayer(kTerrainLayer);
            volume.transform().SetPosition(origin + Vector3{2, 5, 2});
            volume.AddComponent<SphereCollider3D>().SetTrigger(true);
        });
    }
    bool Down(Vector3 from, LayerMask mask, RayHit3D& hit) {
        return Physics3D::Raycast(from, {0, -1, 0}, Physics3D::kUnlimited, mask, hit);
    }
    // Owned by the scene, and null in tests that load a scene of their own without Build.
    TerrainCollider3D* terrain = nullptr;
};

struct HeightCase {
    Vector3 origin;
    float x, z;      // relative to the origin
    float expected;  // height above the origin
};

class HeightAt : public TerrainRay, public testing::WithParamInterface<HeightCase> {};

// The ray starts 20 above the origin and points straight down with unit length, so its distance is
// 20 less the expected height.
TEST_P(HeightAt, HitsTheTerrainWhereItsSamplesPutIt) {
    const HeightCase& c = GetParam();
    Build(c.origin);
    RayHit3D hit;
    ASSERT_TRUE(Down(c.origin + Vector3{c.x, 20, c.z}, LayerBit(kTerrainLayer), hit));
    EXPECT_NEAR(hit.point.y, c.origin.y + c.expected, 1e-4f);
    EXPECT_NEAR(hit.point.x, c.origin.x + c.x, 1e-4f);
    EXPECT_NEAR(hit.distance, 20 - c.expected, 1e-3f);
    // A loose bound, because some samples lie where several triangles meet and any of their
    // normals may be returned. The steepest slopes here still give about 0.82.
    EXPECT_GT(hit.normal.y, 0.5f);
    // Compares the collider itself, so neither the crate nor the trigger can pass for the ground.
    EXPECT_EQ(hit.collider.get(), terrain);
}

// Halfway from the peak to the rim, at (3, 2), the height is 0.5. The point (3.5, 3.5) tells how
// the cell is split: with the diagonal between the two neighbouring corners its triangle is flat
// and gives 0, while the other diagonal would give 0.25. The moved origins repeat this away from
// zero.
INSTANTIATE_TEST_SUITE_P(Samples, HeightAt,
                         testing::Values(HeightCase{{0, 0, 0}, 2, 2, 1},
                                         HeightCase{{0, 0, 0}, 3, 2, 0.5f},
                                         HeightCase{{0, 0, 0}, 3.5f, 3.5f, 0},
                                         HeightCase{{10, 5, -4}, 2, 2, 1},
                                         HeightCase{{10, 5, -4}, 1, 2, 0.5f}));

TEST_F(TerrainRay, OnlyTheMaskedLayersAreHit) {
    Build({0, 0, 0});
    RayHit3D hit;
    // The crate is in the way here, but its layer is not in the mask, so the ray goes on to the
    // ground.
    ASSERT_TRUE(Down({0.5f, 20, 0.5f}, LayerBit(kTerrainLayer), hit));
    EXPECT_EQ(hit.collider->name(), "Ground");
    ASSERT_TRUE(Down({0.5f, 20, 0.5f}, LayerBit(0), hit));
    EXPECT_EQ(hit.collider->name(), "Crate");
    EXPECT_NEAR(hit.point.y, 3.5f, 1e-4f);
    // With both layers allowed the nearer hit wins, which is the crate.
    ASSERT_TRUE(Down({0.5f, 20, 0.5f}, kAllLayers, hit));
    EXPECT_EQ(hit.collider->name(), "Crate");
    EXPECT_FALSE(Down({0.5f, 20, 0.5f}, LayerBit(3), hit));
    // Outside the terrain's grid there is nothing below.
    EXPECT_FALSE(Down({-1, 20, -1}, LayerBit(kTerrainLayer), hit));
}

// The layer decides the next ray also when it changes after the objects first took part.
TEST_F(TerrainRay, ALayerChangedBetweenRaysDecidesTheNextOne) {
    Build({0, 0, 0});
    SceneObject& lift = SceneManager::ActiveScene().CreateObject("Lift");
    lift.SetLayer(3);
    lift.transform().SetPosition({3.5f, 6, 3.5f});
    // The lift has a body while the crate is only a collider, so both kinds of object go through
    // the layer change.
    lift.AddComponent<Body3D>().SetUseGravity(false);
    lift.AddComponent<BoxCollider3D>();
    RayHit3D hit;
    // These first casts make sure that both objects have already been found under their old
    // layers.
    ASSERT_TRUE(Down({0.5f, 20, 0.5f}, LayerBit(0), hit));
    EXPECT_EQ(hit.collider->name(), "Crate");
    ASSERT_TRUE(Down({3.5f, 20, 3.5f}, LayerBit(3), hit));
    EXPECT_EQ(hit.collider->name(), "Lift");

    // No frame runs between the change and the cast. Each object is looked for under its old
    // layer, where it must be gone, and under its new one.
    SceneManager::ActiveScene().Find("Crate")->SetLayer(kTerrainLayer);
    lift.SetLayer(4);
    EXPECT_FALSE(Down({0.5f, 20, 0.5f}, LayerBit(0), hit));
    ASSERT_TRUE(Down({0.5f, 20, 0.5f}, LayerBit(kTerrainLayer), hit));
    EXPECT_EQ(hit.collider->name(), "Crate");
    EXPECT_FALSE(Down({3.5f, 20, 3.5f}, LayerBit(3), hit));
    ASSERT_TRUE(Down({3.5f, 20, 3.5f}, LayerBit(4), hit));
    EXPECT_EQ(hit.collider->name(), "Lift");
    // A trigger volume is never hit, whatever its layer.
    ASSERT_TRUE(Down({2, 20, 2}, LayerBit(kTerrainLayer), hit));
    EXPECT_EQ(hit.collider->name(), "Ground");
}

TEST_F(TerrainRay, LimitsAndBadRaysHitNothing) {
    Build({0, 0, 0});
    RayHit3D hit;
    // The peak is 20 - 1 = 19 below the start: a limit of 10 falls short, 19.5 reaches it.
    EXPECT_FALSE(Physics3D::Raycast({2, 20, 2}, {0, -1, 0}, 10, LayerBit(kTerrainLayer), hit));
    EXPECT_TRUE(Physics3D::Raycast({2, 20, 2}, {0, -1, 0}, 19.5f, LayerBit(kTerrainLayer), hit));
    // A direction without length is answered with no hit instead of an exception. The ray after it
    // points up, away from everything in the scene.
    EXPECT_FALSE(Physics3D::Raycast({2, 20, 2}, {0, 0, 0}, 100, kAllLayers, hit));
    EXPECT_FALSE(Physics3D::Raycast({2, 20, 2}, {0, 1, 0}, 100, kAllLayers, hit));
}

TEST_F(TerrainRay, ASwitchedOffTerrainIsNotHit) {
    Build({0, 0, 0});
    // Switching off and on again each take effect on the very next ray, without a frame.
    terrain->SetEnabled(false);
    RayHit3D hit;
    EXPECT_FALSE(Down({2, 20, 2}, LayerBit(kTerrainLayer), hit));
    terrain->SetEnabled(true);
    EXPECT_TRUE(Down({2, 20, 2}, LayerBit(kTerrainLayer), hit));
}

// A ground moved by the game is where the next ray looks.
TEST_F(TerrainRay, RaysSeeTheTerrainWhereItsTransformIs) {
    Build({0, 0, 0});
    // Only the ground moves: its peak goes from 1 to 1 - 3 = -2.
    terrain->transform().SetPosition({0, -3, 0});
    RayHit3D hit;
    ASSERT_TRUE(Down({2, 20, 2}, LayerBit(kTerrainLayer), hit));
    EXPECT_NEAR(hit.point.y, -2, 1e-4f);
}

// An unlimited ray ends just past the farthest collider, wherever that was moved since the last
// ray.
TEST_F(TerrainRay, AnUnlimitedRayReachesACrateMovedFarAway) {
    SceneObject* crate = nullptr;
    LoadScene([&](Scene& s) {
        crate = &s.CreateObject("Crate");
        crate->transform().SetPosition({0, 0, 5});
        crate->AddComponent<BoxCollider3D>();
    });
    RayHit3D hit;
    // The near face is at 5 - 0.5 = 4.5. This ray comes before the move, so an end remembered from
    // it would fall far short of the second hit.
    ASSERT_TRUE(Physics3D::Raycast({0, 0, 0}, {0, 0, 1}, Physics3D::kUnlimited, kAllLayers, hit));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
    crate->transform().SetPosition({0, 0, 60});
    ASSERT_TRUE(Physics3D::Raycast({0, 0, 0}, {0, 0, 1}, Physics3D::kUnlimited, kAllLayers, hit));
    // (Bullet's cast against a box is the less precise the longer the ray.)
    EXPECT_NEAR(hit.distance, 59.5f, 0.05f);
}

// The same among forty crates, kept in groups of nearby ones: the group of the crate that moved
// reaches as far as the crate does now.
TEST_F(TerrainRay, AnUnlimitedRayReachesOneOfManyCratesMovedFarAway) {
    std::vector<SceneObject*> crates;
    LoadScene([&](Scene& s) {
        for (int i = 0; i < 40; ++i) {
            auto& crate = s.CreateObject("Crate");
            // A grid of eight by five, 3 units apart and all at height 0, so the ray at height 50
            // passes over every crate at first.
            crate.transform().SetPosition(
                {static_cast<float>(i % 8) * 3, 0, static_cast<float>(i / 8) * 3});
            crate.AddComponent<BoxCollider3D>();
            crates.push_back(&crate);
        }
    });
    RayHit3D hit;
    EXPECT_FALSE(Physics3D::Raycast({0, 50, 0}, {1, 0, 0}, Physics3D::kUnlimited, kAllLayers, hit));
    // Crate 19 starts in column 3 of row 2, at (9, 0, 6), among its neighbours; moved, its near
    // face is at 300 - 0.5 = 299.5.
    crates[19]->transform().SetPosition({300, 50, 0});
    Frames(1);
    ASSERT_TRUE(Physics3D::Raycast({0, 50, 0}, {1, 0, 0}, Physics3D::kUnlimited, kAllLayers, hit));
    EXPECT_NEAR(hit.distance, 299.5f, 0.25f);
    // All forty share the name "Crate", so the collider's identity is compared.
    EXPECT_EQ(hit.collider.get(), crates[19]->GetComponent<BoxCollider3D>());
}

TEST_F(TerrainRay, ATriangleMeshIsHitFromAboveAndBelow) {
    LoadScene([&](Scene& s) {
        auto& ground = s.CreateObject("Mesh");
        ground.transform().SetPosition({0, 2, 0});
        // A square of 10 x 10 made of two triangles that share the diagonal from vertex 0 to
        // vertex 2. The rays at (1, 1) strike exactly this seam and must not slip through.
        ground.AddComponent<TerrainCollider3D>().SetMesh(
            {{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}}, {0, 1, 2, 0, 2, 3});
    });
    RayHit3D hit;
    ASSERT_TRUE(Down({1, 10, 1}, kAllLayers, hit));
    EXPECT_NEAR(hit.point.y, 2, 1e-4f);
    EXPECT_NEAR(hit.normal.y, 1, 1e-4f);
    ASSERT_TRUE(Physics3D::Raycast({1, -10, 1}, {0, 1, 0}, 100, kAllLayers, hit));
    // The normal faces the side the ray came from, so the same triangles give 1 from above and -1
    // from below.
    EXPECT_NEAR(hit.normal.y, -1, 1e-4f);
}

// `message` is only a part of the exception's text; the object's name is checked separately.
struct BadTerrain {
    const char* name;
    std::function<void(TerrainCollider3D&)> set;
    const char* message;
};

class BadTerrainData : public test::EngineTest, public testing::WithParamInterface<BadTerrain> {};

TEST_P(BadTerrainData, IsRefusedWithTheObjectAndTheFault) {
    TerrainCollider3D* terrain = nullptr;
    LoadScene(
        [&](Scene& s) { terrain = &s.CreateObject("Hill").AddComponent<TerrainCollider3D>(); });
    try {
        GetParam().set(*terrain);
        // Reached only when the faulty data was taken; FAIL also leaves the test, so the checks
        // below run only after a refusal.
        FAIL() << "accepted";
    } catch (const std::invalid_argument& e) {
        EXPECT_THAT(e.what(), testing::HasSubstr("\"Hill\""));
        EXPECT_THAT(e.what(), testing::HasSubstr(GetParam().message));
    }
    // A refused call must leave no half-set data behind.
    EXPECT_EQ(terrain->kind(), TerrainCollider3D::Kind::None);
    Frames(2);  // a terrain without data steps and casts as nothing
    RayHit3D hit;
    EXPECT_FALSE(Physics3D::Raycast({0, 10, 0}, {0, -1, 0}, 100, kAllLayers, hit));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, BadTerrainData,
    testing::Values(BadTerrain{"TooFewHeights",
                               [](auto& t) {
                                   t.SetHeightfield(3, 3, {0, 0, 0}, {1, 1});
                               },
                               "needs 9 heights, got 3"},
                    BadTerrain{"OneColumn",
                               [](auto& t) {
                                   // Three heights are the right number for 1 x 3, so only the
                                   // column count is at fault.
                                   t.SetHeightfield(1, 3, {0, 0, 0}, {1, 1});
                               },
                               "at least 2 columns"},
                    BadTerrain{"NotANumber",
                               [](auto& t) {
                                   // The message counts from 0, so the third value is height 2.
                                   t.SetHeightfield(2, 2, {0, 0, std::nanf(""), 0}, {1, 1});
                               },
                               "height 2 is not a number"},
                    BadTerrain{"FlatCells",
                               [](auto& t) {
                                   t.SetHeightfield(2, 2, {0, 0, 0, 0}, {0, 1});
                               },
                               "cell size"},
                    BadTerrain{"IndexOutside",
                               [](auto& t) {
                                   // The message names the position in the list first, then the
                                   // value in brackets; both are 2 here, while two vertices allow
                                   // only 0 and 1.
                                   t.SetMesh({{0, 0, 0}, {1, 0, 0}}, {0, 1, 2});
                               },
                               "index 2 (2) is outside the 2 vertices"},
                    BadTerrain{"HalfATriangle",
                               [](auto& t) {
                                   // Both indices are valid, so only their number can be refused.
                                   t.SetMesh({{0, 0, 0}, {1, 0, 0}}, {0, 1});
                               },
                               "three indices per triangle"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qw

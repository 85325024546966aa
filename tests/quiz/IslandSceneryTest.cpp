#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "QuizSceneFixture.h"
#include "content/scenes/IslandMap.h"
#include "engine/runtime/JoystickInput.h"
#include "platform/Joystick.h"
#include "platform/Physics3D.h"

// The island as built: its coast keeps the player on land, its paths lead to the places of the
// game with the tokens and pickups on them, and what stands in the way stands off the paths.
namespace qw::test {
namespace {

using namespace island;

class IslandSceneryTest : public QuizSceneTest {
  protected:
    // Puts the player at `from`, holds the joystick at `direction` for `steps` frames of a
    // quarter second (or `dt`) and returns where the player ends up.
    Vector3 Walk(Vector3 from, Vector2 direction, int steps = 8, double dt = kStep) {
        Object("Player").transform().SetPosition(from);
        auto& joystick = At<Joystick>("Canvas/JoystickPanel/Joystick");
        EXPECT_TRUE(engine::HoldJoystick(joystick, direction));
        Frames(steps, dt);
        engine::ReleaseJoystick(joystick);
        return Object("Player").transform().position();
    }
    // The children of the object at `path`.
    std::vector<SceneObject*> Children(const std::string& path) {
        std::vector<SceneObject*> out;
        SceneObject& parent = Object(path);
        for (std::size_t i = 0; i < parent.ChildCount(); ++i) out.push_back(&parent.Child(i));
        return out;
    }
    // The first piece of scenery of a kind ("Rock" for Rock1, Rock2 ...).
    SceneObject& First(const std::string& kind) {
        for (SceneObject* piece : Children("Scenery"))
            if (piece->name().rfind(kind, 0) == 0) return *piece;
        ADD_FAILURE() << "no " << kind;
        return Object("Scenery");
    }
    static Vector2 Ground(const SceneObject& o) {
        const Vector3 p = o.transform().position();
        return {p.x, p.z};
    }
};

TEST_F(IslandSceneryTest, WalkingTowardsTheSeaStopsOnTheBeachAllRound) {
    LoadIsland();
    FinishIntroduction();
    // Only the shore's walls: nothing else stands in the way.
    Object("Scenery").SetActive(false);
    constexpr int kDirections = 16;
    for (int i = 0; i < kDirections; ++i) {
        const float angle = 6.2831853f * (i + 0.5f) / kDirections;
        SCOPED_TRACE("walking out at " + std::to_string(angle) + " rad");
        const Vector2 from = CoastPoint(angle, 4.5f);
        const Vector2 out{std::cos(angle), std::sin(angle)};
        // Three seconds reach 12 units: well past the water's line without the walls.
        const Vector3 end = Walk({from.x, GroundHeight(from.x, from.y) + 0.05f, from.y}, out, 12);
        const float inland = Inland(end.x, end.z);
        EXPECT_GT(inland, kWalkableInland);
        EXPECT_LT(inland, kWalkableInland + 1.0f);  // it did walk down to the wet sand
        EXPECT_GT(end.y, kSeaLevel);
    }
}

TEST_F(IslandSceneryTest, ThePlayerClimbsTheHillOnItsPath) {
    LoadIsland();
    FinishIntroduction();
    const Vector2 from = AlongPath(Path::Hill, 0.5f);
    const Vector2 up = kHillTop - from;
    const float distance = std::hypot(up.x, up.y);
    // Four units a second, for as long as the way up takes, in frames of a player's screen (the
    // height follows the ground once a frame).
    const int frames = static_cast<int>(distance / 4 * 60);
    const Vector3 end = Walk({from.x, GroundHeight(from.x, from.y) + 0.05f, from.y}, up / distance,
                             frames, 1.0 / 60);
    EXPECT_NEAR(end.y, kHillHeight + 0.05f, 0.1f);
    EXPECT_LT(std::hypot(end.x - kHillTop.x, end.z - kHillTop.y), 0.5f);
}

TEST_F(IslandSceneryTest, TheGroundIsGrassInlandAndSandyBeachDownIntoTheSea) {
    for (int i = 0; i < 12; ++i) {
        const float angle = 6.2831853f * i / 12;
        const Vector2 inland = CoastPoint(angle, 6), beach = CoastPoint(angle, 1.5f),
                      sea = CoastPoint(angle, -1.5f);
        EXPECT_GE(GroundHeight(inland.x, inland.y), 0) << angle;
        EXPECT_LT(GroundHeight(beach.x, beach.y), kSandLevel) << angle;
        EXPECT_GT(GroundHeight(beach.x, beach.y), kSeaLevel) << angle;
        EXPECT_LT(GroundHeight(sea.x, sea.y), kSeaLevel) << angle;
    }
    // Flat where the sessions walk between the start, the shop and the gate.
    for (float x = -10; x <= 10; x += 0.5f) EXPECT_EQ(GroundHeight(x, 0), 0) << x;
    EXPECT_FLOAT_EQ(GroundHeight(kHillTop.x, kHillTop.y), kHillHeight);
}

TEST_F(IslandSceneryTest, PathsLeadToThePlacesOfTheGame) {
    LoadIsland();
    struct Place {
        const char* path;
        float nearest;  // the path's edge may lie this far off
    };
    // The characters stand on their paths or at their edge; the hut's door and the arch end one.
    for (const Place& place :
         {Place{"Shop/Shopkeeper", 0}, Place{"LevelGate/GateKeeper", 0},
          Place{"QuizTeacher/Character", 0.2f}, Place{"Guide/Character", 0}, Place{"Player", 0},
          Place{"Shop/Hut", 0.5f}, Place{"LevelGate/Arch", 0.5f}, Place{"Shop/ChatRobot", 1.2f}}) {
        const Vector2 at = Ground(Object(place.path));
        EXPECT_LT(DistanceFromPaths(at.x, at.y), place.nearest) << place.path;
    }
    for (const char* root : {"Tokens", "HealthPickups"})
        for (const SceneObject* item : Children(root)) {
            const Vector2 at = Ground(*item);
            EXPECT_LT(DistanceFromPaths(at.x, at.y), -0.3f) << item->name() << " off the paths";
        }
}

TEST_F(IslandSceneryTest, WhatBlocksTheWayStandsOnLandAndOffThePaths) {
    LoadIsland();
    int blockers = 0;
    for (const char* root : {"Scenery", "Shop", "LevelGate"})
        for (const SceneObject* piece : Children(root)) {
            const auto* capsule = piece->GetComponent<CapsuleCollider3D>();
            const auto* box = piece->GetComponent<BoxCollider3D>();
            if (!capsule && !box) continue;
            ++blockers;
            const Vector2 at = Ground(*piece);
            EXPECT_GT(Inland(at.x, at.y), kWalkableInland + 0.5f) << piece->name();
            EXPECT_NEAR(piece->transform().position().y, GroundHeight(at.x, at.y), 1e-4f)
                << piece->name() << " stands on the ground";
            // A capsule keeps its whole width off the paths; a box (the hut, the arch, the
            // fences, the boat) stands behind the end of its path.
            if (capsule)
                EXPECT_GT(DistanceFromPaths(at.x, at.y), capsule->radius() + 0.5f) << piece->name();
            else
                EXPECT_GT(DistanceFromPaths(at.x, at.y + box->size().z / 2), 0) << piece->name();
        }
    EXPECT_GT(blockers, 30);
}

TEST_F(IslandSceneryTest, ARockBlocksTheWay) {
    LoadIsland();
    FinishIntroduction();
    SceneObject& rock = First("Rock");
    ASSERT_TRUE(rock.GetComponent<CapsuleCollider3D>()->enabled());
    // From three units east of the rock, westwards at it.
    const Vector3 at = rock.transform().position();
    const Vector3 end = Walk(at + Vector3{3, 0.05f, 0}, {-1, 0});
    EXPECT_GT(end.x, at.x + 0.6f);
    EXPECT_LT(end.x, at.x + 1.5f);  // it did walk up to the rock
}

TEST_F(IslandSceneryTest, FlowersAndSignpostsAreWalkedThrough) {
    LoadIsland();
    FinishIntroduction();
    for (const char* kind : {"Signpost", "Flower"}) {
        SceneObject& piece = First(kind);
        ASSERT_EQ(piece.GetComponent<CapsuleCollider3D>(), nullptr) << kind;
        // From a unit and a half west of it, eastwards past it.
        const Vector3 at = piece.transform().position();
        const Vector3 end = Walk(at + Vector3{-1.5f, 0.05f, 0}, {1, 0}, 6);
        EXPECT_GT(end.x, at.x + 1.5f) << kind;
    }
}

}  // namespace
}  // namespace qw::test

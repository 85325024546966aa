/*
 * Runs small scenes for a stretch of simulated time and compares the sprites and positions they
 * reach with values worked out beforehand. Sprite-cycling tiles are checked against the clock, a
 * patrolling character against the position its path should have given it, and a fallen body
 * against the spawn point. The scene is built inside the LoadScene callback, which hands out
 * pointers to the components the checks need once frames have run. Simulation is reset before a
 * test body starts.
 */
#include <gmock/gmock.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "EngineTest.h"
#include "core/GameController.h"
#include "core/Simulation.h"
#include "platform/Clock.h"
#include "platform/Physics2D.h"
#include "platform/SceneObject.h"
#include "platform/Sprites.h"
#include "world/AnimatedTile.h"
#include "world/AnimationController.h"
#include "world/PatrolWalker.h"
#include "world/RespawnZone.h"

namespace qw {
namespace {

constexpr double kStep = 0.02;

class CourseComponents : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        Simulation::ResetForTests();
    }
};

// The pictures get distinct names, tile_0.png, tile_1.png and so on, so that a wrong frame can't
// pass for the right one.
std::vector<Sprite> Pictures(int count) {
    std::vector<Sprite> frames;
    for (int i = 0; i < count; ++i)
        frames.push_back(std::make_shared<SpriteAsset>(
            SpriteAsset{"tile_" + std::to_string(i) + ".png", 16, 16}));
    return frames;
}

TEST_F(CourseComponents, AnimatedTilesCycleAtTheirOwnRandomSpeedFromTheirStart) {
    const std::vector<Sprite> frames = Pictures(4);
    std::vector<AnimatedTile*> tiles;
    LoadScene([&](Scene& s) {
        for (int i = 0; i < 8; ++i) {
            auto& o = s.CreateObject("Tile" + std::to_string(i));
            o.AddComponent<SpriteRenderer>();
            auto& tile = o.AddComponent<AnimatedTile>();
            tile.animatedSprites = frames;
            tile.minSpeed = 2;
            tile.maxSpeed = 6;
            tile.animationStartTime = 1;
            tiles.push_back(&tile);
        }
    });
    // A set drops equal values, so more than one entry proves that the eight tiles don't share a
    // single speed.
    std::set<float> speeds;
    for (AnimatedTile* t : tiles) {
        EXPECT_GE(t->speed(), 2);
        EXPECT_LE(t->speed(), 6);
        speeds.insert(t->speed());
    }
    EXPECT_GT(speeds.size(), 1u);
    // Before its start time a tile shows its first sprite.
    Frames(10, kStep);
    EXPECT_EQ(tiles[0]->GetComponent<SpriteRenderer>()->sprite(), frames[0]);
    while (Clock::Time() < 2.0f) Frames(1, kStep);
    // Works out the sprite from the clock: whole sprites passed since the start time of 1, wrapped
    // at four. At time 2 a speed of 5.3 gives step 5, which is frame 1. The double clock keeps
    // rounding small where the product is cut to an integer.
    const auto expected = [&](const AnimatedTile& t) {
        const int step = static_cast<int>((Clock::TimeAsDouble() - 1) * t.speed());
        return frames[static_cast<std::size_t>(step % 4)];
    };
    for (AnimatedTile* t : tiles)
        EXPECT_EQ(t->GetComponent<SpriteRenderer>()->sprite(), expected(*t));
}

// A character walked by its patrol path, and a fall into the zone below the floor.
TEST_F(CourseComponents, APatrolWalkerFollowsItsMoverAndTheRespawnZoneBringsBodiesBack) {
    AnimationController* walker = nullptr;
    SceneObject* faller = nullptr;
    LoadScene([&](Scene& s) {
        // The floor box is 1 high and centred at -0.5, so its top lies at y = 0; it reaches from x
        // = -30 to 30, under both characters.
        auto& floor = s.CreateObject("Floor");
        floor.transform().SetPosition({0, -0.5f, 0});
        floor.AddComponent<BoxCollider2D>().SetSize({60, 1});
        auto& pathObject = s.CreateObject("Path");
        pathObject.transform().SetPosition({0, 0, 0});
        auto& path = pathObject.AddComponent<PatrolPath>();
        path.startPosition = {0, 0};
        path.endPosition = {4, 0};

        auto make = [&](const char* name, Vector3 at) -> SceneObject& {
            auto& o = s.CreateObject(name);
            o.transform().SetPosition(at);
            o.AddComponent<Body2D>();
            o.AddComponent<BoxCollider2D>().SetSize({0.4f, 0.4f});
            o.AddComponent<SpriteRenderer>();
            o.AddComponent<Animator>();
            return o;
        };
        // The crab's box is 0.4 high, so at 0.3 its underside starts 0.1 above the floor and it
        // has to land first.
        SceneObject& crab = make("Crab", {0, 0.3f, 0});
        auto& patrol = crab.AddComponent<PatrolWalker>();
        walker = &crab.AddComponent<AnimationController>();
        walker->maxSpeed = 3;
        patrol.character = *walker;
        patrol.path = path;
        patrol.speed = 2;

        auto& spawn = s.CreateObject("Spawn");
        spawn.transform().SetPosition({-5, 2, 0});
        s.CreateObject("GameController").AddComponent<GameController>().model->spawnPoint = spawn;
        auto& zone = s.CreateObject("FallZone");
        // The zone covers x 18 to 22 and y -4 to -2, wholly below the floor's underside at -1. The
        // faller dropped from y = 3 therefore rests on the floor and stays out of the zone until
        // the test puts it there.
        zone.transform().SetPosition({20, -3, 0});
        auto& area = zone.AddComponent<BoxCollider2D>();
        area.SetTrigger(true);
        area.SetSize({4, 2});
        zone.AddComponent<RespawnZone>();
        faller = &make("Faller", {20, 3, 0});
        faller->AddComponent<AnimationController>();
    });
    // Out to the end in 2 s, back by 4 s: the walker keeps close behind its mover (at 2 units a
    // second, two thirds of its top speed, it trails by about two thirds of a unit).
    RunSeconds(2, kStep);
    EXPECT_NEAR(walker->transform().position().x, 3.3f, 0.2f);
    EXPECT_GT(walker->move.x, 0.1f);
    RunSeconds(2, kStep);
    EXPECT_NEAR(walker->transform().position().x, 0.7f, 0.2f);
    EXPECT_LT(walker->move.x, -0.1f);
    // Put below the floor, inside the zone: back at the spawn point.
    faller->GetComponent<AnimationController>()->Teleport({20, -2.5f, 0});
    Frames(2, kStep);
    // Two frames leave time for a little falling after the respawn, hence the wider tolerance in y
    // than in x.
    const Vector3 back = faller->transform().position();
    EXPECT_NEAR(back.x, -5, 0.05f);
    EXPECT_NEAR(back.y, 2, 0.1f);
}

}  // namespace
}  // namespace qw

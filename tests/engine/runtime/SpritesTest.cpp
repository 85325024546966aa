/*
 * Plays short sprite animations on a scene object and checks which sprite its renderer shows as
 * time passes. Build makes a controller with three states and an object that uses it, and Shown
 * steps the clock and notes the sprite's path after each step. Each test calls Build first,
 * because the renderer and animator pointers are null until then. A test that wants another state
 * sets it before the first frame runs.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineTest.h"
#include "platform/Sprites.h"

namespace qw::test {
namespace {

using ::testing::ElementsAre;

Sprite MakeSprite(const std::string& path) {
    return std::make_shared<SpriteAsset>(SpriteAsset{path, 16, 16});
}

class SpritesTest : public EngineTest {
  protected:
    // A token-like object: a renderer and an animator whose two states play four frames at 8 per
    // second (half a second a cycle), one looping and one not.
    void Build(bool flipped) {
        std::vector<Sprite> frames;
        for (int i = 0; i < 4; ++i)
            frames.push_back(MakeSprite("walk" + std::to_string(i) + ".png"));
        controller = std::make_shared<AnimatorController>("Token");
        // Added first, this is the state that plays when no default has been set.
        controller->AddState("Loop", frames, 8);
        controller->AddState("Once", frames, 8, false);
        controller->AddState("Still");
        LoadScene([&](Scene& s) {
            SceneObject& o = s.CreateObject("Token");
            renderer = &o.AddComponent<SpriteRenderer>(MakeSprite("start.png"));
            renderer->SetFlipX(flipped);
            animator = &o.AddComponent<Animator>(controller);
        });
    }
    // The sprite shown after each of `count` quarter-second frames.
    std::vector<std::string> Shown(int count) {
        std::vector<std::string> shown;
        for (int i = 0; i < count; ++i) {
            // A quarter second at 8 frames a second moves the animation on by two frames, so every
            // other sprite is seen.
            Frames(1, 0.25);
            shown.push_back(renderer->sprite()->path);
        }
        return shown;
    }
    // Shared with the animator, so a default state set here after Build still reaches it.
    std::shared_ptr<AnimatorController> controller;
    // Owned by the scene, as the animator is; these pointers are only borrowed.
    SpriteRenderer* renderer = nullptr;
    Animator* animator = nullptr;
};

TEST_F(SpritesTest, LoopingStateCyclesItsFrames) {
    Build(false);
    // The first step shows frame 0, so playing time starts there. Later steps stand at frames 2, 4
    // and 6, which wrap round the four frames to 2, 0 and 2.
    EXPECT_THAT(Shown(4), ElementsAre("walk0.png", "walk2.png", "walk0.png", "walk2.png"));
}

TEST_F(SpritesTest, OnceStateHoldsItsLastFrame) {
    Build(false);
    controller->SetDefaultState("Once");
    // The same positions 0, 2, 4 and 6, but without looping anything past the end stays at frame
    // 3.
    EXPECT_THAT(Shown(4), ElementsAre("walk0.png", "walk2.png", "walk3.png", "walk3.png"));
}

TEST_F(SpritesTest, StateWithoutFramesLeavesTheSpriteAlone) {
    Build(false);
    controller->SetDefaultState("Still");
    EXPECT_THAT(Shown(2), ElementsAre("start.png", "start.png"));
}

TEST_F(SpritesTest, MirroringSurvivesFrameChanges) {
    Build(true);
    // Runs enough steps for the animator to replace the sprite several times, so a flip stored
    // with the sprite would be lost.
    Shown(3);
    EXPECT_TRUE(renderer->flipX());
    renderer->SetFlipX(false);
    Shown(1);
    EXPECT_FALSE(renderer->flipX());
}

}  // namespace
}  // namespace qw::test

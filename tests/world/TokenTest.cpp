/*
 * Drives tokens, their controller and the goal zone through whole frames and checks what a touch
 * leaves behind: the sprite shown, the flags, the sounds and the events. Each test builds its
 * scene with Build, then either moves a kinematic body into a trigger or calls OnPlayerEnter
 * itself, and lets time pass with Frames. With a controller, a touch acts in two stages: the
 * collected flag is set at once, while the sound comes from a scheduled event and is logged in the
 * next frame. The scheduler and the sound log are static, so SetUp clears both.
 */
#include <gmock/gmock.h>

#include <set>
#include <string>
#include <vector>

#include "EngineTest.h"
#include "core/GameController.h"
#include "core/Simulation.h"
#include "platform/Audio.h"
#include "platform/Clock.h"
#include "platform/Physics2D.h"
#include "platform/SceneObject.h"
#include "platform/Sprites.h"
#include "world/GameplayEvents.h"
#include "world/PlayerController.h"
#include "world/TokenController.h"
#include "world/TokenInstance.h"
#include "world/VictoryZone.h"

namespace qw {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// Every call makes new assets, so frames of two lists never compare equal, even under the same
// name. A count of 0 gives an empty list.
std::vector<Sprite> MakeFrames(const std::string& name, int count) {
    std::vector<Sprite> frames;
    for (int i = 0; i < count; ++i)
        frames.push_back(std::make_shared<SpriteAsset>(
            SpriteAsset{name + "_" + std::to_string(i) + ".png", 32, 32}));
    return frames;
}

// The index of the frame `renderer` shows in `frames`, or -1.
int FrameIndex(const SpriteRenderer& renderer, const std::vector<Sprite>& frames) {
    for (std::size_t i = 0; i < frames.size(); ++i)
        if (renderer.sprite() == frames[i]) return static_cast<int>(i);
    return -1;
}

// Tokens at x = 0, 3, 6, ... on the side plane with 8 idle and 4 collected frames, a goal zone at
// x = 20, the scheduler's controller, and a player (a kinematic body with a disabled
// PlayerController) far away at x = -10.
class Tokens : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        Simulation::ResetForTests();
        AudioSource::ClearClipsPlayedAtPoint();
    }

    // Tests fill this with designated initializers, which must follow the order of these fields.
    struct Options {
        int tokens = 2;
        bool controller = true;
        bool randomStart = false;
        int idleFrames = 8;
        int hiddenTokens = 0;  // shown tokens first, then these hidden ones
    };

    // Shown tokens take the first indices in the tokens list and hidden ones follow: two shown and
    // one hidden put the hidden one at index 2 and x = 6. The pointers kept here belong to the
    // loaded scene.
    void Build(const Options& o) {
        idle = MakeFrames("idle", o.idleFrames);
        collectedFrames = MakeFrames("collected", 4);
        LoadScene([&](Scene& s) {
            s.CreateObject("GameController").AddComponent<GameController>();
            auto& root = s.CreateObject("Tokens");
            for (int i = 0; i < o.tokens + o.hiddenTokens; ++i) {
                auto& t = root.CreateChild("Token" + std::to_string(i));
                t.transform().SetPosition({3.0f * i, 0, 0});
                t.AddComponent<SpriteRenderer>();
                auto& area = t.AddComponent<CircleCollider2D>();
                area.SetRadius(0.4f);
                area.SetTrigger(true);
                auto& token = t.AddComponent<TokenInstance>();
                token.idleAnimation = idle;
                token.collectedAnimation = collectedFrames;
                token.randomAnimationStartTime = o.randomStart;
                token.tokenCollectAudio = clip;
                tokens.push_back(&token);
                // Hidden only once its components are set up, so it differs from a shown token in
                // nothing but its active state.
                if (i >= o.tokens) t.SetActive(false);
            }
            if (o.controller)
                controller = &s.CreateObject("TokenController").AddComponent<TokenController>();

            auto& goal = s.CreateObject("Goal");
            goal.transform().SetPosition({20, 0, 0});
            goal.AddComponent<BoxCollider2D>().SetTrigger(true);
            goal.AddComponent<VictoryZone>();

            player = &MakeToucher(s, "Player");
            player->AddComponent<PlayerController>().SetEnabled(false);
            stranger = &MakeToucher(s, "Stranger");
        });
    }
    // Starts out of reach of every token: the circles have radii 0.4 and 0.3, so a touch needs
    // centres within 0.7, and the nearest token is 10 away.
    static SceneObject& MakeToucher(Scene& s, const char* name) {
        auto& o = s.CreateObject(name);
        o.transform().SetPosition({-10, 0, 0});
        o.AddComponent<Body2D>().SetKinematic(true);
        o.AddComponent<CircleCollider2D>().SetRadius(0.3f);
        return o;
    }
    // Jumps the body to x without passing the places between. The trigger reacts in a frame run
    // afterwards.
    static void MoveTo(SceneObject& o, float x) { o.GetComponent<Body2D>()->SetPosition({x, 0}); }
    // Gives -1 while the token shows a frame of another list, which is how tests tell the idle
    // loop from the collected animation.
    int ShownFrame(int token, const std::vector<Sprite>& frames) const {
        return FrameIndex(*tokens[static_cast<std::size_t>(token)]->GetComponent<SpriteRenderer>(),
                          frames);
    }
    // Frames until the controller's next animation step has shown something new.
    void NextStep() {
        // Watches token 0 only. At twelve steps a second and 60 frames a second a step takes about
        // 5 frames, so 20 is ample. If nothing changes, it returns anyway and the caller's checks
        // fail.
        const Sprite before = tokens[0]->GetComponent<SpriteRenderer>()->sprite();
        for (int i = 0; i < 20; ++i) {
            Frames(1, kFrame);
            if (tokens[0]->GetComponent<SpriteRenderer>()->sprite() != before) return;
        }
    }
    static std::size_t Sounds() { return AudioSource::ClipsPlayedAtPoint().size(); }

    AudioClip clip = std::make_shared<AudioClipAsset>(AudioClipAsset{"coin.wav", 0.2f});
    std::vector<Sprite> idle, collectedFrames;
    std::vector<TokenInstance*> tokens;
    TokenController* controller = nullptr;
    SceneObject* player = nullptr;
    SceneObject* stranger = nullptr;
};

TEST_F(Tokens, AnimateTogetherAtTwelveFramesASecondAndStandStillWhilePaused) {
    Build({});
    // A scene loaded late in the run: the controller first catches up, one step a frame.
    Frames(30, kFrame);
    // Counts the frames in which token 0 changed its sprite and checks in each that token 1 shows
    // the same index.
    const auto changes = [&](double seconds) {
        int steps = 0;
        Sprite last = tokens[0]->GetComponent<SpriteRenderer>()->sprite();
        // Rounded, because seconds / kFrame may land just below a whole number and a plain cast
        // would drop a frame.
        for (long i = 0; i < std::lround(seconds / kFrame); ++i) {
            Frames(1, kFrame);
            const Sprite now = tokens[0]->GetComponent<SpriteRenderer>()->sprite();
            if (now != last) ++steps;
            last = now;
            EXPECT_EQ(ShownFrame(0, idle), ShownFrame(1, idle));
        }
        return steps;
    };
    // Two seconds at twelve steps a second make 24. The bounds leave room for where in a step the
    // count begins and ends.
    const int steps = changes(2);
    EXPECT_GE(steps, 22);
    EXPECT_LE(steps, 25);
    Clock::SetTimeScale(0);
    EXPECT_EQ(changes(1), 0);
    Clock::SetTimeScale(1);
    EXPECT_GT(changes(0.5), 4);
}

TEST_F(Tokens, ACollectedTokenShowsItsFourFramesThenGoes) {
    Build({});
    Frames(2, kFrame);
    tokens[0]->OnPlayerEnter(*player->GetComponent<PlayerController>());
    EXPECT_TRUE(tokens[0]->collected);
    std::vector<int> shown;
    for (int i = 0; i < 4; ++i) {
        NextStep();
        shown.push_back(ShownFrame(0, collectedFrames));
        // The token goes inactive in the same step that shows its last frame, so it is still
        // active after frames 0 to 2 and gone after frame 3.
        EXPECT_EQ(tokens[0]->sceneObject().activeSelf(), i < 3) << "after frame " << i;
    }
    EXPECT_THAT(shown, testing::ElementsAre(0, 1, 2, 3));
    // The other token goes on with its idle loop.
    EXPECT_GE(ShownFrame(1, idle), 0);
    EXPECT_TRUE(tokens[1]->sceneObject().activeSelf());
}

TEST_F(Tokens, ThePlayerPicksUpOnceAndTheSoundPlaysAtTheToken) {
    Build({});
    Frames(2, kFrame);
    // Token 1 stands at x = 3, so this touch goes through the physics trigger.
    MoveTo(*player, 3);
    Frames(1, kFrame);
    EXPECT_TRUE(tokens[1]->collected);
    Frames(1, kFrame);
    ASSERT_EQ(Sounds(), 1u);
    EXPECT_EQ(AudioSource::ClipsPlayedAtPoint()[0].clip, clip);
    EXPECT_EQ(AudioSource::ClipsPlayedAtPoint()[0].position, (Vector3{3, 0, 0}));
    // Touched again while its collected animation plays: nothing.
    MoveTo(*player, -10);
    Frames(1, kFrame);
    MoveTo(*player, 3);
    Frames(3, kFrame);
    EXPECT_EQ(Sounds(), 1u);
}

// The stranger has the same body and collider as the player, so the lacking PlayerController is
// the one difference that can matter.
TEST_F(Tokens, AnyoneWithoutAPlayerControllerIsIgnored) {
    Build({});
    Frames(2, kFrame);
    MoveTo(*stranger, 0);
    MoveTo(*stranger, 20);
    Frames(5, kFrame);
    EXPECT_FALSE(tokens[0]->collected);
    EXPECT_EQ(Sounds(), 0u);
    EXPECT_EQ(Simulation::IdleCount<PlayerEnteredVictoryZone>(), 0u);
}

TEST_F(Tokens, TwoTokensTouchedInOneFrameBothSoundAtTheNextPass) {
    Build({});
    Frames(2, kFrame);
    auto& pc = *player->GetComponent<PlayerController>();
    tokens[0]->OnPlayerEnter(pc);
    tokens[1]->OnPlayerEnter(pc);
    EXPECT_EQ(Sounds(), 0u);
    Frames(1, kFrame);
    ASSERT_EQ(Sounds(), 2u);
    // A set, so the test does not depend on which of the two sounds plays first.
    std::set<float> places;
    for (const auto& p : AudioSource::ClipsPlayedAtPoint()) places.insert(p.position.x);
    EXPECT_EQ(places, (std::set<float>{0, 3}));
}

// The start frames are read straight after the load, before any frame runs. With even draws,
// twelve tokens would all get the same one of 6 frames about once in 360 million runs, so more
// than one distinct value is a fair demand.
TEST_F(Tokens, RandomStartFramesSpreadOverTheIdleAnimation) {
    Build({.tokens = 12, .randomStart = true, .idleFrames = 6});
    std::set<int> starts;
    for (TokenInstance* t : tokens) {
        EXPECT_GE(t->frame, 0);
        EXPECT_LT(t->frame, 6);
        starts.insert(t->frame);
    }
    EXPECT_GT(starts.size(), 1u);
}

TEST_F(Tokens, WithAnEmptyListTheControllerFindsTheShownTokensOnly) {
    Build({.tokens = 2, .hiddenTokens = 1});
    ASSERT_EQ(controller->tokens.size(), 2u);
    EXPECT_EQ(tokens[0]->tokenIndex, 0);
    EXPECT_EQ(tokens[1]->tokenIndex, 1);
    EXPECT_EQ(tokens[2]->tokenIndex, -1);
    // Showing the token later does not add it to the controller's list: after 30 frames it still
    // has no sprite.
    tokens[2]->sceneObject().SetActive(true);
    Frames(30, kFrame);
    EXPECT_GE(ShownFrame(0, idle), 0);
    EXPECT_EQ(tokens[2]->GetComponent<SpriteRenderer>()->sprite(), nullptr);
}

// The collected flag is set only when a controller is there, so without one each touch counts as
// the first: three touches, three sounds. The frame inside the loop lets each scheduled sound
// play.
TEST_F(Tokens, WithoutAControllerEveryTouchSoundsAndTheTokenStays) {
    Build({.controller = false});
    Frames(2, kFrame);
    auto& pc = *player->GetComponent<PlayerController>();
    for (int i = 0; i < 3; ++i) {
        tokens[0]->OnPlayerEnter(pc);
        Frames(1, kFrame);
    }
    EXPECT_FALSE(tokens[0]->collected);
    EXPECT_EQ(Sounds(), 3u);
    EXPECT_TRUE(tokens[0]->sceneObject().activeSelf());
}

// An empty idle list has no valid index, so the renderer must keep its null sprite and the token
// must stay active.
TEST_F(Tokens, ATokenWithNoFramesIsSkipped) {
    Build({.idleFrames = 0});
    Frames(30, kFrame);
    EXPECT_EQ(tokens[0]->GetComponent<SpriteRenderer>()->sprite(), nullptr);
    EXPECT_TRUE(tokens[0]->sceneObject().activeSelf());
}

TEST_F(Tokens, TheGoalZoneSchedulesAnEventForEveryEntry) {
    Build({});
    int arrivals = 0;
    PlayerEnteredVictoryZone::OnExecute = [&](PlayerEnteredVictoryZone& ev) {
        ++arrivals;
        EXPECT_EQ(ev.victoryZone.get(), Object("Goal").GetComponent<VictoryZone>());
    };
    Frames(2, kFrame);
    for (int i = 0; i < 2; ++i) {
        MoveTo(*player, 20);
        Frames(2, kFrame);
        // The player has to leave the zone, with frames run outside, before the next move can
        // count as a new entry.
        MoveTo(*player, -10);
        Frames(2, kFrame);
    }
    EXPECT_EQ(arrivals, 2);
}

}  // namespace
}  // namespace qw

/*
 * Checks the close-up button, parallax, foliage, the footstep-like clip player and the free flight
 * by running scripted frames and reading the resulting camera, transform, shader, sound and cursor
 * state. Fixtures build a small scene, keep raw pointers into it and step time with Frames or
 * RunSeconds. Input goes through ScriptedInput, where a key pressed by a test goes down in the
 * following frame, so a frame must run before its effect can be read. Time-driven effects are
 * checked after given spans and under pause, while flight is checked per frame.
 */
#include <gmock/gmock.h>

#include <memory>
#include <string>
#include <vector>

#include "EngineTest.h"
#include "engine/runtime/ScriptedInput.h"
#include "platform/Audio.h"
#include "platform/Camera.h"
#include "platform/Clock.h"
#include "platform/Input.h"
#include "platform/Joystick.h"
#include "platform/SceneObject.h"
#include "platform/Sprites.h"
#include "world/ButtonHandler.h"
#include "world/Flythrough.h"
#include "world/FlythroughToggle.h"
#include "world/FoliageInteractor.h"
#include "world/ParallaxLayer.h"
#include "world/PlayAudioClip.h"

namespace qw {
namespace {

using testing::Contains;
using testing::ElementsAre;

// 50 frames make a second, so one frame moves a one-second zoom by 2 percent.
constexpr double kFrame = 0.02;

// A main camera driven by a follow camera of size 2 (with or without its framing component), the
// joystick layer, the extra panel and the close-up button.
class CloseUp : public test::EngineTest {
  protected:
    // Runs one frame so the button's start-up work is done, then empties the log so a test reads
    // only the lines its own clicks cause.
    void Build(bool framing = true) {
        LoadScene([&, framing](Scene& s) {
            s.CreateObject("Main Camera").AddComponent<Camera>();
            auto& rig = s.CreateObject("FollowCamera");
            follow = &rig.AddComponent<FollowCamera>();
            follow->SetOrthographicSize(2);
            if (framing) rig.AddComponent<CameraFraming>();
            auto& canvas = s.CreateObject("Canvas");
            joystick = &canvas.CreateChild("JoystickPanel");
            // Starts hidden while the panel starts shown, the reverse of what the first frame must
            // leave, so the first test sees a real change.
            joystick->SetActive(false);
            panel = &canvas.CreateChild("CloseUpPanel");
            handler = &canvas.CreateChild("CloseUpButton").AddComponent<ButtonHandler>();
            handler->Joystick = joystick;
            handler->virtualCamera = follow;
            handler->newCanvas = panel;
        });
        Frames(1, kFrame);
        TakeLog();
    }
    float size() const { return follow->orthographicSize(); }
    // Only for scenes built with framing. Without that component framing() is null and this would
    // dereference it.
    Vector3 offset() const { return follow->framing()->framingOffset(); }

    FollowCamera* follow = nullptr;
    SceneObject* joystick = nullptr;
    SceneObject* panel = nullptr;
    ButtonHandler* handler = nullptr;
};

TEST_F(CloseUp, TheFirstFrameShowsTheJoystickAndHidesThePanel) {
    Build();
    EXPECT_TRUE(joystick->activeSelf());
    EXPECT_FALSE(panel->activeSelf());
}

TEST_F(CloseUp, AClickZoomsToFiveOverOneSecondAndReframes) {
    Build();
    handler->OnButtonClick();
    // The click itself leaves the size alone; the zoom begins with the frames that follow. The
    // offset, by contrast, jumps at once.
    EXPECT_FLOAT_EQ(size(), 2);
    EXPECT_EQ(offset(), (Vector3{5, 0, 0}));
    EXPECT_FALSE(joystick->activeSelf());
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_THAT(TakeLog(), ElementsAre("info: Tombol diklik!",
                                       "info: Posisi Tracked Object diubah menjadi: (5, 0, 0)",
                                       "info: Canvas baru ditampilkan."));
    RunSeconds(0.5, kFrame);
    // Halfway from 2 to 5 is 3.5. The tolerance is a little over one frame's change, 3 * 0.02 =
    // 0.06, so being one frame early or late still passes.
    EXPECT_NEAR(size(), 3.5f, 0.07f);
    RunSeconds(0.6, kFrame);
    EXPECT_FLOAT_EQ(size(), 5);
}

// The zoom must use game time. Half a second is done before the pause and two real seconds pass
// during it, so 0.6 s more is enough to finish only if the earlier progress was kept.
TEST_F(CloseUp, TheZoomStandsStillWhilePaused) {
    Build();
    handler->OnButtonClick();
    RunSeconds(0.5, kFrame);
    Clock::SetTimeScale(0);
    // That frame still writes the step the last running frame took.
    Frames(1, kFrame);
    const float halfway = size();
    RunSeconds(2, kFrame);
    EXPECT_FLOAT_EQ(size(), halfway);
    Clock::SetTimeScale(1);
    RunSeconds(0.6, kFrame);
    EXPECT_FLOAT_EQ(size(), 5);
}

TEST_F(CloseUp, BackAfterTheZoomResetsAtOnceButKeepsTheFraming) {
    Build();
    handler->OnButtonClick();
    RunSeconds(1.2, kFrame);
    TakeLog();
    handler->OnBackButtonClick();
    EXPECT_FLOAT_EQ(size(), 2);
    EXPECT_TRUE(joystick->activeSelf());
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(offset(), (Vector3{5, 0, 0}));
    EXPECT_THAT(TakeLog(), ElementsAre("info: Back button clicked!", "info: New Canvas hidden.",
                                       "info: Camera settings reset."));
    // A full second more shows that no zoom is left running that would pull the size away from 2.
    RunSeconds(1, kFrame);
    EXPECT_FLOAT_EQ(size(), 2);
}

// The zoom works out the size from the time passed, not from the current size. After 0.4 s it
// stands near 2 + 3 * 0.4 = 3.2; Back writes 2, and the next frame writes about 3.26 again. A step
// added to the reset size would give only 2.06, which the check for more than 3 rules out.
TEST_F(CloseUp, BackDuringTheZoomIsOverriddenByTheZoomGoingOn) {
    Build();
    handler->OnButtonClick();
    RunSeconds(0.4, kFrame);
    handler->OnBackButtonClick();
    EXPECT_FLOAT_EQ(size(), 2);
    Frames(1, kFrame);
    EXPECT_GT(size(), 3);
    RunSeconds(1, kFrame);
    EXPECT_FLOAT_EQ(size(), 5);
}

// The error does not stop the click halfway: the zoom still reaches 5, and no framing component is
// added to make up for the lacking one.
TEST_F(CloseUp, ACameraWithoutFramingStillZoomsAndLogsAnError) {
    Build(false);
    handler->OnButtonClick();
    EXPECT_THAT(TakeLog(),
                Contains("error: Komponen framing tidak ditemukan pada kamera virtual!"));
    RunSeconds(1.1, kFrame);
    EXPECT_FLOAT_EQ(size(), 5);
    EXPECT_EQ(follow->framing(), nullptr);
}

class ViewEffects : public test::EngineTest {
  protected:
    // The log of played clips is static, so it is emptied for the counts to start at zero.
    void SetUp() override {
        EngineTest::SetUp();
        AudioSource::ClearClipsPlayedAtPoint();
    }
};

// The layer's position is the camera's, multiplied axis by axis: (4, 2, -10) times (0.5, 0.5, 1)
// gives (2, 1, -10), and (10, -4, -10) gives (5, -2, -10). A scale of 1 on z keeps the layer at
// the camera's depth.
TEST_F(ViewEffects, AParallaxLayerTakesItsShareOfTheCameraPosition) {
    SceneObject* camera = nullptr;
    SceneObject* layer = nullptr;
    LoadScene([&](Scene& s) {
        camera = &s.CreateObject("Main Camera");
        camera->AddComponent<Camera>();
        camera->transform().SetPosition({4, 2, -10});
        layer = &s.CreateObject("Layer");
        layer->AddComponent<ParallaxLayer>().movementScale = {0.5f, 0.5f, 1};
    });
    Frames(1, kFrame);
    EXPECT_EQ(layer->transform().position(), (Vector3{2, 1, -10}));
    camera->transform().SetPosition({10, -4, -10});
    Frames(1, kFrame);
    EXPECT_EQ(layer->transform().position(), (Vector3{5, -2, -10}));
}

TEST_F(ViewEffects, FoliageReadsTheCarriersPlaceRadiusAndStrength) {
    SceneObject* actor = nullptr;
    LoadScene([&](Scene& s) {
        actor = &s.CreateObject("Player");
        actor->transform().SetPosition({1, 2, 3});
        auto& foliage = actor->AddComponent<FoliageInteractor>();
        foliage.interactRadius = 3;
        foliage.interactStrength = 40;
    });
    Frames(1, kFrame);
    EXPECT_FLOAT_EQ(ShaderGlobals::GetFloat("_InteractionRadius"), 3);
    EXPECT_FLOAT_EQ(ShaderGlobals::GetFloat("_InteractionStrength"), 40);
    EXPECT_EQ(ShaderGlobals::GetVector("_ActorPosition"), (Vector4{1, 2, 3, 0}));
    // Moving the carrier shows that the position is sent again after the first frame. The fourth
    // component stays 0.
    actor->transform().SetPosition({-4, 0, 7});
    Frames(1, kFrame);
    EXPECT_EQ(ShaderGlobals::GetVector("_ActorPosition"), (Vector4{-4, 0, 7, 0}));
}

// One row of the table below. The name becomes part of the test's name, so it may hold only
// letters, digits and underscores.
struct ClipTiming {
    const char* name;
    float modulus;
    std::size_t plays;  // over 3.3 cycles, leaving and entering the state once after 2.5
    std::size_t playsAfterRevisit;
};

class PlayAudioClipTimes : public ViewEffects, public testing::WithParamInterface<ClipTiming> {};

// A looping state of 1 s with the behaviour at t 0.5; after 3.3 s the state is left for another
// one and entered again.
TEST_P(PlayAudioClipTimes, PlaysAsTheModulusSays) {
    const ClipTiming& timing = GetParam();
    const AudioClip clip = std::make_shared<AudioClipAsset>(AudioClipAsset{"step.wav", 0.1f});
    Animator* animator = nullptr;
    LoadScene([&](Scene& s) {
        auto machine = std::make_shared<AnimatorController>("Walker");
        machine->AddBool("away");
        machine->AddState("Walk", 1, true).AddBehaviour<PlayAudioClip>([&](PlayAudioClip& b) {
            b.clip = clip;
            b.modulus = timing.modulus;
        });
        machine->AddState("Rest", 1, true);
        machine->AddTransition("Walk", "Rest").WhenTrue("away");
        machine->AddTransition("Rest", "Walk").WhenFalse("away");
        auto& o = s.CreateObject("Walker");
        o.transform().SetPosition({2, 0, 1});
        animator = &o.AddComponent<Animator>(machine);
    });
    RunSeconds(3.3, kFrame);
    // Refers to the log itself, so the second size check also counts what is played after the
    // return.
    const auto& played = AudioSource::ClipsPlayedAtPoint();
    EXPECT_EQ(played.size(), timing.plays);
    // Fatal, because the next lines read the first entry.
    ASSERT_FALSE(played.empty());
    EXPECT_EQ(played[0].clip, clip);
    EXPECT_EQ(played[0].position, (Vector3{2, 0, 1}));
    animator->SetBool("away", true);
    Frames(3, kFrame);
    animator->SetBool("away", false);
    RunSeconds(0.8, kFrame);
    EXPECT_EQ(played.size(), timing.playsAfterRevisit);
}

INSTANTIATE_TEST_SUITE_P(PlayAudioClip, PlayAudioClipTimes,
                         testing::Values(ClipTiming{"ModulusZeroOncePerVisit", 0, 1, 2},
                                         ClipTiming{"ModulusOneOncePerLoop", 1, 3, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

// A flythrough on the camera with a sun; the keys held by a test go down in the next frame.
class Flying : public ViewEffects {
  protected:
    // The camera is in perspective, since the field of view is under test. The final frame lets
    // the flythrough apply its start values before a test reads them.
    void Build() {
        LoadScene([&](Scene& s) {
            sun = &s.CreateObject("Sun");
            auto& o = s.CreateObject("Main Camera");
            camera = &o.AddComponent<Camera>();
            camera->SetOrthographic(false);
            fly = &o.AddComponent<Flythrough>();
            fly->sun = sun;
            fly->mycamera = camera;
            fly->defaultFov = 50;
            fly->sunX = 40;
            fly->sunY = 10;
        });
        Frames(1, kFrame);
    }
    Vector3 position() const { return camera->transform().position(); }
    void Hold(Key key) { engine::ScriptedInput::HoldKey(key); }
    void Release(Key key) { engine::ScriptedInput::ReleaseKey(key); }

    SceneObject* sun = nullptr;
    Camera* camera = nullptr;
    Flythrough* fly = nullptr;
};

TEST_F(Flying, TheFirstFrameSetsTheFieldOfViewAndConfinesAndHidesTheCursor) {
    Build();
    EXPECT_FLOAT_EQ(camera->fieldOfView(), 50);
    EXPECT_TRUE(Input::CursorConfined());
    EXPECT_FALSE(Input::CursorVisible());
}

// The keys are held together, and perFrame is the move expected from one frame of any length.
struct Flight {
    const char* name;
    std::vector<Key> keys;
    Vector3 perFrame;
};

class FlyingMoves : public Flying, public testing::WithParamInterface<Flight> {};

// The same distance a frame, however long the frames are.
TEST_P(FlyingMoves, PerFrameNotPerSecond) {
    const Flight& flight = GetParam();
    Build();
    for (Key key : flight.keys) Hold(key);
    Frames(1, kFrame);  // the keys go down
    // Read after the frame in which the keys go down, so only the two frames below are measured.
    const Vector3 start = position();
    // One short and one long frame must together give exactly two equal steps. A move scaled by
    // time would make the second five times the first.
    Frames(1, 0.01);
    Frames(1, 0.05);
    const Vector3 moved = position() - start;
    EXPECT_NEAR(moved.x, 2 * flight.perFrame.x, 1e-5f);
    EXPECT_NEAR(moved.y, 2 * flight.perFrame.y, 1e-5f);
    EXPECT_NEAR(moved.z, 2 * flight.perFrame.z, 1e-5f);
}

// A plain step is 0.07, with Shift 0.3 and with Alt 2. Two axes at once divide each by 1.5, about
// 0.047. Up and down scale the step once more, giving 0.07 * 0.07 = 0.0049 and 0.07 * 0.06 =
// 0.0042.
INSTANTIATE_TEST_SUITE_P(
    Flythrough, FlyingMoves,
    testing::Values(Flight{"Forward", {Key::W}, {0, 0, 0.07f}},
                    Flight{"Right", {Key::D}, {0.07f, 0, 0}},
                    Flight{"RunForward", {Key::W, Key::LeftShift}, {0, 0, 0.3f}},
                    Flight{"DashBack", {Key::S, Key::LeftAlt}, {0, 0, -2}},
                    Flight{"BothAxesSlowed", {Key::W, Key::D}, {0.07f / 1.5f, 0, 0.07f / 1.5f}},
                    Flight{"Up", {Key::Space}, {0, 0.07f * 0.07f, 0}},
                    Flight{"Down", {Key::LeftControl}, {0, -0.07f * 0.06f, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Flying, TurnsTheSunAndChangesTheFieldOfView) {
    Build();
    Hold(Key::E);
    Hold(Key::B);
    // Eleven held frames turn the sun by 0.1 degrees each and widen the view by 0.3 each: 1.1
    // degrees and 53.3. The frame after the release must add nothing.
    Frames(11, kFrame);
    Release(Key::E);
    Release(Key::B);
    Frames(1, kFrame);
    // The sun starts unturned and looks along z, so after a turn about the vertical axis the x of
    // its forward direction is the sine of the angle.
    const Vector3 turned = sun->transform().rotation().Rotate({0, 0, 1});
    EXPECT_NEAR(turned.x, std::sin(1.1f * 3.14159265f / 180), 1e-4f);
    EXPECT_NEAR(camera->fieldOfView(), 50 + 11 * 0.3f, 1e-3f);

    engine::ScriptedInput::TapKey(Key::T);
    engine::ScriptedInput::TapKey(Key::N);
    Frames(1, kFrame);
    // The reset goes to the configured angles, sunX 40 and sunY 10, not to the unturned state the
    // sun had in the scene.
    const Quaternion reset = Quaternion::Euler(40, 10, 0);
    const Quaternion now = sun->transform().rotation();
    EXPECT_NEAR(now.x, reset.x, 1e-6f);
    EXPECT_NEAR(now.y, reset.y, 1e-6f);
    EXPECT_NEAR(now.w, reset.w, 1e-6f);
    EXPECT_FLOAT_EQ(camera->fieldOfView(), 50);
}

// F2 starts a flythrough in place of the follow camera with the joystick resting; F2 again gives
// everything back.
TEST_F(Flying, F2TogglesTheFlythroughAndGivesTheViewBack) {
    FollowCamera* follow = nullptr;
    Joystick* joystick = nullptr;
    FlythroughToggle* toggle = nullptr;
    LoadScene([&](Scene& s) {
        auto& rig = s.CreateObject("MainCamera");
        camera = &rig.AddComponent<Camera>();
        camera->SetOrthographic(false);
        camera->SetFieldOfView(40);
        follow = &rig.AddComponent<FollowCamera>();
        joystick = &s.CreateObject("Canvas").CreateChild("Joystick").AddComponent<Joystick>();
        sun = &s.CreateObject("Sun");
        toggle = &s.CreateObject("Flythrough").AddComponent<FlythroughToggle>();
        toggle->camera = camera;
        toggle->follow = follow;
        toggle->joystick = joystick;
        toggle->sun = sun;
    });
    Frames(2, kFrame);
    engine::ScriptedInput::TapKey(Key::F2);
    Frames(2, kFrame);
    ASSERT_TRUE(toggle->flying());
    EXPECT_NE(camera->GetComponent<Flythrough>(), nullptr);
    EXPECT_FALSE(follow->enabled());
    EXPECT_FALSE(joystick->enabled());
    EXPECT_TRUE(Input::CursorConfined());
    EXPECT_FALSE(Input::CursorVisible());
    // Starting to fly must not change the field of view, so the 40 set on the camera still holds.
    EXPECT_FLOAT_EQ(camera->fieldOfView(), 40);
    Hold(Key::B);
    Frames(5, kFrame);
    Release(Key::B);
    EXPECT_GT(camera->fieldOfView(), 40);
    // The mouse turns the view while flying.
    const Vector3 ahead = camera->transform().rotation().Rotate({0, 0, 1});
    engine::ScriptedInput::MoveMouse({300, 0});
    Frames(30, kFrame);
    // Thirty frames give the smoothed look time to follow. From straight ahead, an x of 0.5 means
    // a turn of 30 degrees.
    EXPECT_GT(camera->transform().rotation().Rotate({0, 0, 1}).x, ahead.x + 0.5f);

    engine::ScriptedInput::TapKey(Key::F2);
    Frames(2, kFrame);
    EXPECT_FALSE(toggle->flying());
    EXPECT_EQ(camera->GetComponent<Flythrough>(), nullptr);
    EXPECT_TRUE(follow->enabled());
    EXPECT_TRUE(joystick->enabled());
    EXPECT_FALSE(Input::CursorConfined());
    EXPECT_TRUE(Input::CursorVisible());
    EXPECT_FLOAT_EQ(camera->fieldOfView(), 40);
    // The mouse look that came with the flight must go too, or it would keep turning the camera
    // after landing.
    EXPECT_EQ(camera->GetComponent<SmoothMouseLook>(), nullptr);
    const Vector3 backAhead = camera->transform().rotation().Rotate({0, 0, 1});
    EXPECT_NEAR(backAhead.x, ahead.x, 1e-5f);
    EXPECT_NEAR(backAhead.z, ahead.z, 1e-5f);
}

}  // namespace
}  // namespace qw

/*
 * Tests the pause panel, the volume setting, the frame rate label, the menu key and the switch
 * that silences the log, each in a scene of one or two objects. Much of what they change is global
 * rather than part of a scene: the clock's time scale, the listener's volume and the log output.
 * Tests therefore set such a value before building the scene that reads it, step frames with
 * chosen lengths and compare exact label texts or log lines.
 */
#include <gmock/gmock.h>

#include <cmath>
#include <string>
#include <vector>

#include "EngineTest.h"
#include "engine/runtime/EngineLog.h"
#include "engine/runtime/Runtime.h"
#include "engine/runtime/ScriptedInput.h"
#include "menus/FPSDisplay.h"
#include "menus/LoggerManager.h"
#include "menus/MetaGameController.h"
#include "menus/Pause.h"
#include "menus/VolumeControl.h"
#include "platform/Audio.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/Ui.h"

namespace qw {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

class PauseTest : public test::EngineTest {
  protected:
    // The panel starts hidden, as nothing is paused yet, and one frame lets the component start
    // before a test calls it.
    void Build() {
        LoadScene([this](Scene& s) {
            SceneObject& panel = s.CreateObject("PausePanel");
            panel.SetActive(false);
            pause = &s.CreateObject("Pause").AddComponent<Pause>();
            pause->pauseMenuUI = panel;
        });
        Frames(1);
    }
    Pause* pause = nullptr;
};

TEST_F(PauseTest, PauseStopsGameTimeAndResumeRestartsIt) {
    Build();
    pause->PauseGame();
    EXPECT_TRUE(Shown("PausePanel"));
    EXPECT_EQ(Clock::TimeScale(), 0);
    const double before = Clock::TimeAsDouble();
    // The frames still run while paused; only game time must not move.
    Frames(10);
    EXPECT_EQ(Clock::TimeAsDouble(), before);
    pause->ResumeGame();
    EXPECT_FALSE(Shown("PausePanel"));
    EXPECT_EQ(Clock::TimeScale(), 1);
    Frames(1);
    EXPECT_GT(Clock::TimeAsDouble(), before);
}

TEST_F(PauseTest, ResumeWithoutAPauseSetsTheTimeScaleToOne) {
    Build();
    Clock::SetTimeScale(0.5f);
    Object("PausePanel").SetActive(true);
    // Resuming writes 1 and does not bring back the 0.5 that was set before.
    pause->ResumeGame();
    EXPECT_EQ(Clock::TimeScale(), 1);
    EXPECT_FALSE(Shown("PausePanel"));
}

// The time scale belongs to the clock and not to the scene, so whoever leaves a paused scene has
// to resume first or the next scene starts frozen.
TEST_F(PauseTest, LoadingASceneKeepsTheTimeScale) {
    Build();
    pause->PauseGame();
    SceneManager::RegisterScene("Other", [](Scene&) {});
    SceneManager::LoadScene("Other");
    Frames(1);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Other");
    EXPECT_EQ(Clock::TimeScale(), 0);
}

// A step lands on a whole tenth: from 0.75 the next louder value is 0.9, not 0.85. Two more
// presses reach 1 and stay there. Twelve quieter presses from 1 need ten to reach 0, and the last
// two change nothing.
TEST_F(PauseTest, TheSoundSettingStepsByTenthsBetweenSilenceAndFull) {
    TextLabel* label = nullptr;
    VolumeControl* volume = nullptr;
    AudioListener::SetVolume(0.75f);
    LoadScene([&](Scene& s) {
        SceneObject& page = s.CreateObject("Page");
        label = &page.CreateChild("VolumeText").AddComponent<TextLabel>("");
        volume = &page.AddComponent<VolumeControl>();
        volume->volumeText = *label;
    });
    EXPECT_EQ(label->text(), "Sound: 75%");  // shown as it is when the page opens
    volume->Louder();
    EXPECT_EQ(label->text(), "Sound: 90%");  // back on whole tenths
    volume->Louder();
    volume->Louder();
    EXPECT_FLOAT_EQ(AudioListener::volume(), 1);
    EXPECT_EQ(label->text(), "Sound: 100%");
    for (int i = 0; i < 12; ++i) volume->Quieter();
    EXPECT_EQ(AudioListener::volume(), 0);
    EXPECT_EQ(label->text(), "Sound: 0%");
    // The listener keeps its own range, whoever sets it: after NaN the volume reads 0 and not NaN,
    // and 3 is cut to 1.
    AudioListener::SetVolume(std::nanf(""));
    EXPECT_EQ(AudioListener::volume(), 0);
    AudioListener::SetVolume(3);
    EXPECT_EQ(AudioListener::volume(), 1);
}

class FpsTest : public test::EngineTest {
  protected:
    void Build() {
        LoadScene([this](Scene& s) {
            SceneObject& hud = s.CreateObject("Hud");
            label = &hud.CreateChild("FPSText").AddComponent<TextLabel>("");
            hud.AddComponent<FPSDisplay>().fpsText = *label;
        });
    }
    TextLabel* label = nullptr;
};

TEST_F(FpsTest, TwoHundredFramesASecondShowTheCapFromTheStart) {
    Build();
    // The average climbs from 0 towards 0.005 s, which is 200 frames a second at its slowest, so
    // the cap of 60 holds in each frame. The fatal check stops at the first wrong frame.
    for (int frame = 1; frame <= 100; ++frame) {
        Frames(1, 1.0 / 200);
        ASSERT_EQ(label->text(), "FPS: 60") << "frame " << frame;
    }
    EXPECT_EQ(Clock::TargetFrameRate(), 60);
}

TEST_F(FpsTest, ASteadyTenthOfASecondApproachesElevenFromAbove) {
    Build();
    struct Case {
        int frame;
        const char* text;
    };
    // The average starts at 0 and approaches 0.1 s from below; the value is rounded up.
    const Case cases[] = {{1, "FPS: 60"},  {2, "FPS: 53"},  {10, "FPS: 16"},
                          {23, "FPS: 11"}, {30, "FPS: 11"}, {200, "FPS: 11"}};
    int frame = 0;
    for (const Case& c : cases) {
        // Steps only the frames still missing, so the cases must stay in rising order: 1, then 1
        // more, then 8, and so on.
        Frames(c.frame - frame, 0.1);
        frame = c.frame;
        EXPECT_EQ(label->text(), c.text) << "frame " << c.frame;
    }
}

TEST_F(FpsTest, TheAverageIgnoresTheTimeScale) {
    Clock::SetTimeScale(0);
    Build();
    Frames(10, 0.1);
    // The same text as after ten such frames at normal speed, so the average is fed with unscaled
    // time.
    EXPECT_EQ(label->text(), "FPS: 16");
}

TEST_F(FpsTest, FramesPerSecondForASmoothedFrameTime) {
    // A frame time of zero, as before the first frame, gives the cap instead of a division by
    // zero. Further down, 0.034 s is 29.4 and rounds up to 30, and 0.001 s is 1000 and is capped.
    EXPECT_EQ(FPSDisplay::FramesPerSecond(0), 60);
    EXPECT_EQ(FPSDisplay::FramesPerSecond(1.0f / 30), 30);
    EXPECT_EQ(FPSDisplay::FramesPerSecond(0.034f), 30);
    EXPECT_EQ(FPSDisplay::FramesPerSecond(0.5f), 2);
    EXPECT_EQ(FPSDisplay::FramesPerSecond(0.001f), 60);
}

class MenuKeyTest : public test::EngineTest {};

TEST_F(MenuKeyTest, MenuAndEscapeOnlyWriteTheirLogLine) {
    LoadScene([](Scene& s) {
        SceneObject& panel = s.CreateObject("Panel");
        auto& meta = s.CreateObject("Meta").AddComponent<MetaGameController>();
        meta.gamePlayCanvasii.emplace_back(panel);
    });
    Frames(1);
    // Drops the lines of the start so that the list below counts only those of the key taps.
    TakeLog();
    engine::ScriptedInput::TapKey(Key::Escape);
    Frames(1);
    engine::ScriptedInput::TapKey(Key::Menu);
    Frames(1);
    // Space is the counter-check: it gets two frames and must add no third line.
    engine::ScriptedInput::TapKey(Key::Space);
    Frames(2);
    EXPECT_THAT(TakeLog(),
                ElementsAre("info: Menu/Escape button pressed, but no UI change occurs.",
                            "info: Menu/Escape button pressed, but no UI change occurs."));
    EXPECT_TRUE(Shown("Panel"));
    EXPECT_EQ(Clock::TimeScale(), 1);
}

// The switch runs once, right after the first scene has loaded.
class LogSwitchTest : public test::EngineTest {
  protected:
    // The switch may have turned the log output off for the whole process, so the log is reset
    // before the next test relies on it.
    void TearDown() override {
        engine::EngineLog::Reset();
        EngineTest::TearDown();
    }
};

TEST_F(LogSwitchTest, AGameRunOutputsNothingAfterTheFirstScene) {
    engine::Runtime::Get().SetDevelopmentRun(false);
    // The step is only registered here; it runs with the next scene load, so it must be registered
    // before "First" is loaded.
    LoggerManager::RegisterStartupStep();
    Log::Info("before the first scene");
    LoadScene([](Scene&) { Log::Warning("while the first scene is built"); }, "First");
    EXPECT_FALSE(Log::OutputEnabled());
    Log::Error("after the first scene");
    LoadScene([](Scene&) { Log::Info("while the second scene is built"); }, "Second");
    // The warning from inside the build function is kept, so the switch acts after the scene is
    // built. From then on even an error is dropped, and loading a second scene does not turn the
    // output back on.
    EXPECT_THAT(TakeLog(), ElementsAre("info: before the first scene",
                                       "warning: while the first scene is built"));
}

TEST_F(LogSwitchTest, ADevelopmentRunKeepsItsOutput) {
    // The run is not switched to a game run here, so the step finds a development run, says so in
    // one line and leaves the output on.
    LoggerManager::RegisterStartupStep();
    LoadScene([](Scene&) {}, "First");
    Log::Info("after the first scene");
    EXPECT_TRUE(Log::OutputEnabled());
    EXPECT_THAT(TakeLog(), ElementsAre("info: log output stays on in a development run",
                                       "info: after the first scene"));
}

}  // namespace
}  // namespace qw

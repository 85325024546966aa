/*
 * Runs small scenes through the platform's frame loop and checks what components see: the order of
 * lifecycle calls, delayed calls and routines, finding objects by path, button presses, and a task
 * that finishes after its component is destroyed. Components report into a vector or counter owned
 * by the test body, which outlives their use. Effects are checked after Frames(), since presses
 * and task results are allowed a frame to arrive.
 */
#include <gmock/gmock.h>

#include "EngineTest.h"
#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/Task.h"
#include "platform/Ui.h"

namespace qw {
namespace {

struct Recorder : Component {
    std::vector<std::string>* events;
    explicit Recorder(std::vector<std::string>* e) : events(e) {}
    void OnCreated() override { events->push_back("created"); }
    void OnEnabled() override { events->push_back("enabled"); }
    void OnFirstFrame() override {
        events->push_back("first");
        // Both timers start in the first frame, so the frame numbers they log can be compared with
        // each other.
        Invoke(QW_METHOD(Later), 0.4f);
        StartRoutine(Steps());
    }
    void OnFrame() override { ++frames; }
    void Later() { events->push_back("later@" + std::to_string(Clock::FrameCount())); }
    Routine Steps() {
        events->push_back("r0");
        co_await WaitSeconds(0.1f);
        events->push_back("r1@" + std::to_string(Clock::FrameCount()));
        co_await NextFrame();
        events->push_back("r2@" + std::to_string(Clock::FrameCount()));
    }
    int frames = 0;
};

class Smoke : public test::EngineTest {};

TEST_F(Smoke, LifecycleDelayedCallsAndRoutines) {
    std::vector<std::string> events;
    LoadScene([&](Scene& s) { s.CreateObject("a").AddComponent<Recorder>(&events); });
    EXPECT_THAT(events, testing::ElementsAre("created", "enabled"));
    Frames(30);
    // The default step works out at 1/60 second: from r1 to later is 0.3 seconds and 25 - 7 = 18
    // frames. Starting in frame 1, 0.1 seconds is 6 frames and ends at 7, and 0.4 seconds is 24
    // and ends at 25. NextFrame() adds exactly one, hence 8.
    EXPECT_THAT(events, testing::ElementsAre("created", "enabled", "first", "r0", "r1@7", "r2@8",
                                             "later@25"));
}

TEST_F(Smoke, FindByPathAndButtons) {
    int clicks = 0;
    LoadScene([&](Scene& s) {
        auto& panel = s.CreateObject("Panel");
        // The slash is part of one child's name. No object "A" stands in between, which is why
        // "Panel/#0", the first child by position, finds the same object below.
        auto& b = panel.CreateChild("A/B").AddComponent<Button>();
        b.AddListener([&] { ++clicks; });
    });
    auto* obj = SceneManager::ActiveScene().Find("Panel/A/B");
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(SceneManager::ActiveScene().Find("Panel/#0"), obj);
    obj->GetComponent<Button>()->Press();
    Frames(1);
    EXPECT_EQ(clicks, 1);
    // Only the parent is switched off; the button under it must ignore presses as well.
    SceneManager::ActiveScene().Find("Panel")->SetActive(false);
    obj->GetComponent<Button>()->Press();
    Frames(1);
    EXPECT_EQ(clicks, 1);
}

struct Asker : Component {
    TaskSource<int> source;
    std::vector<std::string>* events;
    explicit Asker(std::vector<std::string>* e) : events(e) {}
    Task<> Ask() {
        // After this await the component may already be destroyed, yet the lines below still read
        // its members, so its memory has to last as long as the waiting task.
        int v = co_await source.GetTask();
        events->push_back("got " + std::to_string(v) + (IsAlive() ? " alive" : " dead"));
    }
};

TEST_F(Smoke, TaskOutlivesOwner) {
    std::vector<std::string> events;
    Asker* asker = nullptr;
    TaskSource<int> source;
    LoadScene([&](Scene& s) { asker = &s.CreateObject("a").AddComponent<Asker>(&events); });
    // A copy of the source completes the same task, so the result can be set without going through
    // the destroyed component.
    auto keep = asker->source;
    asker->Ask();
    asker->sceneObject().Destroy();
    Frames(1);
    keep.SetResult(5);
    // SetResult does not resume the waiting code on the spot; it goes on during the next frame.
    EXPECT_TRUE(events.empty());
    Frames(1);
    EXPECT_THAT(events, testing::ElementsAre("got 5 dead"));
}

}  // namespace
}  // namespace qw

#include <gmock/gmock.h>

#include "EngineTest.h"
#include "engine/runtime/Runtime.h"
#include "online/InternetMonitor.h"
#include "platform/Clock.h"
#include "platform/Network.h"
#include "platform/Scene.h"
#include "platform/Ui.h"

namespace qw {
namespace {

// A playable scene with the monitor and its label, and the main menu it returns to. Frames of
// 0.25 s keep every game time exact.
class InternetMonitorTest : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        SceneManager::RegisterScene("MainMenu", [](Scene& s) { s.CreateObject("Menu"); });
    }
    void Build(NetworkReachability reachability, bool withLabel = true) {
        engine::Runtime::Get().SetReachability(reachability);
        LoadScene(
            [withLabel](Scene& s) {
                auto& monitor = s.CreateObject("Monitor").AddComponent<InternetMonitor>();
                if (withLabel)
                    monitor.connectionStatusText =
                        s.CreateObject("Status").AddComponent<TextLabel>("");
            },
            "Island");
    }
    void SetNetwork(NetworkReachability reachability) {
        engine::Runtime::Get().SetReachability(reachability);
    }
    void Step(int frames = 1) { Frames(frames, 0.25); }
    std::string Status() { return At<TextLabel>("Status").text(); }
    std::string SceneName() { return SceneManager::ActiveSceneName(); }
};

TEST_F(InternetMonitorTest, StartedWithoutNetworkItShowsTheLossAtOnceAndReturnsTwoSecondsLater) {
    Build(NetworkReachability::NotReachable);
    Step();
    EXPECT_EQ(Status(), "Connection Lost!!");
    Step(7);  // 2 s after the first frame's check, less one frame
    EXPECT_EQ(SceneName(), "Island");
    Step();
    EXPECT_EQ(SceneName(), "MainMenu");
}

TEST_F(InternetMonitorTest, ALossDuringPlayIsSeenByTheNextCheck) {
    Build(NetworkReachability::ReachableViaLocalAreaNetwork);
    Step(3);
    EXPECT_EQ(Status(), "");
    SetNetwork(NetworkReachability::NotReachable);
    // The routine started on the first frame checks 2 s later (at 2.25 s of game time).
    Step(5);
    EXPECT_EQ(Status(), "");
    Step();
    EXPECT_EQ(Status(), "Connection Lost!!");
    // The network coming back does not cancel the return.
    SetNetwork(NetworkReachability::ReachableViaLocalAreaNetwork);
    Step(7);
    EXPECT_EQ(SceneName(), "Island");
    Step();
    EXPECT_EQ(SceneName(), "MainMenu");
}

TEST_F(InternetMonitorTest, WhilePausedNoCheckCompletesAndAReturnWaits) {
    Build(NetworkReachability::ReachableViaLocalAreaNetwork);
    Step();
    Clock::SetTimeScale(0);
    SetNetwork(NetworkReachability::NotReachable);
    Step(40);
    EXPECT_EQ(Status(), "");
    Clock::SetTimeScale(1);
    Step(8);
    EXPECT_EQ(Status(), "Connection Lost!!");
    Clock::SetTimeScale(0);
    Step(40);
    EXPECT_EQ(SceneName(), "Island");
    Clock::SetTimeScale(1);
    Step(8);
    EXPECT_EQ(SceneName(), "MainMenu");
}

TEST_F(InternetMonitorTest, ACarrierNetworkCountsAsConnected) {
    Build(NetworkReachability::ReachableViaCarrierDataNetwork);
    Step(40);
    EXPECT_EQ(Status(), "");
    EXPECT_EQ(SceneName(), "Island");
}

TEST_F(InternetMonitorTest, WithoutALabelItStillReturns) {
    Build(NetworkReachability::NotReachable, /*withLabel=*/false);
    Step(9);
    EXPECT_EQ(SceneName(), "MainMenu");
    EXPECT_THAT(TakeLog(), testing::IsEmpty());
}

}  // namespace
}  // namespace qw

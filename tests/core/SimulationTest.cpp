#include "core/Simulation.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "EngineTest.h"
#include "core/GameController.h"
#include "core/PlatformerModel.h"
#include "platform/Clock.h"

// A named namespace, so the readable class names in log lines are predictable.
namespace qw::coretest {

using testing::ElementsAre;
using testing::IsEmpty;

std::vector<int>& Executed() {
    static std::vector<int> executed;
    return executed;
}

// Records its id when it runs, then does whatever the test gave it to do.
struct Probe : Simulation::Event<Probe> {
    int id = 0;
    std::function<void(Probe&)> during;
    void Execute() override {
        Executed().push_back(id);
        if (during) during(*this);
    }
};

struct Throwing : Simulation::Event<Throwing> {
    void Execute() override { throw std::runtime_error("event failed"); }
};

struct Vetoed : Simulation::Event<Vetoed> {
    void Execute() override { Executed().push_back(-1); }
    bool Precondition() override { return false; }
};

// Ordered by its rank rather than its tick.
struct Ranked : Simulation::Event<Ranked> {
    int rank = 0;
    int CompareTo(const Simulation::Event<>& other) const override {
        const int otherRank = static_cast<const Ranked&>(other).rank;
        return rank < otherRank ? -1 : rank > otherRank ? 1 : 0;
    }
    void Execute() override { Executed().push_back(rank); }
};
static_assert(Simulation::OrdersByTick<Probe>());
static_assert(!Simulation::OrdersByTick<Ranked>());

// Never made by New, so no pool exists for its class.
struct Stray : Simulation::Event<Stray> {
    void Execute() override { Executed().push_back(99); }
};

// A reused event keeps its old fields, so every schedule sets all of them.
Probe& ScheduleProbe(int id, float delay, std::function<void(Probe&)> during = {}) {
    Probe& probe = Simulation::Schedule<Probe>(delay);
    probe.id = id;
    probe.during = std::move(during);
    return probe;
}

// Frames of a quarter second keep game time exact, so a tick is due on a known frame.
constexpr double kStep = 0.25;

class SimulationTest : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        Simulation::ResetForTests();
        Executed().clear();
    }
    void TearDown() override {
        Simulation::ResetForTests();
        EngineTest::TearDown();
    }

    // A scene whose controller runs one pass every frame.
    void LoadControlledScene() {
        LoadScene([](Scene& s) { s.CreateObject("Game").AddComponent<GameController>(); });
    }
    // A scene without a controller: frames only advance game time; the test runs the passes.
    void LoadIdleScene() {
        LoadScene([](Scene& s) { s.CreateObject("Nothing"); });
    }
    void Steps(int count) { Frames(count, kStep); }
};

TEST_F(SimulationTest, DelayZeroOutsideAPassRunsAtTheNextPass) {
    LoadControlledScene();
    Steps(2);
    ScheduleProbe(1, 0);
    EXPECT_THAT(Executed(), IsEmpty());
    Steps(1);
    EXPECT_THAT(Executed(), ElementsAre(1));
}

TEST_F(SimulationTest, DelayZeroFromAnExecutionRunsInTheSamePass) {
    LoadIdleScene();
    Steps(1);
    ScheduleProbe(1, 0, [](Probe&) {
        ScheduleProbe(2, 0);
        ScheduleProbe(3, 0.25f);
    });
    EXPECT_EQ(Simulation::Tick(), 1);  // 3 is due a quarter second later
    EXPECT_THAT(Executed(), ElementsAre(1, 2));
    Steps(1);
    EXPECT_EQ(Simulation::Tick(), 0);
    EXPECT_THAT(Executed(), ElementsAre(1, 2, 3));
}

TEST_F(SimulationTest, WhilePausedOnlyEventsAlreadyDueRun) {
    LoadControlledScene();
    Steps(2);
    Clock::SetTimeScale(0);
    ScheduleProbe(1, 1);
    ScheduleProbe(2, 0);
    Steps(1);
    EXPECT_THAT(Executed(), ElementsAre(2));
    Steps(40);  // ten seconds of unscaled time
    EXPECT_THAT(Executed(), ElementsAre(2));

    Clock::SetTimeScale(1);
    Steps(3);
    EXPECT_THAT(Executed(), ElementsAre(2));
    Steps(1);  // one second of game time since the resume
    EXPECT_THAT(Executed(), ElementsAre(2, 1));
}

TEST_F(SimulationTest, EventsRunInOrderOfTheirTicks) {
    LoadControlledScene();
    ScheduleProbe(1, 2.0f);
    ScheduleProbe(2, 1.0f);
    ScheduleProbe(3, 1.5f);
    Steps(12);
    EXPECT_THAT(Executed(), ElementsAre(2, 3, 1));
}

TEST_F(SimulationTest, TickReturnsTheEventsNotYetDue) {
    LoadIdleScene();
    EXPECT_EQ(Simulation::Tick(), 0);  // an empty queue: nothing happens
    for (const float delay : {0.0f, 0.5f, 1.0f, 1.0f})
        ScheduleProbe(static_cast<int>(delay * 2), delay);
    EXPECT_EQ(Simulation::Tick(), 3);
    Steps(2);
    EXPECT_EQ(Simulation::Tick(), 2);
    Steps(2);
    EXPECT_EQ(Simulation::Tick(), 0);
    EXPECT_THAT(Executed(), ElementsAre(0, 1, 2, 2));
}

TEST_F(SimulationTest, TheFirstScheduleMakesThePoolAndTheNextReusesItsEvent) {
    LoadIdleScene();
    EXPECT_FALSE(Simulation::HasPool<Probe>());
    Probe& first = ScheduleProbe(1, 0);
    EXPECT_TRUE(Simulation::HasPool<Probe>());
    EXPECT_EQ(Simulation::IdleCount<Probe>(), 0u);
    Simulation::Tick();
    EXPECT_EQ(Simulation::IdleCount<Probe>(), 1u);

    Probe& second = Simulation::Schedule<Probe>();
    EXPECT_EQ(&second, &first);
    EXPECT_EQ(second.id, 1);  // nothing was cleaned up
    EXPECT_EQ(Simulation::IdleCount<Probe>(), 0u);

    // Two at once need two objects; both are idle again afterwards.
    Probe& third = ScheduleProbe(3, 0);
    EXPECT_NE(&third, &first);
    Simulation::Tick();
    EXPECT_EQ(Simulation::IdleCount<Probe>(), 2u);
}

TEST_F(SimulationTest, AnEventThatReschedulesItselfStaysQueued) {
    struct Case {
        float delay;
        int passesToFinish;  // passes (a quarter second apart) until the pool has it back
    };
    // A delay of 0 leaves the tick as it was: the event runs again within the same pass, and is
    // not also handed to the pool while it is queued.
    for (const Case c : {Case{0.5f, 5}, Case{0.0f, 1}}) {
        SCOPED_TRACE(c.delay);
        LoadIdleScene();
        Simulation::ResetForTests();
        Executed().clear();
        int repeats = 2;
        ScheduleProbe(7, 0, [&repeats, delay = c.delay](Probe& self) {
            if (repeats-- > 0) Simulation::Reschedule(self, delay);
        });
        int passes = 0;
        while (Simulation::IdleCount<Probe>() == 0 && passes < 20) {
            const int queued = Simulation::Tick();
            EXPECT_EQ(queued, Simulation::IdleCount<Probe>() == 0 ? 1 : 0);
            ++passes;
            Steps(1);
        }
        EXPECT_EQ(passes, c.passesToFinish);
        EXPECT_THAT(Executed(), ElementsAre(7, 7, 7));
        EXPECT_EQ(Simulation::IdleCount<Probe>(), 1u);
        EXPECT_EQ(Simulation::Tick(), 0);
    }
}

TEST_F(SimulationTest, AnEventWithoutAPoolIsDroppedWithAnError) {
    LoadIdleScene();
    Stray stray;
    Simulation::Reschedule(stray, 0);
    ScheduleProbe(1, 0);
    EXPECT_EQ(Simulation::Tick(), 0);
    EXPECT_THAT(Executed(), testing::UnorderedElementsAre(99, 1));
    EXPECT_THAT(TakeLog(), ElementsAre("error: No Pool for: qw::coretest::Stray"));
    EXPECT_FALSE(Simulation::HasPool<Stray>());
}

TEST_F(SimulationTest, AThrowingEventEndsThePassAndTheRestRunNextTime) {
    LoadIdleScene();
    Simulation::Schedule<Throwing>(0.25f);
    ScheduleProbe(1, 0.5f);
    ScheduleProbe(2, 5);
    Steps(2);
    EXPECT_THROW(Simulation::Tick(), std::runtime_error);
    EXPECT_THAT(Executed(), IsEmpty());
    EXPECT_EQ(Simulation::Tick(), 1);
    EXPECT_THAT(Executed(), ElementsAre(1));
    // Taken from the queue and neither pooled nor queued again.
    EXPECT_EQ(Simulation::IdleCount<Throwing>(), 0u);
}

TEST_F(SimulationTest, AThrowingEventCostsItsFrameThePassOnly) {
    LoadControlledScene();
    Simulation::Schedule<Throwing>(0);
    ScheduleProbe(1, 0.1f);  // due in the same frame, after the throwing one
    Steps(1);
    EXPECT_THAT(Executed(), IsEmpty());
    const auto log = TakeLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_THAT(log[0], testing::StartsWith("error: "));
    EXPECT_THAT(log[0], testing::HasSubstr("event failed"));
    Steps(1);
    EXPECT_THAT(Executed(), ElementsAre(1));
}

TEST_F(SimulationTest, TheHookFollowsEachExecutionAndAVetoSkipsBoth) {
    LoadIdleScene();
    std::vector<int> hooked;
    Probe::OnExecute = [&hooked](Probe& probe) { hooked.push_back(probe.id); };
    Vetoed::OnExecute = [&hooked](Vetoed&) { hooked.push_back(-1); };
    ScheduleProbe(4, 0, [&hooked](Probe&) { EXPECT_THAT(hooked, IsEmpty()); });
    Simulation::Schedule<Vetoed>();
    Simulation::Tick();
    EXPECT_THAT(Executed(), ElementsAre(4));
    EXPECT_THAT(hooked, ElementsAre(4));
    EXPECT_EQ(Simulation::IdleCount<Vetoed>(), 1u);  // treated as executed

    Simulation::ResetForTests();
    EXPECT_FALSE(Probe::OnExecute);
}

TEST_F(SimulationTest, EqualTicksRunInTheHeapsOrderNotTheSchedulingOrder) {
    LoadIdleScene();
    // The pass keeps the queue's own order (checked against a reference in HeapQueueTest), read
    // back here through a plain HeapQueue of the same ticks.
    struct Entry {
        float tick;
        int id;
        int CompareTo(const Entry& o) const { return tick < o.tick ? -1 : tick > o.tick ? 1 : 0; }
        bool operator==(const Entry& o) const { return id == o.id; }
    };
    std::mt19937 random(3);
    HeapQueue<Entry> expectedOrder;
    for (int id = 0; id < 500; ++id) {
        const float delay = static_cast<float>(std::uniform_int_distribution<int>(0, 3)(random));
        ScheduleProbe(id, delay);
        expectedOrder.Push({delay, id});
    }
    std::vector<int> expected;
    while (!expectedOrder.IsEmpty()) expected.push_back(expectedOrder.Pop().id);
    Steps(12);
    Simulation::Tick();
    EXPECT_EQ(Executed(), expected);
}

TEST_F(SimulationTest, TheQueuesOrderAnswersAsCompareToDoes) {
    // The queue skips the virtual call for events of classes that keep the base's CompareTo; its
    // answer must be the same for every pair of ticks, a NaN and both zeros among them.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float ticks[] = {-inf, -1.0f, -0.0f, 0.0f, 0.5f, 1.0f, inf, nan};
    Probe& a = Simulation::New<Probe>();
    Probe& b = Simulation::New<Probe>();
    for (const float x : ticks) {
        for (const float y : ticks) {
            a.tick = x;
            b.tick = y;
            EXPECT_EQ(Simulation::QueueOrder::NotAfter(&a, &b), a.CompareTo(b) <= 0)
                << x << " against " << y;
        }
    }
}

TEST_F(SimulationTest, AnEventClassWithItsOwnCompareToIsQueuedByIt) {
    LoadIdleScene();
    // All due at once with equal ticks: only the class's own order can sort them by rank, which
    // is set before the event is queued.
    for (const int rank : {3, 1, 2, 5, 4}) {
        Ranked& ev = Simulation::New<Ranked>();
        ev.rank = rank;
        Simulation::Reschedule(ev, 0);
    }
    Simulation::Tick();
    EXPECT_THAT(Executed(), ElementsAre(1, 2, 3, 4, 5));
}

TEST_F(SimulationTest, ModelsAreSharedUntilReplacedOrDestroyed) {
    auto model = Simulation::GetModel<PlatformerModel>();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->jumpModifier, 1.5f);
    EXPECT_EQ(model->jumpDeceleration, 0.5f);
    EXPECT_EQ(Simulation::GetModel<PlatformerModel>(), model);

    auto replacement = std::make_shared<PlatformerModel>();
    Simulation::SetModel(replacement);
    EXPECT_EQ(Simulation::GetModel<PlatformerModel>(), replacement);
    Simulation::DestroyModel<PlatformerModel>();
    EXPECT_EQ(Simulation::GetModel<PlatformerModel>(), nullptr);
}

class GameControllerTest : public SimulationTest {
  protected:
    // Two controllers, created and enabled in the order first, second.
    void LoadTwoControllers() {
        LoadScene([this](Scene& s) {
            first = &s.CreateObject("First").AddComponent<GameController>();
            second = &s.CreateObject("Second").AddComponent<GameController>();
        });
    }
    GameController* first = nullptr;
    GameController* second = nullptr;
};

TEST_F(GameControllerTest, OnlyTheCurrentInstanceRunsAPass) {
    LoadTwoControllers();
    EXPECT_EQ(GameController::Instance(), second);
    // A second pass in the same frame would run the probe after the throw ended the first one.
    Simulation::Schedule<Throwing>(0);
    ScheduleProbe(1, 0.1f);
    Steps(1);
    EXPECT_THAT(Executed(), IsEmpty());
    Steps(1);
    EXPECT_THAT(Executed(), ElementsAre(1));
}

TEST_F(GameControllerTest, DisablingTheInstanceLeavesNoneAndEnablingTakesOver) {
    LoadTwoControllers();
    second->SetEnabled(false);
    EXPECT_FALSE(GameController::Instance());
    ScheduleProbe(1, 0);
    Steps(2);
    EXPECT_THAT(Executed(), IsEmpty());

    first->SetEnabled(false);  // not the instance: changes nothing
    first->SetEnabled(true);
    EXPECT_EQ(GameController::Instance(), first);
    Steps(1);
    EXPECT_THAT(Executed(), ElementsAre(1));
}

TEST_F(GameControllerTest, TheModelIsTheRegistrysInstance) {
    LoadTwoControllers();
    EXPECT_EQ(first->model, Simulation::GetModel<PlatformerModel>());
    first->model->jumpModifier = 2;
    EXPECT_EQ(Simulation::GetModel<PlatformerModel>()->jumpModifier, 2);
}

}  // namespace qw::coretest

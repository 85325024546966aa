/*
 * Checks on which frame, and in which order, delayed calls, routines and awaited tasks run.
 * Components note "<what>@<frame>" in a journal shared by the file, and the tests compare it after
 * advancing a known number of frames. The groups build on one another: game time and its scaling,
 * calls made by name and their cancelling, routines and what ends them, and tasks, which unlike
 * routines run on after their owner is destroyed. Work started before the first frame is noted
 * with frame 0.
 */
#include <gmock/gmock.h>

#include <functional>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "EngineTest.h"
#include "platform/Clock.h"
#include "platform/Scene.h"
#include "platform/Task.h"
#include "platform/Ui.h"

namespace qw {
namespace {

using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

// "<what>@<frame>" for every delayed call, routine step and continuation that ran.
std::vector<std::string> journal;
void Note(const std::string& what) {
    journal.push_back(what + "@" + std::to_string(Clock::FrameCount()));
}

class Scheduler : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        journal.clear();
    }
    // A scene of one object per name, each holding a T; returns the components.
    template <class T>
    std::vector<T*> Load(const std::vector<std::string>& names) {
        std::vector<T*> components;
        LoadScene([&](Scene& s) {
            // The components are made in the order of the names, so the result can be indexed like
            // the list. The pointers are good only while the loaded scene keeps its components.
            for (const auto& name : names)
                components.push_back(&s.CreateObject(name).AddComponent<T>());
        });
        return components;
    }
    template <class T>
    T& LoadOne(const std::string& name = "one") {
        return *Load<T>({name}).front();
    }
};

class GameTime : public Scheduler {};
class Routines : public Scheduler {};

// Counts the frame and physics hooks it gets, and waits `delay` with a delayed call and a
// routine, both started at frame `startFrame` (0: while the scene is built, at time 0).
struct Waiter : Component {
    float delay = 0;
    unsigned long long startFrame = 0;
    int frames = 0, physicsSteps = 0;
    float physicsDelta = 0;

    void OnCreated() override {
        // Runs after the scene builder, so the delay and start frame a test sets there are already
        // in place.
        if (startFrame == 0) Start();
    }
    void OnFrame() override {
        ++frames;
        if (Clock::FrameCount() == startFrame) Start();
    }
    void OnPhysicsStep() override {
        ++physicsSteps;
        // Within a physics step the clock reports the length of the step, 0.02 s, not that of the
        // frame.
        physicsDelta = Clock::DeltaTime();
    }
    void Start() {
        // The call and the routine get the same delay at the same moment, so they must end on the
        // same frame, in the order they were started.
        Invoke(QW_METHOD(Ring), delay);
        StartRoutine(Wait());
    }
    void Ring() { Note("call"); }
    Routine Wait() {
        co_await WaitSeconds(delay);
        Note("wait");
    }
};

struct ExactWait {
    const char* name;
    double dt;
    float timeScale;
    unsigned long long startFrame;
    float delay;
    unsigned long long expectedFrame;
    // Lets the test library print a case by its name in place of its raw contents.
    friend void PrintTo(const ExactWait& c, std::ostream* os) { *os << c.name; }
};

class WaitFrame : public GameTime, public testing::WithParamInterface<ExactWait> {};

// Every frame rate of the table and 0.4 s are whole numbers of engine ticks, so the wait ends on
// the frame whose time first reaches it, never one early or late through rounding.
TEST_P(WaitFrame, EndsOnTheSameFrameEveryRun) {
    const ExactWait& c = GetParam();
    Clock::SetTimeScale(c.timeScale);
    LoadScene([&](Scene& s) {
        Waiter& w = s.CreateObject("w").AddComponent<Waiter>();
        w.delay = c.delay;
        w.startFrame = c.startFrame;
    });
    // The five extra frames would show a call or routine step that ran a second time.
    Frames(static_cast<int>(c.expectedFrame) + 5, c.dt);
    const std::string frame = std::to_string(c.expectedFrame);
    EXPECT_THAT(journal, ElementsAre("call@" + frame, "wait@" + frame));
}
// The expected frame is the delay times the frame rate, rounded up and counted from the start
// frame. At 144 Hz, 0.4 s is 57.6 frames, so 58; from frame 7 at 60 Hz it is 7 + 24 = 31; at half
// speed the 24 frames become 48. A delay of zero still waits for the next frame.
INSTANTIATE_TEST_SUITE_P(Rates, WaitFrame,
                         testing::Values(ExactWait{"At60Hz", 1.0 / 60, 1, 0, 0.4f, 24},
                                         ExactWait{"At60HzFromFrame7", 1.0 / 60, 1, 7, 0.4f, 31},
                                         ExactWait{"At30Hz", 1.0 / 30, 1, 0, 0.4f, 12},
                                         ExactWait{"At50Hz", 0.02, 1, 0, 0.4f, 20},
                                         ExactWait{"At24Hz", 1.0 / 24, 1, 0, 0.4f, 10},
                                         ExactWait{"At144Hz", 1.0 / 144, 1, 0, 0.4f, 58},
                                         ExactWait{"At60HzHalfSpeed", 1.0 / 60, 0.5f, 0, 0.4f, 48},
                                         ExactWait{"TenthAt60Hz", 1.0 / 60, 1, 0, 0.1f, 6},
                                         ExactWait{"ZeroWaitsOneFrame", 1.0 / 60, 1, 0, 0.0f, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameTime, TimeScaleZeroStopsGameTimeButNotFrames) {
    Waiter* w = nullptr;
    Clock::SetTimeScale(0);
    LoadScene([&](Scene& s) {
        w = &s.CreateObject("w").AddComponent<Waiter>();
        w->delay = 0.1f;
    });
    // Without a second argument a frame lasts 1/60 s, so 60 frames add one second of unscaled time
    // and nothing to game time.
    Frames(60);
    EXPECT_EQ(Clock::Time(), 0.0f);
    EXPECT_EQ(Clock::DeltaTime(), 0.0f);
    EXPECT_FLOAT_EQ(Clock::UnscaledTime(), 1.0f);
    EXPECT_FLOAT_EQ(Clock::UnscaledDeltaTime(), 1.0f / 60);
    EXPECT_EQ(w->frames, 60);
    EXPECT_EQ(w->physicsSteps, 0);
    EXPECT_THAT(journal, IsEmpty());

    Clock::SetTimeScale(1);
    Frames(6);
    // The wait of 0.1 s is six frames and starts to count only when time moves again: 60 + 6 = 66.
    EXPECT_THAT(journal, ElementsAre("call@66", "wait@66"));
    // Six frames make 0.1 s of game time, which holds five physics steps of 0.02 s.
    EXPECT_EQ(w->physicsSteps, 5);
}

TEST_F(GameTime, LongFramesAreCappedInGameTimeOnly) {
    Waiter* w = &LoadOne<Waiter>();
    // A frame of a whole second counts as only a third of a second in game time, while the
    // unscaled clock keeps the full length.
    Frames(1, 1.0);
    EXPECT_FLOAT_EQ(Clock::DeltaTime(), 1.0f / 3);
    EXPECT_FLOAT_EQ(Clock::Time(), 1.0f / 3);
    EXPECT_FLOAT_EQ(Clock::UnscaledDeltaTime(), 1.0f);
    EXPECT_FLOAT_EQ(Clock::UnscaledTime(), 1.0f);
    EXPECT_EQ(w->physicsSteps, 16);  // 0.333 s holds 16 steps of 0.02 s
    EXPECT_FLOAT_EQ(w->physicsDelta, 0.02f);
}

TEST_F(GameTime, TimeAndTimeScaleSurviveSceneLoads) {
    SceneManager::RegisterScene("Second", [](Scene&) {});
    LoadScene([](Scene&) {});
    Clock::SetTimeScale(0.5f);
    Frames(10, 0.02);
    // Asked for between frames, so it is the next frame that carries the load out.
    SceneManager::LoadScene("Second");
    Frames(1, 0.02);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Second");
    Frames(1, 0.02);
    EXPECT_EQ(Clock::TimeScale(), 0.5f);
    // Twelve frames of 0.02 s at half speed give 0.12 s. A clock restarted by the load, or a scale
    // set back to 1, would give another sum.
    EXPECT_FLOAT_EQ(Clock::Time(), 0.12f);
    EXPECT_EQ(Clock::FrameCount(), 12u);
}

// Delayed and repeating calls of its own methods, set up by the test.
struct Caller : Component {
    std::string label;
    int ticks = 0;
    // An empty name cancels all calls of this component, Tick included.
    std::string cancelFromInside;  // the repeating Tick cancels this name on its third run

    void A() { Note(label + "A"); }
    void B() { Note(label + "B"); }
    void C() { Note(label + "C"); }
    void Tick() {
        Note(label + "Tick");
        // Cancels from within the very call that is running, so the scheduler must not queue the
        // next repeat afterwards.
        if (++ticks == 3) CancelInvoke(cancelFromInside);
    }
};

class Calls : public Scheduler {
  protected:
    // One caller per label, on an object of that name.
    std::vector<Caller*> LoadCallers(const std::vector<std::string>& labels) {
        auto callers = Load<Caller>(labels);
        // Setting the labels after the load is early enough, because a Caller has no hook that
        // notes anything.
        for (std::size_t i = 0; i < labels.size(); ++i) callers[i]->label = labels[i];
        return callers;
    }
};

TEST_F(Calls, RunInDueOrderAndTiesInTheOrderTheyWereMade) {
    const auto callers = LoadCallers({"1", "2"});
    Caller* first = callers[0];
    Caller* second = callers[1];
    // Made first but due last, so an order of making alone would put it in the wrong place.
    first->Invoke(&Caller::C, "C", 0.3f);
    first->Invoke(&Caller::A, "A", 0.1f);
    second->Invoke(&Caller::A, "A", 0.1f);
    first->Invoke(&Caller::B, "B", 0.1f);
    // One frame of 0.3 s, below the cap of a third of a second, makes all four calls due together.
    // The three due at 0.1 s keep the order they were made in, across both components: 1A, 2A, 1B.
    Frames(1, 0.3);
    EXPECT_THAT(journal, ElementsAre("1A@1", "2A@1", "1B@1", "1C@1"));
}

TEST_F(Calls, RepeatingCallKeepsItsPeriodWithoutDrift) {
    Caller& c = *LoadCallers({""})[0];
    c.InvokeEvery(&Caller::A, "A", 0.1f, 0.25f);
    Frames(60);
    // Due at 0.1, 0.35, 0.6 and 0.85 s, which is 6 frames and then 15 more each time. The next
    // one, at 1.1 s, lies beyond the 60 frames.
    EXPECT_THAT(journal, ElementsAre("A@6", "A@21", "A@36", "A@51"));
    EXPECT_TRUE(c.IsInvoking("A"));
}

class CancelFromInside : public Calls, public testing::WithParamInterface<const char*> {};

TEST_P(CancelFromInside, StopsTheRepeatingCall) {
    Caller& c = *LoadCallers({""})[0];
    c.cancelFromInside = GetParam();
    c.InvokeEvery(&Caller::Tick, "Tick", 0.1f, 0.25f);
    // Two seconds would hold eight ticks; the cancel during the third, at 0.6 s, leaves three.
    Frames(120);
    EXPECT_THAT(journal, ElementsAre("Tick@6", "Tick@21", "Tick@36"));
    EXPECT_FALSE(c.IsInvoking("Tick"));
}
INSTANTIATE_TEST_SUITE_P(ByNameOrAll, CancelFromInside, testing::Values("Tick", ""),
                         [](const auto& info) {
                             // The test name may not be empty, so the case that cancels everything
                             // is given one.
                             return std::string(info.param).empty() ? "All" : info.param;
                         });

struct Cancel {
    const char* name;
    const char* cancelled;  // "" cancels all of the component's calls
    // The names expected to run in spite of the cancel, whatever their number of runs.
    std::set<std::string> ran;
    friend void PrintTo(const Cancel& c, std::ostream* os) { *os << c.name; }
};

class Cancelling : public Calls, public testing::WithParamInterface<Cancel> {};

TEST_P(Cancelling, EndsOnlyTheComponentsCallsOfThatName) {
    const auto callers = LoadCallers({"", "other."});
    Caller* mine = callers[0];
    Caller* other = callers[1];
    mine->Invoke(&Caller::A, "A", 0.1f);
    mine->Invoke(&Caller::B, "B", 0.1f);
    mine->InvokeEvery(&Caller::C, "C", 0.05f, 0.05f);
    // Has the same method name as a call of the first component, to show that cancelling goes by
    // component as well as by name.
    other->Invoke(&Caller::A, "A", 0.1f);
    mine->CancelInvoke(GetParam().cancelled);
    // The empty text stands for all calls and is not the name of one, so it is not asked about.
    if (*GetParam().cancelled) {
        EXPECT_FALSE(mine->IsInvoking(GetParam().cancelled));
    }
    EXPECT_TRUE(other->IsInvoking("A"));
    Frames(12);
    std::set<std::string> ran;
    // Cuts off the frame, so "C@3" and "C@6" both count as "C"; the set then ignores how often the
    // repeating call ran.
    for (const auto& note : journal) ran.insert(note.substr(0, note.find('@')));
    EXPECT_EQ(ran, GetParam().ran);
}
INSTANTIATE_TEST_SUITE_P(Names, Cancelling,
                         testing::Values(Cancel{"OneShot", "A", {"B", "C", "other.A"}},
                                         Cancel{"Repeating", "C", {"A", "B", "other.A"}},
                                         Cancel{"All", "", {"other.A"}},
                                         Cancel{"Unknown", "D", {"A", "B", "C", "other.A"}}),
                         [](const auto& info) { return std::string(info.param.name); });

struct Stepper : Component {
    Routine Slow() {
        Note("s0");
        co_await WaitSeconds(0.1f);
        Note("s1");
        co_await WaitSeconds(0.1f);
        Note("s2");
    }
    Routine Fast() {
        Note("f0");
        co_await NextFrame();
        Note("f1");
        co_await NextFrame();
        Note("f2");
    }
    // The name is taken by value so that the suspended routine keeps its own copy; a reference to
    // the caller's temporary would dangle at the first resume.
    Routine Loop(std::string name) {
        for (;;) {
            co_await NextFrame();
            Note(name);
        }
    }
    Routine Instant() {
        Note("instant");
        co_return;
    }
};

TEST_F(Routines, StartRunsAtOnceUpToTheFirstWait) {
    auto& stepper = LoadOne<Stepper>();
    stepper.StartRoutine(stepper.Slow());
    EXPECT_THAT(journal, ElementsAre("s0@0"));
    // A routine that never waits has already finished when StartRoutine returns.
    stepper.StartRoutine(stepper.Instant());
    EXPECT_THAT(journal, ElementsAre("s0@0", "instant@0"));
}

TEST_F(Routines, SeveralRunSideBySide) {
    auto& stepper = LoadOne<Stepper>();
    stepper.StartRoutine(stepper.Slow());
    stepper.StartRoutine(stepper.Fast());
    Frames(15);
    // Each wait of 0.1 s is six frames counted from the step before, so the slow routine goes on
    // at frames 6 and 12 while the fast one moves once per frame.
    EXPECT_THAT(journal, ElementsAre("s0@0", "f0@0", "f1@1", "f2@2", "s1@6", "s2@12"));
}

TEST_F(Routines, StopRoutineEndsOnlyThatOne) {
    auto& stepper = LoadOne<Stepper>();
    const RoutineId a = stepper.StartRoutine(stepper.Loop("a"));
    stepper.StartRoutine(stepper.Loop("b"));
    Frames(1);
    // Stopped between two frames: "a" keeps its note from frame 1 and gets none in frame 2.
    stepper.StopRoutine(a);
    Frames(1);
    EXPECT_THAT(journal, ElementsAre("a@1", "b@1", "b@2"));
}

// Has a delayed call, a repeating call and a routine running, on an object below "root".
struct Busy : Component {
    void OnCreated() override {
        Invoke(QW_METHOD(Once), 0.1f);
        InvokeEvery(QW_METHOD(Again), 0.05f, 0.05f);
        StartRoutine(Beat());
    }
    void Once() { Note("once"); }
    void Again() { Note("again"); }
    Routine Beat() {
        for (;;) {
            co_await WaitSeconds(0.05f);
            Note("beat");
        }
    }
};

struct Ending {
    const char* name;
    std::function<void(Busy&)> end;  // empty: nothing ends it
    friend void PrintTo(const Ending& c, std::ostream* os) { *os << c.name; }
};

class EndedWithTheOwner : public Routines, public testing::WithParamInterface<Ending> {};

TEST_P(EndedWithTheOwner, NoCallOrRoutineStepRunsAfterwards) {
    SceneManager::RegisterScene("Other", [](Scene&) {});
    Busy* busy = nullptr;
    LoadScene(
        [&](Scene& s) { busy = &s.CreateObject("root").CreateChild("busy").AddComponent<Busy>(); });
    // After one frame all three are waiting and none has run yet; the earliest are due at 0.05 s,
    // which is frame 3.
    Frames(1);
    if (GetParam().end) GetParam().end(*busy);
    // Destruction and scene loads take effect during a frame, so this one carries the ending out
    // before the journal is cleared.
    Frames(1);
    journal.clear();
    Frames(30);
    if (GetParam().end) {
        EXPECT_THAT(journal, IsEmpty());
    } else {
        // The control case: left alone, the same component does make its call at 0.1 s, so an
        // empty journal in the other cases is the work of the ending.
        EXPECT_THAT(journal, testing::Contains("once@6"));
    }
}
INSTANTIATE_TEST_SUITE_P(
    Endings, EndedWithTheOwner,
    testing::Values(Ending{"NothingEndsIt", {}},
                    Ending{"ObjectDestroyed", [](Busy& b) { b.sceneObject().Destroy(); }},
                    Ending{"ComponentDestroyed", [](Busy& b) { b.Destroy(); }},
                    Ending{"ParentDestroyed", [](Busy& b) { b.sceneObject().parent()->Destroy(); }},
                    Ending{"SceneLoaded", [](Busy&) { SceneManager::LoadScene("Other"); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Awaits a task and notes what it got, and the frame hooks around it.
struct Awaiter : Component {
    std::function<Task<int>()> makeTask;
    void OnFrame() override { Note("frame"); }
    void OnLateFrame() override { Note("late"); }
    Task<> Await() {
        Note("await");
        const int value = co_await makeTask();
        Note("resumed " + std::to_string(value));
    }
};

// Reaches its end without suspending, so the task is complete before anyone awaits it.
Task<int> AnswerAtOnce() {
    co_return 7;
}

struct Settling {
    const char* name;
    // Makes the awaited task; `settle` finishes it, if the task does not finish by itself.
    std::function<Task<int>(std::function<void()>& settle)> make;
    friend void PrintTo(const Settling& c, std::ostream* os) { *os << c.name; }
};

class Continuation : public Routines, public testing::WithParamInterface<Settling> {};

TEST_P(Continuation, RunsInTheFramesSchedulerStepNeverInline) {
    auto& awaiter = LoadOne<Awaiter>();
    std::function<void()> settle;
    awaiter.makeTask = [&] { return GetParam().make(settle); };
    // The returned task is dropped; the coroutine goes on without it.
    awaiter.Await();
    if (settle) settle();
    // The answer is there by now in each of the cases, yet nothing may have resumed before a frame
    // runs.
    EXPECT_THAT(journal, ElementsAre("await@0"));
    Frames(1);
    // The continuation has a fixed place in the frame, after the frame hooks and before the late
    // hooks.
    EXPECT_THAT(journal, ElementsAre("await@0", "frame@1", "resumed 7@1", "late@1"));
}
INSTANTIATE_TEST_SUITE_P(
    Tasks, Continuation,
    testing::Values(Settling{"AnsweredLater",
                             [](std::function<void()>& settle) {
                                 TaskSource<int> source;
                                 // The closure holds its own copy of the source. Copies share one
                                 // state, so setting the result here completes the task handed out
                                 // by the original.
                                 settle = [source]() mutable { source.SetResult(7); };
                                 return source.GetTask();
                             }},
                    Settling{"AnsweredBeforeAwaited",
                             [](std::function<void()>&) {
                                 TaskSource<int> source;
                                 source.SetResult(7);
                                 return source.GetTask();
                             }},
                    Settling{"CoroutineDoneAtOnce",
                             [](std::function<void()>&) { return AnswerAtOnce(); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Submits through a task and writes the answer to a label it holds by Ref.
struct Submitter : Component {
    TaskSource<int> reply;
    Ref<TextLabel> label;
    Task<> Submit() {
        // What follows may run after the component was destroyed. The members can still be read
        // because the waiting task keeps the component's memory, but the label has to be asked for
        // through its ref.
        const int value = co_await reply.GetTask();
        if (TextLabel* l = label.get()) l->SetText("sent");
        Note("submitted " + std::to_string(value) + (label ? " label" : " no label") +
             (IsAlive() ? " alive" : " gone"));
    }
};

TEST_F(Routines, TaskRunsToItsEndAfterItsOwnerWasDestroyed) {
    Submitter* submitter = nullptr;
    LoadScene([&](Scene& s) {
        submitter = &s.CreateObject("submitter").AddComponent<Submitter>();
        submitter->label = s.CreateObject("label").AddComponent<TextLabel>();
    });
    // A copy of the source, so the answer can be given later without touching the destroyed
    // component.
    TaskSource<int> reply = submitter->reply;
    // Watches the memory without holding it; a shared pointer here would keep the component alive
    // and spoil the checks.
    std::weak_ptr<Component> memory = submitter->shared_from_this();
    submitter->Submit();
    SceneManager::ActiveScene().Find("submitter")->Destroy();
    SceneManager::ActiveScene().Find("label")->Destroy();
    Frames(1);
    EXPECT_EQ(SceneManager::ActiveScene().RootCount(), 0u);
    EXPECT_FALSE(memory.expired());  // the pending task holds its owner

    reply.SetResult(5);
    Frames(1);
    // The task resumes in frame 2 and finds both objects ended: the ref is empty and the owner no
    // longer counts as alive.
    EXPECT_THAT(journal, ElementsAre("submitted 5 no label gone@2"));
    // With its last step done the task lets go of the owner, and the memory is freed.
    EXPECT_TRUE(memory.expired());
    EXPECT_THAT(TakeLog(), IsEmpty());
}

// An answer that never comes must not keep the task and its owner for ever: shutting the engine
// down frees them, and an answer that comes after that resumes nothing.
TEST_F(Routines, ATaskStillWaitingIsFreedWhenTheEngineShutsDown) {
    Submitter* submitter = nullptr;
    LoadScene(
        [&](Scene& s) { submitter = &s.CreateObject("submitter").AddComponent<Submitter>(); });
    TaskSource<int> lateReply = submitter->reply;
    std::weak_ptr<Component> memory = submitter->shared_from_this();
    submitter->Submit();
    SceneManager::ActiveScene().Find("submitter")->Destroy();
    Frames(2);
    // Makes sure that the task still held its owner before the restart, or the check after it
    // would prove nothing.
    ASSERT_FALSE(memory.expired());
    RestartEngine();
    EXPECT_TRUE(memory.expired());
    lateReply.SetResult(5);
    Frames(1);
    EXPECT_THAT(journal, IsEmpty());
}

// Awaits replies from routines, and from a task of its own inside another task.
struct Asker : Component {
    TaskSource<int> reply;
    Routine AskAndCatch(Task<int> task) {
        try {
            co_await task;
            Note("no error");
        } catch (const TaskError& e) {
            Note(std::string("routine caught: ") + e.what());
        }
    }
    // Catches nothing, so an error of the awaited task becomes the error of this one and reaches
    // whoever awaits it.
    Task<int> Inner(Task<int> task) { co_return co_await task; }
    Task<> Outer(Task<int> task) {
        try {
            co_await Inner(task);
            Note("no error");
        } catch (const TaskError& e) {
            Note(std::string("task caught: ") + e.what());
        }
    }
    // Lets the error escape, which ends the routine before its note and sends the error to the
    // log.
    Routine AskAndFail(Task<int> task) {
        co_await task;
        Note("no error");
    }
    Routine AskAndNote() {
        const int value = co_await reply.GetTask();
        Note("got " + std::to_string(value));
    }
};

TEST_F(Routines, AwaitingAFailedTaskRethrowsItsError) {
    auto& asker = LoadOne<Asker>("asker");
    TaskSource<int> first, second, third;
    asker.StartRoutine(asker.AskAndCatch(first.GetTask()));
    asker.Outer(second.GetTask());
    asker.StartRoutine(asker.AskAndFail(third.GetTask()), "AskAndFail");
    for (auto* source : {&first, &second, &third}) source->SetError("no network");
    Frames(3);
    // Each level of awaiting costs one scheduler step. The routine awaits the source directly and
    // catches in frame 1; in the other chain frame 1 resumes Inner, which fails, and Outer catches
    // in frame 2.
    EXPECT_THAT(journal, ElementsAre("routine caught: no network@1", "task caught: no network@2"));
    EXPECT_THAT(TakeLog(), ElementsAre(AllOf(HasSubstr("error: "), HasSubstr("Asker"),
                                             HasSubstr("routine AskAndFail"),
                                             HasSubstr("\"asker\""), HasSubstr("no network"))));
}

TEST_F(Routines, ASecondWaiterOnOneTaskFailsInsteadOfHangingForever) {
    auto& asker = LoadOne<Asker>("asker");
    TaskSource<int> shared;
    asker.StartRoutine(asker.AskAndFail(shared.GetTask()), "first");
    asker.StartRoutine(asker.AskAndFail(shared.GetTask()), "second");
    // The refusal is logged while the second routine starts, before any frame has run and before
    // an answer exists.
    EXPECT_THAT(TakeLog(),
                ElementsAre(AllOf(HasSubstr("routine second"), HasSubstr("already awaited"))));
    shared.SetResult(1);
    Frames(2);
    // The first waiter is not harmed by the refused one and still gets its answer.
    EXPECT_THAT(journal, ElementsAre("no error@1"));
}

TEST_F(Routines, RoutineAwaitingATaskIsNotResumedOnceItsObjectIsGone) {
    const auto askers = Load<Asker>({"gone", "kept"});
    Asker* gone = askers[0];
    Asker* kept = askers[1];
    // Copied while the component still exists, since the answer is given after its destruction.
    TaskSource<int> goneReply = gone->reply;
    gone->StartRoutine(gone->AskAndNote());
    kept->StartRoutine(kept->AskAndNote());
    gone->sceneObject().Destroy();
    // Carries out the destruction before either answer arrives.
    Frames(1);
    goneReply.SetResult(1);
    kept->reply.SetResult(2);
    Frames(2);
    // Both answers were given, but only the routine whose object is left resumes. A task in its
    // place would have run on, as the submitter's does above.
    EXPECT_THAT(journal, ElementsAre("got 2@2"));
}

}  // namespace
}  // namespace qw

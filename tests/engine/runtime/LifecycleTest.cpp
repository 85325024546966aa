/*
 * Checks in which order and how often the engine calls a component's hooks, from creation through
 * frames to destruction. The probes append one note per hook to a journal shared by the whole
 * file; a test builds a scene, advances it by whole frames and compares the notes taken since its
 * last look. The cases add what disturbs that order: hidden or disabled components, additions and
 * destruction in mid frame, scene changes requested from a hook, and hooks that throw. Most cases
 * discard the notes of the build first, so that the expected list starts at a known point.
 */
#include <gmock/gmock.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "EngineTest.h"
#include "engine/runtime/Runtime.h"
#include "platform/Clock.h"
#include "platform/Scene.h"

namespace qw {
namespace {

using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::StartsWith;

// Global, so it outlives each test; SetUp empties it, or one test's last notes would show up in
// the next test's list.
std::vector<std::string> journal;

// Notes every hook as "<label>.<hook>". The builder sets `label` after adding the probe, so a
// hook that ran before the builder was done would note an empty label.
struct Probe : Component {
    Probe() = default;
    // For probes added outside a build: there the hooks run before AddComponent returns, too early
    // for a label assigned afterwards.
    explicit Probe(std::string l) : label(std::move(l)) {}
    std::string label;
    // Each callback runs after its hook has been noted, so whatever the callback causes is noted
    // behind that hook: a spawn in onFrame gives "s.frame" and then "n.created".
    std::function<void()> onFirst, onFrame, onLate, onDestroyed;

    void Note(const std::string& what) { journal.push_back(label + "." + what); }
    void OnCreated() override { Note("created"); }
    void OnEnabled() override { Note("enabled"); }
    void OnDisabled() override { Note("disabled"); }
    void OnFirstFrame() override {
        Note("first");
        if (onFirst) onFirst();
    }
    void OnPhysicsStep() override { Note("physics"); }
    void OnFrame() override {
        Note("frame");
        if (onFrame) onFrame();
    }
    void OnLateFrame() override {
        Note("late");
        if (onLate) onLate();
    }
    void OnDestroyed() override {
        Note("destroyed");
        if (onDestroyed) onDestroyed();
    }
};

// A probe with a delayed call and a routine, started when it is created.
struct TimedProbe : Probe {
    // Both timers start here and not in OnEnabled, because a hidden or disabled probe still gets
    // this hook but not the other. The base call keeps the "created" note.
    void OnCreated() override {
        Probe::OnCreated();
        Invoke(QW_METHOD(Ring), 0.1f);
        StartRoutine(Beat());
    }
    void Ring() { Note("ring"); }
    Routine Beat() {
        // The loop has no exit of its own, so the routine ends only when the engine drops it. A
        // wait of 0.04 s is two frames of kStep.
        for (;;) {
            co_await WaitSeconds(0.04f);
            Note("beat");
        }
    }
};

// At 0.02 s a frame holds exactly one physics step, so every frame shows every phase.
constexpr double kStep = 0.02;

class Lifecycle : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Comes after the base class's setup, so notes made during that setup would be dropped as
        // well.
        journal.clear();
    }
    template <class P = Probe>
    static P& AddProbe(SceneObject& object, std::string label) {
        // The label is assigned after the component exists, so use this only inside a scene
        // builder, where the hooks are held back until the builder returns.
        P& probe = object.AddComponent<P>();
        probe.label = std::move(label);
        return probe;
    }
    // Moves the notes out and leaves the journal empty, so each call returns just what was noted
    // since the one before.
    static std::vector<std::string> Take() { return std::exchange(journal, {}); }
    static long Count(const std::vector<std::string>& notes, const std::string& note) {
        return std::count(notes.begin(), notes.end(), note);
    }
};

TEST_F(Lifecycle, CreatedAndEnabledRunAfterTheBuilderInCreationOrder) {
    LoadScene([](Scene& s) {
        AddProbe(s.CreateObject("a"), "a");
        auto& hidden = s.CreateObject("h");
        hidden.SetActive(false);
        AddProbe(hidden, "h");
        AddProbe(s.CreateObject("b"), "b");
        AddProbe(s.CreateObject("d"), "d").SetEnabled(false);
        // Hiding "h" and disabling "d" during the build must not note anything either, not even a
        // disabled hook.
        EXPECT_THAT(journal, IsEmpty());
    });
    // The created hook reaches all four, but the enabled hook needs both an active object and an
    // enabled component, so "h" and "d" lack it. The two hooks run as a pair per component: "a" is
    // enabled before "b" is created.
    EXPECT_THAT(Take(), ElementsAre("a.created", "a.enabled", "h.created", "b.created", "b.enabled",
                                    "d.created"));
}

TEST_F(Lifecycle, FirstFrameHookRunsOnceBeforeTheFramesPhysicsSteps) {
    LoadScene([](Scene& s) {
        AddProbe(s.CreateObject("a"), "a");
        AddProbe(s.CreateObject("b"), "b");
    });
    Take();
    // Each phase visits both probes before the next phase starts, and the second frame repeats the
    // first without its "first" notes.
    Frames(2, kStep);
    EXPECT_THAT(Take(),
                ElementsAre("a.first", "b.first", "a.physics", "b.physics", "a.frame", "b.frame",
                            "a.late", "b.late",  //
                            "a.physics", "b.physics", "a.frame", "b.frame", "a.late", "b.late"));
}

TEST_F(Lifecycle, HiddenAndDisabledGetNoFrameCallsButKeepTheirTimers) {
    TimedProbe* hidden = nullptr;
    TimedProbe* disabled = nullptr;
    LoadScene([&](Scene& s) {
        auto& h = s.CreateObject("h");
        h.SetActive(false);
        hidden = &AddProbe<TimedProbe>(h, "h");
        disabled = &AddProbe<TimedProbe>(s.CreateObject("d"), "d");
        disabled->SetEnabled(false);
    });
    Take();
    Frames(10, kStep);  // rings at 0.1 s, beats every 0.04 s
    const auto notes = Take();
    EXPECT_EQ(Count(notes, "h.ring"), 1);
    EXPECT_EQ(Count(notes, "d.ring"), 1);
    // Ten frames reach 0.2 s, so the beats fall at 0.04, 0.08, 0.12, 0.16 and 0.2 s, the last one
    // exactly on the final frame.
    EXPECT_EQ(Count(notes, "h.beat"), 5);
    EXPECT_EQ(Count(notes, "d.beat"), 5);
    // One ring and five beats for each of two probes make 12. The total leaves no room for a
    // first, physics, frame or late note.
    EXPECT_EQ(notes.size(), 12u) << testing::PrintToString(notes);

    // Shown and enabled again: the enabled hook at once, the first frame hook in the next frame.
    hidden->sceneObject().SetActive(true);
    disabled->SetEnabled(true);
    EXPECT_THAT(Take(), ElementsAre("h.enabled", "d.enabled"));
    Frames(1, kStep);
    EXPECT_THAT(Take(), ElementsAre("h.first", "d.first", "h.physics", "d.physics", "h.frame",
                                    "d.frame", "h.late", "d.late"));

    // Both hooks run inside SetEnabled, so a change that is undone before the next frame is still
    // noted, in order.
    disabled->SetEnabled(false);
    disabled->SetEnabled(true);
    EXPECT_THAT(Take(), ElementsAre("d.disabled", "d.enabled"));
}

TEST_F(Lifecycle, DisabledHookRunsBeforeDestroyed) {
    Probe* component = nullptr;
    LoadScene([&](Scene& s) {
        AddProbe(s.CreateObject("object"), "object");
        component = &AddProbe(s.CreateObject("component"), "component");
        AddProbe(s.CreateObject("hidden"), "hidden");
    });
    auto& scene = SceneManager::ActiveScene();
    scene.Find("hidden")->SetActive(false);
    // The journal still holds the notes of the build, so only the last one is of interest. It is
    // there without a frame having run: hiding an object calls the hook at once.
    EXPECT_EQ(Take().back(), "hidden.disabled");
    scene.Find("object")->Destroy();
    // Asked for second, yet expected to end first: the list below has the single component before
    // the two objects, which keep their order among themselves.
    component->Destroy();
    scene.Find("hidden")->Destroy();
    Frames(1, kStep);
    auto notes = Take();
    // Leaves only the ending hooks, so this test does not depend on which frame hooks still run
    // before the destruction.
    std::erase_if(notes, [](const std::string& n) {
        return n.ends_with(".first") || n.ends_with(".physics") || n.ends_with(".frame") ||
               n.ends_with(".late");
    });
    // The hidden probe's disabled hook ran when it was hidden; it does not run twice.
    EXPECT_THAT(notes, ElementsAre("component.disabled", "component.destroyed", "object.disabled",
                                   "object.destroyed", "hidden.destroyed"));
}

TEST_F(Lifecycle, ComponentAddedAtRunTimeStartsInTheNextFrame) {
    LoadScene([](Scene& s) {
        Probe& spawner = AddProbe(s.CreateObject("s"), "s");
        // The lambda keeps a reference to the builder's scene and uses it long after the builder
        // returned, so that scene must stay alive and in place while it is active.
        spawner.onFrame = [&s] {
            // Added outside a build, its hooks run within AddComponent: the label comes first.
            if (Clock::FrameCount() == 2) s.CreateObject("n").AddComponent<Probe>("n");
        };
    });
    Frames(1, kStep);
    Take();
    Frames(2, kStep);
    // Created and enabled run in the middle of frame 2, between the spawner's frame and late
    // hooks. The new probe gets no late hook in that frame; its first frame hook opens frame 3,
    // ahead of the physics step.
    EXPECT_THAT(Take(),
                ElementsAre("s.physics", "s.frame", "n.created", "n.enabled", "s.late", "n.first",
                            "s.physics", "n.physics", "s.frame", "n.frame", "s.late", "n.late"));
}

// The frame visits only the components whose class has a hook of its own (found from the type:
// an override in a base class counts, so does a private one), in creation order among the rest.
struct Silent : Component {};
struct FrameOnly : Component {
    void OnFrame() override { journal.push_back("frameOnly.frame"); }
};
// Declares no hook itself; those of its base class must be found.
struct InheritsProbe : Probe {};
// Access is checked against the type a call is made through, so a virtual call through the base
// class reaches this override although it is private here.
struct PrivateLate : Component {
  private:
    void OnLateFrame() override { journal.push_back("privateLate.late"); }
};

TEST_F(Lifecycle, FrameHooksReachEveryClassWithOneOfItsOwnInCreationOrder) {
    LoadScene([](Scene& s) {
        s.CreateObject("silent").AddComponent<Silent>();
        s.CreateObject("late").AddComponent<PrivateLate>();
        AddProbe<InheritsProbe>(s.CreateObject("inherits"), "inherits");
        s.CreateObject("frame").AddComponent<FrameOnly>();
        AddProbe(s.CreateObject("probe"), "probe");
    });
    Frames(1, kStep);
    // Drops the first frame along with the build notes, which leaves one ordinary frame without
    // created, enabled or first notes to compare.
    Take();
    Frames(1, kStep);
    // Creation order holds within each phase: "privateLate" was created before "inherits", so its
    // late note comes first, while the silent component adds nothing.
    EXPECT_THAT(Take(), ElementsAre("inherits.physics", "probe.physics", "inherits.frame",
                                    "frameOnly.frame", "probe.frame", "privateLate.late",
                                    "inherits.late", "probe.late"));
}

TEST_F(Lifecycle, FirstFrameHookOfAComponentShownByAnEarlierOneRunsInTheNextFrame) {
    LoadScene([](Scene& s) {
        SceneObject& shownLater = s.CreateObject("e");
        AddProbe(shownLater, "e");
        shownLater.SetActive(false);
        Probe& shower = AddProbe(s.CreateObject("s"), "s");
        // The waiting list has passed "e" when this runs.
        shower.onFirst = [&shownLater] { shownLater.SetActive(true); };
    });
    Take();
    // In frame 1 "e" is enabled but gets no physics, frame or late hook, since its first frame
    // hook has not run yet. In frame 2 it has them all, ahead of "s" because it was created
    // earlier.
    Frames(2, kStep);
    EXPECT_THAT(Take(),
                ElementsAre("s.first", "e.enabled", "s.physics", "s.frame", "s.late", "e.first",
                            "e.physics", "s.physics", "e.frame", "s.frame", "e.late", "s.late"));
}

TEST_F(Lifecycle, RefsGoMissingOnlyOnceTheFramesDestructionRan) {
    Ref<Probe> b, c;
    Ref<SceneObject> cObject;
    bool bSeenInLateHook = false;
    LoadScene([&](Scene& s) {
        Probe& a = AddProbe(s.CreateObject("a"), "a");
        auto& bObject = s.CreateObject("b");
        b = AddProbe(bObject, "b");
        cObject = bObject.CreateChild("c");
        c = AddProbe(*cObject, "c");
        // Destroys only the parent object; "c" sits on a child of it and has to go along.
        a.onFrame = [&] { b->sceneObject().Destroy(); };
        // Runs after the destruction was asked for but before it is carried out, so all three refs
        // must still find their targets.
        a.onLate = [&] { bSeenInLateHook = b && c && cObject; };
    });
    Take();
    Frames(1, kStep);
    EXPECT_TRUE(bSeenInLateHook);
    EXPECT_FALSE(b);
    EXPECT_FALSE(c);
    EXPECT_FALSE(cObject);
    // A ref that lost its target tests false but still reports that it once had one.
    EXPECT_TRUE(b.WasSet());
    EXPECT_EQ(SceneManager::ActiveScene().Find("b"), nullptr);
    auto notes = Take();
    // b was destroyed by a's frame hook, which runs before b's: b gets no more hooks that frame.
    EXPECT_EQ(Count(notes, "b.frame"), 0);
    EXPECT_EQ(Count(notes, "b.late"), 0);
    EXPECT_EQ(Count(notes, "c.destroyed"), 1);
}

TEST_F(Lifecycle, ComponentWhoseDestroyIsPendingGetsNoMoreHooksButItsEnd) {
    LoadScene([](Scene& s) {
        Probe& a = AddProbe(s.CreateObject("a"), "a");
        AddProbe(s.CreateObject("b"), "b");
        // Runs while the first frame hooks are being called, before the turn of "b". So "b" never
        // gets its own, but it was enabled and therefore still gets its disabled hook, after the
        // frame's late hooks.
        a.onFirst = [&s] { s.Find("b")->Destroy(); };
    });
    Take();
    Frames(1, kStep);
    EXPECT_THAT(Take(), ElementsAre("a.first", "a.physics", "a.frame", "a.late", "b.disabled",
                                    "b.destroyed"));
}

// Both orders in which a parent and its child can be destroyed within one frame.
class ParentAndChild : public Lifecycle, public testing::WithParamInterface<bool> {};

TEST_P(ParentAndChild, EachEndsOnce) {
    const bool childFirst = GetParam();
    LoadScene([](Scene& s) {
        auto& parent = s.CreateObject("p");
        AddProbe(parent, "p");
        AddProbe(parent.CreateChild("c"), "c");
    });
    auto& parent = *SceneManager::ActiveScene().Find("p");
    auto& child = *SceneManager::ActiveScene().Find("p/c");
    if (childFirst) child.Destroy();
    // Destruction waits for the end of the frame, which is why the child reference may still be
    // used on the next line.
    parent.Destroy();
    if (!childFirst) child.Destroy();
    Frames(1, kStep);
    const auto notes = Take();
    // A count of exactly one catches both a hook that was skipped and one that ran twice because
    // the child was reached by its own request and through its parent.
    EXPECT_EQ(Count(notes, "p.disabled"), 1);
    EXPECT_EQ(Count(notes, "p.destroyed"), 1);
    EXPECT_EQ(Count(notes, "c.disabled"), 1);
    EXPECT_EQ(Count(notes, "c.destroyed"), 1);
    EXPECT_EQ(SceneManager::ActiveScene().RootCount(), 0u);
}
INSTANTIATE_TEST_SUITE_P(Order, ParentAndChild, testing::Bool(), [](const auto& info) {
    return info.param ? "ChildFirst" : "ParentFirst";
});

TEST_F(Lifecycle, DestroyFromAnEndingHookTakesEffectInTheSameFrame) {
    LoadScene([](Scene& s) {
        Probe& a = AddProbe(s.CreateObject("a"), "a");
        AddProbe(s.CreateObject("b"), "b");
        // This request arrives while the frame's destruction is already under way. It must join
        // the same pass; left for the next frame, "b" would still be a root below.
        a.onDestroyed = [&s] { s.Find("b")->Destroy(); };
    });
    SceneManager::ActiveScene().Find("a")->Destroy();
    Frames(1, kStep);
    EXPECT_EQ(SceneManager::ActiveScene().RootCount(), 0u);
    EXPECT_EQ(Count(Take(), "b.destroyed"), 1);
}

TEST_F(Lifecycle, SceneLoadRequestedDuringAFrameTakesEffectAtItsEnd) {
    SceneManager::RegisterScene("Second", [](Scene& s) { AddProbe(s.CreateObject("s2"), "s2"); });
    std::string nameInLateHook;
    Ref<Probe> old;
    LoadScene(
        [&](Scene& s) {
            Probe& a = AddProbe<TimedProbe>(s.CreateObject("a"), "a");
            old = a;
            // The load is only recorded here. The late hook still sees "First" as the active
            // scene, and the switch follows once the frame's hooks are done.
            a.onFrame = [] { SceneManager::LoadScene("Second"); };
            a.onLate = [&] { nameInLateHook = SceneManager::ActiveSceneName(); };
        },
        "First");
    Take();
    Frames(1, kStep);
    EXPECT_EQ(nameInLateHook, "First");
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Second");
    EXPECT_FALSE(old);
    // The old scene ends completely before the first hook of the new one: "a.destroyed" comes
    // ahead of "s2.created".
    EXPECT_THAT(Take(), ElementsAre("a.first", "a.physics", "a.frame", "a.late", "a.disabled",
                                    "a.destroyed", "s2.created", "s2.enabled"));
    // The old scene's delayed call and routine are gone with it.
    Frames(10, kStep);
    for (const auto& note : Take()) EXPECT_THAT(note, StartsWith("s2.")) << note;
}

TEST_F(Lifecycle, OnceAfterFirstLoadStepRunsOncePerProcess) {
    // Asked for before any load, so it has to wait. The failed load that follows must neither run
    // it nor use it up.
    SceneManager::RunOnceAfterFirstLoad([] { journal.push_back("once"); });
    engine::Runtime::Get().LoadSceneNow("Unregistered");
    EXPECT_THAT(TakeLog(), ElementsAre("error: Scene \"Unregistered\" is not registered"));
    EXPECT_THAT(Take(), IsEmpty());

    LoadScene([](Scene& s) { AddProbe(s.CreateObject("a"), "a"); }, "First");
    // The step runs after the created and enabled hooks of the first scene, so it finds that scene
    // already set up.
    EXPECT_THAT(Take(), ElementsAre("a.created", "a.enabled", "once"));
    // A second load notes only the end of the first scene; the step does not run again.
    LoadScene([](Scene&) {}, "Second");
    EXPECT_THAT(Take(), ElementsAre("a.disabled", "a.destroyed"));

    // Asked for after the first load, the step runs at once.
    SceneManager::RunOnceAfterFirstLoad([] { journal.push_back("late once"); });
    EXPECT_THAT(Take(), ElementsAre("late once"));
}

// A component whose chosen hook throws the first time it runs.
struct Thrower : Component {
    // Names the one hook that is to throw. The same text is later looked for in the log, hence the
    // word "routine" in "routine Spin".
    std::string hook;
    bool thrown = false;
    void MaybeThrow(const char* name) {
        // Throwing once gives exactly one log entry even for hooks that run in each frame.
        if (hook != name || thrown) return;
        thrown = true;
        throw std::runtime_error("broken");
    }
    void OnCreated() override {
        MaybeThrow("OnCreated");
        // A delayed call and a routine are no hooks of their own, so these two cases have to be
        // started here.
        if (hook == "Fail") Invoke(QW_METHOD(Fail), 0);
        if (hook == "routine Spin") StartRoutine(Spin(), "Spin");
    }
    void OnEnabled() override { MaybeThrow("OnEnabled"); }
    void OnFirstFrame() override { MaybeThrow("OnFirstFrame"); }
    void OnPhysicsStep() override { MaybeThrow("OnPhysicsStep"); }
    void OnFrame() override { MaybeThrow("OnFrame"); }
    void OnLateFrame() override { MaybeThrow("OnLateFrame"); }
    void OnDisabled() override { MaybeThrow("OnDisabled"); }
    void OnDestroyed() override { MaybeThrow("OnDestroyed"); }
    void Fail() { MaybeThrow("Fail"); }
    Routine Spin() {
        // Waiting first makes the exception come out of a resumed step instead of out of
        // StartRoutine.
        co_await NextFrame();
        MaybeThrow("routine Spin");
    }
};

class HookException : public Lifecycle, public testing::WithParamInterface<const char*> {};

TEST_P(HookException, IsLoggedNamingComponentAndHookAndTheFrameGoesOn) {
    const std::string hook = GetParam();
    LoadScene([&](Scene& s) {
        // The name may be set after AddComponent because OnCreated waits for the builder to
        // finish.
        s.CreateObject("boom").AddComponent<Thrower>().hook = hook;
        // Created after the thrower, so it is the one to lose its turn if an exception ended the
        // walk over the components.
        AddProbe(s.CreateObject("next"), "next");
    });
    Frames(2, kStep);
    // Needed for the OnDisabled and OnDestroyed cases, which throw only when the component ends.
    // The frame after it brings the total to three, the count expected for each hook of "next".
    SceneManager::ActiveScene().Find("boom")->Destroy();
    Frames(1, kStep);
    EXPECT_THAT(TakeLog(),
                ElementsAre(AllOf(StartsWith("error: "), HasSubstr("Thrower"), HasSubstr(hook),
                                  HasSubstr("\"boom\""), HasSubstr("broken"))));
    // The component after the thrower had every hook of every frame.
    const auto notes = Take();
    EXPECT_EQ(Count(notes, "next.physics"), 3);
    EXPECT_EQ(Count(notes, "next.frame"), 3);
    EXPECT_EQ(Count(notes, "next.late"), 3);
}
INSTANTIATE_TEST_SUITE_P(Hooks, HookException,
                         testing::Values("OnCreated", "OnEnabled", "OnFirstFrame", "OnPhysicsStep",
                                         "OnFrame", "OnLateFrame", "OnDisabled", "OnDestroyed",
                                         "Fail", "routine Spin"),
                         [](const auto& info) {
                             std::string name = info.param;
                             // Test names may not contain blanks, so "routine Spin" becomes
                             // "routineSpin".
                             std::erase(name, ' ');
                             return name;
                         });

}  // namespace
}  // namespace qw

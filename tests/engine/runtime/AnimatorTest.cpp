/*
 * Tests the Animator, which runs the states and transitions of a shared AnimatorController while
 * keeping parameter values and behaviour instances of its own. AnimatorTest supplies a controller
 * with four states and a scene with one animated object, and steps in quarter seconds so that the
 * expected times are exact. The first update of an animator only enters the default state, so a
 * transition shows from the second update on; frame counts throughout rely on this. Recorder,
 * Thrower and Swapper are behaviours that log, fail or replace the controller in the middle of an
 * update. Faults at run time are expected in the engine's log, faults in a definition as
 * exceptions.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "EngineTest.h"
#include "platform/Clock.h"
#include "platform/Sprites.h"

namespace qw::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Frames of a quarter second: exact in binary, so normalised times compare exactly.
constexpr double kQuarter = 0.25;

// Compared with plain equality, time included, which works only because the steps are exact in
// binary.
struct Call {
    std::string hook, state;
    float time;
    bool operator==(const Call&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Call& c) {
    return out << c.hook << " " << c.state << " " << c.time;
}

// Records its calls in a list the test owns, and how many instances were made.
struct Recorder : StateBehaviour {
    // Must be set by the function given to AddBehaviour before the first hook runs, as the hooks
    // use it unchecked. The list has to outlive the animator's updates.
    std::vector<Call>* log = nullptr;
    void OnEnter(Animator&, const AnimatorState& s, float t) override {
        log->push_back({"enter", s.name, t});
    }
    void OnUpdate(Animator&, const AnimatorState& s, float t) override {
        log->push_back({"update", s.name, t});
    }
    void OnExit(Animator&, const AnimatorState& s, float t) override {
        log->push_back({"exit", s.name, t});
    }
};

class AnimatorTest : public EngineTest {
  protected:
    // Idle <-> Walk on "Speed"; Jump from any state while "jumping"; Land after a full cycle.
    std::shared_ptr<AnimatorController> MakeController(std::string name = "Alpha1") {
        auto c = std::make_shared<AnimatorController>(std::move(name));
        c->AddFloat("Speed").AddBool("jumping");
        c->AddState("Idle");
        c->AddState("Walk");
        // At half a second long, each quarter-second frame moves this state's normalised time on
        // by 0.5; in the others, which last 1 s, it moves by 0.25.
        c->AddState("Jump", 0.5f, false);
        c->AddState("Land");
        c->AddTransition("Idle", "Walk").WhenAbove("Speed", 0.1f);
        c->AddTransition("Walk", "Idle").WhenBelow("Speed", 0.1f);
        c->AddTransition(AnimatorController::kAnyState, "Jump").WhenTrue("jumping");
        // Both conditions have to hold: the flag is cleared and one full length has passed.
        c->AddTransition("Jump", "Land").WhenFalse("jumping").AfterTime(1);
        c->AddTransition("Land", "Idle").AfterTime(1);
        return c;
    }
    // The animator belongs to the loaded scene, so the returned reference is good only as long as
    // that scene is.
    Animator& Build(AnimatorControllerRef controller) {
        Scene& scene = LoadScene([controller](Scene& s) {
            s.CreateObject("Player").AddComponent<Animator>(controller);
        });
        return *scene.Find("Player")->GetComponent<Animator>();
    }
    // Hides the base class's Frames, so the call has to be qualified; unqualified, only this
    // one-parameter version would be found.
    void Frames(int count) { EngineTest::Frames(count, kQuarter); }
};

TEST_F(AnimatorTest, ParametersStartAtTheControllersDefaults) {
    auto c = std::make_shared<AnimatorController>("C");
    c->AddFloat("Speed", 0.5f).AddBool("grounded", true);
    c->AddState("Idle");
    Animator& a = Build(c);
    // No frame has run yet: the defaults are readable, and the values writable, as soon as the
    // scene is loaded.
    EXPECT_FLOAT_EQ(a.GetFloat("Speed"), 0.5f);
    EXPECT_TRUE(a.GetBool("grounded"));
    a.SetFloat("Speed", 0);
    a.SetBool("grounded", false);
    EXPECT_FLOAT_EQ(a.GetFloat("Speed"), 0);
    EXPECT_FALSE(a.GetBool("grounded"));
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(AnimatorTest, WrongKindIsLoggedAndIgnored) {
    Animator& a = Build(MakeController());
    a.SetFloat("Speed", 0.7f);
    // A set of the wrong kind leaves the old value alone and does not convert it.
    a.SetBool("Speed", true);
    EXPECT_FLOAT_EQ(a.GetFloat("Speed"), 0.7f);
    EXPECT_THAT(TakeLog(), ElementsAre(HasSubstr("parameter \"Speed\" is a float, not a bool")));
    a.SetFloat("Speed", std::nanf(""));
    EXPECT_FLOAT_EQ(a.GetFloat("Speed"), 0.7f);
    // Exactly one entry again, since the earlier one was already taken out of the log.
    EXPECT_THAT(TakeLog(), ElementsAre(HasSubstr("not finite")));
}

TEST_F(AnimatorTest, UndeclaredParameterIsKeptAndWarnedOnce) {
    Animator& a = Build(MakeController());
    a.SetFloat("velocityX", 0.25f);
    // Both writes are stored, but only the first one warns.
    a.SetFloat("velocityX", 0.5f);
    EXPECT_FLOAT_EQ(a.GetFloat("velocityX"), 0.5f);
    // Reading a name that was never set gives false and adds nothing to the log, which is checked
    // next.
    EXPECT_FALSE(a.GetBool("never set"));
    EXPECT_THAT(TakeLog(), ElementsAre(AllOf(
                               HasSubstr("warning: animator on \"Player\" (controller \"Alpha1\")"),
                               HasSubstr("\"velocityX\" is not declared"))));
}

TEST_F(AnimatorTest, ControllerIsSharedNotCopied) {
    auto alpha1 = MakeController("Alpha1");
    auto alpha2 = MakeController("Alpha2");
    Scene& scene = LoadScene([&](Scene& s) {
        s.CreateObject("Skin1").AddComponent<Animator>(alpha1);
        s.CreateObject("Skin2").AddComponent<Animator>(alpha2);
        s.CreateObject("Player").AddComponent<Animator>(alpha1);
    });
    Animator& skin2 = *scene.Find("Skin2")->GetComponent<Animator>();
    Animator& player = *scene.Find("Player")->GetComponent<Animator>();
    Animator& skin1 = *scene.Find("Skin1")->GetComponent<Animator>();
    EXPECT_EQ(player.controller().get(), skin1.controller().get());

    // Assigning a controller changes this one animator; skin1, which shared the old controller,
    // keeps it.
    player.SetController(skin2.controller());
    EXPECT_EQ(player.controller().get(), alpha2.get());
    EXPECT_EQ(skin2.controller().get(), alpha2.get());
    EXPECT_EQ(skin1.controller().get(), alpha1.get());
    // An extra owner, or a copy made instead of sharing, would change this count.
    EXPECT_EQ(alpha2.use_count(), 3);  // this test, skin2 and player
}

TEST_F(AnimatorTest, SwapKeepsParametersAndRestartsAtTheDefaultState) {
    Animator& a = Build(MakeController("Alpha1"));
    a.SetFloat("Speed", 1);
    // One update to enter Idle and one to move on to Walk.
    Frames(2);
    ASSERT_EQ(a.currentStateName(), "Walk");
    auto other = MakeController("Alpha2");
    other->AddBool("extra", true);
    a.SetController(other);
    // The swap clears the state at once, and the new default state is entered only by the next
    // update. Game code may therefore see null in between.
    EXPECT_EQ(a.currentState(), nullptr);
    EXPECT_FLOAT_EQ(a.GetFloat("Speed"), 1);
    // The new controller's extra parameter has its default at once, while "Speed" keeps the value
    // the game set.
    EXPECT_TRUE(a.GetBool("extra"));
    Frames(1);
    EXPECT_EQ(a.currentStateName(), "Idle");
    // Both controllers have an "Idle", so the pointer shows which one the animator is really in.
    EXPECT_EQ(a.currentState(), other->FindState("Idle"));
    Frames(1);
    // The kept speed of 1 is still above 0.1, so Walk follows without being set again.
    EXPECT_EQ(a.currentStateName(), "Walk");
}

// Game code that sets a parameter every frame keeps it as an AnimatorParameter: it must act as
// the name does, also after the animator got another controller and on another animator.
TEST_F(AnimatorTest, AKeptParameterActsAsItsNameDoesAcrossControllers) {
    Scene& scene = LoadScene([this](Scene& s) {
        s.CreateObject("Player").AddComponent<Animator>(MakeController("Alpha1"));
        s.CreateObject("Other").AddComponent<Animator>(MakeController("Alpha2"));
    });
    Animator& a = *scene.Find("Player")->GetComponent<Animator>();
    Animator& other = *scene.Find("Other")->GetComponent<Animator>();
    AnimatorParameter speed("Speed");

    a.SetFloat(speed, 0.5f);
    Frames(2);
    EXPECT_EQ(a.currentStateName(), "Walk");
    // The same parameter object now serves an animator with another controller; each animator
    // stores its own value.
    other.SetFloat(speed, 0.25f);
    EXPECT_FLOAT_EQ(other.GetFloat("Speed"), 0.25f);
    EXPECT_FLOAT_EQ(a.GetFloat("Speed"), 0.5f);
    a.SetFloat(speed, std::nanf(""));
    EXPECT_FLOAT_EQ(a.GetFloat("Speed"), 0.5f);
    EXPECT_THAT(TakeLog(), ElementsAre(HasSubstr("\"Speed\" set to a value that is not finite")));

    // "Speed" as a bool, then not declared at all.
    auto flag = std::make_shared<AnimatorController>("Flag");
    flag->AddBool("Speed").AddState("Idle");
    a.SetController(flag);
    // The old controller had a float of this name. The kept parameter must notice that it is now a
    // bool, so the write is refused, and the earlier 0.5 does not turn into true either.
    a.SetFloat(speed, 1);
    EXPECT_FALSE(a.GetBool("Speed"));
    EXPECT_THAT(TakeLog(), ElementsAre(HasSubstr("parameter \"Speed\" is a bool, not a float")));
    a.SetBool(speed, true);
    EXPECT_TRUE(a.GetBool("Speed"));

    auto bare = std::make_shared<AnimatorController>("Bare");
    bare->AddState("Idle");
    a.SetController(bare);
    // With nothing declared under this name, the write is taken as a float even though the value
    // was a bool before. Two writes give one warning.
    a.SetFloat(speed, 2);
    a.SetFloat(speed, 3);
    EXPECT_FLOAT_EQ(a.GetFloat("Speed"), 3);
    EXPECT_THAT(TakeLog(), ElementsAre(HasSubstr("\"Speed\" is not declared")));

    // Declared by the controller after the animator took it: from then on it is the controller's.
    bare->AddFloat("Speed").AddState("Walk");
    bare->AddTransition("Idle", "Walk").WhenAbove("Speed", 0.1f);
    // The late declaration now rules, so a bool is refused, and the stored 3 is not reset to the
    // declared default.
    a.SetBool(speed, true);
    EXPECT_FLOAT_EQ(a.GetFloat("Speed"), 3);
    EXPECT_THAT(TakeLog(), ElementsAre(HasSubstr("is a float, not a bool")));
    // No update has run since the swap: the first enters Idle, the second finds 3 > 0.1 and goes
    // to Walk.
    Frames(2);
    EXPECT_EQ(a.currentStateName(), "Walk");
}

// A controller still growing after an animator took it: the transitions added later are tried
// in the order they were added, and conditions added to a transition count.
TEST_F(AnimatorTest, TransitionsAddedAfterTheAnimatorTookTheControllerFire) {
    auto c = std::make_shared<AnimatorController>("Late");
    c->AddFloat("Speed").AddBool("jumping");
    c->AddState("Idle");
    c->AddState("Walk");
    c->AddState("Jump");
    Animator& a = Build(c);
    Frames(1);
    ASSERT_EQ(a.currentStateName(), "Idle");
    // The reference is used again after another transition was added, so growing the controller
    // must not move the ones it already has.
    AnimatorTransition& toWalk = c->AddTransition("Idle", "Walk");
    toWalk.WhenAbove("Speed", 0.1f);
    c->AddTransition(AnimatorController::kAnyState, "Jump").WhenTrue("jumping");
    a.SetBool("jumping", true);
    a.SetFloat("Speed", 1);
    // Without this condition the state's own transition, added first and with a speed of 1, would
    // win and lead to Walk.
    toWalk.WhenFalse("jumping");  // the state's own transition now waits for the landing
    Frames(1);
    EXPECT_EQ(a.currentStateName(), "Jump");
}

// `frames` includes the first update that only enters the default state, and `normalisedTime` is
// what the final state shows after the last one.
struct TransitionCase {
    const char* name;
    std::function<void(Animator&)> set;
    int frames;
    const char* expected;
    float normalisedTime;
};

TEST_F(AnimatorTest, TransitionsOnParametersAndExitTimes) {
    // The resting case takes six frames: one entry and five quarters of a 1 s state, so 1.25. A
    // speed equal to the threshold does not fire, because the comparison is strict.
    const TransitionCase cases[] = {
        // The first update enters the default state at normalised time 0.
        {"rest stays idle", [](Animator&) {}, 6, "Idle", 1.25f},
        {"speed at the threshold stays idle", [](Animator& a) { a.SetFloat("Speed", 0.1f); }, 3,
         "Idle", 0.5f},
        {"speed above walks", [](Animator& a) { a.SetFloat("Speed", 0.5f); }, 2, "Walk", 0},
        {"a bool from any state", [](Animator& a) { a.SetBool("jumping", true); }, 2, "Jump", 0},
        // Jump lasts 0.5 s, so four quarters are normalised time 2.
        {"any state does not restart its target", [](Animator& a) { a.SetBool("jumping", true); },
         6, "Jump", 2},
        {"a bool set and cleared between updates",
         [](Animator& a) {
             // Parameters are looked at only during an update, so a flag cleared again before the
             // next one leaves no trace.
             a.SetBool("jumping", true);
             a.SetBool("jumping", false);
         },
         2, "Idle", 0.25f},
    };
    for (const TransitionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new scene and controller, so no parameter carries over to the next.
        Animator& a = Build(MakeController());
        c.set(a);
        Frames(c.frames);
        EXPECT_EQ(a.currentStateName(), c.expected);
        EXPECT_FLOAT_EQ(a.normalisedTime(), c.normalisedTime);
    }
}

TEST_F(AnimatorTest, JumpLandsAfterItsExitTimeAndReturnsToIdle) {
    Animator& a = Build(MakeController());
    a.SetBool("jumping", true);
    Frames(2);  // enter Idle, then to Jump
    ASSERT_EQ(a.currentStateName(), "Jump");
    // Cleared at time 0 of the jump, so from here on only the exit time holds it back.
    a.SetBool("jumping", false);
    Frames(1);
    EXPECT_EQ(a.currentStateName(), "Jump");
    EXPECT_FLOAT_EQ(a.normalisedTime(), 0.5f);
    // The time is now exactly 1, and reaching the exit time is enough.
    Frames(1);
    EXPECT_EQ(a.currentStateName(), "Land");
    // Three quarters give 0.75 in Land, still too early; the fourth makes it 1 and leads to Idle.
    Frames(3);
    EXPECT_EQ(a.currentStateName(), "Land");
    Frames(1);
    EXPECT_EQ(a.currentStateName(), "Idle");
}

TEST_F(AnimatorTest, BehavioursAreCalledOnEveryUpdateOfTheirStateWithNormalisedTime) {
    std::vector<Call> calls;
    auto c = MakeController();
    AnimatorState& walk = *c->FindState("Walk");
    // The function runs on the behaviour instance and hands it the list to write to.
    walk.AddBehaviour<Recorder>([&](Recorder& r) { r.log = &calls; });
    Animator& a = Build(c);
    a.SetFloat("Speed", 1);
    Frames(1);  // enters Idle
    // A behaviour hears nothing while its animator is in another state.
    EXPECT_TRUE(calls.empty());
    // The first of these frames enters Walk and calls both enter and update at time 0; five more
    // updates bring it to 1.25.
    Frames(6);  // a 1 s looping state: normalised time counts on across loops
    a.SetFloat("Speed", 0);
    // Time moves on before the transition is tried, so the exit carries 1.5, and this frame brings
    // no update for the state being left.
    Frames(1);
    EXPECT_THAT(calls, ElementsAre(Call{"enter", "Walk", 0}, Call{"update", "Walk", 0},
                                   Call{"update", "Walk", 0.25f}, Call{"update", "Walk", 0.5f},
                                   Call{"update", "Walk", 0.75f}, Call{"update", "Walk", 1},
                                   Call{"update", "Walk", 1.25f}, Call{"exit", "Walk", 1.5f}));
}

TEST_F(AnimatorTest, EachAnimatorHasItsOwnBehaviours) {
    std::vector<Call> calls;
    int made = 0;
    auto c = MakeController();
    AnimatorState& idle = *c->FindState("Idle");
    // Runs once for each instance made, not once for the controller, so the counter shows how many
    // there are.
    idle.AddBehaviour<Recorder>([&](Recorder& r) {
        ++made;
        r.log = &calls;
    });
    LoadScene([&](Scene& s) {
        s.CreateObject("A").AddComponent<Animator>(c);
        s.CreateObject("B").AddComponent<Animator>(c);
    });
    // Both instances exist before any frame has run.
    EXPECT_EQ(made, 2);
    Frames(1);
    EXPECT_EQ(calls.size(), 4u);  // enter and update for each animator
}

TEST_F(AnimatorTest, StandsStillWhileHiddenOrAtTimeScaleZero) {
    Animator& a = Build(MakeController());
    Frames(2);
    EXPECT_FLOAT_EQ(a.normalisedTime(), 0.25f);
    // Frames still run at scale 0 but add no time, so the state stays where it was.
    Clock::SetTimeScale(0);
    Frames(2);
    EXPECT_FLOAT_EQ(a.normalisedTime(), 0.25f);
    // Set back to 1 so that in the next part only the inactive object can be what stops the time.
    Clock::SetTimeScale(1);
    a.sceneObject().SetActive(false);
    Frames(2);
    EXPECT_FLOAT_EQ(a.normalisedTime(), 0.25f);
    a.sceneObject().SetActive(true);
    // The hidden time is not made up for, and the state is not restarted: 0.25 goes on to 0.5.
    Frames(1);
    EXPECT_FLOAT_EQ(a.normalisedTime(), 0.5f);
}

// A throwing behaviour costs its own call, not the other behaviours or the animator.
struct Thrower : StateBehaviour {
    void OnUpdate(Animator&, const AnimatorState&, float) override {
        throw std::runtime_error("boom");
    }
};

TEST_F(AnimatorTest, ThrowingBehaviourIsLoggedAndTheOthersRun) {
    std::vector<Call> calls;
    auto c = MakeController();
    AnimatorState& idle = *c->FindState("Idle");
    // Added before the recorder, so the recorded update has to come after the throw.
    idle.AddBehaviour<Thrower>();
    idle.AddBehaviour<Recorder>([&](Recorder& r) { r.log = &calls; });
    Build(c);
    Frames(1);
    EXPECT_THAT(calls, ElementsAre(Call{"enter", "Idle", 0}, Call{"update", "Idle", 0}));
    const auto log = TakeLog();
    // Checked with ASSERT because the next line reads the first entry. Its text holds the struct's
    // full type name, so renaming Thrower or moving it to another namespace changes what is
    // expected.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_THAT(log[0],
                HasSubstr("Animator.OnUpdate of behaviour qw::test::(anonymous namespace)::Thrower "
                          "in state \"Idle\" on \"Player\" failed: boom"));
}

// Swapping the controller from a behaviour (as a skin switch triggered by an animation might)
// ends the update cleanly.
struct Swapper : StateBehaviour {
    AnimatorControllerRef next;
    // Replaces the controller whose state is being updated at this very moment, so the animator
    // must not go on using that state once the call returns.
    void OnUpdate(Animator& a, const AnimatorState&, float) override { a.SetController(next); }
};

TEST_F(AnimatorTest, BehaviourMaySwapTheController) {
    auto first = MakeController("First");
    auto second = MakeController("Second");
    AnimatorState& idle = *first->FindState("Idle");
    // Only the first controller gets the swapper; the second one's Idle has none, so the swap
    // happens once.
    idle.AddBehaviour<Swapper>([&](Swapper& s) { s.next = second; });
    Animator& a = Build(first);
    // One update enters Idle, calls the behaviour and thereby swaps.
    Frames(1);
    EXPECT_EQ(a.controller().get(), second.get());
    Frames(1);
    // The frame after the swap starts the new controller at its own default state.
    EXPECT_EQ(a.currentState(), second->FindState("Idle"));
}

// `define` makes the faulty calls on a fresh controller; `message` is the part of the text that
// names the fault.
struct FaultCase {
    const char* name;
    std::function<void(AnimatorController&)> define;
    const char* message;
};

TEST_F(AnimatorTest, DefinitionFaultsNameTheControllerAndWhatIsWrong) {
    // The defining call itself must throw, since no animator is ever built from these controllers.
    // Whatever else a case needs is defined correctly, so that just one thing is wrong.
    const FaultCase cases[] = {
        {"duplicate parameter", [](AnimatorController& c) { c.AddFloat("Speed").AddBool("Speed"); },
         "parameter \"Speed\" is declared twice"},
        {"duplicate state",
         [](AnimatorController& c) {
             c.AddState("Idle");
             c.AddState("Idle");
         },
         "state \"Idle\" is defined twice"},
        {"zero length", [](AnimatorController& c) { c.AddState("Idle", 0); },
         "has a length that is not a positive number"},
        {"frame without sprite", [](AnimatorController& c) { c.AddState("Idle", {nullptr}, 8); },
         "frame 0 has no sprite"},
        {"unknown target",
         [](AnimatorController& c) {
             c.AddState("Idle");
             c.AddTransition("Idle", "Run");
         },
         "transition to state \"Run\", which is not defined"},
        {"unknown source",
         [](AnimatorController& c) {
             c.AddState("Idle");
             c.AddTransition("Run", "Idle");
         },
         "transition from state \"Run\", which is not defined"},
        {"undeclared parameter",
         [](AnimatorController& c) {
             c.AddState("Idle");
             // Source and target both exist, so the parameter is the only thing missing.
             c.AddTransition("Idle", "Idle").WhenTrue("grounded");
         },
         "reads parameter \"grounded\", which is not declared"},
        {"wrong kind",
         [](AnimatorController& c) {
             c.AddFloat("Speed");
             c.AddState("Idle");
             c.AddTransition("Idle", "Idle").WhenTrue("Speed");
         },
         "tests \"Speed\" as a bool, but it is a float"},
        {"unknown default", [](AnimatorController& c) { c.SetDefaultState("Idle"); },
         "default state \"Idle\" is not defined"},
    };
    for (const FaultCase& f : cases) {
        SCOPED_TRACE(f.name);
        AnimatorController c("Alpha2");
        try {
            f.define(c);
            // ADD_FAILURE lets the loop go on to the remaining cases, where FAIL would end the
            // test at the first.
            ADD_FAILURE() << "no fault reported";
        } catch (const std::invalid_argument& e) {
            EXPECT_THAT(e.what(),
                        AllOf(HasSubstr("animator controller \"Alpha2\""), HasSubstr(f.message)));
        }
    }
}

}  // namespace
}  // namespace qw::test

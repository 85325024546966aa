/*
 * Checks scripted input as game code reads it through Input, and the rules of the random source.
 * The input tests queue key, axis or pointer events with ScriptedInput, run a frame and then read
 * the state, because presses are reported per frame. The random tests need no scene: they seed the
 * shared source themselves, so their draws repeat from run to run, and they cover sequences, empty
 * ranges, half-open integer ranges and float bounds.
 */
#include <gmock/gmock.h>

#include <climits>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "EngineTest.h"
#include "engine/runtime/ScriptedInput.h"
#include "platform/Input.h"
#include "platform/Random.h"

namespace qw {
namespace {

using testing::ElementsAre;

class InputTest : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        LoadScene([](Scene&) {});
    }
    // GetKeyDown / GetKey of `key` in each of `frames` frames, as "down+held", "held" or "-".
    std::vector<std::string> Watch(Key key, int frames) {
        std::vector<std::string> seen;
        for (int i = 0; i < frames; ++i) {
            // The frame runs before the reading, so events scripted before the call show up in the
            // first entry. Reading first would shift each result by one frame.
            Frames(1);
            const bool down = Input::GetKeyDown(key), held = Input::GetKey(key);
            seen.push_back(down && held ? "down+held" : down ? "down" : held ? "held" : "-");
        }
        return seen;
    }
};

TEST_F(InputTest, TappedKeyIsDownAndHeldForOneFrame) {
    engine::ScriptedInput::TapKey(Key::Space);
    EXPECT_THAT(Watch(Key::Space, 2), ElementsAre("down+held", "-"));
}

TEST_F(InputTest, HeldKeyIsDownOnceAndHeldUntilReleased) {
    engine::ScriptedInput::HoldKey(Key::A);
    EXPECT_THAT(Watch(Key::A, 3), ElementsAre("down+held", "held", "held"));
    engine::ScriptedInput::HoldKey(Key::A);  // holding it again is no new press
    EXPECT_THAT(Watch(Key::A, 1), ElementsAre("held"));
    engine::ScriptedInput::ReleaseKey(Key::A);
    EXPECT_THAT(Watch(Key::A, 2), ElementsAre("-", "-"));
}

// A release that arrives before the next frame must not swallow the press: the key reads as down
// and held for one frame, just like a tap.
TEST_F(InputTest, KeyPressedAndReleasedBetweenFramesIsStillSeenHeld) {
    engine::ScriptedInput::HoldKey(Key::D);
    engine::ScriptedInput::ReleaseKey(Key::D);
    EXPECT_THAT(Watch(Key::D, 2), ElementsAre("down+held", "-"));
}

struct AxisCase {
    const char* name;
    std::vector<Key> held;
    float horizontal, vertical;
    // GoogleTest finds this by argument-dependent lookup and prints the case's name in failure
    // messages instead of the raw bytes of the struct.
    friend void PrintTo(const AxisCase& c, std::ostream* os) { *os << c.name; }
};

class AxesFromKeys : public InputTest, public testing::WithParamInterface<AxisCase> {};

TEST_P(AxesFromKeys, ReadTheHeldArrowAndLetterKeys) {
    for (Key key : GetParam().held) engine::ScriptedInput::HoldKey(key);
    Frames(1);
    EXPECT_EQ(Input::GetAxis("Horizontal"), GetParam().horizontal);
    EXPECT_EQ(Input::GetAxis("Vertical"), GetParam().vertical);
}
// Opposite keys cancel out, as A and D give -1 + 1 = 0, while two keys for the same direction
// still give 1 and not 2. The names become part of the test names, so they must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Keys, AxesFromKeys,
    testing::Values(AxisCase{"None", {}, 0, 0}, AxisCase{"D", {Key::D}, 1, 0},
                    AxisCase{"Right", {Key::Right}, 1, 0}, AxisCase{"A", {Key::A}, -1, 0},
                    AxisCase{"Left", {Key::Left}, -1, 0}, AxisCase{"AAndD", {Key::A, Key::D}, 0, 0},
                    AxisCase{"W", {Key::W}, 0, 1}, AxisCase{"Up", {Key::Up}, 0, 1},
                    AxisCase{"S", {Key::S}, 0, -1}, AxisCase{"Down", {Key::Down}, 0, -1},
                    AxisCase{"DAndRight", {Key::D, Key::Right}, 1, 0},
                    AxisCase{"Diagonal", {Key::D, Key::S}, 1, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InputTest, ScriptedAxisAddsToTheKeysAndIsClamped) {
    engine::ScriptedInput::SetAxis("Horizontal", 0.5f);
    Frames(1);
    EXPECT_EQ(Input::GetAxis("Horizontal"), 0.5f);
    engine::ScriptedInput::HoldKey(Key::D);
    Frames(1);
    // The held key adds 1 to the scripted 0.5, and the sum of 1.5 is cut to 1.
    EXPECT_EQ(Input::GetAxis("Horizontal"), 1.0f);
    engine::ScriptedInput::SetAxis("Vertical", -3.0f);
    Frames(1);
    EXPECT_EQ(Input::GetAxis("Vertical"), -1.0f);
    // An axis with neither keys nor a scripted value reads as zero.
    EXPECT_EQ(Input::GetAxis("Jump"), 0.0f);
}

TEST_F(InputTest, MenuButtonIsEscapeOrTheMenuKey) {
    for (Key key : {Key::Escape, Key::Menu}) {
        engine::ScriptedInput::HoldKey(key);
        Frames(1);
        EXPECT_TRUE(Input::GetButtonDown("Menu")) << KeyName(key);
        Frames(1);
        EXPECT_FALSE(Input::GetButtonDown("Menu")) << KeyName(key) << " still held";
        // Releasing before the next round leaves the second key to trigger the button on its own.
        engine::ScriptedInput::ReleaseKey(key);
    }
    engine::ScriptedInput::TapKey(Key::Return);
    Frames(1);
    EXPECT_FALSE(Input::GetButtonDown("Menu"));
    EXPECT_FALSE(Input::GetButtonDown("Submit"));
}

TEST_F(InputTest, PointerPressCountsForOneFrame) {
    engine::ScriptedInput::PressPointer();
    Frames(1);
    EXPECT_TRUE(Input::GetPointerDown());
    Frames(1);
    EXPECT_FALSE(Input::GetPointerDown());
}

// A mix of every kind of draw, for comparing sequences.
std::vector<double> Draws() {
    std::vector<double> draws;
    for (int i = 0; i < 50; ++i) {
        draws.push_back(Random::Range(0, 1000));
        draws.push_back(Random::Value());
        draws.push_back(Random::Range(-5.0f, 5.0f));
        draws.push_back(static_cast<double>(Random::NextSeed() % 1000));
    }
    return draws;
}

TEST(RandomSource, SameSeedGivesTheSameSequence) {
    Random::Seed(42);
    const auto first = Draws();
    Random::Seed(42);
    EXPECT_EQ(Draws(), first);
    Random::Seed(43);
    EXPECT_NE(Draws(), first);
}

// A generator made without a seed takes one from the shared source when it is constructed. That is
// why Seed(7) is repeated just before b: without it b would start from a later point in the
// source's sequence than a.
TEST(RandomSource, GeneratorSeededFromTheSourceFollowsTheSeed) {
    Random::Seed(7);
    RandomGenerator a;
    Random::Seed(7);
    RandomGenerator b;
    for (int i = 0; i < 20; ++i) EXPECT_EQ(a.Range(0, 1 << 30), b.Range(0, 1 << 30));
}

// Ranges whose upper bound is equal to or below the lower one. Such a range gives its lower bound
// instead of failing. The pair INT_MAX, INT_MIN also guards the width calculation, since high -
// low does not fit in an int.
class EmptyRange : public testing::TestWithParam<std::pair<int, int>> {};

TEST_P(EmptyRange, YieldsItsLowerBound) {
    const auto [low, high] = GetParam();
    for (int i = 0; i < 10; ++i) EXPECT_EQ(Random::Range(low, high), low);
    // A generator with its own seed follows the same rule as the shared source.
    EXPECT_EQ(RandomGenerator(1).Range(low, high), low);
}
INSTANTIATE_TEST_SUITE_P(Ranges, EmptyRange,
                         testing::Values(std::pair{5, 5}, std::pair{5, 4}, std::pair{-3, -10},
                                         std::pair{INT_MAX, INT_MAX}, std::pair{INT_MAX, INT_MIN}));

class HalfOpenRange : public testing::TestWithParam<std::pair<int, int>> {};

TEST_P(HalfOpenRange, YieldsEveryValueButTheUpperBound) {
    const auto [low, high] = GetParam();
    Random::Seed(3);
    std::set<int> seen;
    // The widest range here has seven values, 10 to 16, so 2000 draws are ample to hit each one,
    // and the fixed seed makes the outcome repeatable.
    for (int i = 0; i < 2000; ++i) seen.insert(Random::Range(low, high));
    std::set<int> every;
    // The loop is safe at the top of the int range: for INT_MAX - 3 it inserts three values and
    // stops when v equals INT_MAX, before an increment could overflow.
    for (int v = low; v < high; ++v) every.insert(v);
    EXPECT_EQ(seen, every);
}
INSTANTIATE_TEST_SUITE_P(Ranges, HalfOpenRange,
                         testing::Values(std::pair{0, 1}, std::pair{0, 2}, std::pair{-2, 1},
                                         std::pair{10, 17}, std::pair{INT_MAX - 3, INT_MAX}));

// Both ends are accepted here, unlike the integer ranges, which leave out the upper bound. ASSERT
// ends the test at the first bad value rather than reporting thousands.
TEST(RandomSource, FloatsStayWithinTheirBounds) {
    Random::Seed(11);
    for (int i = 0; i < 5000; ++i) {
        const float v = Random::Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        const float r = Random::Range(-2.0f, 3.0f);
        ASSERT_GE(r, -2.0f);
        ASSERT_LE(r, 3.0f);
    }
}

}  // namespace
}  // namespace qw

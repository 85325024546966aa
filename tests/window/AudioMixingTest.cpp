/*
 * Checks two pieces of sound arithmetic: how a sound's place relative to the listener becomes a
 * gain for each ear, and how a text becomes a volume from 0 to 1. Both run through tables of
 * cases. The volume is then read through its environment variable, where a bad value has to leave
 * a startup fault and still give full volume.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>

#include "EngineTest.h"
#include "engine/runtime/StartupFaults.h"
#include "engine/window/AudioMixing.h"

namespace qw::test {
namespace {

using engine::PlaceSound;
using engine::StereoGains;

// The name becomes part of the test's name, so it must be unique in the table and hold only
// letters, digits and underscores.
struct PlaceCase {
    const char* name;
    Vector3 position;
    Quaternion listenerRotation;
    // Side and distance multiply. FarLeft is 22.5 aside and 30 ahead, so 37.5 away: loudness 0.5,
    // sine 0.6, and the far ear gets 0.5 * (1 - 0.6) = 0.2.
    StereoGains expected;
};
void PrintTo(const PlaceCase& c, std::ostream* out) {
    *out << c.name;
}

class PlaceSoundTest : public ::testing::TestWithParam<PlaceCase> {};

// The listener stands at (0, 0, -10), as a camera behind the player does; sounds are placed
// around the point it looks at.
TEST_P(PlaceSoundTest, GainsFollowTheSoundsSideAndDistance) {
    const PlaceCase& c = GetParam();
    const StereoGains gains = PlaceSound(c.position, {0, 0, -10}, c.listenerRotation);
    EXPECT_NEAR(gains.left, c.expected.left, 1e-3f);
    EXPECT_NEAR(gains.right, c.expected.right, 1e-3f);
}

// 6 units aside at 8 units ahead: the sine of the angle is 0.6.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlaceSoundTest,
    ::testing::Values(PlaceCase{"StraightAhead", {0, 0, 0}, {}, {1, 1}},
                      PlaceCase{"AtTheListener", {0, 0, -10}, {}, {1, 1}},
                      PlaceCase{"Above", {0, 10, -10}, {}, {1, 1}},
                      PlaceCase{"Left", {-6, 0, -2}, {}, {1, 0.4f}},
                      PlaceCase{"Right", {6, 0, -2}, {}, {0.4f, 1}},
                      PlaceCase{"FullyLeft", {-5, 0, -10}, {}, {1, 0}},
                      // Turned round, the listener has the same point on its right.
                      PlaceCase{"WorldLeftOfAListenerTurnedRound",
                                {-6, 0, -18},
                                Quaternion::Euler(0, 180, 0),
                                {0.4f, 1}},
                      // 37.5 units away: halfway from full loudness (15) to silence (60).
                      PlaceCase{"FarAhead", {0, 0, 27.5f}, {}, {0.5f, 0.5f}},
                      PlaceCase{"FarLeft", {-22.5f, 0, 20}, {}, {0.5f, 0.2f}},
                      PlaceCase{"OutOfEarshot", {0, 0, 60}, {}, {0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

struct VolumeCase {
    const char* text;
    // No value means that the text is refused.
    std::optional<float> expected;
};

TEST(ParseVolumeTest, TakesNumbersFromZeroToOneOnly) {
    // Blanks around a number are accepted, other characters after it are not. "nan" needs its own
    // case because it compares false with both bounds, so a test for "below 0 or above 1" would
    // let it through.
    const VolumeCase cases[] = {
        {"0", 0.0f},
        {"1", 1.0f},
        {"0.25", 0.25f},
        {" 0.5\t", 0.5f},
        {"1.0", 1.0f},
        {"", std::nullopt},
        {"  ", std::nullopt},
        {"1.5", std::nullopt},
        {"-0.1", std::nullopt},
        {"loud", std::nullopt},
        {"0.5x", std::nullopt},
        {"50%", std::nullopt},
        {"nan", std::nullopt},
        {"inf", std::nullopt},
        {"0,5", std::nullopt},
    };
    for (const VolumeCase& c : cases)
        EXPECT_EQ(engine::ParseVolume(c.text), c.expected) << '"' << c.text << '"';
}

// The setting read through the environment, as players and tests set it.
class VolumeSettingTest : public EngineTest {
  protected:
    void TearDown() override {
        // The environment belongs to the whole process, so a value left here would reach later
        // tests. TearDown also runs after a failed assertion.
        unsetenv("QUIZWORLD_AUDIO_VOLUME");
        EngineTest::TearDown();
    }
};

TEST_F(VolumeSettingTest, UnsetIsFullVolume) {
    // The shell that starts the tests may have set it.
    unsetenv("QUIZWORLD_AUDIO_VOLUME");
    EXPECT_EQ(engine::VolumeSetting(), 1.0f);
    EXPECT_TRUE(engine::StartupFaults::All().empty());
}

TEST_F(VolumeSettingTest, AGoodValueIsTaken) {
    setenv("QUIZWORLD_AUDIO_VOLUME", "0.3", 1);
    EXPECT_FLOAT_EQ(engine::VolumeSetting(), 0.3f);
    EXPECT_TRUE(engine::StartupFaults::All().empty());
}

TEST_F(VolumeSettingTest, ABadValueIsAStartupFaultNamingTheSettingAndPlaysAtFullVolume) {
    setenv("QUIZWORLD_AUDIO_VOLUME", "11", 1);
    EXPECT_EQ(engine::VolumeSetting(), 1.0f);
    // Fatal on failure, because the next line reads the first fault.
    ASSERT_EQ(engine::StartupFaults::All().size(), 1u);
    const std::string& fault = engine::StartupFaults::All()[0];
    EXPECT_NE(fault.find("audio.volume"), std::string::npos) << fault;
    EXPECT_NE(fault.find("\"11\""), std::string::npos) << fault;
}

}  // namespace
}  // namespace qw::test

/*
 * Checks how the text of the reachability setting becomes a fixed network status and when that
 * status counts. First the parser is tried alone on good, bad and overlong values. Then the value
 * travels through the environment variable, the loader and the runtime, whose desktop mode decides
 * whether it or the session's own status is reported.
 */
#include <gmock/gmock.h>

#include <cstdlib>
#include <stdexcept>

#include "EngineTest.h"
#include "engine/runtime/NetworkSettings.h"
#include "engine/runtime/Runtime.h"
#include "engine/runtime/StartupFaults.h"
#include "platform/Network.h"

namespace qw {
namespace {

TEST(ReachabilitySetting, ValuesAndFaults) {
    using engine::ParseReachabilitySetting;
    // No value means that no status is fixed; an empty text counts as "auto".
    EXPECT_EQ(ParseReachabilitySetting("auto"), std::nullopt);
    EXPECT_EQ(ParseReachabilitySetting(""), std::nullopt);
    EXPECT_EQ(ParseReachabilitySetting("none"), NetworkReachability::NotReachable);
    EXPECT_EQ(ParseReachabilitySetting("carrier"),
              NetworkReachability::ReachableViaCarrierDataNetwork);
    EXPECT_EQ(ParseReachabilitySetting("local"), NetworkReachability::ReachableViaLocalAreaNetwork);
    // Words must match exactly: neither capitals nor a trailing blank are forgiven.
    for (const char* bad : {"wifi", "Local", "none "}) {
        try {
            ParseReachabilitySetting(bad);
            ADD_FAILURE() << bad;
        } catch (const std::invalid_argument& e) {
            EXPECT_THAT(e.what(), testing::HasSubstr("net.reachability must be auto, none, "
                                                     "carrier or local, not \"" +
                                                     std::string(bad) + "\""));
        }
    }
    // A value echoed in the fault is cut short.
    try {
        // Of the 100000 characters the message repeats 200 and then an ellipsis.
        ParseReachabilitySetting(std::string(100000, 'x'));
        ADD_FAILURE() << "a long value";
    } catch (const std::invalid_argument& e) {
        EXPECT_THAT(e.what(), testing::EndsWith("not \"" + std::string(200, 'x') + "\u2026\""));
    }
}

class ReachabilitySettingTest : public test::EngineTest {
  protected:
    void TearDown() override {
        unsetenv("QUIZWORLD_NET_REACHABILITY");
        // Loading again after the variable is gone clears the fixed status, which would otherwise
        // carry over into later tests.
        engine::LoadReachabilitySetting();
        EngineTest::TearDown();
    }
};

TEST_F(ReachabilitySettingTest, FixesTheDesktopStatusAndLeavesHeadlessRunsToTheirSession) {
    setenv("QUIZWORLD_NET_REACHABILITY", "carrier", 1);
    ASSERT_TRUE(engine::LoadReachabilitySetting());
    // Differs from the variable on purpose, so each check shows which of the two sources answered.
    engine::Runtime::Get().SetReachability(NetworkReachability::NotReachable);
    EXPECT_EQ(Reachability(), NetworkReachability::NotReachable);
    engine::Runtime::Get().UseDesktopPlatform(true);
    EXPECT_EQ(Reachability(), NetworkReachability::ReachableViaCarrierDataNetwork);
    engine::Runtime::Get().UseDesktopPlatform(false);
}

TEST_F(ReachabilitySettingTest, ABadValueIsAStartupFaultAndReadsTheInterfaces) {
    setenv("QUIZWORLD_NET_REACHABILITY", "offline", 1);
    EXPECT_FALSE(engine::LoadReachabilitySetting());
    ASSERT_EQ(engine::StartupFaults::All().size(), 1u);
    EXPECT_THAT(engine::StartupFaults::All()[0], testing::HasSubstr("\"offline\""));
}

}  // namespace
}  // namespace qw

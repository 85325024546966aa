#include <gmock/gmock.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "EngineTest.h"
#include "RunScript.h"
#include "content/scenes/ExploreScene.h"
#include "core/Simulation.h"
#include "platform/Audio.h"

namespace qw {
namespace {

using nlohmann::json;

constexpr float kGapFrom = 6;  // where the water starts

class ExploreSession : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        Simulation::ResetForTests();
        AudioSource::ClearClipsPlayedAtPoint();
        RegisterExploreScene();
    }
    static std::string Script(const char* path) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static std::set<std::string> Children(const json& dump) {
        std::set<std::string> names;
        for (const json& child : dump["dump"]["object"]["children"])
            names.insert(child["name"].get<std::string>());
        return names;
    }
    // Where the clip named `file` was played, in order.
    static std::vector<Vector3> PlayedAt(const std::string& file) {
        std::vector<Vector3> at;
        for (const auto& played : AudioSource::ClipsPlayedAtPoint())
            if (played.clip && played.clip->path.ends_with("/" + file))
                at.push_back(played.position);
        return at;
    }
    static std::vector<float> Position(const json& dump) {
        return dump["dump"]["object"]["body2d"]["position"].get<std::vector<float>>();
    }
};

// Walks the course: over the gap, a token collected above it, up the slope and into the goal.
TEST_F(ExploreSession, TheCourseFromStartToGoal) {
    std::vector<json> lines;
    ASSERT_EQ(test::RunScript(Script("content/sessions/explore.session"), lines), 0);
    ASSERT_EQ(lines.size(), 5u);

    // On the far side of the water, standing on the ground.
    const std::vector<float> across = Position(lines[0]);
    EXPECT_GT(across[0], 7);
    EXPECT_NEAR(across[1], 0.01f, 0.02f);
    const std::set<std::string> tokensAfterGap = Children(lines[1]);
    EXPECT_FALSE(tokensAfterGap.contains("Token1"));
    EXPECT_FALSE(tokensAfterGap.contains("Token2")) << "the token above the gap";
    EXPECT_TRUE(tokensAfterGap.contains("Token3"));

    // At the goal, with the sounds of the tokens taken played where they were.
    const std::vector<float> end = Position(lines[2]);
    EXPECT_GT(end[0], 30);
    EXPECT_LT(Children(lines[3]).size(), 3u);
    EXPECT_TRUE(lines[4]["dump"]["shown"].get<bool>());
    const std::vector<Vector3> coins = PlayedAt("coin.wav");
    ASSERT_GE(coins.size(), 3u);
    EXPECT_FLOAT_EQ(coins[1].x, 6.5f);

    // The hop of the player's "Jump" state: heard just after leaving the ground before the
    // water, at the player, and once for each time in the air (the jump and the drop).
    const std::vector<Vector3> hops = PlayedAt("jump.wav");
    ASSERT_FALSE(hops.empty());
    EXPECT_LE(hops.size(), 3u);
    EXPECT_GT(hops[0].x, 3);
    EXPECT_LT(hops[0].x, kGapFrom);
    EXPECT_GT(hops[0].y, 0.02f) << "already off the ground";
}

}  // namespace
}  // namespace qw

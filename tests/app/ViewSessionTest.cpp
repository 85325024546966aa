/*
 * Checks the joystick command and how joystick, sprite, animator and follow camera appear in a
 * dump. The fixture's "Walk" scene links them: a script sets the axes, Walker reads them on each
 * frame and passes them on to the animator and sprite, and the dump shows the result. Frames must
 * therefore run between a joystick command and the dump that is to show its effect on the player.
 */
#include <gmock/gmock.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <sstream>

#include "EngineTest.h"
#include "RunScript.h"
#include "app/session/SessionRunner.h"
#include "platform/Camera.h"
#include "platform/Joystick.h"
#include "platform/Sprites.h"

namespace qw {
namespace {
using nlohmann::json;

// Reads the joystick into the animator's "Speed" and the sprite's facing, as the player does.
struct Walker : Component {
    Ref<Joystick> joystick;
    void OnFrame() override {
        const float h = joystick->Horizontal(), v = joystick->Vertical();
        // The length of the stick vector, so direction does not matter: (-1, 0) gives a speed of
        // 1.
        GetComponent<Animator>()->SetFloat("Speed", std::sqrt(h * h + v * v));
        // A horizontal axis of zero leaves the flip alone, so the player keeps facing the way it
        // last moved.
        if (h != 0) GetComponent<SpriteRenderer>()->SetFlipX(h < 0);
    }
};

class ViewSessionTest : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        SceneManager::RegisterScene("Walk", [](Scene& s) {
            auto controller = std::make_shared<AnimatorController>("Alpha1");
            controller->AddFloat("Speed");
            controller->AddState("Idle");
            controller->AddState("Walk");
            controller->AddTransition("Idle", "Walk").WhenAbove("Speed", 0.1f);
            controller->AddTransition("Walk", "Idle").WhenBelow("Speed", 0.1f);

            // Created before the visible joystick, so a lookup that ignored visibility could pick
            // this one, and the axes Walker reads would not move.
            auto& hidden = s.CreateObject("Spare Joystick");
            hidden.AddComponent<Joystick>();
            hidden.SetActive(false);
            auto& joystick =
                s.CreateObject("Canvas").CreateChild("Joystick").AddComponent<Joystick>();
            auto& player = s.CreateObject("Player");
            player.AddComponent<SpriteRenderer>(
                std::make_shared<SpriteAsset>(SpriteAsset{"alpha1.png", 32, 32}));
            player.AddComponent<Animator>(controller);
            player.AddComponent<Walker>().joystick = joystick;
            auto& rig = s.CreateObject("Follow Camera");
            rig.AddComponent<FollowCamera>().SetOrthographicSize(2);
            rig.AddComponent<CameraFraming>().SetFramingOffset({5, 0, 0});
        });
    }
    int Run(const std::string& script, std::vector<json>& lines) {
        return test::RunScript(script, lines);
    }
};

TEST_F(ViewSessionTest, JoystickMovesTheAxesAndDumpShowsThem) {
    std::vector<json> lines;
    // Two frames let Walker set "Speed" and the animator leave Idle. After the release only one
    // frame runs, and only the parameter and facing are checked, not the state.
    ASSERT_EQ(Run("scene Walk\n"
                  "joystick -1 0\n"
                  "frames 2\n"
                  "dump\n"
                  "joystick 0 0\n"
                  "frames 1\n"
                  "dump\n",
                  lines),
              0);
    ASSERT_EQ(lines.size(), 2u);
    const json& held = lines[0]["dump"]["objects"];
    // The shown roots keep their creation order: Canvas, Player, Follow Camera.
    ASSERT_EQ(held.size(), 3u);  // the hidden joystick is not shown
    EXPECT_EQ(held[0]["children"][0]["joystick"],
              json::parse(R"({"horizontal": -1, "vertical": 0, "held": true})"));
    EXPECT_EQ(held[1]["sprite"], json::parse(R"({"path": "alpha1.png", "flipX": true})"));
    EXPECT_EQ(held[1]["animator"]["controller"], "Alpha1");
    EXPECT_EQ(held[1]["animator"]["state"], "Walk");
    EXPECT_EQ(held[1]["animator"]["parameters"], json::parse(R"({"Speed": 1})"));
    EXPECT_EQ(held[2]["followCamera"],
              json::parse(R"({"orthographicSize": 2, "offset": [5, 0, 0]})"));

    const json& released = lines[1]["dump"]["objects"];
    // Setting both axes to zero counts as letting go, so "held" turns false.
    EXPECT_EQ(released[0]["children"][0]["joystick"],
              json::parse(R"({"horizontal": 0, "vertical": 0, "held": false})"));
    EXPECT_EQ(released[1]["animator"]["parameters"]["Speed"], 0);
    EXPECT_EQ(released[1]["sprite"]["flipX"], true);  // facing kept at rest
}

struct BadLine {
    const char* script;
    const char* error;
};

TEST_F(ViewSessionTest, BadJoystickLinesNameTheFault) {
    // Too few arguments and a word in place of a number share one message; a surplus argument is
    // quoted by itself.
    const BadLine cases[] = {
        {"scene Walk\njoystick 1\n", "joystick needs X Y"},
        {"scene Walk\njoystick left 0\n", "joystick needs X Y"},
        {"scene Walk\njoystick 1 0 2\n", "joystick: unexpected \"2\""},
    };
    for (const BadLine& c : cases) {
        SCOPED_TRACE(c.script);
        std::vector<json> lines;
        EXPECT_EQ(Run(c.script, lines), 2);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0]["error"], c.error);
        EXPECT_EQ(lines[0]["line"], 2);
    }
}

TEST_F(ViewSessionTest, JoystickWithNoneShownIsAnError) {
    std::vector<json> lines;
    // The scene loads and has an object, so the failure can only come from the joystick command.
    SceneManager::RegisterScene("Empty", [](Scene& s) { s.CreateObject("Nothing"); });
    EXPECT_EQ(Run("scene Empty\njoystick 1 0\n", lines), 2);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["error"], "no shown joystick in scene \"Empty\"");
}

}  // namespace
}  // namespace qw

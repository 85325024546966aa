/*
 * Feeds session scripts, text with one command per line, to the runner and checks the exit code
 * and the JSON lines that come back. The fixture's "Counter" scene has a button whose press
 * changes a label, the store and the log together, so a single click can be followed into three
 * kinds of output. The active scene lives on between Run calls and results are appended to the
 * caller's vector, so a test can change objects or the store between two scripts. The closing test
 * compares the command list with the help text and the documentation.
 */
#include <gmock/gmock.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>

#include "EngineTest.h"
#include "RunScript.h"
#include "app/session/SessionRunner.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Store.h"
#include "platform/Ui.h"

namespace qw {
namespace {
using nlohmann::json;

// A counter panel: a button that counts its presses into a label and the store, and logs.
struct Counter : Component {
    Ref<TextLabel> label;
    int count = 0;
    void Increment() {
        ++count;
        // The colour tags are part of the text, and the dump is expected to return them unchanged.
        label->SetText("<color=#FF0000>" + std::to_string(count) + "</color>");
        Store().SetInt("Count", count);
        Store().Save();
        Log::Info("count " + std::to_string(count));
    }
};

class SessionRunnerTest : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Registering only names the builder; a script still has to say "scene Counter" before its
        // paths resolve.
        SceneManager::RegisterScene("Counter", [](Scene& s) {
            auto& root = s.CreateObject("Root");
            auto& counter = root.AddComponent<Counter>();
            // Creation order matters: Label becomes child #0 of Root and Panel child #1, which
            // index paths and the dump assertions rely on.
            counter.label = root.CreateChild("Label").AddComponent<TextLabel>("0");
            auto& panel = root.CreateChild("Panel");
            // The slash belongs to the object's name, so the path "Root/Panel/Add/One" must
            // resolve to a child called "Add/One", not to two levels.
            auto& button = panel.CreateChild("Add/One").AddComponent<Button>();
            button.AddListener(counter.Bind(&Counter::Increment));
            panel.CreateChild("Name").AddComponent<InputField>();
        });
    }
    int Run(const std::string& script, std::vector<json>& lines) {
        return test::RunScript(script, lines);
    }
};

TEST_F(SessionRunnerTest, ClickAdvanceAndDumpWhatIsShownAndStored) {
    std::vector<json> lines;
    // The second click reaches the same button by child index: #1 is Panel, #0 is "Add/One".
    ASSERT_EQ(Run("# a comment\n"
                  "scene Counter\n"
                  "click Root/Panel/Add/One\n"
                  "frames 1\n"
                  "click Root/#1/#0\n"
                  "run 0.5\n"
                  "type Root/Panel/Name Ada Lovelace\n"
                  "dump Root\n"
                  "store\n"
                  "log\n",
                  lines),
              0);
    // Only dump, store and log print a line; the comment, clicks, frames and typing succeed
    // silently.
    ASSERT_EQ(lines.size(), 3u);
    const json& dump = lines[0]["dump"];
    EXPECT_EQ(dump["scene"], "Counter");
    // One frame plus half a second at 60 frames a second: 1 + 30 = 31 frames.
    EXPECT_FLOAT_EQ(dump["time"].get<float>(), 31.0f / 60.0f);
    const json& root = dump["object"];
    EXPECT_EQ(root["children"][0]["label"]["text"], "<color=#FF0000>2</color>");
    EXPECT_EQ(root["children"][1]["children"][1]["input"]["text"], "Ada Lovelace");
    EXPECT_EQ(lines[1]["store"], json::parse(R"([{"key":"Count","kind":"int","value":2}])"));
    EXPECT_EQ(lines[2]["log"].size(), 2u);
    EXPECT_EQ(lines[2]["log"][1]["text"], "count 2");
}

TEST_F(SessionRunnerTest, HiddenObjectsAreLeftOutAndTheirButtonsTakeNoClick) {
    std::vector<json> lines;
    ASSERT_EQ(Run("scene Counter\nframes 1\n", lines), 0);
    // Done between two scripts, as the scene loaded by the first is still active for the second.
    SceneManager::ActiveScene().Find("Root/Panel")->SetActive(false);
    // Clicking a hidden button is not an error: the script still ends with 0, and the label stays
    // at "0".
    ASSERT_EQ(Run("click Root/Panel/Add/One\nframes 1\ndump\n", lines), 0);
    // Without a path, dump gives an "objects" array of the scene's roots; with one, it gives a
    // single "object".
    const json& root = lines.back()["dump"]["objects"][0];
    ASSERT_EQ(root["children"].size(), 1u);  // the label only
    EXPECT_EQ(root["children"][0]["label"]["text"], "0");
}

TEST_F(SessionRunnerTest, BadLinesStopWithTheirNumber) {
    struct Case {
        std::string script;
        std::string error;
    };
    // The fault is on the last line of each script. The length limits apply to seconds and frames
    // separately: "run 1 1e-9" lasts only one second but would take a billion frames. The last
    // case shows that an overlong word is quoted with its first 200 characters and an ellipsis.
    const Case cases[] = {
        {"scene Counter\nfly away\n", "unknown command \"fly\""},
        {"scene Nowhere\n", "unknown scene \"Nowhere\""},
        {"scene Counter\nclick Root/Missing\n",
         "no object at \"Root/Missing\" in scene \"Counter\""},
        {"scene Counter\nclick Root/Label\n", "\"Root/Label\" is not a button"},
        {"scene Counter\nframes ten\n", "frames needs a whole number N, got \"ten\""},
        {"scene Counter\nframes 2 0\n", "DT must be a positive number of seconds, got \"0\""},
        {"scene Counter\nkey Hyper\n", "unknown key \"Hyper\""},
        {"scene Counter\nmouse 3\n", "mouse needs DX DY"},
        {"scene Counter\nmouse 3 nan\n", "mouse needs DX DY"},
        {"scene Counter\nnet wifi\n", "net needs none, carrier or local, got \"wifi\""},
        // A mistyped count would run until killed.
        {"scene Counter\nframes 99999999999999\n",
         "frames 99999999999999 runs more than 3600 seconds or 3600000 frames; split it into "
         "several commands"},
        {"scene Counter\nrun 1e9\n",
         "run 1e9 runs more than 3600 seconds or 3600000 frames; split it into several commands"},
        {"scene Counter\nrun 1 1e-9\n",
         "run 1 1e-9 runs more than 3600 seconds or 3600000 frames; split it into several "
         "commands"},
        {"scene Counter\n" + std::string(100000, 'x') + "\n",
         "unknown command \"" + std::string(200, 'x') + "\u2026\""},
    };
    for (const auto& c : cases) {
        std::vector<json> lines;
        EXPECT_EQ(Run(c.script, lines), 2) << c.script;
        // Stops here if nothing was printed, since back() on an empty vector is undefined.
        ASSERT_FALSE(lines.empty()) << c.script;
        EXPECT_EQ(lines.back()["error"], c.error);
        // Each script ends with a newline, so counting newlines gives the number of its last line:
        // 2 for "fly away", 1 for "scene Nowhere".
        EXPECT_EQ(lines.back()["line"], std::count(c.script.begin(), c.script.end(), '\n'));
    }
}

// Records the mouse movement each frame sees.
struct MouseWatch : Component {
    // Owned by the test and set while the scene is built; OnFrame uses it without a null check.
    std::vector<Vector2>* seen = nullptr;
    void OnFrame() override { seen->push_back(Input::GetMouseDelta()); }
};

TEST_F(SessionRunnerTest, MouseMovesAddUpForTheNextFrameOnly) {
    std::vector<Vector2> seen;
    SceneManager::RegisterScene("Mouse", [&seen](Scene& s) {
        s.CreateObject("Watch").AddComponent<MouseWatch>().seen = &seen;
    });
    std::vector<json> lines;
    ASSERT_EQ(Run("scene Mouse\nframes 1\nmouse 5 -2\nmouse 1/2 3\nframes 2\n", lines), 0);
    // The first frame precedes any movement, the second sees 5 + 1/2 = 5.5 and -2 + 3 = 1, and the
    // third is back to zero.
    EXPECT_THAT(seen, testing::ElementsAre(Vector2{}, Vector2{5.5f, 1}, Vector2{}));
}

TEST_F(SessionRunnerTest, AnHourOfFramesIsTheMostOneCommandRuns) {
    std::vector<json> lines;
    // Both commands sit exactly on the limit: 3600 / 0.25 = 14400 frames. The limit holds for each
    // command, so the clock may go on to 7200 seconds.
    ASSERT_EQ(Run("scene Counter\nrun 3600 0.25\nframes 14400 0.25\ndump Root\n", lines), 0);
    EXPECT_FLOAT_EQ(lines.back()["dump"]["time"].get<float>(), 7200.0f);
}

// Texts typed, read from the save or from the script itself may hold bytes that are not UTF-8;
// every line printed is still JSON, with U+FFFD in their place.
TEST_F(SessionRunnerTest, BytesThatAreNotUtf8AreReplacedInEveryLine) {
    const std::string replacement = "\xEF\xBF\xBD";
    std::vector<json> lines;
    ASSERT_EQ(Run("scene Counter\ntype Root/Panel/Name caf\xE9\ndump Root/Panel/Name\n", lines), 0);
    EXPECT_EQ(lines.at(0)["dump"]["object"]["input"]["text"], "caf" + replacement);

    // Written straight to the store, so the bad byte reaches the output without passing through a
    // script.
    store().SetString("Latin1", "na\xEFve");
    ASSERT_EQ(Run("store\n", lines), 0);
    EXPECT_EQ(lines.at(1)["store"][0]["value"], "na" + replacement + "ve");

    // Neither byte can occur in UTF-8, and each gets its own replacement character.
    ASSERT_EQ(Run("\xFF\xFE\n", lines), 2);
    EXPECT_EQ(lines.at(2)["error"], "unknown command \"" + replacement + replacement + "\"");
}

// The help lists every command with its arguments, and the public description of the format
// names the same ones: a command added or changed without its documentation is caught here.
TEST(SessionCommandsTest, TheHelpAndTheDocumentationListEveryCommand) {
    const std::string help = app::SessionRunner::Help();
    std::ifstream file("docs/sessions.md");
    ASSERT_TRUE(file) << "run from the source folder";
    const std::string docs{std::istreambuf_iterator<char>(file), {}};
    const auto from = docs.find("## Commands");
    // Cuts out the command section so that code spans elsewhere are not taken for commands.
    // Without the "## Commands" heading, substr throws std::out_of_range.
    const std::string table = docs.substr(from, docs.find("## Paths") - from);

    std::set<std::string> documented;
    // Takes code spans that open a table cell or follow a slash within one, so alternatives
    // sharing a cell are all collected.
    const std::regex row(R"((\| |/ )`([a-z]+[^`]*)`)");
    // A pipe inside a Markdown table is written with a backslash, which is removed here to match
    // the synopsis.
    for (std::sregex_iterator it(table.begin(), table.end(), row), end; it != end; ++it)
        documented.insert(std::regex_replace((*it)[2].str(), std::regex(R"(\\\|)"), "|"));
    std::set<std::string> commands;
    for (const std::string& synopsis : app::SessionRunner::CommandSynopses()) {
        // The space or newline required after the synopsis keeps it from matching merely as the
        // start of a longer one.
        commands.insert(synopsis);
        // A synopsis too long for the column has its summary on the next line.
        EXPECT_TRUE(help.find("\n  " + synopsis + " ") != std::string::npos ||
                    help.find("\n  " + synopsis + "\n") != std::string::npos)
            << synopsis;
    }
    // Comparing whole sets catches both an undocumented command and a documented one that no
    // longer exists.
    EXPECT_EQ(documented, commands);
}

}  // namespace
}  // namespace qw

/*
 * Launches the built program through a shell and checks its exit code and the text it leaves
 * behind. RunQuizworld does each launch; the CommandLine fixture gives a test its own data folder,
 * and SettingsFile adds a settings file written just before the run. Several tests read paths such
 * as content/quiz and docs/screenshots, which are relative, so the working directory has to be the
 * folder that holds content and docs.
 */
#include <gmock/gmock.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "EngineTest.h"

// The quizworld executable as a user runs it: exit codes, what it prints, and its refusals.
namespace qw {
namespace {
using testing::HasSubstr;
using testing::Not;
namespace fs = std::filesystem;

struct Result {
    // The program's exit status, or -1 when the pipe could not be opened or the shell did not exit
    // normally, so a crash cannot pass for an expected 0, 1 or 2.
    int code;
    std::string out;  // stdout and stderr together
};

// `environment` is "NAME=VALUE ..." for the program's environment.
Result RunQuizworld(const std::string& arguments, const std::string& input = "",
                    const std::string& environment = "") {
    // Stays in scope until pclose has returned, so the redirected input file is there for the
    // whole run.
    test::TempDir scratch;
    const fs::path in = scratch.path() / "stdin";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the shell opens it. With no input the file is empty, and a program reading stdin
    // meets end of file instead of waiting on a terminal.
    std::ofstream(in) << input;
    // The shell splits `arguments` into words, so a caller quotes what must stay together:
    // --services "" arrives as one empty argument. `environment` stands right after env and may
    // therefore carry env's own options, such as -u NAME.
    const std::string command = "env " + environment + " " + std::string(QW_QUIZWORLD) + " " +
                                arguments + " <" + in.string() + " 2>&1";
    Result r{-1, {}};
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return r;
    std::array<char, 4096> buffer;
    // Reads until fread returns 0 at end of file. The pipe is drained before pclose, as a child
    // with much to print would otherwise block on a full pipe.
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe))
        r.out.append(buffer.data(), n);
    const int status = pclose(pipe);
    // pclose returns a wait status, not the exit code, and WEXITSTATUS means something only when
    // WIFEXITED holds.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

class CommandLine : public testing::Test {
  protected:
    // googletest builds a new fixture for each test, so saves never pass from one test to another;
    // runs within one test share this folder.
    test::TempDir data;
    std::string DataDir() const { return "--data-dir " + data.path().string(); }
};

TEST_F(CommandLine, ASessionFromStandardInputPlaysTheIslandAndSaves) {
    const Result r = RunQuizworld("session - " + DataDir(),
                                  "scene Island\nframes 10\npointer\nframes 1\npointer\n"
                                  "frames 2\ntype Canvas/InputNama/InputField Andi\nframes 1\n"
                                  "click Canvas/InputNama/ConfirmButton\nframes 20\n"
                                  "joystick 1 1\nrun 1.2 0.02\njoystick 0 0\n"
                                  "frames 1\nclick Canvas/TeacherPrompt/QuizButton\nframes 1\n"
                                  "click Canvas/QuizPanel/Levels/Level1Button\nframes 1\n"
                                  "dump Canvas/QuizPanel/TimerText\nstore\n");
    EXPECT_EQ(r.code, 0) << r.out;
    // The dump comes one frame after the click on the level button, and the timer must read 00:59
    // by then.
    EXPECT_THAT(r.out, HasSubstr("\"text\":\"00:59\""));
    EXPECT_THAT(r.out, HasSubstr("{\"store\":"));
    EXPECT_TRUE(fs::exists(data.path() / "save.db"));
}

TEST_F(CommandLine, ABadSessionLineExitsWith2AndNamesTheLine) {
    const Result r = RunQuizworld("session - " + DataDir(), "scene Island\nfrobnicate\n");
    EXPECT_EQ(r.code, 2);
    // The bad command is the second line of the input, hence stdin:2; a session read from "-" is
    // called stdin in messages.
    EXPECT_THAT(r.out, HasSubstr("stdin:2: unknown command \"frobnicate\""));
}

TEST_F(CommandLine, TheShippedContentChecksClean) {
    const Result r = RunQuizworld("check-content content/quiz");
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_THAT(r.out, HasSubstr("3 categories"));
}

TEST_F(CommandLine, BrokenContentIsListedAndTheGameRefusesToStart) {
    test::TempDir content;
    fs::create_directories(content.path() / "quiz");
    // The JSON breaks off inside the questions array, so it cannot be parsed.
    std::ofstream(content.path() / "quiz" / "level1.json") << "{\"level\": 1, \"questions\": [";
    const Result check = RunQuizworld("check-content " + (content.path() / "quiz").string());
    EXPECT_EQ(check.code, 1);
    EXPECT_THAT(check.out, HasSubstr("level1.json"));
    // check-content takes the quiz folder itself, while --content-dir takes the folder above it;
    // that is why the broken file lies in a quiz subfolder.
    const Result start = RunQuizworld(
        "session - --content-dir " + content.path().string() + " " + DataDir(), "scene Island\n");
    EXPECT_EQ(start.code, 1);
    EXPECT_THAT(start.out, HasSubstr("the quiz content is broken"));
    EXPECT_THAT(start.out, HasSubstr("level1.json"));
}

TEST_F(CommandLine, ADamagedSaveFileIsSetAsideAndNamed) {
    std::ofstream(data.path() / "save.db") << "this is not a database, just words";
    const Result r = RunQuizworld("session - " + DataDir(), "store\n");
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_THAT(r.out, HasSubstr("save.db.damaged-"));
    // The end of the new name is not fixed, so the folder is searched by prefix; rfind with
    // position 0 matches only at the start of the name.
    bool setAside = false;
    for (const auto& entry : fs::directory_iterator(data.path()))
        setAside |= entry.path().filename().string().rfind("save.db.damaged-", 0) == 0;
    EXPECT_TRUE(setAside);
}

TEST_F(CommandLine, UsageErrorsExitWith2OnOneLine) {
    for (const char* arguments :
         {"--seed many", "--frobnicate", "session", "--data-dir", "--size 63x100", "--size 100",
          "--after -1", "--after nan", "--services \"\"", "--after 1"}) {
        const Result r = RunQuizworld(arguments);
        EXPECT_EQ(r.code, 2) << arguments << "\n" << r.out;
        EXPECT_THAT(r.out, HasSubstr("; see quizworld --help\n")) << arguments;
        // The expected text ends in a newline, so with exactly one newline in the output the
        // message is a single line with nothing after it.
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
    }
    EXPECT_THAT(RunQuizworld("--help").out, HasSubstr("usage:"));
}

TEST_F(CommandLine, HelpListsTheOptionsAndAfterSessionTheCommands) {
    const Result help = RunQuizworld("--help");
    EXPECT_EQ(help.code, 0);
    // The newline and two spaces in front pin each option to the start of a help line, and the
    // space behind it rules out a longer name.
    for (const char* option : {"\n  --seed N ", "\n  --size WxH ", "\n  --headless-demo "})
        EXPECT_THAT(help.out, HasSubstr(option));
    const Result session = RunQuizworld("session --help");
    EXPECT_EQ(session.code, 0) << session.out;
    EXPECT_THAT(session.out, HasSubstr("usage: quizworld session FILE|-"));
    for (const char* command : {"\n  frames N [DT] ", "\n  joystick X Y ", "\n  log "})
        EXPECT_THAT(session.out, HasSubstr(command));
    EXPECT_THAT(session.out, Not(HasSubstr("--seed")));
}

TEST_F(CommandLine, AFolderGivenAsAFileIsNamedAndExitsWith2) {
    test::TempDir folder;
    const std::string name = folder.path().string();
    const Result session = RunQuizworld("session " + name + " " + DataDir());
    EXPECT_EQ(session.code, 2) << session.out;
    EXPECT_THAT(session.out, HasSubstr("session file " + name + " is a folder"));
    const Result settings = RunQuizworld("session - --settings " + name + " " + DataDir(), "");
    // A settings path that is a folder stops the run with 2, unlike an unknown name inside a
    // settings file, which is reported while the run still ends with 0.
    EXPECT_EQ(settings.code, 2) << settings.out;
    EXPECT_THAT(settings.out, HasSubstr("settings file " + name + " is a folder"));
}

class SettingsFile : public CommandLine {
  protected:
    test::TempDir config;
    // Built from `config`, so it has to be declared after it.
    fs::path file = config.path() / "settings.conf";
    Result Run(const std::string& text, const std::string& script = "store\n") {
        // Opening truncates the file, so a second Run in one test starts from the new text alone.
        std::ofstream(file) << text;
        return RunQuizworld("session - --settings " + file.string() + " " + DataDir(), script);
    }
};

TEST_F(SettingsFile, AnUnknownNameIsReportedWithFileAndLineAndTheRunGoesOn) {
    const Result r = Run("# sound\naudio.volume = 0.5\naudio.volum = 0.5\n");
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_THAT(r.out, HasSubstr(file.string() + ":3: unknown setting \"audio.volum\""));
    EXPECT_THAT(r.out, Not(HasSubstr(":2:")));
}

TEST_F(SettingsFile, ABadLineIsEchoedCutShort) {
    // Twenty million characters without an equals sign: the message may quote the first 200 and an
    // ellipsis, and the size limit below catches the rest being printed anywhere else.
    const Result r = Run(std::string(20'000'000, 'x') + "\n");
    EXPECT_EQ(r.code, 0);
    EXPECT_THAT(r.out, HasSubstr(file.string() + ":1: expected 'name = value', found \"" +
                                 std::string(200, 'x') + "\u2026\""));
    EXPECT_LT(r.out.size(), 2000u);
}

TEST_F(SettingsFile, AMistypedSecretLineIsNotEchoed) {
    // The colon in place of the equals sign makes the line malformed, which would normally have it
    // echoed; here the name may appear but not the value.
    const Result r = Run("chat.api_key: sk-do-not-show\n");
    EXPECT_THAT(r.out, HasSubstr(file.string() + ":1: expected 'name = value', found "
                                                 "chat.api_key and a value not shown"));
    EXPECT_THAT(r.out, Not(HasSubstr("sk-do-not-show")));
}

TEST_F(SettingsFile, DataDirMovesTheSaveFolder) {
    test::TempDir saves;
    std::ofstream(file) << "data.dir = " << saves.path().string() << "\n";
    // No --data-dir is passed, so the folder can only come from the settings file.
    const Result r = RunQuizworld("session - --settings " + file.string(), "scene Island\n");
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_TRUE(fs::exists(saves.path() / "save.db"));
}

// A configuration folder that cannot be looked into (here a loop of links, which stops root as
// well) is a settings fault; the game goes on with the defaults.
TEST_F(CommandLine, AConfigFolderThatCannotBeSearchedIsReportedAndTheRunGoesOn) {
    test::TempDir home;
    fs::create_directory_symlink(home.path() / "loop", home.path() / "loop");
    // -u drops any QUIZWORLD_SETTINGS inherited from the tester's shell, so that the run depends
    // on XDG_CONFIG_HOME as set here.
    const Result r =
        RunQuizworld("session - " + DataDir(), "store\n",
                     "-u QUIZWORLD_SETTINGS XDG_CONFIG_HOME=" + (home.path() / "loop").string());
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_THAT(r.out, HasSubstr("settings file " + (home.path() / "loop").string()));
    EXPECT_THAT(r.out, HasSubstr("{\"store\":"));
}

// The README's pictures are taken from the session scripts beside them, each as a new player:
// every script runs to its end, so a renamed object or a changed content file shows here rather
// than as a picture of the wrong screen.
TEST_F(CommandLine, TheReadmesPictureSessionsRunToTheirEnd) {
    int sessions = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator("docs/screenshots")) {
        if (entry.path().extension() != ".session") continue;
        ++sessions;
        test::TempDir fresh;
        const Result r = RunQuizworld("session " + entry.path().string() + " --data-dir " +
                                      fresh.path().string());
        EXPECT_EQ(r.code, 0) << entry.path() << ": " << r.out;
    }
    // Without this count the test would pass on a folder with no scripts in it, since the loop
    // would check nothing.
    EXPECT_GT(sessions, 10);
}

// The end panel's picture is of a game lost after more wrong answers than a new player's health
// allows: the script earns the coins, buys health in the shop, then loses.
TEST_F(CommandLine, TheEndPanelsPictureReviewsFiveWrongAnswers) {
    std::ifstream file("docs/screenshots/end.session");
    std::stringstream script;
    // The newline in front keeps the added dump off the script's last line if that line has no
    // ending of its own.
    script << file.rdbuf() << "\ndump Canvas/QuizPanel/GameOverPanel/Summary\n"
           << "dump Canvas/QuizPanel/GameOverPanel/Review\n";
    const Result r = RunQuizworld("session - " + DataDir(), script.str());
    ASSERT_EQ(r.code, 0) << r.out;
    std::istringstream out(r.out);
    std::vector<nlohmann::json> dumps;
    for (std::string line; std::getline(out, line);)
        if (line.starts_with("{\"dump\"")) dumps.push_back(nlohmann::json::parse(line)["dump"]);
    // The two dumps added above must be the only ones, so end.session itself may not print any;
    // the indexes below rely on it.
    ASSERT_EQ(dumps.size(), 2u) << r.out;
    EXPECT_TRUE(dumps[0]["shown"].get<bool>());
    EXPECT_THAT(dumps[0]["object"]["label"]["text"].get<std::string>(),
                testing::StartsWith("Out of health!\nScore: "));
    EXPECT_THAT(dumps[1]["object"]["label"]["text"].get<std::string>(),
                testing::AllOf(testing::StartsWith("To learn from (1-"), HasSubstr(" of 5):\n")));
}

}  // namespace
}  // namespace qw

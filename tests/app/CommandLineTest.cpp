#include <gmock/gmock.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "EngineTest.h"

// The quizworld executable as a user runs it: exit codes, what it prints, and its refusals.
namespace qw {
namespace {
using testing::HasSubstr;
namespace fs = std::filesystem;

struct Result {
    int code;
    std::string out;  // stdout and stderr together
};

Result RunQuizworld(const std::string& arguments, const std::string& input = "") {
    test::TempDir scratch;
    const fs::path in = scratch.path() / "stdin";
    std::ofstream(in) << input;
    const std::string command =
        std::string(QW_QUIZWORLD) + " " + arguments + " <" + in.string() + " 2>&1";
    Result r{-1, {}};
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return r;
    std::array<char, 4096> buffer;
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe))
        r.out.append(buffer.data(), n);
    const int status = pclose(pipe);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

class CommandLine : public testing::Test {
  protected:
    test::TempDir data;
    std::string DataDir() const { return "--data-dir " + data.path().string(); }
};

TEST_F(CommandLine, ASessionFromStandardInputPlaysTheIslandAndSaves) {
    const Result r = RunQuizworld("session - " + DataDir(),
                                  "scene Island\nframes 2\n"
                                  "click Canvas/QuizPanel/Levels/Level1Button\nframes 1\n"
                                  "dump Canvas/QuizPanel/TimerText\nstore\n");
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_THAT(r.out, HasSubstr("\"text\":\"00:59\""));
    EXPECT_THAT(r.out, HasSubstr("{\"store\":"));
    EXPECT_TRUE(fs::exists(data.path() / "save.db"));
}

TEST_F(CommandLine, ABadSessionLineExitsWith2AndNamesTheLine) {
    const Result r = RunQuizworld("session - " + DataDir(), "scene Island\nfrobnicate\n");
    EXPECT_EQ(r.code, 2);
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
    std::ofstream(content.path() / "quiz" / "level1.json") << "{\"level\": 1, \"questions\": [";
    const Result check = RunQuizworld("check-content " + (content.path() / "quiz").string());
    EXPECT_EQ(check.code, 1);
    EXPECT_THAT(check.out, HasSubstr("level1.json"));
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
    bool setAside = false;
    for (const auto& entry : fs::directory_iterator(data.path()))
        setAside |= entry.path().filename().string().rfind("save.db.damaged-", 0) == 0;
    EXPECT_TRUE(setAside);
}

TEST_F(CommandLine, UsageErrorsExitWith2) {
    for (const char* arguments : {"--seed many", "--frobnicate", "session"}) {
        const Result r = RunQuizworld(arguments);
        EXPECT_EQ(r.code, 2) << arguments << "\n" << r.out;
        EXPECT_THAT(r.out, HasSubstr("usage:")) << arguments;
    }
}

}  // namespace
}  // namespace qw

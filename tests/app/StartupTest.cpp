#include <gmock/gmock.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "TempDir.h"
#include "TextOnlyContent.h"

// Which shared libraries a run of the executable loads, as the dynamic loader reports them
// (LD_DEBUG=files): headless commands must not load the window, media or HTTP stacks before they
// need them, and a missing module is an error that names its file.
namespace qw {
namespace {
using testing::HasSubstr;
namespace fs = std::filesystem;

struct LoaderRun {
    int code = -1;
    std::string out;               // stdout and stderr together
    std::set<std::string> loaded;  // file names of every shared object loaded
};

LoaderRun RunQuizworld(const std::string& arguments, const std::string& environment = "") {
    test::TempDir scratch;
    const fs::path prefix = scratch.path() / "loader";
    const std::string command = "env LD_DEBUG=files LD_DEBUG_OUTPUT=" + prefix.string() + " " +
                                environment + " " + QW_QUIZWORLD + " " + arguments +
                                " </dev/null 2>&1";
    LoaderRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    std::array<char, 4096> buffer;
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe))
        run.out.append(buffer.data(), n);
    const int status = pclose(pipe);
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // One file per process, "loader.PID"; lines such as "  1234:  file=libc.so.6 [0];  needed by".
    for (const auto& entry : fs::directory_iterator(scratch.path())) {
        std::ifstream in(entry.path());
        for (std::string line; std::getline(in, line);) {
            const auto at = line.find("file=");
            if (at == std::string::npos) continue;
            const std::string file = line.substr(at + 5, line.find_first_of(" ;", at) - at - 5);
            run.loaded.insert(fs::path(file).filename().string());
        }
    }
    return run;
}

// The libraries that mark each stack; a file is counted when its name starts with one of them.
const std::vector<std::string> kWindowStack = {
    "quizworld-window.so", "libSDL2_ttf", "libSDL2_image", "libSDL2_mixer", "libepoxy", "libGL"};
const std::vector<std::string> kMediaStack = {"quizworld-media.so", "libavformat", "libavcodec",
                                              "libswscale",         "libpng16",    "libSDL2-2.0"};
const std::vector<std::string> kHttpStack = {"quizworld-http.so", "libcurl"};

std::vector<std::string> Loaded(const LoaderRun& run, const std::vector<std::string>& stack) {
    std::vector<std::string> found;
    for (const std::string& file : run.loaded)
        for (const std::string& mark : stack)
            if (file.rfind(mark, 0) == 0) found.push_back(file);
    return found;
}

TEST(Startup, HeadlessCommandsLoadNoWindowMediaOrHttpStack) {
    const test::TextOnlyContent content;
    const test::TempDir data;
    const fs::path script = data.path() / "menu.session";
    std::ofstream(script) << "scene MainMenu\nframes 2\ndump Canvas/Disclaimer/Title\n";
    struct Case {
        std::string arguments;
        bool media;  // the command probes media files, and so loads that stack only
    };
    const Case cases[] = {
        {"--help", false},
        {"check-content " + content.path() + "/quiz", false},
        {"session " + script.string() + " --services fake --content-dir " + content.path() +
             " --data-dir " + data.path().string(),
         false},
        {"session " + script.string() + " --content-dir " + content.path() + " --data-dir " +
             data.path().string(),
         false},
        {"check-content content/quiz", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const LoaderRun run = RunQuizworld(c.arguments);
        EXPECT_EQ(run.code, 0) << run.out;
        // The loader's report was read: the C library is in every run.
        EXPECT_FALSE(Loaded(run, {"libc.so"}).empty()) << "no loader report";
        EXPECT_THAT(Loaded(run, kWindowStack), testing::IsEmpty());
        EXPECT_THAT(Loaded(run, kHttpStack), testing::IsEmpty());
        if (c.media)
            EXPECT_THAT(Loaded(run, kMediaStack), testing::Contains("quizworld-media.so"));
        else
            EXPECT_THAT(Loaded(run, kMediaStack), testing::IsEmpty());
    }
}

TEST(Startup, AMissingModuleIsNamedWhereItIsNeeded) {
    const test::TempDir empty, data;
    const test::TextOnlyContent content;
    const std::string noModules = "QUIZWORLD_MODULE_DIR=" + empty.path().string();

    const LoaderRun check = RunQuizworld("check-content content/quiz", noModules);
    EXPECT_EQ(check.code, 1);
    EXPECT_THAT(check.out, HasSubstr("the module quizworld-media.so is missing (looked in " +
                                     empty.path().string() + ")"));

    const LoaderRun picture =
        RunQuizworld("--screenshot " + (data.path() / "shot.png").string() + " --data-dir " +
                         data.path().string() + " --content-dir " + content.path(),
                     noModules);
    EXPECT_EQ(picture.code, 1);
    EXPECT_THAT(picture.out, HasSubstr("quizworld-window.so is missing"));
    EXPECT_FALSE(fs::exists(data.path() / "shot.png"));
}

}  // namespace
}  // namespace qw

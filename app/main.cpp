// quizworld: the game's executable. Without a subcommand it plays the first scene; `session`
// runs a scripted headless session; `check-content` checks quiz content offline.
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/session/SessionRunner.h"
#include "content/GameScenes.h"
#include "engine/runtime/EngineLog.h"
#include "engine/runtime/Runtime.h"
#include "engine/runtime/Settings.h"
#include "engine/runtime/StartupFaults.h"
#include "engine/store/DataDirectory.h"
#include "engine/store/SqliteStore.h"
#include "platform/Random.h"
#include "quiz/QuizContent.h"

namespace fs = std::filesystem;
using namespace qw;

namespace {

constexpr const char* kUsage = R"(usage: quizworld [OPTIONS]                 play (until the window exists: a short headless demo)
       quizworld session FILE|- [OPTIONS]    run a scripted headless session (docs/sessions.md)
       quizworld check-content DIR           check quiz content; lists every fault
options:
  --data-dir DIR      where the save file lives (default $QUIZWORLD_DATA_DIR, else
                      $XDG_DATA_HOME/quizworld, else ~/.local/share/quizworld)
  --content-dir DIR   the content folder (default: found beside the program)
  --settings FILE     the settings file (default $QUIZWORLD_SETTINGS, else
                      $XDG_CONFIG_HOME/quizworld/settings.conf)
  --seed N            seed of the random source (sessions default to 0)
)";

struct Options {
    std::string command;  // "", "session", "check-content"
    std::string argument;
    std::optional<fs::path> dataDir, contentDir, settingsFile;
    std::optional<std::uint64_t> seed;
};

int UsageError(const std::string& message) {
    std::fprintf(stderr, "quizworld: %s\n%s", message.c_str(), kUsage);
    return 2;
}

std::optional<Options> Parse(int argc, char** argv, int& exitCode) {
    Options o;
    std::vector<std::string> args(argv + 1, argv + argc);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= args.size()) {
                exitCode = UsageError(a + " needs a value");
                return std::nullopt;
            }
            return args[++i];
        };
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            exitCode = 0;
            return std::nullopt;
        } else if (a == "--data-dir") {
            auto v = value();
            if (!v) return std::nullopt;
            o.dataDir = *v;
        } else if (a == "--content-dir") {
            auto v = value();
            if (!v) return std::nullopt;
            o.contentDir = *v;
        } else if (a == "--settings") {
            auto v = value();
            if (!v) return std::nullopt;
            o.settingsFile = *v;
        } else if (a == "--seed") {
            auto v = value();
            if (!v) return std::nullopt;
            std::uint64_t seed = 0;
            auto [p, ec] = std::from_chars(v->data(), v->data() + v->size(), seed);
            if (ec != std::errc() || p != v->data() + v->size()) {
                exitCode = UsageError("--seed needs a whole number, got \"" + *v + "\"");
                return std::nullopt;
            }
            o.seed = seed;
        } else if (a.rfind("--", 0) == 0) {
            exitCode = UsageError("unknown option " + a);
            return std::nullopt;
        } else if (o.command.empty() && (a == "session" || a == "check-content")) {
            o.command = a;
        } else if (!o.command.empty() && o.argument.empty()) {
            o.argument = a;
        } else {
            exitCode = UsageError("unexpected argument \"" + a + "\"");
            return std::nullopt;
        }
    }
    if (!o.command.empty() && o.argument.empty()) {
        exitCode = UsageError(o.command + " needs " + (o.command == "session" ? "FILE" : "DIR"));
        return std::nullopt;
    }
    return o;
}

fs::path ExecutableDir() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path() : exe.parent_path();
}

// The content folder: an explicit one, QUIZWORLD_CONTENT_DIR, or the first "content" folder
// holding quiz content beside the program (build tree or installed share folder).
fs::path FindContentDir(const Options& o) {
    if (o.contentDir) return *o.contentDir;
    if (const char* env = std::getenv("QUIZWORLD_CONTENT_DIR"); env && *env) return env;
    const fs::path exe = ExecutableDir();
    for (const fs::path& candidate :
         {exe / "content", exe / ".." / "content", exe / ".." / ".." / "content",
          exe / ".." / "share" / "quizworld" / "content", fs::current_path() / "content"}) {
        std::error_code ec;
        if (fs::is_directory(candidate / "quiz", ec)) return fs::weakly_canonical(candidate);
    }
    return fs::current_path() / "content";
}

int CheckContent(const fs::path& dir) {
    const QuizContent content = LoadQuizContent(dir);
    if (!content.ok()) {
        std::fputs(content.FaultReport().c_str(), stdout);
        std::fprintf(stderr, "quizworld: %zu fault(s) in %s\n", content.faults.size(),
                     dir.string().c_str());
        return 1;
    }
    std::size_t questions = 0;
    for (const auto& c : content.categories) questions += c->questions.size();
    std::printf("%s: %zu categories, %zu questions, no faults\n", dir.string().c_str(),
                content.categories.size(), questions);
    return 0;
}

// Everything a run needs before its first scene: settings, the save store, the content.
// Returns false when the game must not start.
bool StartUp(const Options& o, const fs::path& contentDir) {
    engine::LoadSettingsFile(o.settingsFile.value_or(engine::DefaultSettingsFile()),
                             o.settingsFile.has_value());
    try {
        std::string fault;
        auto store = engine::SqliteStore::Open(engine::SaveFilePath(o.dataDir.value_or(fs::path{})), &fault);
        if (!fault.empty()) engine::StartupFaults::Report(fault);
        engine::Runtime::Get().InstallStore(std::move(store));
    } catch (const std::exception& e) {
        engine::StartupFaults::Report(std::string("the save store cannot be opened: ") + e.what() +
                                      "; progress will not be kept in this run");
    }
    const QuizContent content = LoadQuizContent(contentDir / "quiz");
    if (!content.ok()) {
        engine::StartupFaults::Report("the quiz content is broken, so the game cannot start:\n" +
                                      content.FaultReport());
        return false;
    }
    RegisterGameScenes(content);
    return true;
}

int RunSession(const std::string& file, std::string_view name) {
    app::SessionRunner runner(std::cout);
    if (file == "-") return runner.Run(std::cin, "stdin");
    std::ifstream in(file);
    if (!in) {
        std::fprintf(stderr, "quizworld: cannot read session file %s\n", file.c_str());
        return 2;
    }
    return runner.Run(in, name);
}

}  // namespace

int main(int argc, char** argv) {
    int exitCode = 0;
    auto options = Parse(argc, argv, exitCode);
    if (!options) return exitCode;
    if (options->command == "check-content") return CheckContent(options->argument);

    const fs::path contentDir = FindContentDir(*options);
    auto& runtime = engine::Runtime::Get();
    // Sessions and the demo are development runs: the engine log stays on for them.
    runtime.SetDevelopmentRun(true);
    engine::EngineLog::SetEchoToStderr(false);
    Random::Seed(options->seed.value_or(options->command == "session" ? 0 : std::random_device{}()));
    if (!StartUp(*options, contentDir)) return 1;

    int code = 0;
    if (options->command == "session") {
        code = RunSession(options->argument, options->argument);
    } else {
        // Until the window exists, a run plays the demo session and prints what it shows.
        const fs::path demo = contentDir / "sessions" / "demo.session";
        std::printf("quizworld runs headless for now; playing %s\n", demo.string().c_str());
        code = RunSession(demo.string(), demo.filename().string());
    }
    runtime.Shutdown();
    return code;
}

// quizworld: the game's executable. Without a subcommand it opens the window and plays the first
// scene; `--screenshot` draws a picture of it off-screen; `session` runs a scripted headless
// session; `check-content` checks quiz content offline.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "app/CommandTable.h"
#include "app/session/SessionRunner.h"
#include "content/scenes/GameScenes.h"
#include "engine/Engine.h"
#include "engine/net/OpenAIChatClient.h"
#include "engine/net/ServicesBackend.h"
#include "engine/runtime/EngineLog.h"
#include "engine/runtime/Modules.h"
#include "engine/runtime/NetworkSettings.h"
#include "engine/runtime/Runtime.h"
#include "engine/runtime/Settings.h"
#include "engine/runtime/StartupFaults.h"
#include "engine/store/DataDirectory.h"
#include "engine/store/SqliteStore.h"
#include "engine/window/WindowFrontEnd.h"
#include "platform/Parse.h"
#include "platform/Random.h"
#include "platform/Settings.h"
#include "quiz/QuizContent.h"

namespace fs = std::filesystem;
using namespace qw;

namespace {

struct Options {
    std::string command;  // "", "session", "check-content"
    std::string argument;
    std::optional<fs::path> dataDir, contentDir, settingsFile;
    std::string services;
    std::optional<std::uint64_t> seed;
    std::optional<std::string> screenshot, screenshotSession;
    std::optional<double> after;
    std::optional<std::pair<int, int>> size;
    // The scene a window run or a picture starts in, instead of the game's first.
    std::optional<std::string> scene;
    bool headlessDemo = false;
    bool help = false;
};

// An option's handler takes its value (empty for a switch); false with `error` set when the value
// is no good.
using Option = app::CommandEntry<bool (*)(Options&, std::string_view value, std::string& error)>;

// An option whose value is kept as it is given.
template <auto field>
bool Keep(Options& o, std::string_view value, std::string&) {
    o.*field = value;
    return true;
}

// "WIDTHxHEIGHT", each from 64 to 8192 pixels.
std::optional<std::pair<int, int>> ParseSize(std::string_view text) {
    const auto x = text.find_first_of("xX");
    if (x == std::string_view::npos) return std::nullopt;
    const auto width = ParseWhole<int>(text.substr(0, x));
    const auto height = ParseWhole<int>(text.substr(x + 1));
    auto fits = [](std::optional<int> v) { return v && *v >= 64 && *v <= 8192; };
    if (!fits(width) || !fits(height)) return std::nullopt;
    return std::pair{*width, *height};
}

// The options of pictures, then those of every run. A new option is one entry in either table;
// --help lists it from there.
constexpr Option kScreenshotOptions[] = {
    {"--screenshot", "FILE",
     "runs the window build off-screen (the current display, else SDL's\n"
     "offscreen driver; or run it under xvfb-run -a) and writes a PNG",
     Keep<&Options::screenshot>},
    {"--session", "SCRIPT",
     "a session script (docs/sessions.md) to run first; without one, or when it\n"
     "loads no scene, the first scene of the game is played",
     Keep<&Options::screenshotSession>},
    {"--after", "SECONDS",
     "game seconds to run (frames of 1/60 s) before the picture is taken\n"
     "(default 1, or 0 after a session)",
     [](Options& o, std::string_view value, std::string& error) {
         const auto seconds = ParseNumber(value);
         if (!seconds || *seconds < 0 || *seconds > 3600) {
             error = "--after needs a number of seconds from 0 to 3600, got \"" +
                     std::string(value) + "\"";
             return false;
         }
         o.after = *seconds;
         return true;
     }},
    {"--size", "WxH", "the picture's size in pixels, such as 720x1280 (default 1280x720)",
     [](Options& o, std::string_view value, std::string& error) {
         o.size = ParseSize(value);
         if (!o.size)
             error = "--size needs WIDTHxHEIGHT in pixels from 64 to 8192, got \"" +
                     std::string(value) + "\"";
         return o.size.has_value();
     }},
    {"--scene", "NAME",
     "the scene to play or draw (default: the game's first; \"Explore\" is the\n"
     "side-view course)",
     Keep<&Options::scene>},
};
constexpr Option kRunOptions[] = {
    {"--data-dir", "DIR",
     "where the save file lives (default $QUIZWORLD_DATA_DIR, else\n"
     "$XDG_DATA_HOME/quizworld, else ~/.local/share/quizworld)",
     Keep<&Options::dataDir>},
    {"--content-dir", "DIR", "the content folder (default: found beside the program)",
     Keep<&Options::contentDir>},
    {"--settings", "FILE",
     "the settings file (default $QUIZWORLD_SETTINGS, else\n"
     "$XDG_CONFIG_HOME/quizworld/settings.conf)",
     Keep<&Options::settingsFile>},
    {"--seed", "N", "seed of the random source (sessions default to 0)",
     [](Options& o, std::string_view value, std::string& error) {
         o.seed = ParseWhole<std::uint64_t>(value);
         if (!o.seed) error = "--seed needs a whole number, got \"" + std::string(value) + "\"";
         return o.seed.has_value();
     }},
    {"--services", "WHERE",
     "the online services: \"embedded\" (the default: in-process, kept in\n"
     "services.db in the data folder), a quizworld-services address such as\n"
     "http://127.0.0.1:8787 (default: the services.url setting), or \"fake\"\n"
     "(in memory, the same answers every run: for scripted sessions)",
     [](Options& o, std::string_view value, std::string& error) {
         if (value.empty()) error = "--services needs \"embedded\", \"fake\" or an address";
         o.services = value;
         return !value.empty();
     }},
    {"--headless-demo", "",
     "play a short demo session headless and print it (as without a display)",
     [](Options& o, std::string_view, std::string&) {
         o.headlessDemo = true;
         return true;
     }},
    {"--help", "", "this help; after session, the session commands",
     [](Options& o, std::string_view, std::string&) {
         o.help = true;
         return true;
     }},
};

constexpr std::size_t kHelpColumn = 22;

std::string Usage() {
    return R"(usage: quizworld [--scene NAME] [OPTIONS]   play in a window (with no display: the headless demo)
       quizworld --screenshot FILE [--session SCRIPT] [--after SECONDS] [--size WxH] [OPTIONS]
                                             draw what a player would see, off-screen, to a PNG
       quizworld --headless-demo [OPTIONS]   play a short demo session headless and print it
       quizworld session FILE|- [OPTIONS]    run a scripted headless session (docs/sessions.md)
       quizworld check-content DIR           check quiz content; lists every fault
screenshots:
)" + app::HelpList(std::span(kScreenshotOptions), kHelpColumn) +
           "options:\n" + app::HelpList(std::span(kRunOptions), kHelpColumn);
}

const Option* FindOption(std::string_view name) {
    if (name == "-h") name = "--help";
    if (const Option* o = app::FindEntry(std::span(kScreenshotOptions), name)) return o;
    return app::FindEntry(std::span(kRunOptions), name);
}

int UsageError(const std::string& message) {
    std::fprintf(stderr, "quizworld: %s; see quizworld --help\n", message.c_str());
    return 2;
}

std::optional<Options> Parse(int argc, char** argv, int& exitCode) {
    Options o;
    std::vector<std::string> args(argv + 1, argv + argc);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (const Option* option = FindOption(a)) {
            std::string_view value;
            if (!option->usage.empty()) {
                if (i + 1 >= args.size()) {
                    exitCode = UsageError(a + " needs a value");
                    return std::nullopt;
                }
                value = args[++i];
            }
            std::string error;
            if (!option->run(o, value, error)) {
                exitCode = UsageError(error);
                return std::nullopt;
            }
            if (o.help) {
                std::fputs((o.command == "session" ? app::SessionRunner::Help() : Usage()).c_str(),
                           stdout);
                exitCode = 0;
                return std::nullopt;
            }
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
    if ((o.screenshotSession || o.after || o.size) && !o.screenshot) {
        exitCode = UsageError(std::string(o.size    ? "--size"
                                          : o.after ? "--after"
                                                    : "--session") +
                              " goes with --screenshot (a headless session is `quizworld session "
                              "FILE`)");
        return std::nullopt;
    }
    if ((o.screenshot || o.headlessDemo) && !o.command.empty()) {
        exitCode = UsageError(std::string(o.screenshot ? "--screenshot" : "--headless-demo") +
                              " does not go with " + o.command);
        return std::nullopt;
    }
    if (o.screenshot && o.headlessDemo) {
        exitCode = UsageError("--screenshot and --headless-demo do not go together");
        return std::nullopt;
    }
    return o;
}

// The working folder, or "." when it cannot be named (removed, or a parent not searchable).
fs::path CurrentDir() {
    std::error_code ec;
    fs::path dir = fs::current_path(ec);
    return ec ? fs::path(".") : dir;
}

fs::path ExecutableDir() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? CurrentDir() : exe.parent_path();
}

// The content folder: an explicit one, QUIZWORLD_CONTENT_DIR, or the first "content" folder
// holding quiz content beside the program (build tree or installed share folder).
fs::path FindContentDir(const Options& o) {
    if (o.contentDir) return *o.contentDir;
    if (const char* env = std::getenv("QUIZWORLD_CONTENT_DIR"); env && *env) return env;
    const fs::path exe = ExecutableDir();
    for (const fs::path& candidate :
         {exe / "content", exe / ".." / "content", exe / ".." / ".." / "content",
          exe / ".." / "share" / "quizworld" / "content", CurrentDir() / "content"}) {
        std::error_code ec;
        if (!fs::is_directory(candidate / "quiz", ec)) continue;
        fs::path found = fs::weakly_canonical(candidate, ec);
        return ec ? candidate.lexically_normal() : found;
    }
    return CurrentDir() / "content";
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

// The save folder: --data-dir, else the data.dir setting (its variable QUIZWORLD_DATA_DIR or the
// settings file), else empty for the platform's default.
fs::path ChosenDataDir(const Options& o) {
    if (o.dataDir) return *o.dataDir;
    if (auto dir = Settings::Get("data.dir"); dir && !dir->empty()) return *dir;
    return {};
}

// Everything a run needs before its first scene: the save store and the content (the settings
// are read before). Returns false when the game must not start.
bool StartUp(const Options& o, const fs::path& contentDir) {
    engine::LoadReachabilitySetting();
    engine::CheckChatSettings();
    try {
        std::string fault;
        auto store = engine::SqliteStore::Open(engine::SaveFilePath(ChosenDataDir(o)), &fault);
        if (!fault.empty()) engine::StartupFaults::Report(fault);
        engine::Runtime::Get().InstallStore(std::move(store));
    } catch (const std::exception& e) {
        engine::StartupFaults::Report(std::string("the save store cannot be opened: ") + e.what() +
                                      "; progress will not be kept in this run");
    }
    try {
        engine::Runtime::Get().InstallOnlineServices(
            engine::MakeChosenServices(o.services, engine::DataDirectory(ChosenDataDir(o))));
    } catch (const std::exception& e) {
        engine::StartupFaults::Report(std::string("the online services cannot start: ") + e.what() +
                                      "; leaderboards and names are off in this run");
    }
    const QuizContent content = LoadQuizContent(contentDir / "quiz");
    if (!content.ok()) {
        engine::StartupFaults::Report("the quiz content is broken, so the game cannot start:\n" +
                                      content.FaultReport());
        return false;
    }
    RegisterGameScenes(content, contentDir);
    return true;
}

int RunSession(const std::string& file, std::string_view name) {
    app::SessionRunner runner(std::cout);
    if (file == "-") return runner.Run(std::cin, "stdin");
    std::error_code ec;
    if (fs::is_directory(file, ec)) {
        std::fprintf(stderr, "quizworld: session file %s is a folder, not a script\n",
                     file.c_str());
        return 2;
    }
    std::ifstream in(file);
    if (!in) {
        std::fprintf(stderr, "quizworld: cannot read session file %s\n", file.c_str());
        return 2;
    }
    return runner.Run(in, name);
}

// The demo session: what a run shows where no window can be opened.
int RunHeadlessDemo(const fs::path& contentDir) {
    const fs::path demo = contentDir / "sessions" / "demo.session";
    std::printf("quizworld: playing the headless demo %s\n", demo.string().c_str());
    std::fflush(stdout);
    return RunSession(demo.string(), demo.filename().string());
}

// The window's runs, in the window module; nullptr, said on stderr, when it cannot be opened.
engine::WindowFrontEnd* WindowModule() {
    std::string error;
    auto* frontEnd = reinterpret_cast<decltype(&quizworld_window_front_end)>(
        engine::ModuleSymbol("window", "quizworld_window_front_end", error));
    if (!frontEnd) {
        std::fprintf(stderr, "quizworld: no window: %s\n", error.c_str());
        return nullptr;
    }
    return frontEnd();
}

// A run in the window: the error screen when start-up found faults, then the first scene until
// the player closes the window. Falls back to the headless demo when no display can be opened.
int Play(const fs::path& contentDir, bool started, const std::string& scene) {
    engine::WindowFrontEnd* window = WindowModule();
    if (!window) return 1;
    std::string error;
    if (const std::optional<int> code = window->Play(scene, started, error)) return *code;
    std::fprintf(stderr, "quizworld: %s; playing the headless demo instead (--headless-demo)\n",
                 error.c_str());
    if (!started) return 1;
    auto& runtime = engine::Runtime::Get();
    runtime.SetDevelopmentRun(true);
    runtime.UseDesktopPlatform(false);
    engine::EngineLog::SetEchoToStderr(false);
    return RunHeadlessDemo(contentDir);
}

// A picture of what the player would see, drawn off-screen after an optional session script
// and `after` seconds of frames. Faults that stop the game give a picture of the error screen.
int Screenshot(const Options& o, bool started) {
    engine::WindowFrontEnd* window = WindowModule();
    if (!window) return 1;
    engine::PictureRequest request;
    request.file = *o.screenshot;
    request.size = o.size;
    request.started = started;
    if (o.screenshotSession)
        request.session = [&] { return RunSession(*o.screenshotSession, *o.screenshotSession); };
    request.scene = o.scene.value_or(FirstGameScene());
    request.after = o.after.value_or(o.screenshotSession ? 0.0 : 1.0);
    return window->Screenshot(request);
}

}  // namespace

int main(int argc, char** argv) {
    int exitCode = 0;
    auto options = Parse(argc, argv, exitCode);
    if (!options) return exitCode;
    if (options->command == "check-content") return CheckContent(options->argument);

    // An explicit settings file that cannot be used is a mistake on the command line; the default
    // one is only reported, and the game goes on with the defaults.
    if (engine::LoadSettingsFile(options->settingsFile.value_or(engine::DefaultSettingsFile()),
                                 options->settingsFile.has_value()) ==
            engine::SettingsFileStatus::Unusable &&
        options->settingsFile)
        return 2;
    const fs::path contentDir = FindContentDir(*options);
    // Sessions, screenshots and the demo are development runs: the engine log stays on for them
    // and is read from its capture. Only play in the window is the game as players run it.
    const bool play = options->command.empty() && !options->screenshot && !options->headlessDemo;
    engine::EngineOptions engineOptions;
    engineOptions.developmentRun = !play;
    engineOptions.desktop = play;
    const auto running = engine::Start(std::move(engineOptions));
    auto& runtime = running->runtime();
    engine::EngineLog::SetEchoToStderr(play);
    // Runs that are read back (sessions, pictures) replay the same way by default.
    const bool reproducible = options->command == "session" || options->screenshot;
    Random::Seed(options->seed.value_or(reproducible ? 0 : std::random_device{}()));
    const bool started = StartUp(*options, contentDir);
    const std::string scene = options->scene.value_or(FirstGameScene());
    if (started && !SceneManager::HasScene(scene)) {
        runtime.Shutdown();
        return UsageError("--scene: there is no scene \"" + scene + "\"");
    }

    int code = 0;
    if (options->screenshot) {
        code = Screenshot(*options, started);
    } else if (!started) {
        // Play still opens the window, to show the faults there as well.
        code = play ? Play(contentDir, false, scene) : 1;
    } else if (options->command == "session") {
        code = RunSession(options->argument, options->argument);
    } else if (options->headlessDemo) {
        code = RunHeadlessDemo(contentDir);
    } else {
        code = Play(contentDir, true, scene);
    }
    runtime.Shutdown();
    return code;
}

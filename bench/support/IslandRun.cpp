/*
 * Brings the Island scene up without a player and then steers it during the measured frames. The
 * constructor makes a fresh data folder, loads the quiz content, starts the engine with its online
 * services and registers the scene. Enter plays a text script through a SessionRunner, and Input
 * follows, once a frame. A failed step leaves its message in error_, and Enter refuses to run
 * while one is there.
 */
#include "support/IslandRun.h"

#include <unistd.h>

#include <cmath>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <system_error>

#include "app/session/SessionRunner.h"
#include "content/scenes/IslandScene.h"
#include "data/SaveData.h"
#include "data/SaveKeys.h"
#include "engine/net/ServicesBackend.h"
#include "engine/runtime/JoystickInput.h"
#include "platform/Log.h"
#include "platform/Scene.h"

namespace qw::bench {

namespace {
// The quiz's time limit in the benchmark: below the hour the timer label shows.
constexpr float kQuizSeconds = 59 * 60;

// Past the guide's introduction (two presses) with a name registered, so no dialog is open.
constexpr const char* kArrival = R"(scene Island
frames 10
pointer
frames 1
pointer
frames 2
type Canvas/InputNama/InputField Andi
frames 1
click Canvas/InputNama/ConfirmButton
frames 20
)";
// To the teacher, north-east of the start, and a level 1 game.
constexpr const char* kToTheQuiz = R"(joystick 1 1
run 1.2 0.02
joystick 0 0
frames 1
click Canvas/TeacherPrompt/QuizButton
frames 1
click Canvas/QuizPanel/Levels/Level1Button
frames 2
)";

// Swallows the session runner's JSON lines.
struct NullBuffer : std::streambuf {
    // Returning the character reports success, so the stream never goes bad.
    int overflow(int c) override { return c; }
};
}  // namespace

IslandRun::IslandRun() {
    std::error_code ec;
    // The process id keeps benchmarks running side by side out of each other's folder.
    dataDir_ = std::filesystem::temp_directory_path(ec) /
               ("quizworld-bench-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dataDir_, ec);
    std::filesystem::create_directories(dataDir_, ec);
    content_ = LoadQuizContent("content/quiz");
    if (!content_.ok()) {
        error_ = "no quiz content under ./content/quiz: run from the top folder";
        return;
    }
    engine::EngineOptions options;
    options.developmentRun = false;
    running_ = engine::Start(std::move(options));
    try {
        engine::Runtime::Get().InstallOnlineServices(
            engine::MakeChosenServices("embedded", dataDir_));
    } catch (const std::exception& e) {
        // Kept as a message: an exception leaving the constructor would skip the destructor, and
        // with it the folder's removal.
        error_ = std::string("the embedded online services do not start: ") + e.what();
        return;
    }
    RegisterIslandScene(content_, std::filesystem::absolute("content/art"));
}

IslandRun::~IslandRun() {
    // The engine goes first, because its services were given the folder removed below.
    running_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dataDir_, ec);
}

bool IslandRun::Enter(IslandScenario scenario) {
    if (!error_.empty()) return false;
    scenario_ = scenario;
    NullBuffer discard;
    std::ostream out(&discard);
    app::SessionRunner runner(out);
    std::string script = kArrival;
    if (scenario == IslandScenario::Quiz) {
        // Saved ahead of the script, whose last steps open the level 1 game.
        SaveData::Write(keys::TimeInSeconds, kQuizSeconds);
        script += kToTheQuiz;
    }
    std::istringstream lines(script);
    for (std::string line; std::getline(lines, line);) {
        std::string error;
        if (!runner.RunLine(line, error)) {
            error_ = "setting the island up, \"" + line + "\": " + error;
            return false;
        }
    }
    // As the game's start-up step does once the first scene is there.
    Log::SetOutputEnabled(false);
    // The lines may all run without the game having opened, so the panel itself is checked.
    const SceneObject* question = SceneManager::ActiveScene().Find("Canvas/QuizPanel/GamePanel");
    if (scenario == IslandScenario::Quiz && !(question && question->activeInScene())) {
        error_ = "the quiz's question panel is not on screen after the set-up";
        return false;
    }
    return true;
}

void IslandRun::Input(long frame) {
    if (scenario_ != IslandScenario::Walking) return;
    Joystick* stick = joystick_.get();
    // The search is repeated only when the kept joystick is gone or inactive.
    if (!stick || !stick->IsActiveAndEnabled()) {
        stick = engine::FirstShownJoystick(SceneManager::ActiveScene());
        joystick_ = Ref<Joystick>(stick);
    }
    if (stick) {
        // Frame 60 of 240 gives a quarter turn, direction (0, 1); frame 240 wraps to 0, so the
        // circle closes without a jump.
        const double angle =
            2 * 3.14159265358979 * static_cast<double>(frame % kCircleFrames) / kCircleFrames;
        engine::HoldJoystick(
            *stick, {static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle))});
    }
}

}  // namespace qw::bench

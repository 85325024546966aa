// The whole island in the window at 1280 × 720: the CPU time a frame takes for event handling,
// for the game's logic (the engine's frame) and for drawing it (world and UI, up to the buffer
// swap), the draw calls a picture needs, and the heap allocations of the main thread a frame
// (the whole malloc family: ours and what SDL and the GL driver allocate for us). Uses the
// display when there is one (DISPLAY, e.g. under xvfb-run), SDL's offscreen driver otherwise;
// run it from the top folder, where content/ is.
#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "content/scenes/IslandScene.h"
#include "engine/Engine.h"
#include "engine/runtime/JoystickInput.h"
#include "engine/runtime/Runtime.h"
#include "engine/window/GameWindow.h"
#include "engine/window/WindowLoop.h"
#include "engine/window/WorldDrawer.h"
#include "quiz/QuizContent.h"
#include "support/AllocationCounter.h"

namespace qw {
namespace {

constexpr double kDelta = 1.0 / 60.0;
// Frames for one circle the player walks, so the frames see walking, turning and the camera
// following.
constexpr int kCircleFrames = 240;

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// CPU time of the calling thread. The software GL drivers of a headless machine rasterise on
// threads of their own, which the wall time of drawing shows instead.
double ThreadCpuMilliseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct Island {
    QuizContent content;
    std::unique_ptr<engine::GameWindow> window;
    std::unique_ptr<engine::Engine> running;
    std::unique_ptr<engine::WindowLoop> loop;
    std::string error;

    // With the quiz panel open on a question when `quiz` is set.
    explicit Island(bool quiz) {
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
            setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        content = LoadQuizContent("content/quiz");
        if (!content.ok()) {
            error = "no quiz content under ./content/quiz: run from the top folder";
            return;
        }
        running = engine::Start();
        engine::WindowOptions options;
        options.hidden = true;
        options.vsync = false;
        window = engine::GameWindow::Open(options, error);
        if (!window) return;
        const std::filesystem::path art = std::filesystem::absolute("content/art");
        SceneManager::RegisterScene(kIslandSceneName, [this, art](Scene& scene) {
            BuildIslandScene(scene, content.categories, art);
        });
        engine::Runtime::Get().LoadSceneNow(kIslandSceneName);
        loop = std::make_unique<engine::WindowLoop>(*window);
        if (quiz)
            if (SceneObject* level =
                    SceneManager::ActiveScene().Find("Canvas/QuizPanel/Levels/Level1Button"))
                level->GetComponent<Button>()->Press();
        // Pictures and glyphs are loaded on first use: not what a frame costs afterwards.
        for (int i = 0; i < 5; ++i) Frame(i);
    }
    ~Island() {
        loop.reset();
        window.reset();
        running.reset();
    }

    void Walk(long frame) {
        if (Joystick* stick = engine::FirstShownJoystick(SceneManager::ActiveScene())) {
            const double angle =
                2 * 3.14159265358979 * static_cast<double>(frame % kCircleFrames) / kCircleFrames;
            engine::HoldJoystick(
                *stick, {static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle))});
        }
    }
    void Frame(long frame) {
        Walk(frame);
        loop->HandleEvents();
        engine::Runtime::Get().Frame(kDelta);
        loop->Present();
    }
};

void RunFrames(benchmark::State& state, bool quiz) {
    Island island(quiz);
    if (!island.loop) {
        state.SkipWithError(island.error.c_str());
        return;
    }
    double events = 0, logic = 0, drawing = 0, drawingWall = 0;
    std::uint64_t eventAllocations = 0, logicAllocations = 0, drawAllocations = 0;
    long frame = 0;
    for (auto _ : state) {
        island.Walk(frame++);
        const double start = ThreadCpuMilliseconds();
        const std::uint64_t allocationsStart = bench::ThreadAllocationCount();
        island.loop->HandleEvents();
        const double handled = ThreadCpuMilliseconds();
        const std::uint64_t allocationsHandled = bench::ThreadAllocationCount();
        engine::Runtime::Get().Frame(kDelta);
        const double ran = ThreadCpuMilliseconds();
        const std::uint64_t allocationsRan = bench::ThreadAllocationCount();
        const auto wallStart = Clock::now();
        island.loop->Present();
        drawingWall += Milliseconds(Clock::now() - wallStart);
        drawing += ThreadCpuMilliseconds() - ran;
        drawAllocations += bench::ThreadAllocationCount() - allocationsRan;
        logicAllocations += allocationsRan - allocationsHandled;
        eventAllocations += allocationsHandled - allocationsStart;
        events += handled - start;
        logic += ran - handled;
    }
    using benchmark::Counter;
    auto perFrame = [](double total) { return Counter(total, Counter::kAvgIterations); };
    state.counters["events_cpu_ms"] = perFrame(events);
    state.counters["logic_cpu_ms"] = perFrame(logic);
    state.counters["draw_cpu_ms"] = perFrame(drawing);
    state.counters["draw_wall_ms"] = perFrame(drawingWall);
    state.counters["allocs_events"] = perFrame(static_cast<double>(eventAllocations));
    state.counters["allocs_logic"] = perFrame(static_cast<double>(logicAllocations));
    state.counters["allocs_draw"] = perFrame(static_cast<double>(drawAllocations));
    state.counters["world_draw_calls"] = island.window->world().drawCalls();
    state.counters["ui_draw_calls"] = island.loop->uiDrawCalls();
}

// Walking on the island: the ground, the characters and the screen's status.
void BM_IslandFrame(benchmark::State& state) {
    RunFrames(state, false);
}
BENCHMARK(BM_IslandFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same with a quiz question on the screen: panel, text and options over the world.
void BM_IslandQuizFrame(benchmark::State& state) {
    RunFrames(state, true);
}
BENCHMARK(BM_IslandQuizFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace qw

BENCHMARK_MAIN();

// The playable island in the window at 1280 × 720: the CPU time a frame takes for event
// handling, for the game's logic (the engine's frame), for the window's audio and cursor update
// and for drawing (world and UI, up to the buffer swap), the draw calls a picture needs, and the
// heap allocations of the main thread (the whole malloc family: ours and what SDL and the GL
// driver allocate for us). Uses the display when there is one (DISPLAY, e.g. under xvfb-run),
// SDL's offscreen driver otherwise; run it from the top folder, where content/ is. With
// QW_TRACE_ALLOCATIONS=1 it prints where the measured frames' allocations come from.
#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/runtime/Runtime.h"
#include "engine/window/GameWindow.h"
#include "engine/window/WindowLoop.h"
#include "engine/window/WorldDrawer.h"
#include "support/AllocationCounter.h"
#include "support/AllocationTrace.h"
#include "support/FrameStats.h"
#include "support/IslandRun.h"

namespace qw {
namespace {

using bench::IslandRun;
using bench::IslandScenario;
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

struct WindowIsland {
    IslandRun run;
    std::unique_ptr<engine::GameWindow> window;
    std::unique_ptr<engine::WindowLoop> loop;
    std::string error;

    explicit WindowIsland(IslandScenario scenario) {
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
            setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        if (!run.error().empty()) {
            error = run.error();
            return;
        }
        engine::WindowOptions options;
        options.vsync = false;
        window = engine::GameWindow::Open(options, error);
        if (!window) return;
        if (!run.Enter(scenario)) {
            error = run.error();
            window.reset();
            return;
        }
        loop = std::make_unique<engine::WindowLoop>(*window);
        // Pictures and glyphs are loaded on first use, the characters' animation frames as they
        // come: one walk round the circle loads them all, which is not what a frame costs later.
        for (int i = 0; i < IslandRun::kCircleFrames; ++i) {
            run.Input(i);
            loop->HandleEvents();
            engine::Runtime::Get().Frame(IslandRun::kDelta);
            loop->UpdateOutput();
            loop->Present();
        }
    }
    ~WindowIsland() {
        loop.reset();
        window.reset();
    }
};

void RunFrames(benchmark::State& state, IslandScenario scenario) {
    WindowIsland island(scenario);
    if (!island.loop) {
        state.SkipWithError(island.error.c_str());
        return;
    }
    bench::FrameStats stats(IslandRun::kDelta);
    double drawingWall = 0;
    long frame = 0;
    const bool trace = bench::AllocationTrace::Requested();
    if (trace) bench::AllocationTrace::Start();
    const std::uint64_t walksBefore = island.loop->uiTreeWalks();
    for (auto _ : state) {
        island.run.Input(frame++);
        const double start = ThreadCpuMilliseconds();
        const std::uint64_t a0 = bench::ThreadAllocationCount();
        island.loop->HandleEvents();
        const double handled = ThreadCpuMilliseconds();
        const std::uint64_t a1 = bench::ThreadAllocationCount();
        engine::Runtime::Get().Frame(IslandRun::kDelta);
        const double ran = ThreadCpuMilliseconds();
        const std::uint64_t a2 = bench::ThreadAllocationCount();
        island.loop->UpdateOutput();
        const double updated = ThreadCpuMilliseconds();
        const std::uint64_t a3 = bench::ThreadAllocationCount();
        const auto wallStart = Clock::now();
        island.loop->Present();
        drawingWall += Milliseconds(Clock::now() - wallStart);
        const double drawn = ThreadCpuMilliseconds();
        const std::uint64_t a4 = bench::ThreadAllocationCount();
        stats.Add("events", handled - start, a1 - a0);
        stats.Add("logic", ran - handled, a2 - a1);
        stats.Add("output", updated - ran, a3 - a2);
        stats.Add("draw", drawn - updated, a4 - a3);
    }
    if (trace) {
        bench::AllocationTrace::Stop();
        bench::AllocationTrace::Print(stderr, static_cast<double>(frame));
    }
    stats.Report(state);
    using benchmark::Counter;
    state.counters["draw_wall_ms"] = Counter(drawingWall, Counter::kAvgIterations);
    state.counters["world_draw_calls"] = island.window->world().drawCalls();
    state.counters["ui_draw_calls"] = island.loop->uiDrawCalls();
    // Two builds a frame (events, picture); a walk only where the UI's structure changed.
    state.counters["ui_tree_walks_per_s"] =
        Counter(static_cast<double>(island.loop->uiTreeWalks() - walksBefore) / IslandRun::kDelta,
                Counter::kAvgIterations);
}

// Walking on the island: the ground, the sea, the scenery and characters, the HUD.
void BM_IslandWindowFrame(benchmark::State& state) {
    RunFrames(state, IslandScenario::Walking);
}
// Six seconds of play each: the per-second allocation figures need the leaderboards' refreshes
// and the timer's text changes in them (Google Benchmark's own choice, a fraction of a second at
// the software rasteriser's frame times, may hold none or one).
// QW_WINDOW_FRAMES asks for more, so that a profiler attached to the running program sees the
// measured frames rather than the setting up.
const int kFrames = [] {
    const char* asked = std::getenv("QW_WINDOW_FRAMES");
    const int frames = asked ? std::atoi(asked) : 0;
    return frames > 0 ? frames : 6 * 60;
}();
BENCHMARK(BM_IslandWindowFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(kFrames);

// At the teacher with a level 1 question on the screen and its timer running: the quiz panel,
// its text and options over the world.
void BM_IslandWindowQuizFrame(benchmark::State& state) {
    RunFrames(state, IslandScenario::Quiz);
}
BENCHMARK(BM_IslandWindowQuizFrame)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(kFrames);

}  // namespace
}  // namespace qw

BENCHMARK_MAIN();

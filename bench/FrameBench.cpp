// Frames of the engine without a window: the playable island (walking, and with a quiz
// question on screen), and synthetic scenes that load the frame loop's parts on their own. With
// QW_TRACE_ALLOCATIONS=1 the island's frames print where their allocations come from.
#include <benchmark/benchmark.h>

#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "content/scenes/ExploreScene.h"
#include "content/scenes/IslandScene.h"
#include "core/Simulation.h"
#include "engine/Engine.h"
#include "engine/runtime/JoystickInput.h"
#include "engine/runtime/Runtime.h"
#include "platform/Clock.h"
#include "platform/Joystick.h"
#include "platform/Scene.h"
#include "support/AllocationCounter.h"
#include "support/AllocationTrace.h"
#include "support/FrameStats.h"
#include "support/IslandRun.h"
#include "world/KinematicObject.h"

namespace qw {
namespace {

// Work done by the scene, so the counters show that each frame really resumes routines and runs
// calls.
std::uint64_t routineSteps = 0;
std::uint64_t callsRun = 0;

// A component with a frame hook that does a little work, as most game components do.
struct Spinner : Component {
    std::uint64_t turns = 0;
    void OnFrame() override { benchmark::DoNotOptimize(turns += 1); }
};

// Runs a routine for ever: half of them every frame, half on a timed wait.
struct Walker : Component {
    bool everyFrame = true;
    void OnCreated() override { StartRoutine(Walk()); }
    Routine Walk() {
        for (;;) {
            if (everyFrame) {
                co_await NextFrame();
            } else {
                co_await WaitSeconds(0.1f);
            }
            ++routineSteps;
        }
    }
};

// Keeps a repeating call pending; the first delays are spread so some fall due in every frame.
struct Ticker : Component {
    float firstDelay = 0;
    void OnCreated() override { InvokeEvery(QW_METHOD(Tick), firstDelay, 0.25f); }
    void Tick() { ++callsRun; }
};

double ThreadCpuMilliseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Memory written between frames so that a frame finds the caches as a window's frame does, after
// drawing: the software rasteriser sweeps a frame buffer, textures and vertex data (the machine's
// last-level cache is 32 MiB).
constexpr std::size_t kEvictBytes = 64u << 20;

// One measured frame of the island, kept out of line so that a profiler or a cache simulator can
// be limited to the measured frames (`valgrind --tool=callgrind --cache-sim=yes
// --toggle-collect='*MeasuredIslandFrame*'`).
[[gnu::noinline]] void MeasuredIslandFrame(engine::Runtime& runtime) {
    runtime.Frame(bench::IslandRun::kDelta);
}

// The island's frames as the game runs them headless: the game's logic, its time and what it
// allocates (a steady frame, and the totals a second of play). With `evict`, each frame follows a
// sweep over kEvictBytes, outside the measured time.
void RunIslandFrames(benchmark::State& state, bench::IslandScenario scenario, bool evict = false) {
    bench::IslandRun island;
    if (!island.Enter(scenario)) {
        state.SkipWithError(island.error().c_str());
        return;
    }
    engine::Runtime& runtime = engine::Runtime::Get();
    // One walk round the circle: every state the measured frames go through has been seen.
    for (int i = 0; i < bench::IslandRun::kCircleFrames; ++i) {
        island.Input(i);
        runtime.Frame(bench::IslandRun::kDelta);
    }
    bench::FrameStats stats(bench::IslandRun::kDelta);
    long frame = 0;
    const bool trace = bench::AllocationTrace::Requested();
    if (trace) bench::AllocationTrace::Start();
    std::vector<unsigned char> sweep(evict ? kEvictBytes : 0);
    for (auto _ : state) {
        island.Input(frame++);
        for (std::size_t i = 0; i < sweep.size(); i += 64) sweep[i] += 1;
        const double start = ThreadCpuMilliseconds();
        const std::uint64_t before = bench::ThreadAllocationCount();
        MeasuredIslandFrame(runtime);
        const std::uint64_t after = bench::ThreadAllocationCount();
        stats.Add("logic", ThreadCpuMilliseconds() - start, after - before);
    }
    if (trace) {
        bench::AllocationTrace::Stop();
        bench::AllocationTrace::Print(stderr, static_cast<double>(frame));
    }
    stats.Report(state);
}

// QW_FRAMES=N plays exactly N measured island frames a run instead of the count Google
// Benchmark picks from their time: a cache simulator (see MeasuredIslandFrame) runs the program
// so slowly that it would pick a handful, and the frames with online answers among them would
// weigh on the figures as they please.
void IslandFrames(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMicrosecond);
    const char* asked = std::getenv("QW_FRAMES");
    if (const int frames = asked ? std::atoi(asked) : 0; frames > 0) b->Iterations(frames);
}

// Walking on the island with the HUD: the player, the follow camera, the characters, the tokens
// and plants, the online leaderboards refreshing.
void BM_IslandFrame(benchmark::State& state) {
    RunIslandFrames(state, bench::IslandScenario::Walking);
}
BENCHMARK(BM_IslandFrame)->Apply(IslandFrames);

// At the teacher with a level 1 question on screen and its timer running.
void BM_IslandQuizFrame(benchmark::State& state) {
    RunIslandFrames(state, bench::IslandScenario::Quiz);
}
BENCHMARK(BM_IslandQuizFrame)->Apply(IslandFrames);

// The two after a sweep of the caches each frame: what the logic costs in a window.
void BM_IslandFrameColdCaches(benchmark::State& state) {
    RunIslandFrames(state, bench::IslandScenario::Walking, true);
}
BENCHMARK(BM_IslandFrameColdCaches)->Apply(IslandFrames);
void BM_IslandQuizFrameColdCaches(benchmark::State& state) {
    RunIslandFrames(state, bench::IslandScenario::Quiz, true);
}
BENCHMARK(BM_IslandQuizFrameColdCaches)->Apply(IslandFrames);

constexpr int kFrameComponents = 10'000;
constexpr int kRoutines = 1'000;
constexpr int kDelayedCalls = 1'000;
constexpr double kDelta = 1.0 / 60.0;

void BuildBusyScene(Scene& scene) {
    for (int i = 0; i < kFrameComponents; ++i)
        scene.CreateObject("spinner").AddComponent<Spinner>();
    for (int i = 0; i < kRoutines; ++i)
        scene.CreateObject("walker").AddComponent<Walker>().everyFrame = i % 2 == 0;
    for (int i = 0; i < kDelayedCalls; ++i)
        scene.CreateObject("ticker").AddComponent<Ticker>().firstDelay =
            0.25f * static_cast<float>(i) / kDelayedCalls;
}

// One steady-state frame of a busy scene: its time, and the heap allocations it makes.
void BM_BusyFrame(benchmark::State& state) {
    auto running = engine::Start();
    SceneManager::RegisterScene("Busy", BuildBusyScene);
    engine::Runtime& runtime = engine::Runtime::Get();
    runtime.LoadSceneNow("Busy");
    // Past the first-frame hooks and the first due calls, every frame looks like the next.
    for (int i = 0; i < 120; ++i) runtime.Frame(kDelta);

    const std::uint64_t before = bench::AllocationCount();
    routineSteps = callsRun = 0;
    for (auto _ : state) runtime.Frame(kDelta);
    const std::uint64_t allocations = bench::AllocationCount() - before;

    auto perFrame = [](std::uint64_t n) {
        return benchmark::Counter(static_cast<double>(n), benchmark::Counter::kAvgIterations);
    };
    state.counters["allocs/frame"] = perFrame(allocations);
    state.counters["routine steps/frame"] = perFrame(routineSteps);
    state.counters["calls/frame"] = perFrame(callsRun);
    state.counters["components"] = kFrameComponents + kRoutines + kDelayedCalls;
}
BENCHMARK(BM_BusyFrame)->Unit(benchmark::kMicrosecond);

// A frame of the side-view course with one physics step in it: the player walking on the ground
// and the crab on its patrol (kinematic bodies casting every step), the tokens animating. What
// it allocates per frame is also what each physics step allocates.
void BM_ExploreFrame(benchmark::State& state) {
    auto running = engine::Start();
    Simulation::ResetForTests();
    RegisterExploreScene(DefaultArtDirectory());
    engine::Runtime& runtime = engine::Runtime::Get();
    runtime.LoadSceneNow(kExploreSceneName);
    const double step = Clock::FixedDeltaTime();
    for (int i = 0; i < 10; ++i) runtime.Frame(step);
    // Walks to the start's wall and keeps pushing it: steady, and no token is taken.
    Joystick* joystick = SceneManager::ActiveScene().FindObjectOfType<Joystick>();
    if (!joystick || !engine::HoldJoystick(*joystick, {-1, 0})) {
        state.SkipWithError("the course has no shown joystick");
        return;
    }
    for (int i = 0; i < 300; ++i) runtime.Frame(step);

    int bodies = 0;
    SceneManager::ActiveScene().ForEachComponent([&](Component& c) {
        bodies += dynamic_cast<KinematicObject*>(&c) != nullptr;
        return true;
    });
    const std::uint64_t before = bench::AllocationCount();
    for (auto _ : state) runtime.Frame(step);
    const std::uint64_t allocations = bench::AllocationCount() - before;
    state.counters["allocs/physics step"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    state.counters["kinematic bodies"] = bodies;
}
BENCHMARK(BM_ExploreFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qw

BENCHMARK_MAIN();

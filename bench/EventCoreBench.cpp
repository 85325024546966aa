#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <queue>
#include <random>
#include <string>
#include <vector>

#include "core/HeapQueue.h"
#include "core/Simulation.h"
#include "engine/Engine.h"
#include "engine/runtime/Runtime.h"
#include "platform/Scene.h"
#include "support/AllocationCounter.h"

namespace qw {
namespace {

std::uint64_t g_sink = 0;

template <int Kind>
struct Pulse : Simulation::Event<Pulse<Kind>> {
    std::uint32_t value = 0;
    void Execute() override { g_sink += value + Kind; }
};

using Ev = Simulation::Event<>;

// The same stream for both queues: events with ticks spread over a few seconds of frames, so that
// many share a tick, as scheduled gameplay events do.
std::vector<std::unique_ptr<Pulse<0>>> MakeStream(std::size_t count) {
    std::mt19937 random(42);
    std::uniform_int_distribution<int> frame(0, 600);
    std::vector<std::unique_ptr<Pulse<0>>> stream;
    stream.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        auto ev = std::make_unique<Pulse<0>>();
        ev->tick = static_cast<float>(frame(random)) / 60.0f;
        stream.push_back(std::move(ev));
    }
    return stream;
}

// Fills the queue with the whole stream, then drains it.
void BM_HeapQueuePushPop(benchmark::State& state) {
    const auto stream = MakeStream(static_cast<std::size_t>(state.range(0)));
    HeapQueue<Ev*> queue;
    queue.Reserve(stream.size());
    for (auto _ : state) {
        for (const auto& ev : stream) queue.Push(ev.get());
        while (!queue.IsEmpty()) benchmark::DoNotOptimize(queue.Pop());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_PriorityQueuePushPop(benchmark::State& state) {
    const auto stream = MakeStream(static_cast<std::size_t>(state.range(0)));
    auto later = [](const Ev* a, const Ev* b) { return a->tick > b->tick; };
    std::vector<Ev*> storage;
    storage.reserve(stream.size());
    std::priority_queue<Ev*, std::vector<Ev*>, decltype(later)> queue(later, std::move(storage));
    for (auto _ : state) {
        for (const auto& ev : stream) queue.push(ev.get());
        while (!queue.empty()) {
            benchmark::DoNotOptimize(queue.top());
            queue.pop();
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_HeapQueuePushPop)->RangeMultiplier(10)->Range(1000, 1000000);
BENCHMARK(BM_PriorityQueuePushPop)->RangeMultiplier(10)->Range(1000, 1000000);

constexpr double kFrame = 1.0 / 60.0;
constexpr int kPerFrame = 1000;
// Five seconds of play, well past the longest delay: every pool and the queue have reached the
// most events they hold at once (float ticks may shift a due frame by one early on).
constexpr int kWarmUpFrames = 300;

// Steady play: every frame schedules 1000 events of three classes with the same mix of delays
// from 0 to 0.5 s, the engine advances game time, and one pass runs what is due. The measured
// time is the pass; allocations count the scheduling and the pass, the engine frame apart.
void BM_SteadyStream(benchmark::State& state) {
    auto running = engine::Start();
    Simulation::ResetForTests();
    SceneManager::RegisterScene("EventCoreBench", [](Scene& s) { s.CreateObject("Empty"); });
    engine::Runtime::Get().LoadSceneNow("EventCoreBench");

    std::mt19937 random(7);
    const float delays[] = {0.0f, 1.0f / 60, 0.05f, 0.1f, 0.25f, 0.5f};
    std::vector<float> delayTable(kPerFrame);
    for (float& d : delayTable) d = delays[random() % std::size(delays)];
    std::size_t next = 0;

    auto scheduleFrame = [&] {
        for (int i = 0; i < kPerFrame; ++i) {
            const float delay = delayTable[next++ % kPerFrame];
            switch (i % 3) {
                case 0:
                    Simulation::Schedule<Pulse<0>>(delay).value = i;
                    break;
                case 1:
                    Simulation::Schedule<Pulse<1>>(delay).value = i;
                    break;
                default:
                    Simulation::Schedule<Pulse<2>>(delay).value = i;
                    break;
            }
        }
    };
    for (int f = 0; f < kWarmUpFrames; ++f) {
        scheduleFrame();
        engine::Runtime::Get().Frame(kFrame);
        Simulation::Tick();
    }

    std::uint64_t eventAllocations = 0, frameAllocations = 0;
    double scheduleSeconds = 0;
    long queued = 0;
    for (auto _ : state) {
        std::uint64_t before = bench::AllocationCount();
        auto start = std::chrono::steady_clock::now();
        scheduleFrame();
        scheduleSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        eventAllocations += bench::AllocationCount() - before;

        before = bench::AllocationCount();
        engine::Runtime::Get().Frame(kFrame);
        frameAllocations += bench::AllocationCount() - before;

        before = bench::AllocationCount();
        start = std::chrono::steady_clock::now();
        queued += Simulation::Tick();
        const auto passTime = std::chrono::steady_clock::now() - start;
        eventAllocations += bench::AllocationCount() - before;
        state.SetIterationTime(std::chrono::duration<double>(passTime).count());
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["event_allocs_per_frame"] = static_cast<double>(eventAllocations) / frames;
    state.counters["engine_frame_allocs_per_frame"] =
        static_cast<double>(frameAllocations) / frames;
    state.counters["schedule_1k_us"] = scheduleSeconds / frames * 1e6;
    state.counters["queued_after_pass"] = static_cast<double>(queued) / frames;
    state.SetItemsProcessed(state.iterations() * kPerFrame);
    Simulation::ResetForTests();
}

BENCHMARK(BM_SteadyStream)->Iterations(10000)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Prints the HeapQueue / std::priority_queue time ratio per queue size after the usual report.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
            const std::string name = run.benchmark_name();
            const double perIteration = run.GetAdjustedRealTime();
            for (const char* family : {"BM_HeapQueuePushPop/", "BM_PriorityQueuePushPop/"})
                if (name.rfind(family, 0) == 0)
                    times_[name.substr(std::string(family).size())][family[3] == 'H'] =
                        perIteration;
        }
    }
    void PrintRatios() const {
        for (const auto& [size, byKind] : times_) {
            const auto heap = byKind.find(true), standard = byKind.find(false);
            if (heap == byKind.end() || standard == byKind.end()) continue;
            std::printf("HeapQueue / std::priority_queue time ratio, %s events: %.2f\n",
                        size.c_str(), heap->second / standard->second);
        }
    }

  private:
    std::map<std::string, std::map<bool, double>> times_;
};

}  // namespace
}  // namespace qw

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    qw::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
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

// The two sides of every comparison below hold the same events, in the same memory: streams
// with ticks spread over a few seconds of frames, so that many share a tick, as scheduled
// gameplay events do, made by the event core as the game's events are. Each iteration takes the
// next of several streams of its size (up to a million events in all), since one stream filled
// again and again would let the branch predictor learn its comparisons and time only that.
const std::vector<std::vector<Ev*>>& Streams(std::size_t count) {
    static std::map<std::size_t, std::vector<std::vector<Ev*>>> streams;
    std::vector<std::vector<Ev*>>& made = streams[count];
    if (made.empty()) {
        std::mt19937 random(42);
        std::uniform_int_distribution<int> frame(0, 600);
        made.resize(std::clamp<std::size_t>(1000000 / count, 1, 16));
        for (std::vector<Ev*>& stream : made) {
            stream.reserve(count);
            for (std::size_t i = 0; i < count; ++i) {
                Ev& ev = Simulation::New<Pulse<0>>();
                ev.tick = static_cast<float>(frame(random)) / 60.0f;
                stream.push_back(&ev);
            }
        }
    }
    return made;
}

// The comparisons, each used alike by both queues: the events' virtual CompareTo; their ticks
// read inline (what CompareTo answers, NaN first); and the event core's own order, which reads
// the ticks inline for the classes that keep the base's CompareTo and calls it for the others.
struct VirtualCompareTo {
    static bool NotAfter(const Ev* a, const Ev* b) { return a->CompareTo(*b) <= 0; }
};
struct InlineTick {
    static bool NotAfter(const Ev* a, const Ev* b) {
        const float x = a->tick, y = b->tick;
        return (x <= y) | (x != x);  // x != x: x is a NaN
    }
};
using EventCoreOrder = Simulation::QueueOrder;

// std::priority_queue keeps its largest entry on top: its "less" is "goes after".
template <class Order>
struct After {
    bool operator()(const Ev* a, const Ev* b) const { return !Order::NotAfter(a, b); }
};

// Fills the queue with a whole stream, then drains it.
template <class Order>
void FillAndDrain(HeapQueue<Ev*, Order>& queue, const std::vector<Ev*>& stream) {
    for (Ev* ev : stream) queue.Push(ev);
    while (!queue.IsEmpty()) benchmark::DoNotOptimize(queue.Pop());
}
template <class Order>
void FillAndDrain(std::priority_queue<Ev*, std::vector<Ev*>, After<Order>>& queue,
                  const std::vector<Ev*>& stream) {
    for (Ev* ev : stream) queue.push(ev);
    while (!queue.empty()) {
        benchmark::DoNotOptimize(queue.top());
        queue.pop();
    }
}

template <class Queue>
double SecondsToFillAndDrain(Queue& queue, const std::vector<Ev*>& stream) {
    const auto start = std::chrono::steady_clock::now();
    FillAndDrain(queue, stream);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// HeapQueue and std::priority_queue in turns on the same stream, each iteration one of each,
// the one that goes first alternating (the second finds the events in the cache): a drift of
// the machine's speed reaches both alike, so their ratio holds on a busy machine too. The time
// reported is HeapQueue's; `heap_per_std` is the ratio of the two sums.
template <class Order>
void BM_Queues(benchmark::State& state) {
    const auto size = static_cast<std::size_t>(state.range(0));
    const auto& streams = Streams(size);
    HeapQueue<Ev*, Order> heap;
    heap.Reserve(size);
    std::vector<Ev*> storage;
    storage.reserve(size);
    std::priority_queue<Ev*, std::vector<Ev*>, After<Order>> standard(After<Order>{},
                                                                      std::move(storage));
    double heapSeconds = 0, standardSeconds = 0;
    std::size_t next = 0;
    for (auto _ : state) {
        const std::vector<Ev*>& stream = streams[next % streams.size()];
        double h = 0, p = 0;
        if (next++ % 2 == 0) {
            h = SecondsToFillAndDrain(heap, stream);
            p = SecondsToFillAndDrain(standard, stream);
        } else {
            p = SecondsToFillAndDrain(standard, stream);
            h = SecondsToFillAndDrain(heap, stream);
        }
        heapSeconds += h;
        standardSeconds += p;
        state.SetIterationTime(h);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    if (state.iterations() == 0 || standardSeconds <= 0) return;
    state.counters["std_us"] = standardSeconds / static_cast<double>(state.iterations()) * 1e6;
    state.counters["heap_per_std"] = heapSeconds / standardSeconds;
}

#define QW_QUEUE_BENCHMARKS(Order)       \
    BENCHMARK_TEMPLATE(BM_Queues, Order) \
        ->RangeMultiplier(10)            \
        ->Range(1000, 1000000)           \
        ->UseManualTime()                \
        ->Unit(benchmark::kMicrosecond)
QW_QUEUE_BENCHMARKS(VirtualCompareTo);
QW_QUEUE_BENCHMARKS(InlineTick);
QW_QUEUE_BENCHMARKS(EventCoreOrder);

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
    // An empty queue; the pools stay, since they own the queue benchmarks' events too.
    Simulation::Clear();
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
    Simulation::Clear();
}

BENCHMARK(BM_SteadyStream)->Iterations(10000)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Prints the HeapQueue / std::priority_queue time ratio per comparison and queue size after the
// usual report. With repetitions it takes the median of the repetitions (or the median line
// when only the aggregates are reported).
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto ratio = run.counters.find("heap_per_std");
            if (run.error_occurred || ratio == run.counters.end()) continue;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Aggregate && !median) continue;
            // "BM_Queues<InlineTick>": the comparison is between the brackets.
            const std::string& function = run.run_name.function_name;
            const auto open = function.find('<');
            if (open == std::string::npos || function.back() != '>') continue;
            Ratios& ratios = ratios_[{function.substr(open + 1, function.size() - open - 2),
                                      std::stol(run.run_name.args)}];
            if (median)
                ratios.median = ratio->second.value;
            else
                ratios.repetitions.push_back(ratio->second.value);
        }
    }
    void PrintRatios() const {
        for (const auto& [key, ratios] : ratios_)
            if (const double value = ratios.Value(); value > 0)
                std::printf("HeapQueue / std::priority_queue time ratio, %s, %ld events: %.2f\n",
                            key.first.c_str(), key.second, value);
    }

  private:
    struct Ratios {
        std::vector<double> repetitions;
        double median = 0;
        double Value() const {
            if (median > 0 || repetitions.empty()) return median;
            std::vector<double> sorted = repetitions;
            std::sort(sorted.begin(), sorted.end());
            const std::size_t n = sorted.size();
            return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
        }
    };
    std::map<std::pair<std::string, long>, Ratios> ratios_;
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

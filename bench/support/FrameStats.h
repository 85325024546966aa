#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

// Per-frame figures of a frame benchmark, reported as counters. Allocations are reported as what
// a steady frame makes (the median frame: frames with a text change or an online answer are a
// few a second) and as totals a second of play, with the frames a second that allocate at all,
// so the unsteady frames show on their own.
namespace qw::bench {

class FrameStats {
  public:
    explicit FrameStats(double frameSeconds) : frameSeconds_(frameSeconds) {}

    // A phase's CPU milliseconds and allocations in one frame; phases are reported under their
    // name ("logic", "draw").
    void Add(const char* phase, double cpuMilliseconds, std::uint64_t allocations) {
        Phase& p = PhaseNamed(phase);
        p.cpu += cpuMilliseconds;
        p.frameCpu.push_back(cpuMilliseconds);
        p.allocations.push_back(allocations);
    }

    void Report(benchmark::State& state) const {
        using benchmark::Counter;
        std::vector<std::uint64_t> frameTotals;
        for (const Phase& p : phases_) {
            const double frames = static_cast<double>(p.allocations.size());
            if (frames == 0) continue;
            const double seconds = frames * frameSeconds_;
            std::uint64_t total = 0;
            for (std::size_t i = 0; i < p.allocations.size(); ++i) {
                total += p.allocations[i];
                if (frameTotals.size() <= i) frameTotals.resize(i + 1);
                frameTotals[i] += p.allocations[i];
            }
            state.counters[p.name + "_cpu_ms"] = Counter(p.cpu / frames);
            // The median frame's: the few frames with an online answer or a text change (a
            // leaderboard's SQLite and JSON, a synced write) weigh on the mean and spread it.
            state.counters[p.name + "_steady_cpu_ms"] = Counter(Median(p.frameCpu));
            state.counters["allocs_" + p.name + "_steady"] = Counter(Median(p.allocations));
            state.counters["allocs_" + p.name + "_per_s"] =
                Counter(static_cast<double>(total) / seconds);
        }
        if (frameTotals.empty()) return;
        const double seconds = static_cast<double>(frameTotals.size()) * frameSeconds_;
        std::uint64_t allocatingFrames = 0;
        for (std::uint64_t n : frameTotals) allocatingFrames += n > 0;
        state.counters["allocs_steady"] = Counter(Median(frameTotals));
        state.counters["allocating_frames_per_s"] =
            Counter(static_cast<double>(allocatingFrames) / seconds);
    }

  private:
    struct Phase {
        std::string name;
        double cpu = 0;
        std::vector<double> frameCpu;
        std::vector<std::uint64_t> allocations;
    };
    Phase& PhaseNamed(const char* name) {
        for (Phase& p : phases_)
            if (p.name == name) return p;
        phases_.push_back({name, 0, {}, {}});
        phases_.back().frameCpu.reserve(1 << 16);
        phases_.back().allocations.reserve(1 << 16);
        return phases_.back();
    }
    template <class T>
    static double Median(std::vector<T> values) {
        if (values.empty()) return 0;
        std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
        return static_cast<double>(values[values.size() / 2]);
    }

    double frameSeconds_;
    std::vector<Phase> phases_;
};

}  // namespace qw::bench

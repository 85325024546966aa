#include <benchmark/benchmark.h>

#include <string>

#include "platform/MediaProbe.h"
#include "quiz/QuizContent.h"

// How long the content check takes: the whole shipped quiz content (every category file and each
// of its pictures, sounds and videos probed), and one probe of each kind of media. Run from the
// checkout's top folder.
namespace qw {
namespace {

void BM_CheckShippedContent(benchmark::State& state) {
    std::size_t faults = 0;
    for (auto _ : state) {
        const QuizContent content = LoadQuizContent("content/quiz");
        faults += content.faults.size();
        benchmark::DoNotOptimize(content.categories.data());
    }
    if (faults > 0) state.SkipWithError("the shipped content has faults");
}
BENCHMARK(BM_CheckShippedContent)->Unit(benchmark::kMillisecond);

void BM_Probe(benchmark::State& state, const std::string& path) {
    for (auto _ : state) {
        const MediaInfo info = ProbeMedia(path);
        if (!info.ok()) state.SkipWithError(info.error.c_str());
        benchmark::DoNotOptimize(info.duration);
    }
}
BENCHMARK_CAPTURE(BM_Probe, Picture, std::string("content/quiz/media/clock.png"))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Probe, Sound, std::string("content/quiz/media/morse_sos.wav"))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Probe, Video, std::string("content/quiz/media/car_speed.webm"))
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qw

BENCHMARK_MAIN();

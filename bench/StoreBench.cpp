#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>

#include "engine/store/SqliteStore.h"
#include "support/AllocationCounter.h"

// What a durable save of the store costs next to the least any durable write costs: one small
// write and fsync of a plain file in the same directory.
namespace {

namespace fs = std::filesystem;

// The directory both benchmarks write in; a tmpfs would make every fsync free, so the ratio
// line names it.
const fs::path& BenchDirectory() {
    static const fs::path directory = [] {
        std::string pattern = (fs::temp_directory_path() / "qw-store-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        return fs::path(pattern);
    }();
    return directory;
}

// The six keys the game's player-data save writes: four ints and floats and two flags.
void BM_DurableSaveOfSixKeys(benchmark::State& state) {
    auto store = qw::engine::SqliteStore::Open(BenchDirectory() / "save.db");
    std::int32_t coins = 0;
    const std::uint64_t allocationsBefore = qw::bench::AllocationCount();
    for (auto _ : state) {
        ++coins;
        store->SetInt("PlayerCoins", coins);
        store->SetInt("CurrentHealthBarLevel", 1 + coins % 4);
        store->SetInt("CoinBoostAmount", 10);
        store->SetFloat("TimeInSeconds", 60.0f + static_cast<float>(coins % 3) * 10.0f);
        store->SetInt("IsSkinPurchased", coins % 2);
        store->SetInt("IsDiscountActive", (coins / 2) % 2);
        store->Save();
    }
    if (!store->LastError().empty()) state.SkipWithError(store->LastError().c_str());
    state.counters["allocs_per_save"] =
        benchmark::Counter(static_cast<double>(qw::bench::AllocationCount() - allocationsBefore),
                           benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DurableSaveOfSixKeys)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_WriteAndFsyncSmallFile(benchmark::State& state) {
    const fs::path file = BenchDirectory() / "plain.bin";
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        state.SkipWithError("cannot create the plain file");
        return;
    }
    char bytes[64] = {};
    for (auto _ : state) {
        ++bytes[0];
        if (::pwrite(fd, bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes) ||
            ::fsync(fd) != 0) {
            state.SkipWithError("write or fsync failed");
            break;
        }
    }
    ::close(fd);
}
BENCHMARK(BM_WriteAndFsyncSmallFile)->UseRealTime()->Unit(benchmark::kMicrosecond);

// Prints as the console does and remembers each benchmark's real time per iteration, for the
// ratio line at the end.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                realTimes[run.run_name.function_name] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> realTimes;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto save = reporter.realTimes.find("BM_DurableSaveOfSixKeys");
    const auto fsync = reporter.realTimes.find("BM_WriteAndFsyncSmallFile");
    if (save != reporter.realTimes.end() && fsync != reporter.realTimes.end() &&
        fsync->second > 0.0) {
        std::printf("durable save of six keys / write+fsync of a small file: %.2f (in %s)\n",
                    save->second / fsync->second, BenchDirectory().c_str());
    }
    benchmark::Shutdown();
    std::error_code ignored;
    fs::remove_all(BenchDirectory(), ignored);
    return 0;
}

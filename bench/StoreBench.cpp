#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "TempDir.h"
#include "engine/store/SqliteStore.h"
#include "support/AllocationCounter.h"

// What a durable save of the store costs next to the least any durable write of the same bytes
// costs: appending what the save adds to the write-ahead log (one frame: a 24-byte header and a
// 4096-byte page) to a plain file in the same directory, and fdatasync, as SQLite syncs its log.
// The two alternate, one of each per iteration, so a drift in the disk's speed reaches both.
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::int64_t FileSize(const fs::path& file) {
    struct stat info {};
    return ::stat(file.c_str(), &info) == 0 ? static_cast<std::int64_t>(info.st_size) : 0;
}

// The six keys the game's player-data save writes: four ints and floats and two flags.
void SaveSixKeys(qw::engine::SqliteStore& store, std::int32_t coins) {
    store.SetInt("PlayerCoins", coins);
    store.SetInt("CurrentHealthBarLevel", 1 + coins % 4);
    store.SetInt("CoinBoostAmount", 10);
    store.SetFloat("TimeInSeconds", 60.0f + static_cast<float>(coins % 3) * 10.0f);
    store.SetInt("IsSkinPurchased", coins % 2);
    store.SetInt("IsDiscountActive", (coins / 2) % 2);
    store.Save();
}

// The log's first frame starts after its 32-byte header; SQLite writes it from there again after
// each checkpoint (1000 frames by default), and so does the baseline.
constexpr std::int64_t kLogHeader = 32;
constexpr std::int64_t kFramesBeforeCheckpoint = 1000;

struct Figures {
    double saveSeconds = 0, appendSeconds = 0;
    std::int64_t frameBytes = 0;
    std::string directory;
};
Figures gLast;

void BM_DurableSaveOfSixKeys(benchmark::State& state) {
    qw::test::TempDir dir;
    auto store = qw::engine::SqliteStore::Open(dir.path() / "save.db");
    std::int32_t coins = 0;
    // The bytes one save adds to the log, measured on saves before the timed ones.
    SaveSixKeys(*store, ++coins);
    const fs::path log = dir.path() / "save.db-wal";
    const std::int64_t logBefore = FileSize(log);
    constexpr int kProbeSaves = 8;
    for (int i = 0; i < kProbeSaves; ++i) SaveSixKeys(*store, ++coins);
    const std::int64_t frameBytes = (FileSize(log) - logBefore) / kProbeSaves;
    if (frameBytes <= 0) {
        state.SkipWithError("a save added nothing to the write-ahead log");
        return;
    }

    const fs::path plain = dir.path() / "plain.wal";
    const int fd = ::open(plain.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        state.SkipWithError("cannot create the plain file");
        return;
    }
    std::vector<char> frame(static_cast<std::size_t>(frameBytes), '\x5a');
    std::int64_t frameIndex = 0;
    std::uint64_t allocations = 0;
    double saveSeconds = 0, appendSeconds = 0;
    for (auto _ : state) {
        const std::uint64_t allocationsBefore = qw::bench::AllocationCount();
        const auto start = Clock::now();
        SaveSixKeys(*store, ++coins);
        const auto saved = Clock::now();
        allocations += qw::bench::AllocationCount() - allocationsBefore;

        ++frame[0];
        const off_t at = kLogHeader + (frameIndex++ % kFramesBeforeCheckpoint) * frameBytes;
        if (::pwrite(fd, frame.data(), frame.size(), at) != static_cast<ssize_t>(frame.size()) ||
            ::fdatasync(fd) != 0) {
            state.SkipWithError("write or fdatasync of the plain file failed");
            break;
        }
        const auto appended = Clock::now();
        const double save = std::chrono::duration<double>(saved - start).count();
        saveSeconds += save;
        appendSeconds += std::chrono::duration<double>(appended - saved).count();
        state.SetIterationTime(save);
    }
    ::close(fd);
    if (!store->LastError().empty()) state.SkipWithError(store->LastError().c_str());
    const double n = static_cast<double>(state.iterations());
    if (n == 0) return;
    // SQLite's own allocations are in the count: the counter sees the whole malloc family.
    state.counters["allocs_per_save"] = static_cast<double>(allocations) / n;
    state.counters["log_bytes_per_save"] = static_cast<double>(frameBytes);
    state.counters["baseline_us"] = appendSeconds / n * 1e6;
    state.counters["save_per_baseline"] = appendSeconds > 0 ? saveSeconds / appendSeconds : 0;
    gLast = {saveSeconds, appendSeconds, frameBytes, dir.path().parent_path().string()};
}
BENCHMARK(BM_DurableSaveOfSixKeys)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    // A tmpfs makes every sync free, so the line names the directory it was measured in.
    if (gLast.appendSeconds > 0)
        std::printf(
            "durable save of six keys / append of the same %lld bytes + fdatasync, alternating, "
            "last run: %.2f (in %s)\n",
            static_cast<long long>(gLast.frameBytes), gLast.saveSeconds / gLast.appendSeconds,
            gLast.directory.c_str());
    benchmark::Shutdown();
    return 0;
}

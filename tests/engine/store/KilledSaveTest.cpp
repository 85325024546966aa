#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <string>

#include "StoreTestSupport.h"
#include "engine/store/SqliteStore.h"

namespace qw::engine {
namespace {

namespace fs = std::filesystem;

constexpr int kCounterKeys = 6;

std::string CounterKey(int i) {
    return "Counter" + std::to_string(i);
}

// Saves forever, each save one generation: every counter key, a float and a string carry the
// generation number, "Odd" exists exactly in odd generations, and every tenth save starts with
// a delete-all. Continues from the generation already on disk.
[[noreturn]] void SaveGenerations(const fs::path& file) {
    try {
        auto store = SqliteStore::Open(file);
        for (std::int32_t generation = store->GetInt(CounterKey(0)) + 1;; ++generation) {
            if (generation % 10 == 0) store->DeleteAll();
            for (int i = 0; i < kCounterKeys; ++i) store->SetInt(CounterKey(i), generation);
            store->SetFloat("Half", static_cast<float>(generation) * 0.5f);
            store->SetString("Label", "generation " + std::to_string(generation));
            if (generation % 2 == 1) {
                store->SetInt("Odd", 1);
            } else {
                store->DeleteKey("Odd");
            }
            store->Save();
        }
    } catch (...) {
        _exit(2);
    }
}

// The generation the store holds, after checking that every key agrees with it.
std::int32_t CheckOneGeneration(const SaveStore& store) {
    const std::int32_t generation = store.GetInt(CounterKey(0));
    for (int i = 1; i < kCounterKeys; ++i) {
        EXPECT_EQ(store.GetInt(CounterKey(i)), generation) << CounterKey(i);
    }
    if (generation == 0) {
        EXPECT_TRUE(store.Entries().empty());
        return generation;
    }
    EXPECT_EQ(store.GetFloat("Half"), static_cast<float>(generation) * 0.5f);
    EXPECT_EQ(store.GetString("Label"), "generation " + std::to_string(generation));
    EXPECT_EQ(store.HasKey("Odd"), generation % 2 == 1);
    EXPECT_EQ(store.Entries().size(), static_cast<std::size_t>(kCounterKeys + 2 + generation % 2));
    return generation;
}

TEST(KilledSave, AProcessKilledWhileSavingLeavesOneWholeSavedState) {
    test::TempDir dir;
    const fs::path file = dir.path() / "save.db";
    // A fixed seed repeats the same kill moments relative to each child's start.
    std::mt19937 random(20240611);
    std::uniform_int_distribution<useconds_t> delay(0, 12000);
    std::int32_t previous = 0;
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) SaveGenerations(file);
        usleep(delay(random));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saver stopped by itself";

        std::string fault;
        auto store = SqliteStore::Open(file, &fault);
        ASSERT_EQ(fault, "");
        const std::int32_t generation = CheckOneGeneration(*store);
        if (HasFailure()) return;
        EXPECT_GE(generation, previous) << "a completed save was lost";
        previous = generation;
    }
    EXPECT_GT(previous, 0) << "no save completed before a kill";
}

}  // namespace
}  // namespace qw::engine

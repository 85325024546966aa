// The stores themselves, where the HTTP tests cannot reach: the same cases against the SQLite file
// and a Redis of the test's own.
#include <gtest/gtest.h>

#include "EngineTest.h"
#include "RedisProcess.h"
#include "services/RedisStorage.h"
#include "services/SqliteStorage.h"

namespace qw::services {
namespace {
using test::RedisProcess;

class StoreTest : public ::testing::TestWithParam<std::string> {
  protected:
    // A store over the test's directory; Redis without the fsync per write, as speed is all
    // these cases need of it.
    std::unique_ptr<Storage> Open() {
        if (GetParam() == "sqlite") return SqliteStorage::Open(dir_.path() / "services.db");
        if (!redis_) redis_.emplace(dir_.path() / "redis", false);
        RedisStorage::Options options;
        options.allowVolatile = true;
        return RedisStorage::Open(RedisAddress::Parse(redis_->url()), options);
    }
    void SetUp() override {
        if (GetParam() == "redis" && !RedisProcess::Available())
            GTEST_SKIP() << RedisProcess::kMissing;
    }

    test::TempDir dir_;
    std::optional<RedisProcess> redis_;
};

INSTANTIATE_TEST_SUITE_P(Stores, StoreTest, ::testing::Values("sqlite", "redis"),
                         [](const auto& info) { return info.param; });

TEST_P(StoreTest, RanksCountBetterScoresThenEarlierEqualOnes) {
    auto store = Open();
    for (LeaderboardConfig board :
         {LeaderboardConfig{"up", SortOrder::Ascending, UpdateRule::KeepBest, 0, 100},
          LeaderboardConfig{"down", SortOrder::Descending, UpdateRule::KeepBest, 0, 100}}) {
        SCOPED_TRACE(board.id);
        const bool up = board.order == SortOrder::Ascending;
        const StoredScore a = store->SubmitScore(board, "a", 50).entry;
        const StoredScore b = store->SubmitScore(board, "b", 50).entry;
        const StoredScore c = store->SubmitScore(board, "c", up ? 40 : 60).entry;
        EXPECT_EQ(store->CountAhead(board, c), 0);
        EXPECT_EQ(store->CountAhead(board, a), 1);
        EXPECT_EQ(store->CountAhead(board, b), 2);
        // An equal score changes nothing; a better one takes a new arrival.
        EXPECT_FALSE(store->SubmitScore(board, "a", 50).changed);
        const SubmitResult better = store->SubmitScore(board, "a", up ? 30 : 70);
        ASSERT_TRUE(better.changed);
        EXPECT_GT(better.entry.arrival, c.arrival);
        // The replaced entry is ranked where it would stand now: behind the two better scores,
        // before the equal one that came later.
        EXPECT_EQ(store->CountAhead(board, a), 2);
        std::vector<std::string> order;
        for (const StoredScore& s : store->TopScores(board, 0, 10)) order.push_back(s.playerId);
        EXPECT_EQ(order, (std::vector<std::string>{"a", "c", "b"}));
        EXPECT_EQ(store->PlayerScore(board, "c")->score, up ? 40 : 60);
        EXPECT_FALSE(store->PlayerScore(board, "nobody"));
    }
}

TEST_P(StoreTest, ASuffixHeldByAnotherPlayerIsRefusedAndAnOldOneFreed) {
    auto store = Open();
    ASSERT_TRUE(store->CreatePlayer("p", "device-p"));
    ASSERT_TRUE(store->CreatePlayer("q", "device-q"));
    EXPECT_FALSE(store->CreatePlayer("r", "device-p"));
    EXPECT_EQ(store->PlayerOfDevice("device-p"), "p");
    ASSERT_TRUE(store->SetPlayerName("p", "Budi", 7));
    EXPECT_FALSE(store->SetPlayerName("q", "Budi", 7));
    EXPECT_EQ(store->TakenSuffixes("Budi", "q"), std::set<int>{7});
    EXPECT_EQ(store->TakenSuffixes("Budi", "p"), std::set<int>{});
    // Renaming gives the old name's suffix back.
    ASSERT_TRUE(store->SetPlayerName("p", "Sari", 7));
    EXPECT_TRUE(store->SetPlayerName("q", "Budi", 7));
    EXPECT_EQ(store->PlayerName("p"), (std::pair<std::string, int>{"Sari", 7}));
}

TEST(RedisStoreTest, AddressesAreReadOrRefusedWithTheReason) {
    struct Case {
        std::string url;
        std::string host;
        int port, database;
        std::string fault;
    };
    const Case cases[] = {
        {"redis://10.0.0.5:6380/2", "10.0.0.5", 6380, 2, ""},
        {"redis://cache", "cache", 6379, 0, ""},
        {"redis://[::1]:7000/", "::1", 7000, 0, ""},
        {"redis://host:0/1", "", 0, 0, "port must be a number"},
        {"redis://host:6379/x", "", 0, 0, "database must be a whole number"},
        {"redis://:secret@host", "", 0, 0, "password"},
        {"redis://[::1", "", 0, 0, "closing ']'"},
        {"http://host", "", 0, 0, "not a redis:// address"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        try {
            const RedisAddress a = RedisAddress::Parse(c.url);
            EXPECT_EQ(c.fault, "");
            EXPECT_EQ(a.host, c.host);
            EXPECT_EQ(a.port, c.port);
            EXPECT_EQ(a.database, c.database);
        } catch (const std::runtime_error& e) {
            EXPECT_NE(c.fault, "");
            EXPECT_NE(std::string(e.what()).find(c.fault), std::string::npos) << e.what();
            // The refusal never repeats a secret it was given.
            EXPECT_EQ(std::string(e.what()).find("secret"), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace qw::services

/*
 * Checks what happens when a player picks a name whose 10000 suffixes are all in use, on SQLite
 * and on Redis, and which names are accepted at all. Both refusal tests fill the suffixes with
 * other players behind the service's back, then rename through the service and expect a 409 that
 * leaves the player's earlier name unchanged. The rules for names are tested apart, without any
 * storage.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "EngineTest.h"
#include "RedisProcess.h"
#include "services/RedisStorage.h"
#include "services/Service.h"
#include "services/SqliteStorage.h"

namespace qw::services {
namespace {

// Fills every suffix of `name` with other players in one transaction.
void TakeAllSuffixes(const std::filesystem::path& file, const std::string& name) {
    sqlite3* db = nullptr;
    // Opens a second connection to the file the service already uses. The ASSERT_ macros return
    // from the function they stand in, which is why this helper returns void.
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // One transaction for all rows spares a commit to disk for each of the 10000 inserts.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(
        db, "INSERT INTO players(id, device_hash, chosen_name, suffix) VALUES(?, ?, ?, ?)", -1,
        &insert, nullptr);
    for (int suffix = 0; suffix < 10000; ++suffix) {
        const std::string id = "other" + std::to_string(suffix);
        // SQLITE_TRANSIENT makes SQLite take its own copy, needed because id is gone at the end of
        // each round. The same text serves as id and device hash, which keeps both distinct from
        // row to row.
        sqlite3_bind_text(insert, 1, id.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, id.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(insert, 4, suffix);
        ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE);
        // A statement that has been stepped must be reset before it can be bound and run again.
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    // Until this commit the rows are invisible to the service's connection, so it has to succeed
    // before the rename is tried.
    ASSERT_EQ(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

void ExpectRefused(Service& service, const std::string& playerId, const std::string& name) {
    try {
        service.Rename(playerId, name);
        // Reached when Rename did not throw. An exception of another type is not caught here and
        // fails the test through the framework.
        FAIL() << "the rename went through";
    } catch (const ServiceError& e) {
        EXPECT_EQ(e.status(), 409);
        EXPECT_EQ(e.code(), "name_unavailable");
        EXPECT_NE(std::string(e.what()).find("10000"), std::string::npos);
    }
}

TEST(NameSuffixTest, ANameWithEverySuffixTakenIsRefusedWith409) {
    test::TempDir dir;
    const auto file = dir.path() / "services.db";
    Service service(ServiceConfig{}, SqliteStorage::Open(file));
    const SessionGrant me = service.SignInAnonymously(std::string(40, 'm'));
    // Gives the player a name first, so there is something to compare after the refusal.
    const std::string kept = service.Rename(me.playerId, "Sari");
    TakeAllSuffixes(file, "Budi");
    ExpectRefused(service, me.playerId, "Budi");
    // The refused rename left the old name in place.
    EXPECT_EQ(service.PlayerName(me.playerId), kept);
}

// The same on Redis, filled through the store (fast without the fsync per write).
TEST(NameSuffixTest, OnRedisANameWithEverySuffixTakenIsRefusedWith409) {
    if (!test::RedisProcess::Available()) GTEST_SKIP() << test::RedisProcess::kMissing;
    test::TempDir dir;
    test::RedisProcess redis(dir.path() / "redis", false);
    RedisStorage::Options options;
    options.allowVolatile = true;
    const RedisAddress address = RedisAddress::Parse(redis.url());
    auto filler = RedisStorage::Open(address, options);
    // Each call must report success, since one suffix left free would let the rename below go
    // through.
    for (int suffix = 0; suffix < 10000; ++suffix)
        ASSERT_TRUE(filler->SetPlayerName("other" + std::to_string(suffix), "Budi", suffix));
    Service service(ServiceConfig{}, RedisStorage::Open(address, options));
    const SessionGrant me = service.SignInAnonymously(std::string(40, 'm'));
    ExpectRefused(service, me.playerId, "Budi");
    // This player was never given a name, so after the refusal it must still be empty.
    EXPECT_EQ(service.PlayerName(me.playerId), "");
}

TEST(NameSuffixTest, NamesAreCheckedAsUtf8WithoutControlCharacters) {
    struct Case {
        std::string name;
        bool valid;
    };
    // 32 letters pass and 33 do not, which marks the upper limit. The rows with escaped bytes
    // cover both grounds for refusal: control characters, and bytes that are not well-formed
    // UTF-8, such as a lead byte with nothing after it.
    const Case cases[] = {
        {"Budi", true},
        {"a#b", true},
        {"Zo\xC3\xAB", true},
        {std::string(32, 'x'), true},
        {std::string(33, 'x'), false},
        {"", false},
        {"a\tb", false},
        {"a\x7F", false},
        {"\xC2\x85", false},
        {"\xC3", false},
        {"\xC0\xAF", false},
        {"\xED\xA0\x80", false},
        {"\xF4\x90\x80\x80", false},
    };
    for (const Case& c : cases) EXPECT_EQ(Service::NameFault(c.name).empty(), c.valid) << c.name;
}

}  // namespace
}  // namespace qw::services

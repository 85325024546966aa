/*
 * Checks a key-value save store kept in a SQLite file: what a value reads back as, when changes
 * reach the disk, and what is reported for rows or paths it cannot use. The fixture gives each
 * test a temporary directory, where the first open creates the database. Most tests write through
 * one store, let it go at the end of a scope and open the same path again, so that the second
 * store answers from the file.
 */
#include "engine/store/SqliteStore.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "StoreTestSupport.h"

namespace qw::engine {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

class SqliteStoreTest : public ::testing::Test {
  protected:
    fs::path file() const { return dir_.path() / "save.db"; }

    // Creates the file on the first call and loads it on later ones. Let the previous store go
    // first: its destructor saves pending changes, and a store opened before that would read the
    // older file.
    std::unique_ptr<SqliteStore> Reopen() {
        std::string fault;
        auto store = SqliteStore::Open(file(), &fault);
        EXPECT_EQ(fault, "");
        return store;
    }

    test::TempDir dir_;
};

// One key read as every kind, each with a default of its own.
struct Reads {
    std::int32_t asInt;
    float asFloat;
    std::string asString;
    bool operator==(const Reads&) const = default;
};

// The defaults differ from the values written by the tests, so a default in the result shows that
// the key has no value of that kind: an int 41 reads as {41, -1.5, "none"}.
Reads ReadKey(const SaveStore& store, std::string_view key) {
    return {store.GetInt(key, -1), store.GetFloat(key, -1.5f), store.GetString(key, "none")};
}

void PrintTo(const Reads& reads, std::ostream* out) {
    *out << "{" << reads.asInt << ", " << reads.asFloat << ", \"" << reads.asString << "\"}";
}

TEST_F(SqliteStoreTest, NewStoreReadsEveryDefault) {
    auto store = Reopen();
    EXPECT_EQ(store->GetInt("PlayerCoins"), 0);
    EXPECT_EQ(store->GetInt("CoinBoostAmount", 10), 10);
    EXPECT_EQ(store->GetFloat("TimeInSeconds", 60.0f), 60.0f);
    // The 60 passed as a default just above must not have been stored.
    EXPECT_EQ(store->GetFloat("TimeInSeconds"), 0.0f);
    EXPECT_EQ(store->GetString("SavedName"), "");
    EXPECT_EQ(store->GetString("SavedName", "Budi"), "Budi");
    EXPECT_FALSE(store->HasKey("SavedName"));
    EXPECT_TRUE(store->Entries().empty());
    EXPECT_TRUE(fs::exists(file()));
}

TEST_F(SqliteStoreTest, AValueReadsOnlyAsItsOwnKindBeforeAndAfterReopening) {
    struct Case {
        const char* name;
        std::function<void(SaveStore&)> write;
        Reads expected;
    };
    // Results are compared with ==, so 0.1f must survive the trip to disk unchanged. The NUL case
    // passes the length 3, since text taken up to its first NUL would be just "a".
    const std::vector<Case> cases = {
        {"int", [](SaveStore& s) { s.SetInt("k", 41); }, {41, -1.5f, "none"}},
        {"flag holding 2 is just the int 2",
         [](SaveStore& s) { s.SetInt("k", 2); },
         {2, -1.5f, "none"}},
        {"float 70.0", [](SaveStore& s) { s.SetFloat("k", 70.0f); }, {-1, 70.0f, "none"}},
        {"float with a fraction", [](SaveStore& s) { s.SetFloat("k", 0.1f); }, {-1, 0.1f, "none"}},
        {"string", [](SaveStore& s) { s.SetString("k", "Siti"); }, {-1, -1.5f, "Siti"}},
        {"empty string", [](SaveStore& s) { s.SetString("k", ""); }, {-1, -1.5f, ""}},
        {"string with a NUL byte",
         [](SaveStore& s) { s.SetString("k", std::string_view("a\0b", 3)); },
         {-1, -1.5f, std::string("a\0b", 3)}},
        {"int then string replaces the kind",
         [](SaveStore& s) {
             // A key holds one value of one kind: the string replaces the int, and GetInt then
             // gives its default -1 and does not parse "5".
             s.SetInt("k", 5);
             s.SetString("k", "5");
         },
         {-1, -1.5f, "5"}},
        {"int extremes",
         [](SaveStore& s) { s.SetInt("k", std::numeric_limits<std::int32_t>::min()); },
         {std::numeric_limits<std::int32_t>::min(), -1.5f, "none"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the value of the previous case, whose stores are closed by now.
        fs::remove(file());
        {
            auto store = Reopen();
            c.write(*store);
            EXPECT_TRUE(store->HasKey("k"));
            EXPECT_EQ(ReadKey(*store, "k"), c.expected) << "before saving";
            store->Save();
            EXPECT_EQ(store->LastError(), "");
        }
        EXPECT_EQ(ReadKey(*Reopen(), "k"), c.expected) << "after reopening";
    }
}

TEST_F(SqliteStoreTest, KeysAreCaseSensitiveAndEntriesSortedByKey) {
    // Keys sort by byte, upper case before lower: 'L' is 76, 'b' 98 and 'l' 108. The writes below
    // run in the opposite order, so insertion order would fail.
    const std::vector<SaveStore::Entry> expected = {
        {"Level 1", std::int32_t{3}}, {"b", 0.5f}, {"level 1", std::string("x")}};
    {
        auto store = Reopen();
        store->SetString("level 1", "x");
        store->SetFloat("b", 0.5f);
        store->SetInt("Level 1", 3);
        EXPECT_EQ(store->GetInt("LEVEL 1", -1), -1);
        ASSERT_EQ(store->Entries().size(), expected.size());
        store->Save();
    }
    const auto entries = Reopen()->Entries();
    ASSERT_EQ(entries.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(entries[i].key, expected[i].key);
        EXPECT_EQ(entries[i].value, expected[i].value);
    }
}

TEST_F(SqliteStoreTest, DeleteKeyAndDeleteAllReachTheDisk) {
    {
        auto store = Reopen();
        store->SetInt("PlayerCoins", 120);
        store->SetString("SavedName", "Budi");
        store->SetInt("Level1Purchased", 1);
        store->Save();
        // Already on disk from the save above, so the next save has to remove the row, not merely
        // skip it.
        store->DeleteKey("SavedName");
        store->DeleteKey("NeverWritten");
        EXPECT_FALSE(store->HasKey("SavedName"));
        EXPECT_EQ(store->GetString("SavedName"), "");
        store->Save();
    }
    {
        auto store = Reopen();
        EXPECT_FALSE(store->HasKey("SavedName"));
        EXPECT_EQ(store->GetInt("PlayerCoins"), 120);
        store->DeleteAll();
        EXPECT_TRUE(store->Entries().empty());
        // Written after DeleteAll but before a save: the one save below must clear the old rows
        // and still keep these two, even though PlayerCoins was among the deleted keys.
        store->SetInt("PlayerCoins", 0);
        store->SetFloat("TimeInSeconds", 60.0f);
        store->Save();
    }
    auto store = Reopen();
    ASSERT_EQ(store->Entries().size(), 2u);
    EXPECT_FALSE(store->HasKey("Level1Purchased"));
    EXPECT_EQ(store->GetFloat("TimeInSeconds"), 60.0f);
}

TEST_F(SqliteStoreTest, ChangesNotSavedExplicitlyAreSavedAtOrderlyShutdown) {
    {
        auto store = Reopen();
        store->SetString("SavedName", "Budi");
        store->SetInt("Level 2", 1);
        store->Save();
    }
    {
        auto store = Reopen();
        // No Save in this block: the destructor writes both the deletion and the new value 3.
        store->DeleteKey("SavedName");
        store->SetInt("Level 2", 3);
    }
    {
        auto store = Reopen();
        EXPECT_FALSE(store->HasKey("SavedName"));
        EXPECT_EQ(store->GetInt("Level 2"), 3);
        store->DeleteAll();
        // Close writes the pending DeleteAll and reports success. The destructor runs after it and
        // must leave the emptied file as it is.
        EXPECT_TRUE(store->Close());
        EXPECT_EQ(store->GetInt("Level 2", -1), -1) << "reads still answer after Close";
    }
    EXPECT_TRUE(Reopen()->Entries().empty());
}

TEST_F(SqliteStoreTest, SaveIsOnDiskWhenItReturnsWithoutAnyShutdown) {
    // No store is open here at the fork, because a SQLite connection must not be carried into a
    // child process.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // _exit skips the destructor, so only Save() can have written anything.
        auto store = SqliteStore::Open(file());
        store->SetInt("PlayerCoins", 70);
        store->Save();
        store->SetInt("Unsaved", 1);
        _exit(store->LastError().empty() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    auto store = Reopen();
    EXPECT_EQ(store->GetInt("PlayerCoins"), 70);
    EXPECT_FALSE(store->HasKey("Unsaved"));
}

TEST_F(SqliteStoreTest, AFailedSaveKeepsTheChangesForTheNextSave) {
    auto store = Reopen();
    store->SetInt("PlayerCoins", 10);
    store->Save();

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file().c_str(), &other), SQLITE_OK);
    // Takes the write lock without blocking readers, so the save below fails while QuerySql can
    // still read the old 10.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    store->SetInt("PlayerCoins", 20);
    store->Save();
    EXPECT_THAT(store->LastError(), HasSubstr(file().string()));
    EXPECT_EQ(store->GetInt("PlayerCoins"), 20);
    EXPECT_EQ(test::QuerySql(file(), "SELECT value FROM entries WHERE key = 'PlayerCoins'"), "10");

    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // Nothing is set between the two saves: the 20 must still count as unsaved after the failure.
    store->Save();
    EXPECT_EQ(store->LastError(), "");
    store.reset();
    EXPECT_EQ(Reopen()->GetInt("PlayerCoins"), 20);
}

TEST_F(SqliteStoreTest, StoredValuesThatCannotBeReadAreIgnoredAndNamed) {
    {
        auto store = Reopen();
        store->SetInt("Good", 1);
    }
    // Each row breaks the format in its own way: 1099511627776 is 2^40, beyond a 32-bit int, and
    // 1e300 is beyond the largest float, about 3.4e38. In key order UnknownKind comes sixth, so it
    // is the one behind "and 1 more".
    test::ExecuteSql(file(),
                     "INSERT INTO entries VALUES"
                     "('UnknownKind', 'bool', 1),"
                     "('TooBig', 'int', 1099511627776),"
                     "('NotANumber', 'int', 'abc'),"
                     "('BlobString', 'string', x'00ff'),"
                     "('HugeFloat', 'float', 1e300),"
                     "('KindNotText', 3, 1)");
    std::string fault;
    auto store = SqliteStore::Open(file(), &fault);
    EXPECT_THAT(fault, HasSubstr(file().string()));
    EXPECT_THAT(fault, HasSubstr("ignored 6 stored values"));
    // In key order, the first five by name and the rest counted.
    for (const char* key : {"BlobString", "HugeFloat", "KindNotText", "NotANumber", "TooBig"}) {
        EXPECT_THAT(fault, HasSubstr(std::string("\"") + key + "\"")) << key;
    }
    EXPECT_THAT(fault, HasSubstr("and 1 more"));
    EXPECT_THAT(fault, Not(HasSubstr("\n"))) << "one line";
    for (const char* key :
         {"UnknownKind", "TooBig", "NotANumber", "BlobString", "HugeFloat", "KindNotText"}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(store->HasKey(key));
        EXPECT_EQ(ReadKey(*store, key), (Reads{-1, -1.5f, "none"}));
    }
    ASSERT_EQ(store->Entries().size(), 1u);
    EXPECT_EQ(store->GetInt("Good"), 1);

    // Setting or deleting an unreadable key repairs its row, even though HasKey denies it: 6 - 2
    // leaves 4 ignored. The other four rows stay in the file.
    store->SetInt("TooBig", 5);
    store->DeleteKey("UnknownKind");
    store.reset();
    store = SqliteStore::Open(file(), &fault);
    EXPECT_EQ(store->GetInt("TooBig"), 5);
    EXPECT_THAT(fault, HasSubstr("ignored 4 stored values"));
}

TEST_F(SqliteStoreTest, AFileThatCannotBeCreatedIsAClearError) {
    // A regular file cannot have children, so the path below it cannot be created. Unreadable rows
    // are reported through the fault string, but this makes Open throw.
    test::WriteBytes(dir_.path() / "plain", "a file, not a directory");
    const fs::path impossible = dir_.path() / "plain" / "save.db";
    try {
        SqliteStore::Open(impossible);
        FAIL() << "expected an error";
    } catch (const std::runtime_error& error) {
        EXPECT_THAT(error.what(), HasSubstr(impossible.string()));
    }
}

}  // namespace
}  // namespace qw::engine

/*
 * Opens the store on files it cannot accept and checks that each is moved aside unchanged while
 * the store starts empty. A table supplies functions that write the bad files; the test reads
 * their bytes before opening and compares them with the moved copies. It then writes through the
 * new store and reopens it to show that the old path works again. Two further tests cover an empty
 * file, which is accepted, and a log left without its database.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "StoreTestSupport.h"
#include "engine/store/SqliteStore.h"

namespace qw::engine {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Appends to the text of the path: "save.db" and "-wal" give "save.db-wal", SQLite's name for the
// log. The / operator would give a path below the file instead.
fs::path WithSuffix(const fs::path& path, const char* suffix) {
    return fs::path(path.string() + suffix);
}

// A save of this store holding a little data, written to disk and closed.
void WriteOwnSave(const fs::path& file) {
    // Save() is not called; the store is destroyed at the end of the function, and the cases rely
    // on that to put the keys on disk.
    auto store = SqliteStore::Open(file);
    for (int i = 0; i < 50; ++i) store->SetInt("Key" + std::to_string(i), i);
}

// Someone else's WAL database whose rows are still only in its -wal file.
void WriteForeignDatabase(const fs::path& file) {
    // SQLite normally folds the log into the database and deletes it when the last connection
    // closes, so it has to be kept on purpose.
    test::ExecuteSql(file,
                     "PRAGMA journal_mode = WAL;"
                     "CREATE TABLE scores(name TEXT, points INTEGER);"
                     "INSERT INTO scores VALUES('Budi', 40);",
                     /*keepLog=*/true);
}

struct DamageCase {
    const char* name;
    // Creates the bad file at the given path, before the store is opened.
    std::function<void(const fs::path&)> make;
    // What the moved file must still answer, checked through SQLite; empty to skip.
    std::string query = {};
    std::string answer = {};
};

void PrintTo(const DamageCase& damage, std::ostream* out) {
    *out << damage.name;
}

class DamagedSaveFileTest : public ::testing::TestWithParam<DamageCase> {
  protected:
    fs::path file() const { return dir_.path() / "save.db"; }
    test::TempDir dir_;
};

TEST_P(DamagedSaveFileTest, IsMovedAsideWholeAndTheStoreStartsEmpty) {
    const DamageCase& damage = GetParam();
    damage.make(file());
    // Must be read before Open, which moves the file away and puts a new one in its place.
    const std::string bytes = test::ReadBytes(file());
    // In the foreign database the rows are only in the log, so moving the main file alone would
    // lose them.
    const bool hasLog = fs::exists(WithSuffix(file(), "-wal"));
    const std::string logBytes = hasLog ? test::ReadBytes(WithSuffix(file(), "-wal")) : "";

    std::string fault;
    auto store = SqliteStore::Open(file(), &fault);
    EXPECT_TRUE(store->Entries().empty());
    EXPECT_THAT(fault, HasSubstr("\"" + file().string() + "\""));
    EXPECT_EQ(fault.find('\n'), std::string::npos) << fault;

    std::vector<fs::path> moved;
    // The rest of the new name is not known here, so the directory is searched. The log and
    // shared-memory files carry the same prefix and are skipped, leaving one entry for one move.
    for (const auto& item : fs::directory_iterator(dir_.path())) {
        const std::string name = item.path().filename().string();
        if (name.starts_with("save.db.damaged-") && !name.ends_with("-wal") &&
            !name.ends_with("-shm")) {
            moved.push_back(item.path());
        }
    }
    ASSERT_EQ(moved.size(), 1u) << fault;
    EXPECT_THAT(fault, HasSubstr("moved it to \"" + moved[0].string() + "\""));
    EXPECT_EQ(test::ReadBytes(moved[0]), bytes);
    EXPECT_EQ(fs::exists(WithSuffix(moved[0], "-wal")), hasLog);
    if (hasLog) {
        EXPECT_EQ(test::ReadBytes(WithSuffix(moved[0], "-wal")), logBytes);
    }
    // Comes after the byte comparisons because opening a WAL database through SQLite can fold in
    // the log and change the files.
    if (!damage.query.empty()) {
        EXPECT_EQ(test::QuerySql(moved[0], damage.query), damage.answer);
    }

    store->SetInt("PlayerCoins", 10);
    // Closes the store first, so that the value checked below comes from the file.
    store.reset();
    // The variable still holds the first message here, so the check for "" also proves that a
    // successful Open clears it.
    store = SqliteStore::Open(file(), &fault);
    EXPECT_EQ(fault, "") << "the new file is a sound save";
    EXPECT_EQ(store->GetInt("PlayerCoins"), 10);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedSaveFileTest,
    ::testing::Values(DamageCase{"GarbageBytes",
                                 [](const fs::path& file) {
                                     // A repeatable sequence of values from 0 to 250, starting 0,
                                     // 138, 25.
                                     std::string bytes;
                                     for (int i = 0; i < 5000; ++i)
                                         bytes += static_cast<char>(i * 7919 % 251);
                                     test::WriteBytes(file, bytes);
                                 }},
                      DamageCase{"ForeignSqliteDatabase", WriteForeignDatabase,
                                 "SELECT points FROM scores WHERE name = 'Budi'", "40"},
                      DamageCase{"OwnSaveWithADamagedPage",
                                 [](const fs::path& file) {
                                     WriteOwnSave(file);
                                     std::string bytes = test::ReadBytes(file);
                                     // The loop overwrites bytes 8192 to 12287, so the file must
                                     // reach that far. SQLite's header at the start stays intact,
                                     // and the damage shows only further in.
                                     ASSERT_GE(bytes.size(), 3u * 4096u);
                                     for (std::size_t i = 2 * 4096; i < 3 * 4096; ++i)
                                         bytes[i] = '\x5a';
                                     test::WriteBytes(file, bytes);
                                 }},
                      DamageCase{"OwnSaveOfAnUnknownVersion",
                                 [](const fs::path& file) {
                                     WriteOwnSave(file);
                                     // The file remains a readable SQLite database with its
                                     // entries; only the recorded version differs, and that alone
                                     // must be enough to set it aside.
                                     test::ExecuteSql(
                                         file, "UPDATE meta SET value = 2 WHERE key = 'version'");
                                 },
                                 "SELECT value FROM entries WHERE key = 'Key7'", "7"},
                      DamageCase{"OwnSaveWithoutItsFormatRecord",
                                 [](const fs::path& file) {
                                     // The entries survive the loss of this row, so Key7 must
                                     // still answer 7 in the moved file.
                                     WriteOwnSave(file);
                                     test::ExecuteSql(file,
                                                      "DELETE FROM meta WHERE key = 'format'");
                                 },
                                 "SELECT value FROM entries WHERE key = 'Key7'", "7"}),
    [](const auto& info) { return std::string(info.param.name); });

// SQLite takes a file of zero length for an empty database, so there is nothing to move and no
// fault to report.
TEST(LeftoverFiles, AnEmptyFileFromACutShortCreationIsTakenAsANewSave) {
    test::TempDir dir;
    const fs::path file = dir.path() / "save.db";
    test::WriteBytes(file, "");
    std::string fault;
    auto store = SqliteStore::Open(file, &fault);
    EXPECT_EQ(fault, "");
    store->SetString("SavedName", "Siti");
    store.reset();
    EXPECT_EQ(SqliteStore::Open(file, &fault)->GetString("SavedName"), "Siti");
    EXPECT_EQ(fault, "");
}

// With the main file gone, a new database of the same name would sit beside the old log. The log
// has to be moved away, and the store must show none of its content.
TEST(LeftoverFiles, AJournalWithoutItsDatabaseIsMovedAsideNotReplayed) {
    test::TempDir dir;
    const fs::path file = dir.path() / "save.db";
    WriteForeignDatabase(file);
    fs::remove(file);
    std::string fault;
    auto store = SqliteStore::Open(file, &fault);
    EXPECT_THAT(fault, HasSubstr(WithSuffix(file, "-wal").string()));
    EXPECT_THAT(fault, HasSubstr(".damaged-"));
    EXPECT_TRUE(store->Entries().empty());
    bool movedLog = false;
    for (const auto& item : fs::directory_iterator(dir.path())) {
        const std::string name = item.path().filename().string();
        movedLog |= name.starts_with("save.db.damaged-") && name.ends_with("-wal");
    }
    EXPECT_TRUE(movedLog);
}

}  // namespace
}  // namespace qw::engine

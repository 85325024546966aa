#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace qw::engine {

// The save store on one SQLite database. The in-memory map answers every read, so a write is
// visible at once; the keys changed since the last save are written by Save() in one
// transaction (WAL journal, synchronous FULL: durable once the commit returns).
class SqliteStore final : public SaveStore {
  public:
    // Opens the store in `file`, creating it when missing. A file that is not a readable save of
    // this format is moved aside (with its -wal/-shm/-journal companions) under a timestamped
    // name and the store starts empty; `fault` then gets a one-line message naming both paths.
    // Stored values that cannot be read are skipped and named in `fault` as well; it is empty
    // when nothing was wrong, and without `fault` the message goes to stderr. Throws
    // std::runtime_error naming the path when the file cannot be created or opened for writing at
    // all.
    static std::unique_ptr<SqliteStore> Open(const std::filesystem::path& file,
                                             std::string* fault = nullptr);

    // Saves pending changes first, as an orderly shutdown does.
    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0) const override;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const override;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const override;
    void SetInt(std::string_view key, std::int32_t value) override;
    void SetFloat(std::string_view key, float value) override;
    void SetString(std::string_view key, std::string_view value) override;
    bool HasKey(std::string_view key) const override;
    void DeleteKey(std::string_view key) override;
    void DeleteAll() override;
    // A failed save keeps every change pending (and readable), so the next save retries it;
    // the failure is written to stderr and kept in LastError().
    void Save() override;
    std::vector<Entry> Entries() const override;

    // Saves pending changes and closes the database; returns false when that last save failed.
    // Reads still work afterwards, but nothing more reaches the disk.
    bool Close();

    const std::filesystem::path& file() const { return file_; }
    // Why the last save failed; empty after a successful one.
    const std::string& LastError() const { return lastError_; }

    // Identifies a database as a save of this store, and the layout of its tables.
    static constexpr std::string_view kFormatName = "quizworld-save";
    static constexpr int kFormatVersion = 1;

    // Owning handles of the SQLite C API.
    struct DatabaseCloser {
        void operator()(sqlite3* db) const;
    };
    struct StatementDeleter {
        void operator()(sqlite3_stmt* statement) const;
    };
    using Database = std::unique_ptr<sqlite3, DatabaseCloser>;
    using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

  private:
    using ValueMap = std::map<std::string, Value, std::less<>>;
    struct Contents;

    SqliteStore(std::filesystem::path file, Database db, ValueMap values);
    static Database Connect(const std::filesystem::path& file, bool create);
    static Contents Load(sqlite3* db);
    // Sets the journal and sync modes, and creates the tables in a blank database.
    static void SetUp(sqlite3* db, const std::filesystem::path& file, bool createTables);

    template <typename T>
    T Get(std::string_view key, T defaultValue) const;
    void Set(std::string_view key, Value value);
    // The pending changes as one transaction; throws std::runtime_error on failure.
    void WritePending();

    std::filesystem::path file_;
    // Declared before the statements, so they are finalised before the connection closes.
    Database db_;
    Statement upsert_;
    Statement erase_;
    Statement eraseAll_;
    ValueMap values_;
    // Keys written or deleted since the last save; with clearAll_, every other stored row goes.
    std::set<std::string, std::less<>> changedKeys_;
    bool clearAll_ = false;
    std::string lastError_;
};

}  // namespace qw::engine

/*
 * Keeps a save as typed key and value entries in an SQLite database, with a full copy in memory.
 * Open reads the whole file, moves aside one that is no usable save, and hands the values to the
 * constructor. From then on reads are answered from the map, and changes touch just the map while
 * noting what is pending in changedKeys_ and clearAll_. Save writes the pending changes in one
 * transaction and forgets them after it succeeds, so a failed save can be tried again. Close saves
 * one last time and releases the database.
 */
#include "engine/store/SqliteStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <type_traits>
#include <utility>
#include <variant>

namespace qw::engine {
namespace {

namespace fs = std::filesystem;

// Long enough to outlast another process's save, short enough not to hang the game.
constexpr int kBusyTimeoutMs = 1000;
// The companion files SQLite keeps beside a database; they move with it.
constexpr const char* kCompanionSuffixes[] = {"-wal", "-shm", "-journal"};
// How many unreadable values the open message names before it only counts the rest.
constexpr std::size_t kNamedSkippedValues = 5;

// These names are written to the kind column of the file. Renaming one makes rows already saved
// under it unreadable, and they would be skipped on the next load.
constexpr std::string_view kIntKind = "int";
constexpr std::string_view kFloatKind = "float";
constexpr std::string_view kStringKind = "string";

// The file exists but is not a usable save of this format; it is moved aside, not overwritten.
class NotOurStore : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Appended piece by piece: `"\"" + string` makes GCC 12's -O3 warn of an overlapping copy that
// cannot happen (-Wrestrict).
std::string Quoted(const fs::path& path) {
    std::string quoted(1, '"');
    quoted += path.native();
    quoted += '"';
    return quoted;
}

// SQLite's integrity report has a line per problem; a fault message is one line.
std::string OneLine(std::string text) {
    // The search goes on from the replaced spot, which no longer holds a line break: "a\nb"
    // becomes "a; b".
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at)) {
        text.replace(at, 1, "; ");
    }
    return text;
}

// Appends to the file name itself, as SQLite does: save.db gives save.db-wal, where the path
// operator / would add a new component.
fs::path WithSuffix(const fs::path& path, std::string_view suffix) {
    return fs::path(path.string() + std::string(suffix));
}

// Errors that say the bytes are not a database of ours; anything else (a lock, an I/O error,
// no memory) says nothing about the file and must not get it moved aside.
bool IsContentError(int rc) {
    // The low byte of an extended code is its primary code: SQLITE_BUSY_SNAPSHOT is 517, and 517 &
    // 0xff is 5, SQLITE_BUSY. Without the mask the extended codes that Connect turns on would fall
    // to the default.
    switch (rc & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_NOMEM:
        case SQLITE_IOERR:
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
        case SQLITE_READONLY:
        case SQLITE_FULL:
        case SQLITE_AUTH:
        case SQLITE_INTERRUPT:
            return false;
        // This takes in the plain SQLITE_ERROR that a query on a missing table gives, which is how
        // another program's database is recognized.
        default:
            return true;
    }
}

// The exception type decides what Open does next: NotOurStore has the file moved aside, while a
// plain runtime_error ends the opening and leaves the file where it is.
[[noreturn]] void FailRead(sqlite3* db, int rc, std::string_view what) {
    std::string message = std::string(what) + ": " + sqlite3_errmsg(db);
    if (IsContentError(rc)) throw NotOurStore(message);
    throw std::runtime_error(message);
}

void Execute(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        // The text is copied before it is freed. SQLite may leave `error` null, and then the
        // connection's own message is used.
        std::string message = error != nullptr ? error : sqlite3_errmsg(db);
        sqlite3_free(error);
        throw std::runtime_error(message);
    }
}

SqliteStore::Statement Compile(sqlite3* db, const char* sql) {
    sqlite3_stmt* raw = nullptr;
    // The persistent flag tells SQLite that the statement will be kept and used many times, as the
    // store's three write statements are.
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr) != SQLITE_OK) {
        throw std::runtime_error(sqlite3_errmsg(db));
    }
    return SqliteStore::Statement(raw);
}

// Runs a statement that returns no rows and makes it ready for the next bindings.
void Run(sqlite3* db, sqlite3_stmt* statement) {
    const int rc = sqlite3_step(statement);
    // The message is copied before the reset, since later calls on the connection may replace it.
    std::string message = rc == SQLITE_DONE ? std::string() : sqlite3_errmsg(db);
    // Reset after a failure too, so that the statement can be used again and does not hold the
    // transaction open.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    if (rc != SQLITE_DONE) throw std::runtime_error(message);
}

// SQLITE_STATIC makes SQLite keep the pointer without copying, so the text must stay alive and
// unchanged until Run has stepped the statement and cleared its bindings.
void BindText(sqlite3_stmt* statement, int index, std::string_view text) {
    sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

// Runs `body` inside one write transaction; a failure rolls everything back and is rethrown.
template <typename Body>
void InTransaction(sqlite3* db, Body&& body) {
    // IMMEDIATE takes the write lock at once, so another writer is met here, before `body` has
    // done anything. It stands outside the try because a failed BEGIN leaves nothing to roll back.
    Execute(db, "BEGIN IMMEDIATE");
    try {
        body();
        Execute(db, "COMMIT");
    } catch (...) {
        // SQLite ends the transaction by itself on some errors, such as a full disk. Autocommit is
        // 0 only while one is still open, so ROLLBACK runs just then.
        if (sqlite3_get_autocommit(db) == 0) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        throw;
    }
}

// The text is fetched before its length, so the byte count belongs to the UTF-8 form. The explicit
// length keeps zero bytes inside a string, and a NULL column gives an empty string.
std::string ColumnText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text != nullptr
               ? std::string(text,
                             static_cast<std::size_t>(sqlite3_column_bytes(statement, column)))
               : std::string();
}

// The value of one stored row, or an empty optional with `why` set when the row cannot be read.
std::optional<SaveStore::Value> ReadValue(sqlite3_stmt* row, std::string& why) {
    // The type is read before any column is converted, as SQLite leaves it undefined afterwards.
    // The columns follow the order of Load's query: key, kind, value.
    const int type = sqlite3_column_type(row, 2);
    if (sqlite3_column_type(row, 1) != SQLITE_TEXT) {
        why = "its kind is not a name";
        return std::nullopt;
    }
    const std::string kind = ColumnText(row, 1);
    if (kind == kIntKind) {
        const sqlite3_int64 value = sqlite3_column_int64(row, 2);
        // A number outside the range is refused rather than cut down: 2147483648 is one too many
        // and makes the row unreadable.
        if (type == SQLITE_INTEGER && value >= std::numeric_limits<std::int32_t>::min() &&
            value <= std::numeric_limits<std::int32_t>::max()) {
            return static_cast<std::int32_t>(value);
        }
        why = "int value is not a 32-bit integer";
    } else if (kind == kFloatKind) {
        // SQLite stores NaN as NULL, so that is how a saved NaN comes back.
        if (type == SQLITE_NULL) return std::numeric_limits<float>::quiet_NaN();
        const double value = sqlite3_column_double(row, 2);
        // Infinity is a valid float and passes. A finite number such as 1e39 lies beyond the
        // largest float, and converting it would be undefined, so it is refused. Whole numbers are
        // accepted as well.
        if ((type == SQLITE_FLOAT || type == SQLITE_INTEGER) &&
            (std::isinf(value) || std::fabs(value) <= std::numeric_limits<float>::max())) {
            return static_cast<float>(value);
        }
        why = "float value is not a 32-bit float";
    } else if (kind == kStringKind) {
        if (type == SQLITE_TEXT) return ColumnText(row, 2);
        why = "string value is not text";
    } else {
        why = "unknown kind \"" + kind + "\"";
    }
    return std::nullopt;
}

// Local time to the second. Two calls in the same second give the same text, which is why
// MoveAside tests for a free name.
std::string TimeStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

bool Exists(const fs::path& path) {
    std::error_code ignored;
    // Looks at a link itself and not at its target, so a link that leads nowhere still counts as
    // existing. An entry that cannot be examined counts as absent.
    return fs::exists(fs::symlink_status(path, ignored));
}

// Makes a rename or a new file in `directory` survive a power cut, as the commit itself does.
void SyncDirectory(const fs::path& directory) {
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Best effort: the rename or the new file is already in place, and a directory that cannot be
    // opened is no reason to fail.
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Renames `file` and its companions to a free timestamped name beside it; returns that name.
fs::path MoveAside(const fs::path& file) {
    const std::string base = file.string() + ".damaged-" + TimeStamp();
    fs::path target = base;
    // A name is free when neither it nor any companion name exists, because a rename would
    // silently replace a file already there.
    auto taken = [](const fs::path& candidate) {
        if (Exists(candidate)) return true;
        for (const char* suffix : kCompanionSuffixes) {
            if (Exists(WithSuffix(candidate, suffix))) return true;
        }
        return false;
    };
    // The first try has no number; after that come -2, -3 and so on.
    for (int n = 2; taken(target); ++n) target = base + "-" + std::to_string(n);

    auto move = [&](std::string_view suffix) {
        const fs::path from = WithSuffix(file, suffix);
        // A missing piece is passed over, so this also serves when a journal is left without its
        // database.
        if (!Exists(from)) return;
        std::error_code error;
        fs::rename(from, WithSuffix(target, suffix), error);
        if (error) {
            throw std::runtime_error("cannot move the damaged save file " + Quoted(from) +
                                     " aside to " + Quoted(WithSuffix(target, suffix)) + ": " +
                                     error.message());
        }
    };
    move("");
    for (const char* suffix : kCompanionSuffixes) move(suffix);
    SyncDirectory(file.parent_path());
    return target;
}

// Names the first few values and counts the rest: with 7 skipped, five are named and " and 2 more"
// follows.
std::string SkippedMessage(const fs::path& file, const std::vector<std::string>& skipped) {
    std::string message = "save file " + Quoted(file) + ": ignored " +
                          std::to_string(skipped.size()) + " stored value" +
                          (skipped.size() == 1 ? "" : "s") + " that cannot be read: ";
    for (std::size_t i = 0; i < skipped.size() && i < kNamedSkippedValues; ++i) {
        if (i > 0) message += ", ";
        message += skipped[i];
    }
    if (skipped.size() > kNamedSkippedValues) {
        message += " and " + std::to_string(skipped.size() - kNamedSkippedValues) + " more";
    }
    return message;
}

}  // namespace

// What Load learned from a file: Open passes `values` to the store, turns `skipped` into a fault
// message, and has SetUp create the tables when `blank` is set.
struct SqliteStore::Contents {
    ValueMap values;
    // One "key (reason)" per row that was skipped.
    std::vector<std::string> skipped;
    // A database without any table: a new file, or one whose creation was cut short.
    bool blank = false;
};

void SqliteStore::DatabaseCloser::operator()(sqlite3* db) const {
    // The v2 form accepts statements that are still open and puts off the real close until they
    // are finalized, where sqlite3_close would refuse.
    sqlite3_close_v2(db);
}

void SqliteStore::StatementDeleter::operator()(sqlite3_stmt* statement) const {
    sqlite3_finalize(statement);
}

// Problems it can recover from are collected as lines in `fault`, which ends up empty when there
// were none. A directory at the path, a lock that outlasts the timeout or an I/O error throws
// instead.
std::unique_ptr<SqliteStore> SqliteStore::Open(const fs::path& requested, std::string* fault) {
    std::vector<std::string> faults;
    std::error_code error;
    // An absolute path keeps its meaning if the working directory changes later, and it has a
    // parent directory that SyncDirectory can open.
    fs::path file = fs::absolute(requested, error);
    if (error) file = requested;
    if (fs::is_directory(file, error)) {
        throw std::runtime_error("save file " + Quoted(file) + " is a directory");
    }

    Database db;
    Contents contents;
    if (Exists(file)) {
        // Looked up before connecting, since reading a database in WAL mode can itself create the
        // log.
        const bool hadLog = Exists(WithSuffix(file, "-wal"));
        db = Connect(file, false);
        try {
            // Load comes before SetUp, so the journal mode is not changed and no table is created
            // in a file not yet recognized as a save.
            contents = Load(db.get());
        } catch (const NotOurStore& notOurs) {
            // Closing must not fold a write-ahead log that was there into the file: both move
            // as they are, so the moved copy opens with exactly the data it had. A log that
            // reading created is empty and goes away on close.
            if (hadLog) sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            // The connection is closed before the files are renamed, so SQLite no longer works on
            // them under their old names.
            db.reset();
            const fs::path moved = MoveAside(file);
            faults.push_back("save file " + Quoted(file) + " is not a readable quizworld save (" +
                             OneLine(notOurs.what()) + "); moved it to " + Quoted(moved) +
                             " and started from defaults");
        } catch (const std::runtime_error& failure) {
            throw std::runtime_error("cannot read save file " + Quoted(file) + ": " +
                                     failure.what());
        }
    } else {
        // The -shm file is not a reason by itself, as it is just an index of the log and can be
        // rebuilt; MoveAside still takes it along.
        for (const char* suffix : {"-wal", "-journal"}) {
            if (!Exists(WithSuffix(file, suffix))) continue;
            // A journal without its database would be replayed into the new one.
            const fs::path moved = MoveAside(file);
            faults.push_back("save file " + Quoted(file) + " was missing but its journal " +
                             Quoted(WithSuffix(file, suffix)) + " was left; moved it to " +
                             Quoted(WithSuffix(moved, suffix)) + " and started from defaults");
            break;
        }
    }
    // There is no connection when the file was absent or has just been moved aside. An existing
    // file without tables keeps its connection, and Load has already marked it blank.
    if (!db) {
        db = Connect(file, true);
        contents.blank = true;
    }
    SetUp(db.get(), file, contents.blank);
    // Skipped rows stay in the file until their key is written or deleted, or DeleteAll is saved.
    if (!contents.skipped.empty()) faults.push_back(SkippedMessage(file, contents.skipped));

    std::string message;
    for (const std::string& line : faults) {
        if (!message.empty()) message += '\n';
        message += line;
    }
    if (fault != nullptr) {
        *fault = std::move(message);
    } else if (!message.empty()) {
        // A caller that takes no message still must not lose one.
        std::fprintf(stderr, "%s\n", message.c_str());
    }
    return std::unique_ptr<SqliteStore>(
        new SqliteStore(std::move(file), std::move(db), std::move(contents.values)));
}

// NOMUTEX leaves out SQLite's own locking of the connection, so two threads must not use it at the
// same time. EXRESCODE makes calls return extended codes, which IsContentError reduces again.
SqliteStore::Database SqliteStore::Connect(const fs::path& file, bool create) {
    sqlite3* raw = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) |
                      SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;
    const int rc = sqlite3_open_v2(file.c_str(), &raw, flags, nullptr);
    // Owned before the result is checked, because SQLite usually returns a handle even when
    // opening fails, and that handle must be closed too.
    Database db(raw);
    if (rc != SQLITE_OK) {
        throw std::runtime_error(std::string(create ? "cannot create" : "cannot open") +
                                 " save file " + Quoted(file) + ": " +
                                 (raw != nullptr ? sqlite3_errmsg(raw) : sqlite3_errstr(rc)));
    }
    // SQLite quietly falls back to reading when it may not write the file. Refusing here brings
    // that out at the start and not at the first save.
    if (sqlite3_db_readonly(raw, "main") == 1) {
        throw std::runtime_error("save file " + Quoted(file) + " is read-only");
    }
    // Without a timeout, a lock held by another process would fail a call at once.
    sqlite3_busy_timeout(raw, kBusyTimeoutMs);
    return db;
}

// Checks from the general to the particular: sound database, any tables, our format and version,
// and last the entries. A failed check throws NotOurStore, while a single bad entry is just
// skipped.
SqliteStore::Contents SqliteStore::Load(sqlite3* db) {
    auto query = [db](const char* sql, std::string_view what) {
        sqlite3_stmt* raw = nullptr;
        const int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
        if (rc != SQLITE_OK) FailRead(db, rc, what);
        return Statement(raw);
    };
    // Steps to the next row; false when there is none left.
    auto stepRow = [db](sqlite3_stmt* statement, std::string_view what) {
        const int rc = sqlite3_step(statement);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) FailRead(db, rc, what);
        return rc == SQLITE_ROW;
    };

    Contents contents;
    Statement check = query("PRAGMA quick_check", "integrity check");
    if (!stepRow(check.get(), "integrity check")) throw NotOurStore("integrity check gave nothing");
    // A sound database gives one row saying "ok"; otherwise the first row describes a problem and
    // goes into the message.
    if (const std::string verdict = ColumnText(check.get(), 0); verdict != "ok") {
        throw NotOurStore("damaged: " + verdict);
    }

    Statement tables = query("SELECT count(*) FROM sqlite_master", "schema");
    stepRow(tables.get(), "schema");
    // Returning here matters: the query on meta would fail without the table, and an unfinished
    // new file would be moved aside as foreign.
    if (sqlite3_column_int64(tables.get(), 0) == 0) {
        contents.blank = true;
        return contents;
    }

    Statement meta = query("SELECT key, value FROM meta WHERE key IN ('format', 'version')",
                           "not a quizworld save");
    std::string format;
    std::optional<sqlite3_int64> version;
    while (stepRow(meta.get(), "not a quizworld save")) {
        if (ColumnText(meta.get(), 0) == "format") {
            format = ColumnText(meta.get(), 1);
        } else if (sqlite3_column_type(meta.get(), 1) == SQLITE_INTEGER) {
            version = sqlite3_column_int64(meta.get(), 1);
        }
    }
    if (format != kFormatName) throw NotOurStore("not a quizworld save: no format record");
    // An empty optional differs from any number, so a missing version is refused as well.
    if (version != kFormatVersion) {
        throw NotOurStore(
            "format version " + (version ? std::to_string(*version) : std::string("missing")) +
            " is not supported, this build reads version " + std::to_string(kFormatVersion));
    }

    Statement rows = query("SELECT key, kind, value FROM entries", "entries table");
    while (stepRow(rows.get(), "entries table")) {
        if (sqlite3_column_type(rows.get(), 0) != SQLITE_TEXT) {
            contents.skipped.push_back("a row whose key is not text");
            continue;
        }
        std::string key = ColumnText(rows.get(), 0);
        std::string why;
        if (std::optional<Value> value = ReadValue(rows.get(), why)) {
            // Reached by readable rows alone; a bad one goes to `skipped` and costs nothing but
            // itself.
            contents.values.insert_or_assign(std::move(key), std::move(*value));
        } else {
            contents.skipped.push_back("\"" + key + "\" (" + why + ")");
        }
    }
    return contents;
}

void SqliteStore::SetUp(sqlite3* db, const fs::path& file, bool createTables) {
    try {
        // A commit syncs the write-ahead log before it returns, and the log is folded into the
        // database only after that, so a kill at any moment leaves one whole saved state.
        Execute(db, "PRAGMA journal_mode = WAL");
        Execute(db, "PRAGMA synchronous = FULL");
        if (createTables) {
            // Tables and format records are committed together. If creation is cut short, the file
            // is left without tables, Load calls it blank, and the next open creates them afresh.
            InTransaction(db, [db] {
                // `value` may be NULL because SQLite stores a float NaN that way; ReadValue turns
                // it back.
                Execute(db,
                        "CREATE TABLE meta(key TEXT PRIMARY KEY NOT NULL, value NOT NULL) "
                        "WITHOUT ROWID;"
                        "CREATE TABLE entries(key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, "
                        "value) WITHOUT ROWID;");
                Statement insert = Compile(db, "INSERT INTO meta(key, value) VALUES(?1, ?2)");
                BindText(insert.get(), 1, "format");
                BindText(insert.get(), 2, kFormatName);
                Run(db, insert.get());
                // The same statement serves again because Run has reset it and cleared its
                // bindings.
                BindText(insert.get(), 1, "version");
                sqlite3_bind_int(insert.get(), 2, kFormatVersion);
                Run(db, insert.get());
            });
        }
    } catch (const std::runtime_error& failure) {
        throw std::runtime_error("cannot set up save file " + Quoted(file) + ": " + failure.what());
    }
    // A new database is a new directory entry, which syncing the file alone need not make durable.
    if (createTables) SyncDirectory(file.parent_path());
}

SqliteStore::SqliteStore(fs::path file, Database db, ValueMap values)
    : file_(std::move(file)), db_(std::move(db)), values_(std::move(values)) {
    // Compiling needs the entries table, so SetUp must have run on this connection first. If it
    // throws, the members release the connection; the destructor does not run.
    try {
        upsert_ = Compile(db_.get(),
                          "INSERT OR REPLACE INTO entries(key, kind, value) VALUES(?1, ?2, ?3)");
        erase_ = Compile(db_.get(), "DELETE FROM entries WHERE key = ?1");
        eraseAll_ = Compile(db_.get(), "DELETE FROM entries");
    } catch (const std::runtime_error& failure) {
        throw std::runtime_error("cannot set up save file " + Quoted(file_) + ": " +
                                 failure.what());
    }
}

// The result of this last save is dropped here. A caller who needs to know it calls Close first;
// this second call then does nothing.
SqliteStore::~SqliteStore() {
    Close();
}

// A value of another type counts as absent and is not converted: a key saved as int 3 and read as
// a float gives the default.
template <typename T>
T SqliteStore::Get(std::string_view key, T defaultValue) const {
    const auto found = values_.find(key);
    if (found == values_.end()) return defaultValue;
    const T* value = std::get_if<T>(&found->second);
    return value != nullptr ? *value : defaultValue;
}

std::int32_t SqliteStore::GetInt(std::string_view key, std::int32_t defaultValue) const {
    return Get<std::int32_t>(key, defaultValue);
}

float SqliteStore::GetFloat(std::string_view key, float defaultValue) const {
    return Get<float>(key, defaultValue);
}

// Follows the same rule as Get, but builds a string from the default only when the default is
// returned.
std::string SqliteStore::GetString(std::string_view key, std::string_view defaultValue) const {
    const auto found = values_.find(key);
    if (found != values_.end()) {
        if (const auto* value = std::get_if<std::string>(&found->second)) return *value;
    }
    return std::string(defaultValue);
}

// A value replaces the old one even when the type differs. The key is marked as changed even for
// an equal value, so the next save writes it again.
void SqliteStore::Set(std::string_view key, Value value) {
    // Looking up first keeps a repeated write of a known key free of key copies.
    if (auto found = values_.find(key); found != values_.end()) {
        found->second = std::move(value);
    } else {
        values_.emplace(std::string(key), std::move(value));
    }
    if (changedKeys_.find(key) == changedKeys_.end()) changedKeys_.emplace(key);
}

void SqliteStore::SetInt(std::string_view key, std::int32_t value) {
    Set(key, value);
}

void SqliteStore::SetFloat(std::string_view key, float value) {
    Set(key, value);
}

void SqliteStore::SetString(std::string_view key, std::string_view value) {
    Set(key, std::string(value));
}

// True for a value of any type, so a getter for another type may still return its default.
bool SqliteStore::HasKey(std::string_view key) const {
    return values_.contains(key);
}

// A key marked as changed but absent from the map is how WritePending knows that it must delete
// the row.
void SqliteStore::DeleteKey(std::string_view key) {
    if (auto found = values_.find(key); found != values_.end()) values_.erase(found);
    // Also for a key not in the map: the file may hold an unreadable row under it.
    if (changedKeys_.find(key) == changedKeys_.end()) changedKeys_.emplace(key);
}

// Earlier marks are dropped because emptying the table covers them. Keys set afterwards are marked
// anew and written after the clearing, so DeleteAll followed by setting "a" leaves just "a" in the
// file.
void SqliteStore::DeleteAll() {
    values_.clear();
    changedKeys_.clear();
    clearAll_ = true;
}

// With nothing pending the file is not touched. A failed write is not thrown: it goes to stderr
// and into lastError_, which Close reads.
void SqliteStore::Save() {
    if (!clearAll_ && changedKeys_.empty()) return;
    try {
        WritePending();
        // The marks are cleared after the commit has succeeded. Clearing them earlier would lose
        // the changes of a failed save.
        changedKeys_.clear();
        clearAll_ = false;
        lastError_.clear();
    } catch (const std::runtime_error& failure) {
        lastError_ = "cannot save to " + Quoted(file_) + ": " + failure.what() +
                     "; the changes are kept for the next save";
        std::fprintf(stderr, "%s\n", lastError_.c_str());
    }
}

void SqliteStore::WritePending() {
    // Reached when something is changed and saved after Close; Save reports it like any other
    // failure.
    if (!db_) throw std::runtime_error("the store is closed");
    sqlite3* db = db_.get();
    InTransaction(db, [&] {
        // Clearing has to come first, or it would delete the rows written below it.
        if (clearAll_) Run(db, eraseAll_.get());
        for (const std::string& key : changedKeys_) {
            const auto found = values_.find(key);
            if (found == values_.end()) {
                BindText(erase_.get(), 1, key);
                Run(db, erase_.get());
                continue;
            }
            sqlite3_stmt* upsert = upsert_.get();
            BindText(upsert, 1, key);
            // Kind and value are bound together so that they agree when ReadValue compares them.
            // `value` refers to the entry in the map, so a string outlives the binding until Run
            // is done.
            std::visit(
                [upsert](const auto& value) {
                    using T = std::decay_t<decltype(value)>;
                    if constexpr (std::is_same_v<T, std::int32_t>) {
                        BindText(upsert, 2, kIntKind);
                        sqlite3_bind_int(upsert, 3, value);
                    } else if constexpr (std::is_same_v<T, float>) {
                        BindText(upsert, 2, kFloatKind);
                        // Widening a float to a double is exact, so the same float comes back on
                        // loading.
                        sqlite3_bind_double(upsert, 3, value);
                    } else {
                        BindText(upsert, 2, kStringKind);
                        BindText(upsert, 3, value);
                    }
                },
                found->second);
            Run(db, upsert);
        }
    });
}

// Returns copies of what is in memory, unsaved changes included, in the order of the map.
std::vector<SaveStore::Entry> SqliteStore::Entries() const {
    std::vector<Entry> entries;
    entries.reserve(values_.size());
    for (const auto& [key, value] : values_) entries.push_back({key, value});
    return entries;
}

// Returns whether the last save succeeded; a second call saves nothing and repeats that answer.
// After a failure the database is closed all the same, so changes still pending can no longer be
// written by this store.
bool SqliteStore::Close() {
    if (!db_) return lastError_.empty();
    Save();
    const bool saved = lastError_.empty();
    // The statements go before the connection; any left open would keep the database from really
    // closing.
    upsert_.reset();
    erase_.reset();
    eraseAll_.reset();
    db_.reset();
    return saved;
}

}  // namespace qw::engine

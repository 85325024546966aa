/*
 * Keeps players, sessions and scores in one SQLite file, written through a single connection and
 * read through several read-only ones taken in turn. Every call holds its connection's lock from
 * preparing a statement to reading the last row, and statements are cached per connection and
 * reset when their Query ends. Opening has a fixed order: the writer creates the file, switches it
 * to WAL and adds the tables before a reader connects. Scores carry a sort key and an arrival
 * number handed out under the writer's lock, and the two together define the order of a board.
 */
#include "services/SqliteStorage.h"

#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <mutex>
#include <stdexcept>

namespace qw::services {
namespace {

// The unique constraints settle races: device_hash allows one player per device, and
// players_by_name one holder per name and suffix, leaving out players who have no name yet. The
// statements can run at each start, since what already exists is left alone.
constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS players(
    id TEXT PRIMARY KEY,
    device_hash TEXT NOT NULL UNIQUE,
    chosen_name TEXT,
    suffix INTEGER);
CREATE UNIQUE INDEX IF NOT EXISTS players_by_name ON players(chosen_name, suffix)
    WHERE chosen_name IS NOT NULL;
CREATE TABLE IF NOT EXISTS sessions(
    token_hash TEXT PRIMARY KEY,
    player_id TEXT NOT NULL,
    expires_at INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS sessions_by_player ON sessions(player_id, expires_at);
CREATE TABLE IF NOT EXISTS scores(
    board TEXT NOT NULL,
    player_id TEXT NOT NULL,
    score REAL NOT NULL,
    rank_key REAL NOT NULL,
    arrival INTEGER NOT NULL,
    PRIMARY KEY(board, player_id));
CREATE INDEX IF NOT EXISTS scores_by_rank ON scores(board, rank_key, arrival);
)";

// The score that sorts first in every board: its own value for ascending boards, negated for
// descending ones, so one index in one direction serves both.
double RankKey(const LeaderboardConfig& board, double score) {
    // Smaller keys come first. On a descending board 900 and 700 become -900 and -700, so 900
    // leads; on an ascending board 12.5 stays 12.5.
    return board.order == SortOrder::Ascending ? score : -score;
}

// A null name, from a player who has not chosen one or a join that found no player, gives an empty
// string; "Ann" with 42 gives "Ann#0042".
std::string FullName(const unsigned char* chosen, int suffix) {
    if (!chosen) return {};
    char digits[8];
    std::snprintf(digits, sizeof digits, "#%04d", suffix);
    return reinterpret_cast<const char*>(chosen) + std::string(digits);
}

}  // namespace

// The connection is opened without SQLite's own mutex, so the lock must be held for every use.
// Callers take the guard before they create a Query; destruction runs in reverse, so the statement
// is reset while the lock is still held.
struct SqliteStorage::Connection {
    sqlite3* db = nullptr;
    std::string file;
    std::mutex lock;
    // The transparent comparison lets Prepare search by string_view without building a string.
    std::map<std::string, sqlite3_stmt*, std::less<>> statements;

    ~Connection() {
        // Statements go first: sqlite3_close refuses to close a connection that still has some.
        for (auto& [sql, statement] : statements) sqlite3_finalize(statement);
        if (db) sqlite3_close(db);
    }

    [[noreturn]] void Fail(const std::string& what) const {
        throw std::runtime_error("services storage " + file + ": " + what + ": " +
                                 (db ? sqlite3_errmsg(db) : "cannot open"));
    }
    void Exec(const char* sql) {
        char* error = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
            // The text belongs to SQLite and has to be copied before it is freed.
            std::string text = error ? error : "unknown error";
            sqlite3_free(error);
            throw std::runtime_error("services storage " + file + ": " + text);
        }
    }

    // A statement bound to `values`, reset when the scope ends.
    class Query {
      public:
        Query(Connection& c, sqlite3_stmt* s) : c_(c), s_(s) {}
        // The statement outlives this object in the cache. Without the reset, a reader that
        // stopped at its first row would stay in its old read snapshot, and the next user would
        // carry on from there.
        ~Query() {
            sqlite3_reset(s_);
            sqlite3_clear_bindings(s_);
        }
        // SQLite numbers parameters from 1, hence the increment first. Calls must follow the order
        // of the question marks in the SQL.
        Query& Bind(const std::string& text) {
            // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's string need not outlive
            // the call.
            sqlite3_bind_text(s_, ++index_, text.data(), static_cast<int>(text.size()),
                              SQLITE_TRANSIENT);
            return *this;
        }
        Query& Bind(double value) {
            sqlite3_bind_double(s_, ++index_, value);
            return *this;
        }
        Query& Bind(std::int64_t value) {
            sqlite3_bind_int64(s_, ++index_, value);
            return *this;
        }
        // Without this overload an int would be ambiguous between double and std::int64_t.
        Query& Bind(int value) { return Bind(static_cast<std::int64_t>(value)); }
        // True while there is a row.
        bool Step() {
            const int rc = sqlite3_step(s_);
            if (rc == SQLITE_ROW) return true;
            if (rc == SQLITE_DONE) return false;
            // Has a type of its own, not derived from std::runtime_error, so that callers can turn
            // a duplicate into false while other failures pass through.
            if (rc == SQLITE_CONSTRAINT) throw Constraint();
            c_.Fail("a query failed");
        }
        sqlite3_stmt* operator*() const { return s_; }
        struct Constraint {};

      private:
        Connection& c_;
        sqlite3_stmt* s_;
        int index_ = 0;
    };

    // Equal SQL text yields the same underlying statement, so two Query objects for one text must
    // not be alive at once on a connection.
    Query Prepare(std::string_view sql) {
        auto it = statements.find(sql);
        if (it == statements.end()) {
            sqlite3_stmt* statement = nullptr;
            if (sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()),
                                   SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK)
                Fail("a query cannot be prepared");
            it = statements.emplace(std::string(sql), statement).first;
        }
        return Query(*this, it->second);
    }

    static std::unique_ptr<Connection> Open(const std::string& file, bool writer) {
        auto c = std::make_unique<Connection>();
        c->file = file;
        const int flags =
            writer ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY;
        // SQLite may hand back a handle even when opening fails. It is already stored in c, so the
        // message can be read from it and the destructor closes it.
        if (sqlite3_open_v2(file.c_str(), &c->db, flags | SQLITE_OPEN_NOMUTEX, nullptr) !=
            SQLITE_OK)
            c->Fail("cannot be opened");
        // Waits up to five seconds for a lock held by another connection before a statement fails
        // as busy.
        sqlite3_busy_timeout(c->db, 5000);
        // Keeps result codes in their basic form, so Step can compare with SQLITE_CONSTRAINT;
        // extended codes would report a more specific number for a unique violation.
        sqlite3_extended_result_codes(c->db, 0);
        return c;
    }

    // Runs `body` in one write transaction: all of it is durable, or none of it.
    template <class F>
    auto Transaction(F&& body) {
        // Takes the write lock at once, so what the body reads cannot be changed by another writer
        // before the body writes.
        Exec("BEGIN IMMEDIATE");
        try {
            if constexpr (std::is_void_v<decltype(body())>) {
                body();
                Exec("COMMIT");
            } else {
                // The result is held until COMMIT has succeeded; if that throws, the caller never
                // sees a result that was not stored.
                auto result = body();
                Exec("COMMIT");
                return result;
            }
        } catch (...) {
            // Calls SQLite directly and ignores the outcome, because a throw from Exec would
            // replace the error that led here.
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }
};

SqliteStorage::SqliteStorage() = default;
SqliteStorage::~SqliteStorage() {
    // Readers close first, so that the connection able to write is the last one.
    readers_.clear();
    // The last connection to close folds the WAL back into the database file.
    writer_.reset();
}

std::unique_ptr<SqliteStorage> SqliteStorage::Open(const std::filesystem::path& file,
                                                   int readConnections) {
    std::unique_ptr<SqliteStorage> s(new SqliteStorage());
    // Must come before the readers: they open read-only and cannot create the file.
    s->writer_ = Connection::Open(file.string(), true);
    Connection& w = *s->writer_;
    w.Exec("PRAGMA journal_mode=WAL");
    // In WAL mode this syncs the log at every commit, so a committed write survives a power loss.
    w.Exec("PRAGMA synchronous=FULL");
    try {
        w.Exec(kSchema);
    } catch (const std::runtime_error& e) {
        throw std::runtime_error(std::string(e.what()) +
                                 " (is this file a quizworld services database?)");
    }
    {
        // Arrival numbers continue after a restart from the highest stored one; an empty table
        // gives 0, and the first score then gets 1.
        auto q = w.Prepare("SELECT COALESCE(MAX(arrival), 0) FROM scores");
        if (q.Step()) s->lastArrival_ = sqlite3_column_int64(*q, 0);
    }
    // At least one reader is opened, because Reader divides by their number.
    for (int i = 0; i < std::max(1, readConnections); ++i) {
        s->readers_.push_back(Connection::Open(file.string(), false));
        s->readers_.back()->Exec("PRAGMA query_only=1");
    }
    return s;
}

// Hands out connections in turn: with four readers, ticket 5 goes to reader 1. The ticket only
// spreads the load, so relaxed order is enough; the caller still has to lock the connection.
SqliteStorage::Connection& SqliteStorage::Reader() {
    const std::size_t start = nextReader_.fetch_add(1, std::memory_order_relaxed);
    return *readers_[start % readers_.size()];
}

std::optional<std::string> SqliteStorage::PlayerOfDevice(const std::string& credentialHash) {
    Connection& c = Reader();
    std::lock_guard guard(c.lock);
    auto q = c.Prepare("SELECT id FROM players WHERE device_hash = ?");
    q.Bind(credentialHash);
    if (!q.Step()) return std::nullopt;
    // The column's memory is valid only until the statement is reset, so the text is copied into a
    // string before q ends.
    return std::string(reinterpret_cast<const char*>(sqlite3_column_text(*q, 0)));
}

// The insert itself is the test for a duplicate, which leaves no gap between checking and writing.
// Name and suffix stay NULL until SetPlayerName fills them.
bool SqliteStorage::CreatePlayer(const std::string& playerId, const std::string& credentialHash) {
    std::lock_guard guard(writer_->lock);
    try {
        auto q = writer_->Prepare("INSERT INTO players(id, device_hash) VALUES(?, ?)");
        q.Bind(playerId).Bind(credentialHash);
        q.Step();
        return true;
    } catch (const Connection::Query::Constraint&) {
        return false;
    }
}

void SqliteStorage::SaveSession(const std::string& tokenHash, const StoredSession& session) {
    std::lock_guard guard(writer_->lock);
    auto q = writer_->Prepare(
        "INSERT OR REPLACE INTO sessions(token_hash, player_id, expires_at) VALUES(?, ?, ?)");
    q.Bind(tokenHash).Bind(session.playerId).Bind(session.expiresAt);
    q.Step();
}

std::optional<StoredSession> SqliteStorage::FindSession(const std::string& tokenHash) {
    Connection& c = Reader();
    std::lock_guard guard(c.lock);
    auto q = c.Prepare("SELECT player_id, expires_at FROM sessions WHERE token_hash = ?");
    q.Bind(tokenHash);
    if (!q.Step()) return std::nullopt;
    return StoredSession{reinterpret_cast<const char*>(sqlite3_column_text(*q, 0)),
                         sqlite3_column_int64(*q, 1)};
}

void SqliteStorage::DropExpiredSessions(const std::string& playerId, std::int64_t now) {
    std::lock_guard guard(writer_->lock);
    // The comparison is strict, so a session that expires in this very second stays until a later
    // call.
    auto q = writer_->Prepare("DELETE FROM sessions WHERE player_id = ? AND expires_at < ?");
    q.Bind(playerId).Bind(now);
    q.Step();
}

std::optional<std::pair<std::string, int>> SqliteStorage::PlayerName(const std::string& playerId) {
    Connection& c = Reader();
    std::lock_guard guard(c.lock);
    auto q = c.Prepare(
        "SELECT chosen_name, suffix FROM players WHERE id = ? AND chosen_name IS NOT NULL");
    q.Bind(playerId);
    if (!q.Step()) return std::nullopt;
    return std::pair{std::string(reinterpret_cast<const char*>(sqlite3_column_text(*q, 0))),
                     sqlite3_column_int(*q, 1)};
}

// Leaving out the player's own row makes the suffix they already hold count as free. Names are
// compared byte for byte, so "Ann" and "ann" have separate sets of suffixes.
std::set<int> SqliteStorage::TakenSuffixes(const std::string& chosen,
                                           const std::string& exceptPlayer) {
    Connection& c = Reader();
    std::lock_guard guard(c.lock);
    auto q = c.Prepare("SELECT suffix FROM players WHERE chosen_name = ? AND id != ?");
    q.Bind(chosen).Bind(exceptPlayer);
    std::set<int> taken;
    while (q.Step()) taken.insert(sqlite3_column_int(*q, 0));
    return taken;
}

// Name and suffix change in one statement, and the unique index refuses a pair that another player
// holds; the row then keeps its old name.
bool SqliteStorage::SetPlayerName(const std::string& playerId, const std::string& chosen,
                                  int suffix) {
    std::lock_guard guard(writer_->lock);
    try {
        auto q = writer_->Prepare("UPDATE players SET chosen_name = ?, suffix = ? WHERE id = ?");
        q.Bind(chosen).Bind(suffix).Bind(playerId);
        q.Step();
        return true;
    } catch (const Connection::Query::Constraint&) {
        return false;
    }
}

namespace {
// The left join keeps a score whose player has no row. ReadEntry reads these columns by position,
// so the order here and the indexes there must change together.
constexpr const char* kEntryColumns =
    "SELECT s.player_id, p.chosen_name, p.suffix, s.score, s.arrival FROM scores s "
    "LEFT JOIN players p ON p.id = s.player_id ";

StoredScore ReadEntry(sqlite3_stmt* s) {
    return StoredScore{reinterpret_cast<const char*>(sqlite3_column_text(s, 0)),
                       FullName(sqlite3_column_text(s, 1), sqlite3_column_int(s, 2)),
                       sqlite3_column_double(s, 3), sqlite3_column_int64(s, 4)};
}
}  // namespace

// Reads the old score, decides and writes in one transaction under the writer's lock, so two
// submissions for one player cannot both judge by the same old score.
SubmitResult SqliteStorage::SubmitScore(const LeaderboardConfig& board, const std::string& playerId,
                                        double score) {
    Connection& w = *writer_;
    std::lock_guard guard(w.lock);
    return w.Transaction([&] {
        std::optional<double> old;
        {
            auto q = w.Prepare("SELECT score FROM scores WHERE board = ? AND player_id = ?");
            q.Bind(board.id).Bind(playerId);
            if (q.Step()) old = sqlite3_column_double(*q, 0);
        }
        bool replace = !old;
        if (old) {
            // On a descending board with 500 stored, a new 450 is not better: KeepBest leaves the
            // 500, while the other rule stores the 450.
            const bool better = board.order == SortOrder::Ascending ? score < *old : score > *old;
            // An equal score never moves the entry: it keeps its arrival and so its place.
            replace = board.update == UpdateRule::KeepBest ? better : score != *old;
        }
        if (replace) {
            auto q = w.Prepare(
                "INSERT OR REPLACE INTO scores(board, player_id, score, rank_key, arrival) "
                "VALUES(?, ?, ?, ?, ?)");
            // A replaced score gets a new arrival number and so ranks behind equal scores already
            // there. A rollback may leave a gap in the numbers, which does not matter as only
            // their order counts.
            q.Bind(board.id)
                .Bind(playerId)
                .Bind(score)
                .Bind(RankKey(board, score))
                .Bind(++lastArrival_);
            q.Step();
        }
        // Read through the writer, because a reader would not see the row before the commit. This
        // also returns the kept entry when nothing was replaced.
        auto q = w.Prepare(std::string(kEntryColumns) + "WHERE s.board = ? AND s.player_id = ?");
        q.Bind(board.id).Bind(playerId);
        if (!q.Step()) w.Fail("a stored score cannot be read back");
        return SubmitResult{ReadEntry(*q), replace};
    });
}

std::vector<StoredScore> SqliteStorage::TopScores(const LeaderboardConfig& board, int offset,
                                                  int limit) {
    Connection& c = Reader();
    std::lock_guard guard(c.lock);
    auto q = c.Prepare(std::string(kEntryColumns) +
                       "WHERE s.board = ? ORDER BY s.rank_key, s.arrival LIMIT ? OFFSET ?");
    // LIMIT comes before OFFSET in the SQL, so limit is bound first.
    q.Bind(board.id).Bind(limit).Bind(offset);
    std::vector<StoredScore> entries;
    while (q.Step()) entries.push_back(ReadEntry(*q));
    return entries;
}

std::optional<StoredScore> SqliteStorage::PlayerScore(const LeaderboardConfig& board,
                                                      const std::string& playerId) {
    Connection& c = Reader();
    std::lock_guard guard(c.lock);
    auto q = c.Prepare(std::string(kEntryColumns) + "WHERE s.board = ? AND s.player_id = ?");
    q.Bind(board.id).Bind(playerId);
    if (!q.Step()) return std::nullopt;
    return ReadEntry(*q);
}

// The result doubles as a zero-based rank. On a descending board with 900, 700 (arrival 3) and 700
// (arrival 5), the last entry has one better key and one earlier equal key ahead, which gives 2.
std::int64_t SqliteStorage::CountAhead(const LeaderboardConfig& board, const StoredScore& entry) {
    Connection& c = Reader();
    std::lock_guard guard(c.lock);
    // Two range counts on the rank index: better keys, then equal keys that arrived earlier.
    const double key = RankKey(board, entry.score);
    std::int64_t ahead = 0;
    {
        auto q = c.Prepare("SELECT COUNT(*) FROM scores WHERE board = ? AND rank_key < ?");
        q.Bind(board.id).Bind(key);
        if (q.Step()) ahead += sqlite3_column_int64(*q, 0);
    }
    {
        auto q = c.Prepare(
            "SELECT COUNT(*) FROM scores WHERE board = ? AND rank_key = ? AND arrival < ?");
        q.Bind(board.id).Bind(key).Bind(entry.arrival);
        if (q.Step()) ahead += sqlite3_column_int64(*q, 0);
    }
    return ahead;
}

}  // namespace qw::services

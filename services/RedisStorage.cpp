#include "services/RedisStorage.h"

#include <hiredis/hiredis.h>
#include <openssl/evp.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <utility>

#include "services/ServiceError.h"

namespace qw::services {
namespace {

// Every key starts with this; boards carry their id as a hash tag ("{id}") so a board's keys
// stay together on one hash slot (see docs/services-api.md, "Redis store").
const std::string kPlayerKey = "qw:player:";
const std::string kNameKey = "qw:name:";
const std::string kNamesRevisionKey = "qw:names:revision";

std::string BoardKey(const LeaderboardConfig& board) {
    return "qw:board:{" + board.id + "}";
}

// Ascending boards sort by the score, descending ones by its negation, so ZRANGE and ZRANK in
// one direction serve both, and equal scores fall back to the member's order (its arrival).
double RankKey(const LeaderboardConfig& board, double score) {
    return (board.order == SortOrder::Ascending ? score : -score) + 0.0;  // no "-0"
}

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// A board's member is the arrival in 16 hex digits, then the player id: equal scores order by
// member, so by arrival, and a member is unique because the arrival counter is.
std::string Member(std::int64_t arrival, const std::string& playerId) {
    char digits[24];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(arrival));
    return digits + playerId;
}

std::string FullName(const std::string& chosen, const std::string& suffix) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "#%04d", std::atoi(suffix.c_str()));
    return chosen + digits;
}

double SteadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

ServiceError Unavailable(const std::string& why) {
    return ServiceError(503, "storage_unavailable",
                        "the leaderboard store cannot be reached (" + why + "); try again shortly",
                        1);
}

std::string Sha1Hex(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha1(), nullptr);
    std::string hex;
    char pair[3];
    for (unsigned int i = 0; i < length; ++i) {
        std::snprintf(pair, sizeof pair, "%02x", digest[i]);
        hex += pair;
    }
    return hex;
}

}  // namespace

RedisAddress RedisAddress::Parse(const std::string& url) {
    const std::string scheme = "redis://";
    // What comes before an "@" may be a password, and is not repeated.
    const auto at = url.find('@');
    const std::string shown = at == std::string::npos ? url : "redis://...@" + url.substr(at + 1);
    auto bad = [&](const std::string& why) {
        return std::runtime_error("--store \"" + shown + "\": " + why +
                                  " (expected redis://HOST:PORT/DB)");
    };
    if (url.compare(0, scheme.size(), scheme) != 0) throw bad("not a redis:// address");
    std::string rest = url.substr(scheme.size());
    if (rest.find('@') != std::string::npos)
        throw bad("a password in the address is not supported");
    RedisAddress a;
    if (auto slash = rest.find('/'); slash != std::string::npos) {
        const std::string db = rest.substr(slash + 1);
        rest.resize(slash);
        if (!db.empty()) {
            auto [end, error] = std::from_chars(db.data(), db.data() + db.size(), a.database);
            if (error != std::errc() || end != db.data() + db.size() || a.database < 0 ||
                a.database > 1000000)
                throw bad("the database must be a whole number");
        }
    }
    std::string portText;
    if (!rest.empty() && rest.front() == '[') {
        const auto close = rest.find(']');
        if (close == std::string::npos) throw bad("an IPv6 host needs its closing ']'");
        a.host = rest.substr(1, close - 1);
        if (close + 1 < rest.size()) {
            if (rest[close + 1] != ':') throw bad("the host is followed by something else");
            portText = rest.substr(close + 2);
        }
    } else if (auto colon = rest.rfind(':'); colon != std::string::npos) {
        a.host = rest.substr(0, colon);
        portText = rest.substr(colon + 1);
    } else {
        a.host = rest;
    }
    if (a.host.empty()) throw bad("the host is missing");
    if (!portText.empty()) {
        auto [end, error] =
            std::from_chars(portText.data(), portText.data() + portText.size(), a.port);
        if (error != std::errc() || end != portText.data() + portText.size() || a.port < 1 ||
            a.port > 65535)
            throw bad("the port must be a number from 1 to 65535");
    }
    return a;
}

std::string RedisAddress::Url() const {
    const bool v6 = host.find(':') != std::string::npos;
    return "redis://" + (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port) + "/" +
           std::to_string(database);
}

// One answer from the server, freed with the object.
class RedisStorage::Reply {
  public:
    explicit Reply(redisReply* r = nullptr) : r_(r) {}
    Reply(Reply&& other) noexcept : r_(std::exchange(other.r_, nullptr)) {}
    Reply& operator=(Reply&& other) noexcept {
        std::swap(r_, other.r_);
        return *this;
    }
    ~Reply() {
        if (r_) freeReplyObject(r_);
    }
    const redisReply* operator->() const { return r_; }
    const redisReply* get() const { return r_; }

    bool IsError() const { return r_->type == REDIS_REPLY_ERROR; }
    bool IsNil() const { return r_->type == REDIS_REPLY_NIL; }
    std::string Error() const { return IsError() ? std::string(r_->str, r_->len) : std::string(); }

  private:
    redisReply* r_;
};

namespace {

std::optional<std::string> Text(const redisReply* r) {
    if (r->type == REDIS_REPLY_STRING || r->type == REDIS_REPLY_STATUS)
        return std::string(r->str, r->len);
    return std::nullopt;
}

std::int64_t Integer(const redisReply* r) {
    if (r->type == REDIS_REPLY_INTEGER) return r->integer;
    if (auto text = Text(r)) return std::stoll(*text);
    return 0;
}

[[noreturn]] void Unexpected(const std::string& what, const redisReply* r) {
    throw std::runtime_error(
        "the Redis store answered " + what + " unexpectedly" +
        (r && r->type == REDIS_REPLY_ERROR ? ": " + std::string(r->str, r->len) : std::string()));
}

const redisReply* Element(const redisReply* r, std::size_t i) {
    if (r->type != REDIS_REPLY_ARRAY || i >= r->elements) Unexpected("a list", r);
    return r->element[i];
}

// A board entry from four answers of a script: member, key, chosen name, suffix.
StoredScore ReadEntry(const LeaderboardConfig& board, const redisReply* const* fields) {
    const auto member = Text(fields[0]);
    const auto key = Text(fields[1]);
    if (!member || member->size() <= 16 || !key) Unexpected("a board entry", fields[0]);
    StoredScore s;
    s.playerId = member->substr(16);
    s.arrival = static_cast<std::int64_t>(std::stoull(member->substr(0, 16), nullptr, 16));
    const double k = std::stod(*key);
    s.score = (board.order == SortOrder::Ascending ? k : -k) + 0.0;
    const auto chosen = Text(fields[2]);
    const auto suffix = Text(fields[3]);
    if (chosen && suffix) s.playerName = FullName(*chosen, *suffix);
    return s;
}

// The four fields of an entry from `at` in a script's list.
const redisReply* const* Fields(const redisReply* r, std::size_t at) {
    if (r->type != REDIS_REPLY_ARRAY || at + 4 > r->elements) Unexpected("a board entry", r);
    return r->element + at;
}

}  // namespace

// The scripts run inside the server, each as one step no other command interleaves.
struct RedisStorage::Script {
    explicit Script(const char* text) : source(text), sha(Sha1Hex(text)) {}
    std::string source, sha;
};

namespace {

// KEYS: board, entries, arrival counter. ARGV: player, rank key, "best" or "latest", player key.
// Answers [member, key, changed, chosen name, suffix]. An equal score never moves the entry:
// it keeps its member, so its arrival and its place.
const RedisStorage::Script kSubmit(R"lua(
local old = redis.call('HGET', KEYS[2], ARGV[1])
local oldKey = old and redis.call('ZSCORE', KEYS[1], old)
local name = redis.call('HMGET', ARGV[4], 'chosen', 'suffix')
if oldKey then
  local key, previous = tonumber(ARGV[2]), tonumber(oldKey)
  local replace
  if ARGV[3] == 'best' then replace = key < previous else replace = key ~= previous end
  if not replace then return {old, oldKey, 0, name[1], name[2]} end
  redis.call('ZREM', KEYS[1], old)
end
local member = string.format('%016x', redis.call('INCR', KEYS[3])) .. ARGV[1]
redis.call('ZADD', KEYS[1], ARGV[2], member)
redis.call('HSET', KEYS[2], ARGV[1], member)
return {member, ARGV[2], 1, name[1], name[2]}
)lua");

// KEYS: board. ARGV: first, last, player key prefix. Answers [member, key, chosen, suffix]...
const RedisStorage::Script kTop(R"lua(
local rows = redis.call('ZRANGE', KEYS[1], ARGV[1], ARGV[2], 'WITHSCORES')
local out = {}
for i = 1, #rows, 2 do
  local name = redis.call('HMGET', ARGV[3] .. string.sub(rows[i], 17), 'chosen', 'suffix')
  out[#out + 1] = rows[i]
  out[#out + 1] = rows[i + 1]
  out[#out + 1] = name[1]
  out[#out + 1] = name[2]
end
return out
)lua");

// KEYS: board, entries, player. ARGV: player. Answers [member, key, chosen, suffix] or nil.
const RedisStorage::Script kEntry(R"lua(
local member = redis.call('HGET', KEYS[2], ARGV[1])
if not member then return false end
local key = redis.call('ZSCORE', KEYS[1], member)
if not key then return false end
local name = redis.call('HMGET', KEYS[3], 'chosen', 'suffix')
return {member, key, name[1], name[2]}
)lua");

// KEYS: board. ARGV: member, key. The member's rank; for an entry replaced meanwhile, the rank
// it would have.
const RedisStorage::Script kRank(R"lua(
local rank = redis.call('ZRANK', KEYS[1], ARGV[1])
if rank then return rank end
local ahead = redis.call('ZCOUNT', KEYS[1], '-inf', '(' .. ARGV[2])
for _, m in ipairs(redis.call('ZRANGEBYSCORE', KEYS[1], ARGV[2], ARGV[2])) do
  if m < ARGV[1] then ahead = ahead + 1 end
end
return ahead
)lua");

// KEYS: device, player. ARGV: player id, credential hash. 1 when made, 0 when the device has a
// player already.
const RedisStorage::Script kCreatePlayer(R"lua(
if not redis.call('SET', KEYS[1], ARGV[1], 'NX') then return 0 end
redis.call('HSET', KEYS[2], 'device', ARGV[2])
return 1
)lua");

// KEYS: the new name's suffixes, player, names revision. ARGV: player, chosen, suffix, name key
// prefix. Takes the suffix unless another player holds it, and gives up the old one: 1 or 0.
const RedisStorage::Script kRename(R"lua(
local holder = redis.call('HGET', KEYS[1], ARGV[3])
if holder and holder ~= ARGV[1] then return 0 end
local old = redis.call('HMGET', KEYS[2], 'chosen', 'suffix')
if old[1] and old[2] then
  local oldKey = ARGV[4] .. old[1]
  if redis.call('HGET', oldKey, old[2]) == ARGV[1] then redis.call('HDEL', oldKey, old[2]) end
end
redis.call('HSET', KEYS[1], ARGV[3], ARGV[1])
redis.call('HSET', KEYS[2], 'chosen', ARGV[2], 'suffix', ARGV[3])
redis.call('INCR', KEYS[3])
return 1
)lua");

// KEYS: bucket. ARGV: per second, burst. A token bucket on the server's clock, so every process
// sees the same; 0 when a request was taken, else the whole seconds to wait. Buckets are not
// written to the append-only file: they are worth nothing after a restart, and an fsync for
// every request would be.
const RedisStorage::Script kTakeToken(R"lua(
redis.set_repl(redis.REPL_NONE)
local time = redis.call('TIME')
local now = tonumber(time[1]) + tonumber(time[2]) / 1000000
local rate, burst = tonumber(ARGV[1]), math.max(1, tonumber(ARGV[2]))
local state = redis.call('HMGET', KEYS[1], 'tokens', 'updated')
local tokens = burst
if state[1] and state[2] then
  tokens = math.min(burst, tonumber(state[1]) + math.max(0, now - tonumber(state[2])) * rate)
end
local wait = 0
if tokens >= 1 then tokens = tokens - 1 else wait = math.max(1, math.ceil((1 - tokens) / rate)) end
redis.call('HSET', KEYS[1], 'tokens', string.format('%.17g', tokens),
           'updated', string.format('%.17g', now))
redis.call('PEXPIRE', KEYS[1], math.ceil(burst / rate * 1000) + 1000)
return wait
)lua");

}  // namespace

class RedisStorage::Connection {
  public:
    explicit Connection(redisContext* c) : c_(c) {}
    ~Connection() { redisFree(c_); }
    Connection(const Connection&) = delete;

    // The answer, or nullopt when the connection failed (see Fault); a failed connection is
    // not used again.
    std::optional<Reply> Send(const std::vector<std::string>& args) {
        std::vector<const char*> argv;
        std::vector<std::size_t> lengths;
        for (const auto& a : args) {
            argv.push_back(a.data());
            lengths.push_back(a.size());
        }
        errno = 0;
        auto* r = static_cast<redisReply*>(
            redisCommandArgv(c_, static_cast<int>(args.size()), argv.data(), lengths.data()));
        error_ = errno;
        if (!r) return std::nullopt;
        return Reply(r);
    }
    // What went wrong, in words; and whether the server closed the connection (as a restarted
    // one does) rather than failed to answer in time.
    std::string Fault() const {
        if (c_->err == REDIS_ERR_IO && (error_ == EAGAIN || error_ == EWOULDBLOCK))
            return "no answer in time";
        return c_->errstr[0] ? c_->errstr : "connection failed";
    }
    bool Closed() const {
        return c_->err == REDIS_ERR_EOF ||
               (c_->err == REDIS_ERR_IO && (error_ == ECONNRESET || error_ == EPIPE));
    }

  private:
    redisContext* c_;
    int error_ = 0;  // errno as the last command left it
};

RedisStorage::RedisStorage(const RedisAddress& address, Options options)
    : address_(address), options_(options) {}

RedisStorage::~RedisStorage() = default;

namespace {
timeval TimeVal(double seconds) {
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(seconds);
    tv.tv_usec = static_cast<suseconds_t>((seconds - static_cast<double>(tv.tv_sec)) * 1e6);
    return tv;
}
}  // namespace

std::unique_ptr<RedisStorage::Connection> RedisStorage::Borrow(bool& reused) {
    {
        std::lock_guard guard(poolLock_);
        reused = !idle_.empty();
        if (reused) {
            auto c = std::move(idle_.back());
            idle_.pop_back();
            return c;
        }
        if (SteadySeconds() < retryAt_) throw Unavailable(lastFault_);
    }
    auto fail = [&](const std::string& why) {
        std::lock_guard guard(poolLock_);
        lastFault_ = why;
        retryAt_ = SteadySeconds() + 0.25;
        return Unavailable(why);
    };
    redisContext* raw = redisConnectWithTimeout(address_.host.c_str(), address_.port,
                                                TimeVal(options_.connectTimeoutSeconds));
    if (!raw) throw fail("out of memory");
    auto c = std::make_unique<Connection>(raw);
    if (raw->err) throw fail(raw->errstr);
    redisSetTimeout(raw, TimeVal(options_.commandTimeoutSeconds));
    redisEnableKeepAlive(raw);
    if (address_.database != 0) {
        auto r = c->Send({"SELECT", std::to_string(address_.database)});
        if (!r) throw fail(c->Fault());
        if (r->IsError())
            throw fail("database " + std::to_string(address_.database) + ": " + r->Error());
    }
    return c;
}

void RedisStorage::Return(std::unique_ptr<Connection> connection) {
    std::lock_guard guard(poolLock_);
    if (idle_.size() < 64) idle_.push_back(std::move(connection));
}

RedisStorage::Reply RedisStorage::Command(const std::vector<std::string>& args) {
    for (int attempt = 0;; ++attempt) {
        bool reused = false;
        auto c = Borrow(reused);
        std::optional<Reply> r = c->Send(args);
        if (!r) {
            // A closed connection means the server went away; the others in the pool went with
            // it. Sent again once on a new connection: every command here gives the same result
            // when repeated.
            const bool closed = c->Closed();
            const std::string fault = c->Fault();
            c.reset();
            if (closed) {
                std::lock_guard guard(poolLock_);
                idle_.clear();
            }
            if (closed && reused && attempt == 0) continue;
            throw Unavailable(fault);
        }
        Return(std::move(c));
        // Answers of a server that is up but cannot serve yet are a 503 too.
        const std::string error = r->Error();
        for (auto [prefix, why] : {std::pair{"LOADING", "it is loading its data"},
                                   std::pair{"BUSY", "it is busy with a script"},
                                   std::pair{"MISCONF", "it cannot write to its disk"},
                                   std::pair{"READONLY", "it is a read-only replica"},
                                   std::pair{"MASTERDOWN", "its primary is down"}})
            if (error.rfind(prefix, 0) == 0) throw Unavailable(why);
        return std::move(*r);
    }
}

RedisStorage::Reply RedisStorage::Run(const Script& script, const std::vector<std::string>& keys,
                                      const std::vector<std::string>& args) {
    std::vector<std::string> command = {"EVALSHA", script.sha, std::to_string(keys.size())};
    command.insert(command.end(), keys.begin(), keys.end());
    command.insert(command.end(), args.begin(), args.end());
    Reply r = Command(command);
    if (r->type == REDIS_REPLY_ERROR && r.Error().rfind("NOSCRIPT", 0) == 0) {
        command[0] = "EVAL";
        command[1] = script.source;
        r = Command(command);
    }
    if (r.IsError()) Unexpected("a script", r.get());
    return r;
}

std::unique_ptr<RedisStorage> RedisStorage::Open(const RedisAddress& address, Options options) {
    std::unique_ptr<RedisStorage> s(new RedisStorage(address, options));
    const std::string where = "the Redis store at " + address.Url();
    auto setting = [&](const char* name) {
        try {
            Reply r = s->Command({"CONFIG", "GET", name});
            if (r.IsError())
                throw std::runtime_error(where + " refuses CONFIG GET (" + r.Error() +
                                         "), so its durability cannot be checked");
            auto value = r->type == REDIS_REPLY_ARRAY && r->elements == 2 ? Text(r->element[1])
                                                                          : std::nullopt;
            return value.value_or("");
        } catch (const ServiceError& e) {
            throw std::runtime_error("cannot reach " + where + ": " + e.what());
        }
    };
    const std::string appendonly = setting("appendonly");
    const std::string appendfsync = setting("appendfsync");
    if ((appendonly != "yes" || appendfsync != "always") && !options.allowVolatile)
        throw std::runtime_error(
            where + " is not durable: appendonly is \"" + appendonly + "\" and appendfsync \"" +
            appendfsync +
            "\", so a crash could lose acknowledged scores. Configure it with \"appendonly yes\" "
            "and \"appendfsync always\", or start with --allow-volatile to accept the loss");
    return s;
}

std::optional<std::string> RedisStorage::PlayerOfDevice(const std::string& credentialHash) {
    Reply r = Command({"GET", "qw:device:" + credentialHash});
    return Text(r.get());
}

bool RedisStorage::CreatePlayer(const std::string& playerId, const std::string& credentialHash) {
    Reply r = Run(kCreatePlayer, {"qw:device:" + credentialHash, kPlayerKey + playerId},
                  {playerId, credentialHash});
    return Integer(r.get()) == 1;
}

void RedisStorage::SaveSession(const std::string& tokenHash, const StoredSession& session) {
    Reply r = Command({"SET", "qw:session:" + tokenHash,
                       std::to_string(session.expiresAt) + " " + session.playerId, "EXAT",
                       std::to_string(session.expiresAt + kExpiredSessionSeconds)});
    if (r.IsError()) Unexpected("a session write", r.get());
}

std::optional<StoredSession> RedisStorage::FindSession(const std::string& tokenHash) {
    Reply r = Command({"GET", "qw:session:" + tokenHash});
    const auto text = Text(r.get());
    if (!text) return std::nullopt;
    const auto space = text->find(' ');
    if (space == std::string::npos) return std::nullopt;
    return StoredSession{text->substr(space + 1), std::stoll(text->substr(0, space))};
}

void RedisStorage::DropExpiredSessions(const std::string&, std::int64_t) {
    // Session keys expire by themselves.
}

std::optional<std::pair<std::string, int>> RedisStorage::PlayerName(const std::string& playerId) {
    Reply r = Command({"HMGET", kPlayerKey + playerId, "chosen", "suffix"});
    const auto chosen = Text(Element(r.get(), 0));
    const auto suffix = Text(Element(r.get(), 1));
    if (!chosen || !suffix) return std::nullopt;
    return std::pair{*chosen, std::atoi(suffix->c_str())};
}

std::set<int> RedisStorage::TakenSuffixes(const std::string& chosen,
                                          const std::string& exceptPlayer) {
    Reply r = Command({"HGETALL", kNameKey + chosen});
    std::set<int> taken;
    if (r->type != REDIS_REPLY_ARRAY) Unexpected("a name's suffixes", r.get());
    for (std::size_t i = 0; i + 1 < r->elements; i += 2)
        if (Text(r->element[i + 1]) != exceptPlayer)
            taken.insert(std::atoi(Text(r->element[i]).value_or("0").c_str()));
    return taken;
}

bool RedisStorage::SetPlayerName(const std::string& playerId, const std::string& chosen,
                                 int suffix) {
    Reply r = Run(kRename, {kNameKey + chosen, kPlayerKey + playerId, kNamesRevisionKey},
                  {playerId, chosen, std::to_string(suffix), kNameKey});
    return Integer(r.get()) == 1;
}

SubmitResult RedisStorage::SubmitScore(const LeaderboardConfig& board, const std::string& playerId,
                                       double score) {
    const std::string key = BoardKey(board);
    Reply r =
        Run(kSubmit, {key, key + ":entries", key + ":arrival"},
            {playerId, Number(RankKey(board, score)),
             board.update == UpdateRule::KeepBest ? "best" : "latest", kPlayerKey + playerId});
    if (r->type != REDIS_REPLY_ARRAY || r->elements != 5) Unexpected("a submission", r.get());
    // The script's answer is [member, key, changed, chosen, suffix].
    const redisReply* fields[] = {r->element[0], r->element[1], r->element[3], r->element[4]};
    const StoredScore entry = ReadEntry(board, fields);
    return SubmitResult{entry, Integer(r->element[2]) == 1};
}

std::vector<StoredScore> RedisStorage::TopScores(const LeaderboardConfig& board, int offset,
                                                 int limit) {
    std::vector<StoredScore> entries;
    if (limit <= 0) return entries;
    Reply r = Run(kTop, {BoardKey(board)},
                  {std::to_string(offset), std::to_string(offset + limit - 1), kPlayerKey});
    if (r->type != REDIS_REPLY_ARRAY) Unexpected("a page of scores", r.get());
    for (std::size_t i = 0; i + 3 < r->elements; i += 4)
        entries.push_back(ReadEntry(board, Fields(r.get(), i)));
    return entries;
}

std::optional<StoredScore> RedisStorage::PlayerScore(const LeaderboardConfig& board,
                                                     const std::string& playerId) {
    const std::string key = BoardKey(board);
    Reply r = Run(kEntry, {key, key + ":entries", kPlayerKey + playerId}, {playerId});
    if (r.IsNil()) return std::nullopt;
    return ReadEntry(board, Fields(r.get(), 0));
}

std::int64_t RedisStorage::CountAhead(const LeaderboardConfig& board, const StoredScore& entry) {
    Reply r = Run(kRank, {BoardKey(board)},
                  {Member(entry.arrival, entry.playerId), Number(RankKey(board, entry.score))});
    return Integer(r.get());
}

std::optional<std::uint64_t> RedisStorage::BoardRevision(const LeaderboardConfig& board) {
    // The board's arrival counter moves with each change of its scores, the names revision
    // with each rename; their sum moves with either.
    Reply r = Command({"MGET", BoardKey(board) + ":arrival", kNamesRevisionKey});
    if (r->type != REDIS_REPLY_ARRAY) Unexpected("a revision", r.get());
    std::uint64_t revision = 0;
    for (std::size_t i = 0; i < r->elements; ++i)
        revision += static_cast<std::uint64_t>(Integer(r->element[i]));
    return revision;
}

std::optional<int> RedisStorage::TakeToken(const std::string& bucket, double perSecond,
                                           double burst) {
    Reply r = Run(kTakeToken, {"qw:rate:" + bucket}, {Number(perSecond), Number(burst)});
    return static_cast<int>(Integer(r.get()));
}

}  // namespace qw::services

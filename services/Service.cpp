/*
 * Applies the service's rules to each request and keeps in memory what would otherwise be read
 * from storage over and over. Signing in or refreshing checks the device credential and ends in
 * one shared step that issues a token, of which storage and the session shards get only the hash;
 * authentication looks in a shard first and in storage second. Board writes go to storage and then
 * drop that board's cache. Board reads first compare the store's revision with the cache, then
 * fill it outside its lock, and a version number tells whether the result may be kept.
 */
#include "services/Service.h"

#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <set>
#include <sstream>

#include "services/Crypto.h"

namespace qw::services {
namespace {

// Suffixes run from 0 to 9999, the range that the four-digit format in FullName pads evenly.
constexpr int kSuffixes = 10000;

ServiceError Unauthorized(const std::string& code, const std::string& message) {
    return ServiceError(401, code, message);
}

// A device credential is the client's own random secret: at least 128 bits written as 32 or
// more URL-safe characters.
void CheckCredential(const std::string& credential) {
    if (credential.size() < 32 || credential.size() > 256)
        throw ServiceError(400, "invalid_credential",
                           "deviceCredential must be 32 to 256 characters");
    for (char c : credential)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_')
            throw ServiceError(400, "invalid_credential",
                               "deviceCredential may hold only letters, digits, '-' and '_'");
}

// Pads the suffix to four digits, so {"Ann", 7} becomes "Ann#0007".
std::string FullName(const std::pair<std::string, int>& name) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "#%04d", name.second);
    return name.first + digits;
}

// The rank is the number of entries ahead, so it counts from zero and the leader has rank 0.
Entry ToEntry(const StoredScore& s, std::int64_t rank) {
    return Entry{s.playerId, s.playerName, rank, s.score};
}

}  // namespace

// The limiters read config_ and not the parameter, which has been moved from by then; this relies
// on config_ being declared before them in the class.
Service::Service(ServiceConfig config, std::unique_ptr<Storage> storage, WallClock wallClock,
                 RateLimiter::Clock monotonic)
    : config_(std::move(config)),
      storage_(std::move(storage)),
      now_(std::move(wallClock)),
      players_(config_.rateLimits.playerPerSecond, config_.rateLimits.playerBurst, monotonic),
      scores_(config_.rateLimits.scorePerSecond, config_.rateLimits.scoreBurst, monotonic),
      addresses_(config_.rateLimits.addressPerSecond, config_.rateLimits.addressBurst, monotonic) {
    // The map gets one cache per configured board here and is not changed afterwards, so it is
    // searched without a lock. Invalidate and Follow use the result of find unchecked, so the ids
    // they get must be those of configured boards.
    for (const auto& board : config_.leaderboards)
        caches_.emplace(board.id, std::make_unique<BoardCache>());
}

std::int64_t Service::UnixSeconds() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

// A hash starting with "7" goes to shard 7 and one starting with "c" to 2 + 10 = 12. The remainder
// keeps the index within the array if the number of shards is ever lowered.
Service::SessionShard& Service::ShardOf(const std::string& tokenHash) {
    // The hash is hex: its first digit spreads tokens evenly over the shards.
    const char first = tokenHash.empty() ? '0' : tokenHash[0];
    const std::size_t digit = first >= 'a' ? first - 'a' + 10 : first - '0';
    return sessions_[digit % kSessionShards];
}

// A shard is emptied when it holds more than 100000 / 16 = 6250 sessions, so it never grows past
// 6251.
void Service::Remember(const std::string& tokenHash, const StoredSession& session) {
    SessionShard& shard = ShardOf(tokenHash);
    std::unique_lock guard(shard.lock);
    // A bound on memory: what is dropped is read from storage again when next used.
    if (shard.sessions.size() > 100000 / kSessionShards) shard.sessions.clear();
    shard.sessions[tokenHash] = session;
}

// The raw token leaves only in the returned grant; from here on a session is known by its hash.
SessionGrant Service::Grant(const std::string& playerId, bool created) {
    SessionGrant grant;
    grant.playerId = playerId;
    grant.created = created;
    grant.sessionToken = RandomHex(32);
    grant.expiresAt = now_() + config_.sessionLifetimeSeconds;
    const std::string hash = Sha256Hex(grant.sessionToken);
    storage_->DropExpiredSessions(playerId, now_());
    // Saved before it is remembered: if the save throws, no shard holds a session that storage
    // does not know.
    storage_->SaveSession(hash, {playerId, grant.expiresAt});
    Remember(hash, {playerId, grant.expiresAt});
    grant.playerName = PlayerName(playerId);
    return grant;
}

// When two first sign-ins of one device overlap, both find no player and both try to create one.
// The one that gets false goes round again, finds the player the other created and is granted a
// session for it with created = false.
SessionGrant Service::SignInAnonymously(const std::string& deviceCredential) {
    CheckCredential(deviceCredential);
    const std::string hash = Sha256Hex(deviceCredential);
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (auto player = storage_->PlayerOfDevice(hash)) return Grant(*player, false);
        const std::string playerId = RandomHex(16);
        // Loses only to the same device signing in twice at once; the next round finds it.
        if (storage_->CreatePlayer(playerId, hash)) return Grant(playerId, true);
    }
    throw ServiceError(503, "unavailable", "the sign-in could not be completed; try again");
}

SessionGrant Service::Refresh(const std::string& playerId, const std::string& deviceCredential) {
    CheckCredential(deviceCredential);
    auto owner = storage_->PlayerOfDevice(Sha256Hex(deviceCredential));
    // An unknown credential and one that belongs to another player get the same answer, so the
    // reply does not tell which it was.
    if (!owner || *owner != playerId)
        throw Unauthorized("invalid_credential", "the device credential does not match the player");
    return Grant(playerId, false);
}

// A session read from storage is remembered even if it has expired, so the expiry test comes after
// both paths and is made on every call.
std::string Service::Authenticate(const std::string& sessionToken) {
    if (sessionToken.empty())
        throw Unauthorized("missing_token", "this request needs a session token");
    const std::string hash = Sha256Hex(sessionToken);
    std::optional<StoredSession> session;
    {
        // The session is copied out under a shared lock, which ends with this block, so the
        // storage read below holds up no other thread.
        SessionShard& shard = ShardOf(hash);
        std::shared_lock guard(shard.lock);
        if (auto it = shard.sessions.find(hash); it != shard.sessions.end()) session = it->second;
    }
    if (!session) {
        session = storage_->FindSession(hash);
        if (!session) throw Unauthorized("invalid_token", "the session token is not valid");
        Remember(hash, *session);
    }
    // The second of expiry itself already counts as expired: with expiresAt 1000, the token works
    // at 999 and not at 1000.
    if (session->expiresAt <= now_())
        throw Unauthorized("session_expired", "the session has expired; refresh it");
    return session->playerId;
}

// Returns 0 when the request may go on, else the seconds to wait. The kind is put before the key
// because all kinds share one store; the local limiters are separate objects and need only the
// key.
int Service::TakeToken(RateLimiter& local, const char* kind, const std::string& key,
                       double perSecond, double burst) {
    if (auto wait = storage_->TakeToken(std::string(kind) + ":" + key, perSecond, burst))
        return *wait;
    return local.Take(key);
}

void Service::LimitAddress(const std::string& address) {
    const RateLimitConfig& limits = config_.rateLimits;
    if (!limits.enabled) return;
    if (int wait =
            TakeToken(addresses_, "address", address, limits.addressPerSecond, limits.addressBurst))
        throw ServiceError(429, "rate_limited", "too many requests from this address", wait);
}

void Service::LimitPlayer(const std::string& playerId) {
    const RateLimitConfig& limits = config_.rateLimits;
    if (!limits.enabled) return;
    if (int wait =
            TakeToken(players_, "player", playerId, limits.playerPerSecond, limits.playerBurst))
        throw ServiceError(429, "rate_limited", "too many requests from this player", wait);
}

std::string Service::PlayerName(const std::string& playerId) {
    auto name = storage_->PlayerName(playerId);
    return name ? FullName(*name) : std::string();
}

// The length is counted in bytes, not characters: 32 bytes hold only eight characters of four
// bytes each.
std::string Service::NameFault(const std::string& name) {
    if (name.empty() || name.size() > 32) return "name must be 1 to 32 bytes";
    // UTF-8 by RFC 3629: no overlong forms, no surrogates, nothing above U+10FFFF.
    for (std::size_t i = 0; i < name.size();) {
        const auto b = static_cast<unsigned char>(name[i]);
        std::size_t length;
        char32_t code;
        if (b < 0x80) {
            length = 1;
            code = b;
        } else if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
            code = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            code = b & 0x0F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            code = b & 0x07;
        } else {
            // Lands here for a stray continuation byte (0x80 to 0xBF), for 0xC0 and 0xC1, which
            // could only start overlong forms, and for anything above 0xF4.
            return "name is not valid UTF-8";
        }
        // Must come before the loop, which would otherwise read past the end of a name cut off
        // inside a character.
        if (i + length > name.size()) return "name is not valid UTF-8";
        for (std::size_t k = 1; k < length; ++k) {
            const auto c = static_cast<unsigned char>(name[i + k]);
            if ((c & 0xC0) != 0x80) return "name is not valid UTF-8";
            // Each continuation byte adds six bits: C3 A9 starts as 0x03 and becomes 0x03 << 6 |
            // 0x29 = 0xE9.
            code = (code << 6) | (c & 0x3F);
        }
        // Two-byte forms need no test here, as their lead byte starts at 0xC2. The bytes ED A0 80
        // decode to 0xD800, a surrogate, and are refused.
        if ((length == 3 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) ||
            (length == 4 && (code < 0x10000 || code > 0x10FFFF)))
            return "name is not valid UTF-8";
        // Tested on the decoded value, because the controls from 0x80 to 0x9F take two bytes: C2
        // 85 is 0x85.
        if (code < 0x20 || (code >= 0x7F && code <= 0x9F))
            return "name must not hold control characters";
        i += length;
    }
    return {};
}

// Picks a free suffix from a snapshot and lets SetPlayerName decide. If another player takes the
// pair in between, it returns false and the next round reads the taken suffixes afresh.
std::string Service::Rename(const std::string& playerId, const std::string& chosen) {
    if (std::string fault = NameFault(chosen); !fault.empty())
        throw ServiceError(400, "invalid_name", fault);
    // One generator per thread, since std::mt19937 may not be shared without a lock.
    thread_local std::mt19937 random(static_cast<unsigned>(std::stoul(RandomHex(4), nullptr, 16)));
    const auto current = storage_->PlayerName(playerId);
    if (current && current->first == chosen) return FullName(*current);
    for (int attempt = 0; attempt < 5; ++attempt) {
        const std::set<int> taken = storage_->TakenSuffixes(chosen, playerId);
        // Also guarantees that the search below ends: with fewer than 10000 suffixes taken, at
        // least one is free.
        if (taken.size() >= kSuffixes)
            throw ServiceError(409, "name_unavailable",
                               "all " + std::to_string(kSuffixes) +
                                   " suffixes of this name are taken; choose another name");
        // The player keeps the suffix they have when it is free under the new name.
        int suffix = current ? current->second
                             : std::uniform_int_distribution<int>(0, kSuffixes - 1)(random);
        if (taken.count(suffix)) {
            // Starts at a random place and walks upward, wrapping at the end: with 9999 and 0
            // taken, a start at 9999 ends at 1.
            suffix = std::uniform_int_distribution<int>(0, kSuffixes - 1)(random);
            while (taken.count(suffix)) suffix = (suffix + 1) % kSuffixes;
        }
        if (storage_->SetPlayerName(playerId, chosen, suffix)) {
            // Cached entries carry the player's name, and the player may be on any board, so every
            // cache goes.
            for (const auto& board : config_.leaderboards) Invalidate(board.id);
            return FullName({chosen, suffix});
        }
    }
    throw ServiceError(409, "name_unavailable", "this name is in demand; try again");
}

const LeaderboardConfig& Service::Board(const std::string& id) const {
    const LeaderboardConfig* board = config_.Find(id);
    if (!board) throw ServiceError(404, "unknown_leaderboard", "no leaderboard has this id");
    return *board;
}

// Call it after the storage write. Dropped earlier, the cache could be filled again with the old
// rows under the new version and keep them.
void Service::Invalidate(const std::string& boardId) {
    BoardCache& cache = *caches_.find(boardId)->second;
    std::lock_guard guard(cache.lock);
    ++cache.version;
    cache.valid = false;
    cache.top.clear();
    cache.entries.clear();
}

Service::BoardCache& Service::Follow(const LeaderboardConfig& board) {
    BoardCache& cache = *caches_.find(board.id)->second;
    const std::optional<std::uint64_t> revision = storage_->BoardRevision(board);
    // Without a shared revision, only this process's own calls to Invalidate drop the cache.
    if (!revision) return cache;
    std::lock_guard guard(cache.lock);
    // Any difference, not only a rise: a store that was emptied starts counting again.
    if (cache.storeRevision != revision) {
        cache.storeRevision = revision;
        ++cache.version;
        cache.valid = false;
        cache.top.clear();
        cache.entries.clear();
    }
    return cache;
}

std::uint64_t Service::BoardVersion(const std::string& boardId) {
    const LeaderboardConfig* board = config_.Find(boardId);
    // No configured board ever reports 0, since versions start at 1 and only rise.
    if (!board) return 0;
    return Follow(*board).version;
}

Entry Service::Submit(const std::string& playerId, const std::string& boardId, double score) {
    const LeaderboardConfig& board = Board(boardId);
    // NaN needs the isfinite test, because both range comparisons are false for it. A refused
    // score costs no rate-limit token, as the limit comes later.
    if (!std::isfinite(score) || score < board.minScore || score > board.maxScore) {
        std::ostringstream message;
        message << "score must be a number from " << board.minScore << " to " << board.maxScore;
        throw ServiceError(400, "invalid_score", message.str());
    }
    if (const RateLimitConfig& limits = config_.rateLimits; limits.enabled) {
        // Player and board together form the key, so scores on one board do not use up the
        // allowance for another.
        if (int wait = TakeToken(scores_, "score", playerId + "\n" + boardId, limits.scorePerSecond,
                                 limits.scoreBurst))
            throw ServiceError(429, "rate_limited", "too many scores on this leaderboard", wait);
    }
    const SubmitResult result = storage_->SubmitScore(board, playerId, score);
    if (result.changed) Invalidate(boardId);
    return ToEntry(result.entry, storage_->CountAhead(board, result.entry));
}

std::vector<Entry> Service::Scores(const std::string& boardId, int offset, int limit) {
    const LeaderboardConfig& board = Board(boardId);
    std::vector<Entry> entries;
    // Only the first 100 places are cached: offset 90 with limit 10 is served from the cache, with
    // limit 20 it goes to storage.
    if (offset + limit > kMaxPageSize) {
        const auto stored = storage_->TopScores(board, offset, limit);
        for (std::size_t i = 0; i < stored.size(); ++i)
            entries.push_back(ToEntry(stored[i], offset + static_cast<std::int64_t>(i)));
        return entries;
    }
    // Follow takes and releases the cache's lock itself, so it has to run before the lock is taken
    // here.
    BoardCache& cache = Follow(board);
    std::unique_lock guard(cache.lock);
    if (!cache.valid) {
        // The lock is released during the storage read; the version noted here shows afterwards
        // whether the cache was dropped meanwhile.
        const std::uint64_t version = cache.version;
        guard.unlock();
        auto top = storage_->TopScores(board, 0, kMaxPageSize);
        guard.lock();
        // A write that landed meanwhile made this read old: it is used once, never kept.
        if (cache.version == version) {
            cache.top = top;
            cache.valid = true;
        } else {
            guard.unlock();
            for (int i = offset; i < offset + limit && i < static_cast<int>(top.size()); ++i)
                entries.push_back(ToEntry(top[i], i));
            return entries;
        }
    }
    // The cached list starts at rank 0, so an index is also a rank. With 7 entries, offset 5 and
    // limit 10 give ranks 5 and 6.
    for (int i = offset; i < offset + limit && i < static_cast<int>(cache.top.size()); ++i)
        entries.push_back(ToEntry(cache.top[i], i));
    return entries;
}

// Works like Scores, with a version noted before the unlocked read. A player without a score is
// remembered too, so repeated questions about them also skip these reads.
std::optional<Entry> Service::PlayerEntry(const std::string& boardId, const std::string& playerId) {
    const LeaderboardConfig& board = Board(boardId);
    // Every player polls their own rank once a second: between two changes of the board the
    // answer is the same, so it is read once.
    BoardCache& cache = Follow(board);
    std::unique_lock guard(cache.lock);
    if (auto it = cache.entries.find(playerId); it != cache.entries.end()) return it->second;
    const std::uint64_t version = cache.version;
    guard.unlock();
    std::optional<Entry> entry;
    if (auto stored = storage_->PlayerScore(board, playerId))
        entry = ToEntry(*stored, storage_->CountAhead(board, *stored));
    guard.lock();
    if (cache.version == version) {
        if (cache.entries.size() > 100000) cache.entries.clear();
        // If another thread stored the same player first, emplace leaves that entry, which was
        // read under the same version.
        cache.entries.emplace(playerId, entry);
    }
    return entry;
}

}  // namespace qw::services

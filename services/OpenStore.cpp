/*
 * Picks the storage backend by the prefix of the store's name and hands back the opened store; a
 * name with neither prefix throws. The thread count reaches only SQLite, the volatile flag only
 * Redis.
 */
#include "services/OpenStore.h"

#include <stdexcept>

#include "services/RedisStorage.h"
#include "services/SqliteStorage.h"

namespace qw::services {

std::unique_ptr<Storage> OpenStore(const std::string& store, const StoreOptions& options) {
    const std::string sqlite = "sqlite:";
    if (store.compare(0, sqlite.size(), sqlite) == 0) {
        // Everything after the prefix is the path, so "sqlite:data/a.db" opens "data/a.db".
        const std::string path = store.substr(sqlite.size());
        if (path.empty()) throw std::runtime_error("--store sqlite: needs a file, as sqlite:PATH");
        return SqliteStorage::Open(path, options.threads);
    }
    if (store.rfind("redis://", 0) == 0) {
        RedisStorage::Options redis;
        redis.allowVolatile = options.allowVolatile;
        return RedisStorage::Open(RedisAddress::Parse(store), redis);
    }
    // Only the scheme is repeated: the rest of an address may hold a password.
    const auto scheme = store.find("://");
    const std::string shown =
        scheme == std::string::npos ? store : store.substr(0, scheme) + "://...";
    throw std::runtime_error("--store \"" + shown +
                             "\" is neither sqlite:PATH nor redis://HOST:PORT/DB");
}

}  // namespace qw::services

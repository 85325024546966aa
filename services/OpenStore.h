#pragma once

#include <memory>
#include <string>

#include "services/Storage.h"

// The store the server keeps its data in, as `--store` names it: "sqlite:PATH" (one machine,
// the default) or "redis://HOST:PORT/DB" (shared by several server instances).
namespace qw::services {

struct StoreOptions {
    int threads = 4;             // the server's worker threads
    bool allowVolatile = false;  // accept a Redis that could lose acknowledged writes
};

// Opens the store; throws std::runtime_error saying what is wrong with the name or the store.
std::unique_ptr<Storage> OpenStore(const std::string& store, const StoreOptions& options);

}  // namespace qw::services

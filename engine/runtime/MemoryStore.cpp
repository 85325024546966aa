/*
 * Reads and writes typed values in an in-memory map; a read whose key is missing or holds another
 * type gives the caller's default.
 */
#include "engine/runtime/MemoryStore.h"

namespace qw::engine {

std::int32_t MemoryStore::GetInt(std::string_view key, std::int32_t defaultValue) const {
    const auto* v = Find<std::int32_t>(key);
    return v ? *v : defaultValue;
}
float MemoryStore::GetFloat(std::string_view key, float defaultValue) const {
    const auto* v = Find<float>(key);
    return v ? *v : defaultValue;
}
std::string MemoryStore::GetString(std::string_view key, std::string_view defaultValue) const {
    const auto* v = Find<std::string>(key);
    return v ? *v : std::string(defaultValue);
}
void MemoryStore::DeleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it != values_.end()) values_.erase(it);
}
// Looks up by view first, so a key string is built only for a new entry. Overwriting replaces the
// type too: after SetString, GetInt on that key gives its default.
void MemoryStore::Set(std::string_view key, Value value) {
    auto it = values_.find(key);
    if (it == values_.end()) {
        values_.emplace(std::string(key), std::move(value));
    } else {
        it->second = std::move(value);
    }
}
std::vector<SaveStore::Entry> MemoryStore::Entries() const {
    std::vector<Entry> entries;
    for (const auto& [k, v] : values_) entries.push_back({k, v});
    return entries;
}

}  // namespace qw::engine

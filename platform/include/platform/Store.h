#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// The persistent key-value save-data store. Writes are visible to later reads at once; Save()
// makes every change so far durable. Pending changes are also saved at an orderly shutdown.
namespace qw {

class SaveStore {
  public:
    using Value = std::variant<std::int32_t, float, std::string>;
    struct Entry {
        std::string key;
        Value value;
    };

    virtual ~SaveStore() = default;

    // A missing key, or one holding another kind of value, reads as the default.
    virtual std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0) const = 0;
    virtual float GetFloat(std::string_view key, float defaultValue = 0.0f) const = 0;
    virtual std::string GetString(std::string_view key,
                                  std::string_view defaultValue = {}) const = 0;
    virtual void SetInt(std::string_view key, std::int32_t value) = 0;
    virtual void SetFloat(std::string_view key, float value) = 0;
    virtual void SetString(std::string_view key, std::string_view value) = 0;
    virtual bool HasKey(std::string_view key) const = 0;
    virtual void DeleteKey(std::string_view key) = 0;
    virtual void DeleteAll() = 0;
    virtual void Save() = 0;

    // Every key with its value, sorted by key (for diagnostics and scripted sessions).
    virtual std::vector<Entry> Entries() const = 0;
};

// The store the game uses; installed by the engine at start-up.
SaveStore& Store();

}  // namespace qw

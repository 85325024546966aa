/*
 * Keeps each key's value in one map of variants, where the setters share Set and the getters share
 * Find.
 */
#pragma once

#include <map>
#include <string>

#include "platform/Store.h"

// A save store that lives in memory only; the runtime's default until a real store is installed.
namespace qw::engine {

class MemoryStore : public SaveStore {
  public:
    std::int32_t GetInt(std::string_view key, std::int32_t defaultValue) const override;
    float GetFloat(std::string_view key, float defaultValue) const override;
    std::string GetString(std::string_view key, std::string_view defaultValue) const override;
    void SetInt(std::string_view key, std::int32_t value) override { Set(key, value); }
    void SetFloat(std::string_view key, float value) override { Set(key, value); }
    void SetString(std::string_view key, std::string_view value) override {
        Set(key, std::string(value));
    }
    bool HasKey(std::string_view key) const override { return values_.find(key) != values_.end(); }
    void DeleteKey(std::string_view key) override;
    void DeleteAll() override { values_.clear(); }
    // Writes nothing out; it counts the calls, which saves() reports.
    void Save() override { ++saves_; }
    std::vector<Entry> Entries() const override;

    int saves() const { return saves_; }

  private:
    void Set(std::string_view key, Value value);
    // The pointer is null for a missing key and for a value of another type: with the int 3
    // stored, GetFloat gives its default although HasKey is true. It points into the map, so it
    // must not be kept across a change to that entry.
    template <class T>
    const T* Find(std::string_view key) const {
        auto it = values_.find(key);
        return it == values_.end() ? nullptr : std::get_if<T>(&it->second);
    }
    std::map<std::string, Value, std::less<>> values_;
    int saves_ = 0;
};

}  // namespace qw::engine

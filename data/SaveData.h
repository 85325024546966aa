#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "data/SaveKeys.h"

// The one door of the game to the save-data store: typed reads that give the key's default when
// the key is missing, typed writes, has/delete, and the save to disk.
namespace qw {

class SaveData {
  public:
    static std::int32_t Read(const IntKey& key);
    // A stored value that is not a finite number reads as the default, with a warning naming the
    // key, so a damaged save cannot put an endless or NaN time into a game.
    static float Read(const FloatKey& key);
    // True only when the key holds exactly 1.
    static bool Read(const FlagKey& key);
    // The empty string when the key is missing.
    static std::string Read(const StringKey& key);

    static void Write(const IntKey& key, std::int32_t value);
    static void Write(const FloatKey& key, float value);
    // Written as 1 or 0.
    static void Write(const FlagKey& key, bool value);
    static void Write(const StringKey& key, std::string_view value);

    template <class Key>
    static bool Has(const Key& key) {
        return HasName(key.name);
    }
    // A missing key is no error.
    template <class Key>
    static void Delete(const Key& key) {
        DeleteName(key.name);
    }
    static void DeleteAll();
    // Makes every change so far durable.
    static void Save();

  private:
    static bool HasName(std::string_view name);
    static void DeleteName(std::string_view name);
};

}  // namespace qw

/*
 * Maps the typed keys onto the shared store, which is used here with integers, floats and strings
 * only. Integer and float reads check what comes back, because a damaged file can hold values the
 * game would not write. Writes check nothing and leave the disk to Save, so a caller can group
 * several changes before one save.
 */
#include "data/SaveData.h"

#include <cmath>

#include "platform/Format.h"
#include "platform/Log.h"
#include "platform/Store.h"

namespace qw {

// The bound belongs to the key: a stored -5 reads as 0 under PlayerCoins, but comes back unchanged
// under CurrentHealthBarLevel, which leaves neverNegative false.
std::int32_t SaveData::Read(const IntKey& key) {
    const std::int32_t value = Store().GetInt(key.name, key.defaultValue);
    if (value >= 0 || !key.neverNegative) return value;
    // Never written by the game: the save file is damaged there.
    Log::Warning("Save key \"" + key.name + "\" holds " + FormatNumber(value) +
                 ", below zero; using " + FormatNumber(key.defaultValue));
    return key.defaultValue;
}

float SaveData::Read(const FloatKey& key) {
    const float value = Store().GetFloat(key.name, key.defaultValue);
    if (std::isfinite(value)) return value;
    Log::Warning("Save key \"" + key.name + "\" holds no finite number; using its default " +
                 FormatNumber(key.defaultValue));
    return key.defaultValue;
}

bool SaveData::Read(const FlagKey& key) {
    // The fallback 0 makes a missing flag read as false.
    return Store().GetInt(key.name, 0) == 1;
}

std::string SaveData::Read(const StringKey& key) {
    return Store().GetString(key.name, {});
}

void SaveData::Write(const IntKey& key, std::int32_t value) {
    Store().SetInt(key.name, value);
}

void SaveData::Write(const FloatKey& key, float value) {
    Store().SetFloat(key.name, value);
}

void SaveData::Write(const FlagKey& key, bool value) {
    Store().SetInt(key.name, value ? 1 : 0);
}

void SaveData::Write(const StringKey& key, std::string_view value) {
    Store().SetString(key.name, value);
}

void SaveData::DeleteAll() {
    Store().DeleteAll();
}

void SaveData::Save() {
    Store().Save();
}

bool SaveData::HasName(std::string_view name) {
    return Store().HasKey(name);
}

void SaveData::DeleteName(std::string_view name) {
    Store().DeleteKey(name);
}

}  // namespace qw

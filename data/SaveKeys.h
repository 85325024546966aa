#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Store.h"

// Every key of the save-data store, with its kind and the default its reads give. Game code names
// keys only through this header, so each key string is written exactly once.
namespace qw {

enum class SaveKeyKind { Integer, Float, Flag, String };

struct IntKey {
    std::string name;
    std::int32_t defaultValue = 0;
    // The game never stores a value below zero here; one found in the file reads as the default.
    bool neverNegative = false;
};
struct FloatKey {
    std::string name;
    float defaultValue = 0.0f;
};
// Stored as an integer, 1 for true and 0 for false; only exactly 1 reads as true.
struct FlagKey {
    std::string name;
};
// Has no default of its own: its reads are preceded by a has-key test, and a missing key reads
// as the empty string.
struct StringKey {
    std::string name;
};

// One row of the key table, for code that looks at the store as a whole (tests, sessions).
struct SaveKeyInfo {
    std::string name;
    SaveKeyKind kind;
    std::optional<SaveStore::Value> defaultValue;  // empty for a key without a default
};

namespace keys {

// The quiz and the upgrades.
inline const IntKey PlayerCoins{"PlayerCoins", 0, true};
inline const FloatKey TimeInSeconds{"TimeInSeconds", 60.0f};
inline const IntKey CoinBoostAmount{"CoinBoostAmount", 10, true};
inline const FlagKey HasPurchasedCoinBoost{"HasPurchasedCoinBoost"};
inline const IntKey CurrentHealthBarLevel{"CurrentHealthBarLevel", 1};
inline const FlagKey IsSkinPurchased{"IsSkinPurchased"};
inline const FlagKey IsDiscountActive{"IsDiscountActive"};

// Badges.
inline const FlagKey CompleteLV1quizBadgeActivated{"CompleteLV1quizBadgeActivated"};
inline const FlagKey Collect4000CoinBadgeActivated{"Collect4000CoinBadgeActivated"};
inline const FlagKey CompleteQuiz10sBadgeActivated{"CompleteQuiz10sBadgeActivated"};
inline const FlagKey SkinBadgeActivated{"SkinBadgeActivated"};
inline const FlagKey MaxUpgradeBadgeActivated{"MaxUpgradeBadgeActivated"};

// Character skin and player name.
inline const FlagKey Alpha2Unlocked{"Alpha2Unlocked"};
inline const StringKey SavedName{"SavedName"};

// The quiz levels are numbered 1 to 3.
inline constexpr int kFirstLevel = 1;
inline constexpr int kLastLevel = 3;

// The label of a quiz level, "Level 1" to "Level 3": its name on screen and its result key.
std::string LevelLabel(int level);
// The number of correct answers of the last finished game of a level, stored under its label.
// Any label names a key, as the category buttons read the key named by their title.
IntKey LevelResult(std::string label);
inline IntKey LevelResult(int level) {
    return LevelResult(LevelLabel(level));
}
// "Level1Purchased" to "Level3Purchased": the level was bought at the level gate.
FlagKey LevelPurchased(int level);

// Every fixed key of the game, the per-level keys of levels 1 to 3 included, in table order.
const std::vector<SaveKeyInfo>& AllSaveKeys();

}  // namespace keys
}  // namespace qw

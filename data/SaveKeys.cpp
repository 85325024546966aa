/*
 * Builds the per-level keys from a level number and lists the fixed keys in one table. An Info
 * overload for each key type turns a key into a row, taking name and default from the key itself,
 * so a default changed in the header reaches both the reads and the table.
 */
#include "data/SaveKeys.h"

namespace qw::keys {

std::string LevelLabel(int level) {
    return "Level " + std::to_string(level);
}

// neverNegative stays false, so reads return a stored negative result as it is.
IntKey LevelResult(std::string label) {
    return IntKey{std::move(label), 0};
}

FlagKey LevelPurchased(int level) {
    return FlagKey{"Level" + std::to_string(level) + "Purchased"};
}

namespace {
// The default is built in place: moving a whole variant into the optional makes GCC 12 warn of
// an uninitialised string (a false positive under the sanitizers).
template <class T>
SaveKeyInfo WithDefault(const std::string& name, SaveKeyKind kind, T value) {
    SaveKeyInfo info{name, kind, std::nullopt};
    // Naming T selects the variant's alternative by type instead of leaving it to conversion.
    info.defaultValue.emplace(std::in_place_type<T>, value);
    return info;
}
SaveKeyInfo Info(const IntKey& key) {
    return WithDefault(key.name, SaveKeyKind::Integer, key.defaultValue);
}
SaveKeyInfo Info(const FloatKey& key) {
    return WithDefault(key.name, SaveKeyKind::Float, key.defaultValue);
}
// The default is the integer 0, the stored form of false.
SaveKeyInfo Info(const FlagKey& key) {
    return WithDefault(key.name, SaveKeyKind::Flag, std::int32_t{0});
}
SaveKeyInfo Info(const StringKey& key) {
    return {key.name, SaveKeyKind::String, std::nullopt};
}
}  // namespace

const std::vector<SaveKeyInfo>& AllSaveKeys() {
    // Built once, on the first call; later calls return the same vector, 20 rows long.
    static const std::vector<SaveKeyInfo> table = [] {
        std::vector<SaveKeyInfo> t = {
            Info(PlayerCoins),           Info(TimeInSeconds),         Info(CoinBoostAmount),
            Info(HasPurchasedCoinBoost), Info(CurrentHealthBarLevel), Info(IsSkinPurchased),
            Info(IsDiscountActive),
        };
        // The results "Level 1" to "Level 3" come before all the purchases; only the result keys
        // have a space.
        for (int level = kFirstLevel; level <= kLastLevel; ++level)
            t.push_back(Info(LevelResult(level)));
        for (int level = kFirstLevel; level <= kLastLevel; ++level)
            t.push_back(Info(LevelPurchased(level)));
        for (const FlagKey* badge :
             {&CompleteLV1quizBadgeActivated, &Collect4000CoinBadgeActivated,
              &CompleteQuiz10sBadgeActivated, &SkinBadgeActivated, &MaxUpgradeBadgeActivated})
            t.push_back(Info(*badge));
        t.push_back(Info(Alpha2Unlocked));
        t.push_back(Info(SavedName));
        return t;
    }();
    return table;
}

}  // namespace qw::keys

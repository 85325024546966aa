#include "data/SaveKeys.h"

namespace qw::keys {

std::string LevelLabel(int level) {
    return "Level " + std::to_string(level);
}

IntKey LevelResult(std::string label) {
    return IntKey{std::move(label), 0};
}

FlagKey LevelPurchased(int level) {
    return FlagKey{"Level" + std::to_string(level) + "Purchased"};
}

namespace {
SaveKeyInfo Info(const IntKey& key) {
    return {key.name, SaveKeyKind::Integer, SaveStore::Value(key.defaultValue)};
}
SaveKeyInfo Info(const FloatKey& key) {
    return {key.name, SaveKeyKind::Float, SaveStore::Value(key.defaultValue)};
}
SaveKeyInfo Info(const FlagKey& key) {
    return {key.name, SaveKeyKind::Flag, SaveStore::Value(std::int32_t{0})};
}
SaveKeyInfo Info(const StringKey& key) {
    return {key.name, SaveKeyKind::String, std::nullopt};
}
}  // namespace

const std::vector<SaveKeyInfo>& AllSaveKeys() {
    static const std::vector<SaveKeyInfo> table = [] {
        std::vector<SaveKeyInfo> t = {
            Info(PlayerCoins),           Info(TimeInSeconds),         Info(CoinBoostAmount),
            Info(HasPurchasedCoinBoost), Info(CurrentHealthBarLevel), Info(IsSkinPurchased),
            Info(IsDiscountActive),
        };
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

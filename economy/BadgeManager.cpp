/*
 * Works from two tables of the same badges: kBadges ties a scene object to its save key and log
 * lines, and Badges holds the titles the player reads. The address of the save key links a row of
 * one to a row of the other. The saved flag is the lasting record: the first frame shows badges
 * from it, an award sets it, and a reset clears it.
 */
#include "economy/BadgeManager.h"

#include "data/SaveData.h"
#include "economy/BadgeToast.h"
#include "economy/SceneRefs.h"
#include "platform/Log.h"

namespace qw {

// Each row holds a pointer to a member, resolved with this->*, so the static table needs no
// particular manager. The row order must match BadgeIndex below.
const BadgeManager::Badge BadgeManager::kBadges[5] = {
    {&BadgeManager::skinBadge, &keys::SkinBadgeActivated, "SkinBadge is not assigned.",
     "Skin badge activated."},
    {&BadgeManager::maxUpgradeBadge, &keys::MaxUpgradeBadgeActivated,
     "MaxUpgradeBadge is not assigned.", "Max Upgrade badge activated."},
    {&BadgeManager::completeQuiz10sBadge, &keys::CompleteQuiz10sBadgeActivated,
     "CompleteQuiz10sBadge is not assigned.", "CompleteQuiz10s badge activated."},
    {&BadgeManager::collect4000coinBadge, &keys::Collect4000CoinBadgeActivated,
     "Collect4000CoinBadge is not assigned.", "Collect 4000 Coin badge activated."},
    {&BadgeManager::completeLV1quizBadge, &keys::CompleteLV1quizBadgeActivated,
     "CompleteLV1quizBadge is not assigned.", "Complete LV1 Quiz badge activated."},
};

// The order differs from kBadges, so an index into one table is wrong for the other: the skin
// badge is row 0 there and row 3 here.
const std::array<BadgeManager::BadgeInfo, BadgeManager::kBadgeCount>& BadgeManager::Badges() {
    static const std::array<BadgeInfo, kBadgeCount> badges = {{
        {&keys::CompleteLV1quizBadgeActivated, "Level 1 quiz completed", nullptr},
        {&keys::Collect4000CoinBadgeActivated, "4000 coins collected", nullptr},
        {&keys::CompleteQuiz10sBadgeActivated, "A quiz completed within 10 seconds", nullptr},
        {&keys::SkinBadgeActivated, "New skin bought", "Buy the new skin in the shop."},
        {&keys::MaxUpgradeBadgeActivated, "Health at its top",
         "Raise max health to 6 in the shop, then press it once more."},
    }};
    return badges;
}

namespace {
// Positions in kBadges. Moving a row without moving its name here would make the Activate methods
// award a different badge.
enum BadgeIndex { kSkin, kMaxUpgrade, kCompleteQuiz10s, kCollect4000Coin, kCompleteLV1quiz };
}  // namespace

void BadgeManager::OnFirstFrame() {
    // Badges not earned keep the visibility the scene gave them.
    for (const Badge& badge : kBadges)
        if (SaveData::Read(*badge.key)) SetShown(this->*badge.object, true);
}

void BadgeManager::Activate(const Badge& badge) {
    const Ref<SceneObject>& object = this->*badge.object;
    // Without its scene object a badge is not recorded either, since this returns before the
    // write.
    if (!Exists(object)) {
        Log::Warning(badge.missingWarning);
        return;
    }
    // Must be read before the write below, after which every award would look like a repeat.
    const bool earnedBefore = SaveData::Read(*badge.key);
    object->SetActive(true);
    SaveData::Write(*badge.key, true);
    SaveData::Save();
    Log::Info(badge.awardLine);
    // A repeated award still shows, saves and logs, but raises no toast.
    if (!earnedBefore && toast)
        for (const BadgeInfo& info : Badges())
            if (info.key == badge.key) toast->Show(info.title);
}

void BadgeManager::ActivateCompleteLV1quizBadge() {
    Activate(kBadges[kCompleteLV1quiz]);
}
void BadgeManager::ActivateCollect4000CoinBadge() {
    Activate(kBadges[kCollect4000Coin]);
}
void BadgeManager::ActivateCompleteQuiz10sBadge() {
    Activate(kBadges[kCompleteQuiz10s]);
}
void BadgeManager::ActivateSkinBadge() {
    Activate(kBadges[kSkin]);
}
void BadgeManager::ActivateMaxUpgradeBadge() {
    Activate(kBadges[kMaxUpgrade]);
}

// With the flags cleared, the next award of a badge counts as its first and raises the toast
// again.
void BadgeManager::ResetBadgeData() {
    for (const Badge& badge : kBadges) SaveData::Write(*badge.key, false);
    SaveData::Save();
    for (const Badge& badge : kBadges) SetShown(this->*badge.object, false);
    Log::Info("Badge data reset.");
}

}  // namespace qw

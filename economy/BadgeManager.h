#pragma once

#include <array>

#include "data/SaveKeys.h"
#include "economy/BadgeToast.h"
#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/SceneObject.h"

namespace qw {

// The five achievement badges: shows the earned ones when the scene starts, awards one on
// request (shows it and records it) and clears all five on request.
class BadgeManager : public Component {
  public:
    static constexpr int kBadgeCount = 5;
    // A badge as the player reads of it: its name, and how to earn it for the badges the game
    // awards (nullptr for those nothing in the game awards).
    struct BadgeInfo {
        const FlagKey* key;
        const char* title;
        const char* howToEarn;
    };
    // In the order the HUD and the gallery show them.
    static const std::array<BadgeInfo, kBadgeCount>& Badges();

    Ref<SceneObject> completeQuiz10sBadge;
    Ref<SceneObject> collect4000coinBadge;
    Ref<SceneObject> skinBadge;
    Ref<SceneObject> completeLV1quizBadge;
    Ref<SceneObject> maxUpgradeBadge;
    // Tells of a badge the first time it is earned; optional.
    Ref<BadgeToast> toast;

    void ActivateCompleteLV1quizBadge();
    void ActivateCollect4000CoinBadge();
    void ActivateCompleteQuiz10sBadge();
    void ActivateSkinBadge();
    void ActivateMaxUpgradeBadge();
    void ResetBadgeData();

    void OnFirstFrame() override;

  private:
    struct Badge {
        Ref<SceneObject> BadgeManager::*object;
        const FlagKey* key;
        const char* missingWarning;
        const char* awardLine;
    };
    // The badges in the order their keys are read at start and cleared by the reset.
    static const Badge kBadges[5];
    void Activate(const Badge& badge);
};

}  // namespace qw

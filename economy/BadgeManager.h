#pragma once

#include "data/SaveKeys.h"
#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/SceneObject.h"

namespace qw {

// The five achievement badges: shows the earned ones when the scene starts, awards one on
// request (shows it and records it) and clears all five on request.
class BadgeManager : public Component {
  public:
    Ref<SceneObject> completeQuiz10sBadge;
    Ref<SceneObject> collect4000coinBadge;
    Ref<SceneObject> skinBadge;
    Ref<SceneObject> completeLV1quizBadge;
    Ref<SceneObject> maxUpgradeBadge;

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

#pragma once

#include "platform/Component.h"

namespace qw {

// Publishes the position of its object, with a radius and a strength, to the foliage shaders
// every frame, so grass and bushes bend around it.
class FoliageInteractor : public Component {
  public:
    // 0..10.
    float interactRadius = 2;
    // 0..200.
    float interactStrength = 10;

    void OnFrame() override;

    // The global shader values the foliage reads.
    static constexpr const char* kStrength = "_InteractionStrength";
    static constexpr const char* kRadius = "_InteractionRadius";
    static constexpr const char* kActorPosition = "_ActorPosition";
};

}  // namespace qw

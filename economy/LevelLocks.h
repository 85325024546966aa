#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/SceneObject.h"
#include "platform/Ui.h"

namespace qw {

// The quiz panel's view of the levels bought at the gate: a level's start button shows only once
// its "LevelNPurchased" key is 1; until then a lock with the price in coins and where to buy it
// takes its place. It reads the keys each time its object (the quiz panel) is shown, so a level
// bought at the gate is open the next time the panel opens. The buttons keep their wiring; the view
// only shows and hides them.
class LevelLocks : public Component {
  public:
    struct Level {
        int level = 0;  // 1 to 3
        std::int32_t price = 0;
        Ref<SceneObject> button;
        Ref<SceneObject> lock;
        Ref<TextLabel> priceText;
    };
    std::vector<Level> levels;

    // The words under a lock's price.
    static constexpr const char* kWhereToBuy = "Buy at the gate";

    void OnEnabled() override { Refresh(); }
    void Refresh();
};

}  // namespace qw

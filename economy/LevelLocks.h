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
// its "LevelNPurchased" key is 1; until then a lock with the price and where to buy takes its
// place. It reads the keys each time its object (the quiz panel) is shown, so a level bought at
// the gate is open the next time the panel opens. The buttons keep their wiring; the view only
// shows and hides them.
class LevelLocks : public Component {
  public:
    struct Level {
        int level = 0;  // 1 to 3
        std::int32_t price = 0;
        Ref<SceneObject> button;
        Ref<SceneObject> lock;
        Ref<TextLabel> lockText;
    };
    std::vector<Level> levels;

    // The lock's words for a level of `price` coins (its place says which level).
    static std::string LockText(std::int32_t price);

    void OnEnabled() override { Refresh(); }
    void Refresh();
};

}  // namespace qw

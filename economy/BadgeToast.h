#pragma once

#include <string>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Routine.h"
#include "platform/SceneObject.h"
#include "platform/Ui.h"

namespace qw {

// A short notice when a badge is earned: "Badge earned: " and the badge's name, for a few
// seconds of game time. A badge earned while one shows replaces it and starts its time again.
class BadgeToast : public Component {
  public:
    Ref<SceneObject> toast;
    Ref<TextLabel> text;

    static constexpr float kSeconds = 2.5f;
    static std::string Text(const std::string& badge) { return "Badge earned: " + badge; }

    void Show(const std::string& badge);

    void OnFirstFrame() override;

  private:
    Routine HideLater(unsigned shown);
    unsigned shows_ = 0;
};

}  // namespace qw

#pragma once

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/SceneObject.h"
#include "platform/Ui.h"

namespace qw {

// Keeps the name screen's field and confirm button from taking input while the introduction
// over it is still shown: a tap that turns the introduction's page must not also confirm a name.
// Until then the screen is no modal panel either (a UiModal on its object), so it lies under the
// introduction; afterwards it takes every press but the pause button's.
class NameEntryGate : public Component {
  public:
    Ref<SceneObject> introduction;  // the dialog frame; no gate without one
    Ref<InputField> inputField;
    Ref<Button> confirmButton;

    // Also when the screen is shown: its first frame may come after the frame that draws it.
    void OnEnabled() override { Apply(); }
    void OnFirstFrame() override { Apply(); }
    // Late, so an introduction that ended in this frame's hooks opens the entry for the next
    // frame's input.
    void OnLateFrame() override { Apply(); }

  private:
    void Apply();
};

}  // namespace qw

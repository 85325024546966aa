#pragma once

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Ui.h"

namespace qw {

// The pause panel's sound setting: two buttons turn the master volume down and up in steps of
// a tenth, and the label shows it as "Sound: 70%".
class VolumeControl : public Component {
  public:
    Ref<TextLabel> volumeText;
    static constexpr float kStep = 0.1f;

    // Shows the volume as it is whenever the panel opens.
    void OnEnabled() override;
    void Louder();
    void Quieter();

  private:
    void Change(float by);
    void Show();
};

}  // namespace qw

#pragma once

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Ui.h"

namespace qw {

// Leaves the pictures and texts of its object and of everything under it undrawn while a shown
// modal panel stands in front of it: a control that takes no input then (the on-screen joystick)
// shows neither through the dimmed layer nor between the panel's own controls, and a label that
// would peek out from under a panel (the registered name) goes with it. Only the drawing goes;
// whether the objects are shown stays with whoever shows and hides them.
class HiddenBehindModal : public Component {
  public:
    // Also undrawn while the object's own label says nothing: a name's pill before there is a
    // name to show in it.
    bool whileTextEmpty = false;

    bool hidden() const noexcept { return hidden_; }

    // After the frame's presses, which may open or close a panel, and before it is drawn.
    void OnLateFrame() override;
    void OnDisabled() override;

  private:
    void SetHidden(bool hidden);
    bool hidden_ = false;
    // The object's label as last found: the first TextLabel stays the first until it goes.
    Ref<TextLabel> label_;
};

}  // namespace qw

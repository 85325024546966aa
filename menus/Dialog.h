#pragma once

#include <cstdint>

#include "menus/NPCDialog.h"
#include "platform/Component.h"
#include "platform/Physics3D.h"
#include "platform/Ref.h"
#include "platform/SceneObject.h"
#include "world/PlayerController.h"

namespace qw {

// The two-page introduction of a character, shown when the scene starts with the joystick
// hidden. Each pointer press (anywhere, also on a button) turns a page; after the second one the
// player gets control and the joystick back, the character's volume and NPCDialog are switched
// off, and the store page of the dialog link opens in the system browser.
class Dialog : public Component {
  public:
    Ref<SceneObject> Dialog1;
    Ref<SceneObject> Dialog2;
    Ref<SceneObject> UIDialog;
    Ref<qw::PlayerController> playerController;
    Ref<Collider3D> NPCBapakCollider;
    Ref<NPCDialog> ncpdialog;
    Ref<SceneObject> UIInteractBapak;
    Ref<SceneObject> joystik;

    void OnFirstFrame() override;
    void OnFrame() override;
    // Back to the first page with the player stopped and the character's volume and NPCDialog on
    // again; the joystick keeps its visibility.
    void ResetDialog();

    std::int32_t step() const noexcept { return dialogStep; }

  private:
    std::int32_t dialogStep = 0;
};

}  // namespace qw

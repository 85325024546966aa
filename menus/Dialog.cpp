/*
 * Steps through the pages by dialogStep: 0 and 1 each wait for a press, and 2 ignores presses
 * until ResetDialog returns it to 0.
 */
#include "menus/Dialog.h"

#include "menus/Links.h"
#include "platform/Input.h"
#include "platform/Network.h"

namespace qw {

// Leaves UIDialog and playerController as they were; in this class only ResetDialog disables the
// player.
void Dialog::OnFirstFrame() {
    joystik->SetActive(false);
    Dialog1->SetActive(true);
    Dialog2->SetActive(false);
}

void Dialog::OnFrame() {
    if (!Input::GetPointerDown()) return;
    switch (dialogStep) {
        case 0:
            Dialog1->SetActive(false);
            Dialog2->SetActive(true);
            dialogStep = 1;
            break;
        case 1:
            Dialog2->SetActive(false);
            UIDialog->SetActive(false);
            playerController->SetEnabled(true);
            NPCBapakCollider->SetEnabled(false);
            ncpdialog->SetEnabled(false);
            UIInteractBapak->SetActive(false);
            // Later presses now reach the default case, so the link opens once per run through the
            // pages.
            dialogStep = 2;
            joystik->SetActive(true);
            Browser::OpenLinkSetting(links::kDialogStore);
            break;
        default:
            break;
    }
}

void Dialog::ResetDialog() {
    dialogStep = 0;
    Dialog1->SetActive(true);
    Dialog2->SetActive(false);
    UIDialog->SetActive(true);
    playerController->SetEnabled(false);
    NPCBapakCollider->SetEnabled(true);
    ncpdialog->SetEnabled(true);
    UIInteractBapak->SetActive(true);
}

}  // namespace qw

/*
 * Works out afresh on each call whether name entry is open: it is without an introduction or once
 * that is inactive.
 */
#include "online/NameEntryGate.h"

namespace qw {

void NameEntryGate::Apply() {
    const SceneObject* shown = introduction.get();
    const bool open = !shown || !shown->activeInScene();
    if (InputField* field = inputField.get()) field->SetInteractable(open);
    if (Button* button = confirmButton.get()) button->SetInteractable(open);
    if (UiModal* modal = GetComponent<UiModal>()) modal->SetEnabled(open);
}

}  // namespace qw

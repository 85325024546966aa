/*
 * Hides the panel at the start, then shows or hides it from the two button handlers, which neither
 * act nor log when the panel does not exist.
 */
#include "economy/ButtonGalery.h"

#include "economy/SceneRefs.h"
#include "platform/Log.h"

namespace qw {

void ButtonGalery::OnFirstFrame() {
    SetShown(GaleryCanvas, false);
}

void ButtonGalery::OnButtonClick() {
    if (!Exists(GaleryCanvas)) return;
    GaleryCanvas->SetActive(true);
    Log::Info("Shop Canvas displayed.");
}

void ButtonGalery::OnBackButtonClick() {
    if (!Exists(GaleryCanvas)) return;
    GaleryCanvas->SetActive(false);
    Log::Info("Shop and all elements are hidden.");
}

}  // namespace qw

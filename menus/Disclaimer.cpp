/*
 * Swaps two canvases: the first frame shows one and schedules ShowMenu, which reverses both.
 */
#include "menus/Disclaimer.h"

namespace qw {

void Disclaimer::OnFirstFrame() {
    disclaimerCanvas->SetActive(true);
    menuCanvas->SetActive(false);
    Invoke(QW_METHOD(ShowMenu), delayTime);
}

void Disclaimer::ShowMenu() {
    disclaimerCanvas->SetActive(false);
    menuCanvas->SetActive(true);
}

}  // namespace qw

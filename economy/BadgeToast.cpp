#include "economy/BadgeToast.h"

namespace qw {

void BadgeToast::OnFirstFrame() {
    // Shown only by an award, never by the scene's start.
    if (toast && shows_ == 0) toast->SetActive(false);
}

void BadgeToast::Show(const std::string& badge) {
    if (text) text->SetText(Text(badge));
    if (toast) toast->SetActive(true);
    StartRoutine(HideLater(++shows_), "HideLater");
}

Routine BadgeToast::HideLater(unsigned shown) {
    co_await WaitSeconds(kSeconds);
    if (shown == shows_ && toast) toast->SetActive(false);
}

}  // namespace qw

/*
 * Refresh reads skin ownership from the switcher and badge flags from the save store, turns each
 * into a caption through the two static text builders, and passes caption and lock state to Show.
 * No state is kept between calls, so a change appears on the next refresh.
 */
#include "economy/GalleryView.h"

#include "data/SaveData.h"
#include "economy/ShopButton.h"
#include "platform/Format.h"
#include "platform/Sprites.h"

namespace qw {

namespace {
// The text is compared first, so a refresh in every frame sets a label only when its words differ.
void Show(const GalleryView::Row& row, const std::string& text, bool unlocked) {
    if (row.text && row.text->text() != text) row.text->SetText(text);
    if (row.picture) row.picture->SetColor(unlocked ? Color::White() : GalleryView::kLockedTint);
}
}  // namespace

std::string GalleryView::SkinText(int skin, bool owned, bool worn) {
    const std::string name = skin == 0 ? "First skin" : "New skin";
    if (worn) return name + ": worn";
    if (owned) return name + ": owned";
    return name + ": locked, " + FormatNumber(ShopButton::kSkinPrice) + " coins in the shop";
}

std::string GalleryView::BadgeText(const BadgeManager::BadgeInfo& badge, bool earned) {
    if (earned) return std::string(badge.title) + ": earned";
    std::string text = std::string(badge.title) + ": locked";
    if (badge.howToEarn) text += std::string("\n") + badge.howToEarn;
    return text;
}

void GalleryView::Refresh() {
    bool alpha2 = false, wearsAlpha2 = false;
    // Without a switcher both flags stay false: the first skin reads as worn and the second as
    // locked.
    if (const CharacterSwitcher* s = characterSwitcher.get()) {
        alpha2 = s->isAlpha2Unlocked;
        wearsAlpha2 = s->currentAnimator && s->animator2 &&
                      s->currentAnimator->controller() == s->animator2->controller();
    }
    Show(skins[0], SkinText(0, true, !wearsAlpha2), true);
    Show(skins[1], SkinText(1, alpha2, wearsAlpha2), alpha2);
    const auto& infos = BadgeManager::Badges();
    // Stopping at the shorter list keeps both indexes in range.
    for (std::size_t i = 0; i < badges.size() && i < infos.size(); ++i) {
        const bool earned = SaveData::Read(*infos[i].key);
        Show(badges[i], BadgeText(infos[i], earned), earned);
    }
}

}  // namespace qw

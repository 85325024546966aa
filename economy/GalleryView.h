#pragma once

#include <array>
#include <string>

#include "economy/BadgeManager.h"
#include "economy/CharacterSwitcher.h"
#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Ui.h"

namespace qw {

// The gallery panel's contents: the two skins (worn, owned, or locked with the shop's price) and
// the five badges (earned or locked; how to earn one is said only for the badges the game
// awards, so a badge nothing awards makes no promise). It reads the skin switcher and the badge
// keys each frame while the panel is shown.
class GalleryView : public Component {
  public:
    struct Row {
        Ref<Image> picture;
        Ref<TextLabel> text;
    };
    Ref<CharacterSwitcher> characterSwitcher;
    std::array<Row, 2> skins;  // the starting skin, then the one the shop sells
    std::array<Row, BadgeManager::kBadgeCount> badges;  // in BadgeManager::Badges() order

    static std::string SkinText(int skin, bool owned, bool worn);
    static std::string BadgeText(const BadgeManager::BadgeInfo& badge, bool earned);
    static constexpr Color kLockedTint{0.30f, 0.30f, 0.36f, 0.85f};

    void OnEnabled() override { Refresh(); }
    void OnFrame() override { Refresh(); }
    void Refresh();
};

}  // namespace qw

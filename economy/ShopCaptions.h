#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "economy/ShopButton.h"
#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Ui.h"

namespace qw {

// Writes the shop's purchase buttons as the player would read them now: the current value against
// its limit and the price to pay (with the skin's discount), or that an upgrade is bought out or
// the skin owned. A button whose price the balance cannot pay looks dimmed but stays pressable,
// so the shop's own not-enough notice still shows.
class ShopCaptions : public Component {
  public:
    struct Entry {
        Ref<Button> button;
        Ref<TextLabel> caption;
        Color tint =
            Color::White();  // its image's colour when affordable, taken on the first frame
    };
    Ref<ShopButton> shop;
    Entry health, coinBoost, timer, skin;

    // The caption of each button for the given values.
    static std::string HealthCaption(std::int32_t level, std::int32_t price);
    static std::string CoinBoostCaption(std::int32_t amount, std::int32_t price);
    static std::string TimerCaption(float seconds, std::int32_t price);
    static std::string SkinCaption(bool owned, std::int32_t price);

    void OnFirstFrame() override;
    void OnFrame() override;

  private:
    // What the captions and tints were made from: written again only when it changes, so a frame
    // of an unchanged shop formats no text.
    struct Shown {
        std::int32_t healthLevel, coinBoost, coins, healthPrice, boostPrice, timerPrice;
        float seconds;
        bool skinOwned;
        bool operator==(const Shown&) const = default;
    };
    void Show(const Entry& entry, const std::string& caption, bool affordable) const;
    std::optional<Shown> shown_;
};

}  // namespace qw

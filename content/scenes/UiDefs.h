#pragma once

#include <cmath>
#include <optional>

#include "platform/Types.h"
#include "platform/UiLayout.h"

// The look and place of a UI object, handed to the builder that makes it, so no object of a
// scene exists without its layout.
namespace qw::island {

// A picture of the art folder; `border` > 0 makes it a 9-slice panel.
struct Picture {
    const char* file = nullptr;
    int width = 0, height = 0, border = 0;
};

// An object's image: its picture tinted by `tint`, or, when the art has no such picture, `plain`.
struct Look {
    std::optional<Picture> picture;
    Color tint = Color::White();
    Color plain = Color::White();
};

// The text of a label; without a colour the label keeps the one it was made with.
struct TextDef {
    float size = 28;
    TextAlign align = TextAlign::Center;
    bool bold = false;
    std::optional<Color> color;
    // The size on a portrait screen, when it differs.
    std::optional<float> portraitSize = std::nullopt;
    // The most the text scale enlarges it: for a panel that holds no more on the smallest
    // screens (its texts are long and it has the screen's height already); and the most on a
    // landscape screen, whose reference is only 720 pixels tall.
    float maxScale = 1.5f;
    float landscapeMaxScale = 1.5f;
    // Reference pixels kept between the box and the text; without it, a label drawn on a box of
    // its own (a pill, a button's caption) keeps TextStyle::kBoxPadding and one on a panel none.
    std::optional<Vector2> padding = std::nullopt;
};

struct UiDef {
    UiPlacement place = UiPlacement::Fill();
    std::optional<Look> image;
    std::optional<TextDef> text;
    // A modal panel: while shown, presses on what lies behind it do nothing and it is dimmed.
    bool modal = false;
    // Its buttons stay pressable over any modal panel.
    bool aboveModal = false;
    // The place on a portrait screen (the canvas's portrait reference), when it differs.
    std::optional<UiPlacement> portrait = std::nullopt;
    // A scroll view: its children scroll inside this part of its rectangle, on a portrait screen
    // inside `portraitScroll` when that is given.
    std::optional<UiPlacement> scroll = std::nullopt, portraitScroll = std::nullopt;
    // It keeps its place over the scroll view it is in (a panel's title, its buttons).
    bool pinned = false;
};

// A button: its box with its picture, and the caption on its child "Text".
struct ButtonDef {
    UiDef box;
    TextDef caption;
};

// `def` with its place, and its text size when given, on a portrait screen.
inline UiDef Portrait(UiDef def, const UiPlacement& place,
                      std::optional<float> textSize = std::nullopt) {
    def.portrait = place;
    if (def.text && textSize) def.text->portraitSize = textSize;
    return def;
}
inline ButtonDef Portrait(ButtonDef def, const UiPlacement& place,
                          std::optional<float> captionSize = std::nullopt) {
    def.box.portrait = place;
    if (captionSize) def.caption.portraitSize = captionSize;
    return def;
}

// The interface art every scene shares; the plain colours stand in for the pictures when there
// is no art.
inline constexpr Color kInk{0.18f, 0.14f, 0.25f, 1};
inline constexpr Color kGold{1.0f, 0.84f, 0.36f, 1};
inline constexpr Picture kPanelPicture{"ui/panel.png", 96, 96, 24};
inline constexpr Picture kDarkPanelPicture{"ui/panel_dark.png", 96, 96, 24};
inline constexpr Picture kButtonPicture{"ui/button_normal.png", 128, 64, 24};
inline const Look kLightPanelLook{kPanelPicture, Color::White(), {0.99f, 0.96f, 0.88f, 1}};
inline const Look kDarkPanelLook{kDarkPanelPicture, Color::White(), {0.17f, 0.22f, 0.33f, 0.92f}};
inline const Look kButtonLook{kButtonPicture, Color::White(), {0.30f, 0.71f, 0.91f, 1}};

// The setting "ui.text_scale", from 1 to 1.5: every text of the interface is drawn that many times
// the size its layout gives it, and the layouts grow the boxes that hold text to match. A bad
// value is a start-up fault and 1 holds.
float TextScale();

// The height a box needs for `lines` lines of text of `size` reference pixels drawn at the text
// scale `scale`: the interface's font sets its lines 1.17 of their size apart; two pixels spare.
inline float TextHeight(float size, float scale, int lines = 1) {
    return std::ceil(1.17f * size * scale * static_cast<float>(lines)) + 2;
}

// The smallest text and touch target a phone needs, in reference pixels of a canvas whose short
// side is 720 pixels (both island references): 16 and 48 pixels on a 360-pixel-wide screen.
inline constexpr float kMinTextSize = 32;
inline constexpr float kMinTouchSize = 96;
// What stays clear along the screen's edges (rounded corners, notches, the system's bars).
inline constexpr float kSafeMargin = 24;

// A box of `size` at `position` from the `anchor` point of its parent.
constexpr UiPlacement At(float ax, float ay, float x, float y, float w, float h) {
    return UiPlacement::At({ax, ay}, {x, y}, {w, h});
}

}  // namespace qw::island

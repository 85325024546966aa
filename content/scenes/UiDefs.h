#pragma once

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
};

struct UiDef {
    UiPlacement place = UiPlacement::Fill();
    std::optional<Look> image;
    std::optional<TextDef> text;
};

// A button: its box with its picture, and the caption on its child "Text".
struct ButtonDef {
    UiDef box;
    TextDef caption;
};

}  // namespace qw::island

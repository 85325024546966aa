#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/SceneObject.h"
#include "platform/UiLayout.h"

// What the UI's layout makes of an object on the surface it is drawn on now: a window's drawable
// size, or in a headless run the size the run was given (1280 × 720 unless it says otherwise).
// A headless run lays out the same rectangles and sets text in the same fonts as the window, so
// game code can size what it shows to what a box holds on either.
namespace qw {

// An object's box in reference pixels of its canvas (the canvas's top left at 0, 0), whether it
// is shown or not, and whether its canvas is laid out upright.
struct UiBox {
    ScreenRect rect;
    // Where a label's text is set in it: `rect` less the padding of the object's text style.
    ScreenRect text;
    bool portrait = false;
    // Surface pixels per reference pixel.
    float scale = 1;
};

// Whether `object` is the root of a UI tree: a root object with a UiCanvas, or one named
// "Canvas".
bool IsUiCanvas(const SceneObject& object);

// Missing when the object is not in a UI tree (no canvas above it).
std::optional<UiBox> LaidOutBox(const SceneObject& object);

// How a text sits in the box of a label: the lines it takes there and the lines the box holds,
// inside the padding of the object's text style and in its style (its portrait size on an upright
// canvas).
struct TextFit {
    int lines = 0;
    int capacity = 0;
    // Reference pixels of one line, and from one line's top to the next one's: n lines take
    // height + (n - 1) × lineSkip.
    float lineHeight = 0, lineSkip = 0;
    // Reference pixels the text keeps clear of the box's top and of its bottom.
    float padding = 0;

    float HeightOf(int n) const { return n <= 0 ? 0 : lineHeight + lineSkip * (n - 1); }
    // The height of a box that holds n lines inside its padding.
    float BoxHeightOf(int n) const { return HeightOf(n) + 2 * padding; }
    bool fits() const { return lines <= capacity; }
};

// `text` (colour mark-up is not drawn, so it does not count) set as the label of `object` sets it,
// at `fontSize` reference pixels instead of its style's when given, in a box of the object's width
// or `width` reference pixels, less the style's padding. Missing when the object is not in a UI
// tree or the fonts cannot be loaded (`error`, when given, then says why).
std::optional<TextFit> MeasureText(const SceneObject& object, std::string_view text,
                                   std::optional<float> fontSize = std::nullopt,
                                   std::optional<float> width = std::nullopt,
                                   std::string* error = nullptr);

}  // namespace qw

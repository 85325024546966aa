#pragma once

#include "engine/window/UiRenderer.h"
#include "engine/window/UiTree.h"
#include "platform/Ref.h"
#include "platform/Ui.h"

// Draws a laid-out UI tree: each object's image, input field text and label, in tree order, with
// the looks of the player's interaction (hovered and pressed buttons, the focused field's caret).
namespace qw::engine {

struct UiLooks {
    Ref<Button> hovered;
    Ref<Button> pressed;
    Ref<InputField> focused;
    bool caretShown = false;
    // Every text is drawn this many times its size (the setting "ui.text_scale").
    float textScale = 1;
};

// The setting "ui.text_scale": 1 (as laid out) to 1.5; a bad value is a start-up fault and 1
// holds.
float TextScaleSetting();

// A button's image colour for its state: dimmed while it cannot be pressed, darker when hovered,
// darker still while held down.
Color ButtonTint(const Button& button, const UiLooks& looks, Color color);

void PaintUi(const UiTree& tree, const UiLooks& looks, UiRenderer& renderer);

}  // namespace qw::engine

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
};

// A button's image colour for its state: dimmed while it cannot be pressed, darker when hovered,
// darker still while held down.
Color ButtonTint(const Button& button, const UiLooks& looks, Color color);

void PaintUi(const UiTree& tree, const UiLooks& looks, UiRenderer& renderer);

}  // namespace qw::engine

#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "engine/window/Font.h"
#include "platform/Types.h"
#include "platform/Ui.h"
#include "platform/UiLayout.h"

// Lays text out in a rectangle: UTF-8 decoding, colour runs, line breaks, word wrap at spaces
// (a word longer than the line breaks between characters), alignment.
namespace qw::engine {

// One glyph's cell: `x`, `y` its top left in pixels.
struct PlacedGlyph {
    char32_t codepoint;
    Color color;
    float x, y;
};

struct TextLayoutResult {
    std::vector<PlacedGlyph> glyphs;
    // Where a caret after the last character goes: the top of its line.
    Vector2 caret;
    float lineHeight = 0;
    int lines = 1;  // with the empty ones a line break leaves
};

TextLayoutResult LayOutText(const std::vector<TextRun>& runs, Font& font, const ScreenRect& box,
                            TextAlign align, bool wrap);
// How wide `text` is set on one line by LayOutText, in pixels of `font`.
float OneLineWidth(std::string_view text, Font& font);

// The code point starting at `text[i]`, advancing `i` past it; a malformed sequence reads as
// U+FFFD and advances one byte.
char32_t NextCodepoint(std::string_view text, std::size_t& i);
// Where the last code point of `text` starts (0 for empty text).
std::size_t LastCodepointStart(std::string_view text);

}  // namespace qw::engine

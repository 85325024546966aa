/*
 * Sets text in two passes: the first sorts characters into lines with pen positions counted from
 * each line's start, and the second, once the line widths and the number of lines are known,
 * shifts those lines to their place in the box. Characters wait in a pending word, and the spaces
 * before it in a second list, until the word ends, because only then is it known whether both fit.
 * OneLineWidth repeats the advance and kerning rules without building lines, so a change to those
 * rules belongs in both.
 */
#include "engine/window/TextLayout.h"

#include <algorithm>
#include <cmath>

namespace qw::engine {

// Needs `i` to be less than `text.size()`, since the lead byte is read before any check.
char32_t NextCodepoint(std::string_view text, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    int length = 0;
    char32_t cp = 0;
    if (lead < 0x80) {
        ++i;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, cp = lead & 0x07;
    } else {
        ++i;
        return U'\uFFFD';
    }
    // A sequence cut off by the end of the text gives up its lead byte only, so E2 82 at the end
    // reads as two U+FFFD.
    if (i + length > text.size()) {
        ++i;
        return U'\uFFFD';
    }
    for (int k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            ++i;
            return U'\uFFFD';
        }
        // Each continuation byte adds six low bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    i += length;
    return cp;
}

std::size_t LastCodepointStart(std::string_view text) {
    if (text.empty()) return 0;
    std::size_t i = text.size() - 1;
    // Step back over continuation bytes, at most three of them.
    for (int k = 0; k < 3 && i > 0 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80; ++k)
        --i;
    return i;
}

namespace {
struct Item {
    // A tab is stored as a space here, so later steps test for one character only.
    char32_t codepoint;
    Color color;
    int advance;
    int minX;
};
struct Line {
    std::vector<std::pair<Item, float>> glyphs;  // with pen x from the line start
    float width = 0;
};

// The only places a line may wrap between words; a no-break space (U+00A0) counts as part of its
// word.
bool IsSpace(char32_t c) {
    return c == U' ' || c == U'\t';
}
}  // namespace

TextLayoutResult LayOutText(const std::vector<TextRun>& runs, Font& font, const ScreenRect& box,
                            TextAlign align, bool wrap) {
    std::vector<Line> lines(1);
    const float maxWidth = box.width;

    // `spaces` come before `word` in the text, so they have to be placed first.
    std::vector<Item> word, spaces;
    auto place = [&](const Item& item) {
        Line& line = lines.back();
        line.glyphs.push_back({item, line.width});
        line.width += static_cast<float>(item.advance);
    };
    auto widthOf = [](const std::vector<Item>& items) {
        float w = 0;
        for (const Item& i : items) w += static_cast<float>(i.advance);
        return w;
    };
    auto flushWord = [&] {
        if (word.empty()) return;
        const float wordWidth = widthOf(word);
        // In a box 100 wide with 60 used and a space of 10, a word of 30 still fits, while one of
        // 40 starts a new line. An empty line is never left for another, or a too long first word
        // would have a blank line above it.
        if (wrap && !lines.back().glyphs.empty() &&
            lines.back().width + widthOf(spaces) + wordWidth > maxWidth) {
            lines.emplace_back();  // the spaces at the break are dropped
        } else {
            for (const Item& s : spaces) place(s);
        }
        spaces.clear();
        for (const Item& g : word) {
            // Breaks inside a word only when the whole word is wider than the box. The test for an
            // empty line lets at least one glyph onto each line, even in a box narrower than that
            // glyph.
            if (wrap && !lines.back().glyphs.empty() && lines.back().width + g.advance > maxWidth &&
                wordWidth > maxWidth)
                lines.emplace_back();
            place(g);
        }
        word.clear();
    };

    // Like the pending word, this carries over from run to run, so a word that changes colour
    // midway is still kerned and wrapped as one.
    char32_t previous = 0;
    for (const TextRun& run : runs) {
        std::size_t i = 0;
        while (i < run.text.size()) {
            const char32_t c = NextCodepoint(run.text, i);
            // Skipped, so that CR LF makes one line break.
            if (c == U'\r') continue;
            if (c == U'\n') {
                flushWord();
                // With no word pending flushWord returns early and keeps the spaces, so those
                // before a line break are placed here and count towards the line's width.
                for (const Item& s : spaces) place(s);
                spaces.clear();
                lines.emplace_back();
                previous = 0;
                continue;
            }
            const Font::Glyph& g = font.GlyphOf(c == U'\t' ? U' ' : c);
            Item item{IsSpace(c) ? U' ' : c, run.color, g.advance, g.minX};
            if (IsSpace(c)) {
                flushWord();
                spaces.push_back(item);
                previous = 0;
            } else {
                // The kerning goes into the previous character's advance, which moves this one's
                // pen position and is included when the word is measured.
                if (previous && !word.empty()) word.back().advance += font.Kerning(previous, c);
                word.push_back(item);
                previous = c;
            }
        }
    }
    flushWord();
    for (const Item& s : spaces) place(s);  // trailing spaces count: a caret goes after them

    TextLayoutResult result;
    result.lineHeight = static_cast<float>(font.height());
    result.lines = static_cast<int>(lines.size());
    const float skip = static_cast<float>(font.lineSkip());
    // Three lines with a skip of 20 and a height of 18 take 2 * 20 + 18 = 58.
    const float blockHeight = static_cast<float>(lines.size() - 1) * skip + result.lineHeight;
    // Relies on TextAlign being numbered in rows of three: 5 gives column 2 and row 1, so
    // right-aligned and halfway down. Half of each index is then the share of the free space put
    // before the text, and a block larger than its box gets a negative share and sticks out.
    const int column = static_cast<int>(align) % 3, row = static_cast<int>(align) / 3;
    const float top = std::round(box.y + (box.height - blockHeight) * static_cast<float>(row) / 2);
    for (std::size_t l = 0; l < lines.size(); ++l) {
        const Line& line = lines[l];
        const float left =
            std::round(box.x + (box.width - line.width) * static_cast<float>(column) / 2);
        const float y = top + static_cast<float>(l) * skip;
        for (const auto& [item, x] : line.glyphs) {
            // A space draws nothing; its advance is already in the pen positions of what follows.
            if (item.codepoint == U' ') continue;
            result.glyphs.push_back({item.codepoint, item.color,
                                     left + x + static_cast<float>(std::min(0, item.minX)), y});
        }
        if (l + 1 == lines.size()) result.caret = {left + line.width, y};
    }
    return result;
}

float OneLineWidth(std::string_view text, Font& font) {
    // As LayOutText sets a line: kerned within words, a tab as wide as a space.
    float width = 0;
    char32_t previous = 0;
    for (std::size_t i = 0; i < text.size();) {
        char32_t c = NextCodepoint(text, i);
        if (c == U'\t') c = U' ';
        if (c == U' ') {
            previous = 0;
        } else if (previous) {
            // Added to the running width, which comes to the same as widening the previous
            // character.
            width += static_cast<float>(font.Kerning(previous, c));
        }
        if (c != U' ') previous = c;
        width += static_cast<float>(font.GlyphOf(c).advance);
    }
    return width;
}

}  // namespace qw::engine

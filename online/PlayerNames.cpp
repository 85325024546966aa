#include "online/PlayerNames.h"

#include <array>

namespace qw {
namespace {

// One UTF-8 sequence starting at `i`: its length in bytes, its code point, and whether it is
// valid (a bad byte is taken alone).
struct CodePoint {
    std::size_t bytes = 1;
    char32_t value = 0xFFFD;
    bool valid = false;
};

CodePoint Decode(std::string_view s, std::size_t i) {
    const auto lead = static_cast<unsigned char>(s[i]);
    CodePoint cp;
    std::size_t length;
    char32_t value;
    char32_t minimum;
    if (lead < 0x80) return {1, lead, true};
    if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, minimum = 0x10000;
    } else {
        return cp;
    }
    if (i + length > s.size()) return cp;
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(s[i + k]);
        if ((next & 0xC0) != 0x80) return cp;
        value = (value << 6) | (next & 0x3F);
    }
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return cp;
    return {length, value, true};
}

std::size_t Utf16Units(const CodePoint& cp) {
    return cp.valid && cp.value >= 0x10000 ? 2 : 1;
}

// The first bytes of `s` that hold at most `units` UTF-16 code units of whole code points.
std::string_view PrefixOfUnits(std::string_view s, std::size_t units) {
    std::size_t i = 0, used = 0;
    while (i < s.size()) {
        const CodePoint cp = Decode(s, i);
        if (used + Utf16Units(cp) > units) break;
        used += Utf16Units(cp);
        i += cp.bytes;
    }
    return s.substr(0, i);
}

// The white space the text field trims: the separators of Unicode and the ASCII controls.
bool IsWhiteSpace(char32_t c) {
    constexpr std::array<char32_t, 8> kSeparators{0x20,   0x85,   0xA0,   0x1680,
                                                  0x2028, 0x2029, 0x202F, 0x205F};
    if ((c >= 0x09 && c <= 0x0D) || (c >= 0x2000 && c <= 0x200A) || c == 0x3000) return true;
    for (char32_t s : kSeparators)
        if (c == s) return true;
    return false;
}

}  // namespace

std::size_t Utf16Length(std::string_view utf8) {
    std::size_t units = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        const CodePoint cp = Decode(utf8, i);
        units += Utf16Units(cp);
        i += cp.bytes;
    }
    return units;
}

std::string_view NameBeforeHash(std::string_view playerName) {
    return playerName.substr(0, playerName.find('#'));
}

std::string ShortenedName(std::string_view name) {
    constexpr std::size_t kShownWhole = 8, kKeptOfLong = 12;
    const std::size_t length = Utf16Length(name);
    if (length <= kShownWhole) return std::string(name);
    const std::size_t kept = length >= kKeptOfLong ? kKeptOfLong : kShownWhole;
    return std::string(PrefixOfUnits(name, kept)) + "...";
}

std::string TrimWhiteSpace(std::string_view text) {
    std::size_t first = 0, last = text.size();
    while (first < last) {
        const CodePoint cp = Decode(text, first);
        if (!cp.valid || !IsWhiteSpace(cp.value)) break;
        first += cp.bytes;
    }
    // Walk back to the start of the last code point before testing it.
    while (last > first) {
        std::size_t start = last - 1;
        while (start > first && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
        const CodePoint cp = Decode(text, start);
        if (!cp.valid || start + cp.bytes != last || !IsWhiteSpace(cp.value)) break;
        last = start;
    }
    return std::string(text.substr(first, last - first));
}

}  // namespace qw

#pragma once

#include <charconv>
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/Types.h"

// Numbers in texts and log lines: the plain shortest decimal form ("42.5", "10", "60").
namespace qw {

inline std::string FormatNumber(float value) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return std::string(buffer, result.ptr);
}
inline std::string FormatNumber(double value) {
    char buffer[400];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return std::string(buffer, result.ptr);
}
inline std::string FormatNumber(long long value) {
    return std::to_string(value);
}
inline std::string FormatNumber(int value) {
    return std::to_string(value);
}

// A vector as "(x, y, z)", each number as FormatNumber writes it.
inline std::string FormatVector(Vector3 v) {
    return "(" + FormatNumber(v.x) + ", " + FormatNumber(v.y) + ", " + FormatNumber(v.z) + ")";
}

// Outside input echoed in a message: at most `limit` bytes, cut before a UTF-8 sequence that would
// not fit, then "…", so a 20 MB line makes a short message.
inline std::string Excerpt(std::string_view text, std::size_t limit = 200) {
    if (text.size() <= limit) return std::string(text);
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return std::string(text.substr(0, end)) + "\u2026";
}

}  // namespace qw

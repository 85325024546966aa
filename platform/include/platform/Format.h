#pragma once

#include <charconv>
#include <string>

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

}  // namespace qw

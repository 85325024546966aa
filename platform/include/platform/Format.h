#pragma once

#include <charconv>
#include <string>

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

}  // namespace qw

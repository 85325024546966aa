#pragma once

#include <cctype>
#include <charconv>
#include <cmath>
#include <concepts>
#include <optional>
#include <string_view>
#include <system_error>

// Words and numbers read from text a person wrote: command lines, session scripts, settings.
// Each parse takes the whole text or nothing, so "5x", "1e400", "nan" and "" are no number.
namespace qw {

// `text` without spaces, tabs and carriage returns at either end.
constexpr std::string_view TrimSpace(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// Splits the first word (up to a space or tab) off `rest`; empty when no word is left.
constexpr std::string_view NextWord(std::string_view& rest) {
    const auto start = rest.find_first_not_of(" \t");
    if (start == std::string_view::npos) {
        rest = {};
        return {};
    }
    rest.remove_prefix(start);
    const auto end = rest.find_first_of(" \t");
    const std::string_view word = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end);
    return word;
}

// A whole number in decimal digits (a leading "-" only for signed types); nullopt when it does
// not fit the type.
template <std::integral T>
std::optional<T> ParseWhole(std::string_view text) {
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

// A finite decimal number such as "2", "-0.5" or "1e-3".
inline std::optional<double> ParseNumber(std::string_view text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty() ||
        !std::isfinite(value))
        return std::nullopt;
    return value;
}

// A number as ParseNumber reads it, or a quotient of two such as "1/60".
inline std::optional<double> ParseQuotient(std::string_view text) {
    const auto slash = text.find('/');
    if (slash == std::string_view::npos) return ParseNumber(text);
    const auto a = ParseNumber(text.substr(0, slash));
    const auto b = ParseNumber(text.substr(slash + 1));
    if (!a || !b || *b == 0 || !std::isfinite(*a / *b)) return std::nullopt;
    return *a / *b;
}

// "on" or "off" as a person may write it: 1/0, true/false, on/off, yes/no, in any case.
inline std::optional<bool> ParseOnOff(std::string_view word) {
    auto is = [word](std::string_view expected) {
        if (word.size() != expected.size()) return false;
        for (std::size_t i = 0; i < word.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(word[i])) != expected[i]) return false;
        return true;
    };
    for (std::string_view on : {"1", "true", "on", "yes"})
        if (is(on)) return true;
    for (std::string_view off : {"0", "false", "off", "no"})
        if (is(off)) return false;
    return std::nullopt;
}

}  // namespace qw

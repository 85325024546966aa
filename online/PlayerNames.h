#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Player names as the services hand them back and as the text field stores them. Lengths are
// counted in UTF-16 code units, as the text field counts them: "é" is 1, an emoji 2.
namespace qw {

// Length of UTF-8 text in UTF-16 code units; a byte that is not valid UTF-8 counts as 1.
std::size_t Utf16Length(std::string_view utf8);

// The chosen name: the part before the first "#" (the services may append "#" and a suffix).
std::string_view NameBeforeHash(std::string_view playerName);

// The name as a leaderboard row shows it: up to 8 code units whole; a longer one shortened to end
// in "...", keeping its first 12 code units when it has 12 or more and its first 8 otherwise,
// never splitting a surrogate pair.
std::string ShortenedName(std::string_view name);

// `text` with leading and trailing white space (ASCII and Unicode spaces) removed.
std::string TrimWhiteSpace(std::string_view text);

}  // namespace qw

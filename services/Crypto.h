#pragma once

#include <string>
#include <string_view>

namespace qw::services {

// `bytes` bytes from the OS random source, as lower-case hex.
std::string RandomHex(std::size_t bytes);
// SHA-256 of `text` as lower-case hex: how tokens and credentials are stored.
std::string Sha256Hex(std::string_view text);

}  // namespace qw::services

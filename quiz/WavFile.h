#pragma once

#include <filesystem>
#include <string>

namespace qw {

// The length in seconds of a PCM WAV file, from its fmt and data chunks, into `seconds`. Returns
// what is wrong with the file, naming it as `shown` (quoted), or an empty string when it is fine.
// Streamed writers leave placeholder sizes in the header, which shows as a data chunk running past
// the end of the file: such a file is broken, since its length is unknown.
std::string ReadWavLength(const std::filesystem::path& path, const std::string& shown,
                          float& seconds);

}  // namespace qw

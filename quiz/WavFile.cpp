/*
 * Works out how long a WAV file plays from its headers alone, without reading the samples.
 * ReadWavLength checks the RIFF/WAVE header, then walks the chunks in file order: fmt yields the
 * bytes per second, data yields the length and ends the walk, and others are skipped. The first
 * problem found is returned as text, and `seconds` is written only on success.
 */
#include "quiz/WavFile.h"

#include <cstdint>
#include <fstream>
#include <optional>
#include <string_view>
#include <system_error>

#include <nlohmann/json.hpp>

namespace qw {

namespace {
namespace fs = std::filesystem;

// A name as it appears in JSON, as the content faults show it.
std::string Quote(const std::string& text) {
    return nlohmann::json(text).dump();
}

std::uint32_t LittleEndian(std::string_view b, std::size_t at, int bytes) {
    std::uint32_t value = 0;
    // Starts at the highest byte: 44 AC 00 00 gives 0x0000AC44, which is 44100.
    for (int i = bytes - 1; i >= 0; --i) {
        value = value << 8 | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
    }
    return value;
}
}  // namespace

std::string ReadWavLength(const fs::path& path, const std::string& shown, float& seconds) {
    const std::string broken = Quote(shown) + ": broken WAV header";
    std::ifstream in(path, std::ios::binary);
    std::error_code ec;
    const std::uintmax_t fileSize = fs::file_size(path, ec);
    if (!in || ec) return Quote(shown) + " cannot be read";
    std::string riff(12, '\0');
    in.read(riff.data(), 12);
    if (in.gcount() != 12 || riff.compare(0, 4, "RIFF") != 0 || riff.compare(8, 4, "WAVE") != 0) {
        return Quote(shown) + " is not a WAV file (no RIFF/WAVE header)";
    }
    std::optional<std::uint32_t> byteRate;
    std::uintmax_t offset = 12;
    while (true) {
        std::string chunk(8, '\0');
        in.read(chunk.data(), 8);
        // The chunks ran out before a data chunk; byteRate tells whether a fmt chunk had been
        // seen.
        if (in.gcount() != 8) {
            return byteRate ? broken + " (no data chunk)" : broken + " (no fmt chunk)";
        }
        const std::string id = chunk.substr(0, 4);
        const std::uint32_t size = LittleEndian(chunk, 4, 4);
        offset += 8;
        // Checked before the size is used, so a false size can neither make the fmt buffer larger
        // than the file nor seek past its end.
        if (offset + size > fileSize) {
            return broken + " (the " + id + " chunk runs past the end of the file)";
        }
        if (id == "fmt ") {
            if (size < 16) return broken + " (fmt chunk too short)";
            std::string fmt(size, '\0');
            in.read(fmt.data(), size);
            std::uint32_t format = LittleEndian(fmt, 0, 2);
            // The extensible form carries the real format code at the start of its sub-format.
            if (format == 0xFFFE && size >= 40) format = LittleEndian(fmt, 24, 2);
            const std::uint32_t channels = LittleEndian(fmt, 2, 2);
            const std::uint32_t rate = LittleEndian(fmt, 4, 4);
            const std::uint32_t bytesPerSecond = LittleEndian(fmt, 8, 4);
            const std::uint32_t blockAlign = LittleEndian(fmt, 12, 2);
            const std::uint32_t bits = LittleEndian(fmt, 14, 2);
            if (format != 1) {
                return Quote(shown) + " is not PCM audio (format code " + std::to_string(format) +
                       ")";
            }
            // For 16-bit stereo at 44100 Hz, blockAlign must be 2 * 16 / 8 = 4 and the byte rate
            // 44100 * 4 = 176400.
            if (channels == 0 || rate == 0 ||
                (bits != 8 && bits != 16 && bits != 24 && bits != 32) ||
                blockAlign != channels * bits / 8 || bytesPerSecond != rate * blockAlign) {
                return broken + " (inconsistent fmt chunk)";
            }
            byteRate = bytesPerSecond;
        } else if (id == "data") {
            if (!byteRate) return broken + " (data chunk before the fmt chunk)";
            if (size == 0) return Quote(shown) + " holds no sound";
            // 352800 bytes at 176400 bytes per second last 2 seconds.
            seconds = static_cast<float>(static_cast<double>(size) / *byteRate);
            return {};
        } else {
            in.seekg(size, std::ios::cur);
        }
        // Chunks are padded to an even size.
        const std::uint32_t padded = size + (size & 1u);
        // A chunk of 5 bytes takes 6 in the file; the stream skips the pad byte and offset counts
        // it, so the two stay aligned.
        if (padded != size) in.seekg(1, std::ios::cur);
        offset += padded;
    }
}

}  // namespace qw

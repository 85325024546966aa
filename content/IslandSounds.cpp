#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "content/IslandParts.h"
#include "platform/Log.h"

namespace qw::island {

namespace {

std::uint32_t LittleEndian(const char* bytes, int count) {
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[i]);
    return value;
}

// The seconds of sound in a PCM WAV file, from its fmt and data chunks; on a fault, `problem`
// says what is wrong and the result is empty. A data chunk that claims more bytes than the file
// has (the placeholder sizes of a streamed writer) counts as broken, since its length is unknown.
std::optional<float> WavSeconds(const std::filesystem::path& file, std::string& problem) {
    const auto fail = [&problem](std::string what) {
        problem = std::move(what);
        return std::optional<float>{};
    };
    std::ifstream in(file, std::ios::binary);
    std::error_code ec;
    const std::uintmax_t fileSize = std::filesystem::file_size(file, ec);
    if (!in || ec) return fail("cannot be read");
    char head[12];
    if (!in.read(head, 12) || std::string(head, 4) != "RIFF" || std::string(head + 8, 4) != "WAVE")
        return fail("not a WAV file (no RIFF/WAVE header)");
    std::uint32_t byteRate = 0;
    for (std::uintmax_t offset = 12;;) {
        char chunk[8];
        if (!in.read(chunk, 8)) return fail(byteRate ? "no data chunk" : "no fmt chunk");
        const std::string id(chunk, 4);
        const std::uint32_t size = LittleEndian(chunk + 4, 4);
        offset += 8;
        if (offset + size > fileSize)
            return fail("the " + id + " chunk runs past the end of the file");
        if (id == "fmt ") {
            char fmt[16];
            if (size < 16 || !in.read(fmt, 16)) return fail("fmt chunk too short");
            if (LittleEndian(fmt, 2) != 1) return fail("not PCM audio");
            byteRate = LittleEndian(fmt + 8, 4);
            if (byteRate == 0) return fail("fmt chunk gives no byte rate");
            in.seekg(static_cast<std::streamoff>(size - 16), std::ios::cur);
        } else if (id == "data") {
            if (byteRate == 0) return fail("data chunk before the fmt chunk");
            if (size == 0) return fail("holds no sound");
            return static_cast<float>(static_cast<double>(size) / byteRate);
        } else {
            in.seekg(static_cast<std::streamoff>(size), std::ios::cur);
        }
        // Chunks are padded to an even size.
        if (size & 1u) in.seekg(1, std::ios::cur);
        offset += size + (size & 1u);
    }
}

}  // namespace

AudioClip Art::Sound(const std::string& relative) const {
    if (audioDir_.empty()) return nullptr;
    const std::filesystem::path file = (audioDir_ / relative).lexically_normal();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return nullptr;
    std::string problem;
    const std::optional<float> seconds = WavSeconds(file, problem);
    if (!seconds) {
        Log::Error("sound \"" + file.generic_string() + "\": " + problem);
        return nullptr;
    }
    return std::make_shared<const AudioClipAsset>(AudioClipAsset{file.generic_string(), *seconds});
}

}  // namespace qw::island

#include "quiz/MediaRules.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <string_view>

#include <nlohmann/json.hpp>

namespace qw {

namespace {
constexpr std::array<std::string_view, 4> kVideoExtensions = {".mp4", ".webm", ".mkv", ".ogv"};
// The sample formats the sound mixer plays from a WAV file, as the media probe names them.
constexpr std::array<std::string_view, 4> kPcmCodecs = {"pcm_u8", "pcm_s16le", "pcm_s24le",
                                                        "pcm_s32le"};

// A name as it appears in JSON, as the content faults show it.
std::string Quote(const std::string& text) {
    return nlohmann::json(text).dump();
}

bool OneOf(std::string_view value, const auto& list) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// " (it is <format>)" when the probe recognised another kind of file.
std::string Found(const MediaInfo& info) {
    return info.format.empty() ? std::string() : " (it is " + info.format + ")";
}
}  // namespace

std::string PictureProblem(const MediaInfo& info, const std::string& shown) {
    if (info.format != "png") return Quote(shown) + " is not a PNG file" + Found(info);
    if (!info.ok()) return Quote(shown) + ": " + info.error;
    return {};
}

std::string SoundProblem(const MediaInfo& info, const std::string& shown) {
    if (info.format != "wav") return Quote(shown) + " is not a WAV file" + Found(info);
    // The sample format is known even of a file that does not decode, and is the clearer fault.
    if (!info.codec.empty() && !OneOf(info.codec, kPcmCodecs)) {
        return Quote(shown) + " is not PCM audio (its samples are " + info.codec +
               "; use 8, 16, 24 or 32 bit PCM)";
    }
    if (!info.ok()) return Quote(shown) + ": broken WAV file: " + info.error;
    return {};
}

std::string VideoProblem(const MediaInfo& info, const std::string& shown) {
    std::string extension = std::filesystem::path(shown).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (!OneOf(extension, kVideoExtensions)) {
        return Quote(shown) + " is not a video file (use .mp4, .webm, .mkv or .ogv)";
    }
    if (!info.ok()) return Quote(shown) + " does not decode as a video: " + info.error;
    if (info.kind != MediaKind::Video) return Quote(shown) + " holds no video" + Found(info);
    return {};
}

}  // namespace qw

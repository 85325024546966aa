#include <memory>
#include <string>
#include <system_error>

#include "content/scenes/IslandBuilders.h"
#include "platform/Log.h"
#include "quiz/WavFile.h"

namespace qw::island {

AudioClip Art::Sound(const std::string& relative) const {
    if (audioDir_.empty()) return nullptr;
    const std::filesystem::path file = (audioDir_ / relative).lexically_normal();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return nullptr;
    float seconds = 0;
    const std::string problem = ReadWavLength(file, file.generic_string(), seconds);
    if (!problem.empty()) {
        Log::Error("sound " + problem);
        return nullptr;
    }
    return std::make_shared<const AudioClipAsset>(AudioClipAsset{file.generic_string(), seconds});
}

}  // namespace qw::island

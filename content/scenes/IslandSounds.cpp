/*
 * Turns a name relative to the audio folder into a clip holding the file's path and probed
 * duration; a missing folder or file gives null silently, while a file that breaks the sound rules
 * gives null and a logged error.
 */
#include <memory>
#include <string>
#include <system_error>

#include "content/scenes/IslandBuilders.h"
#include "platform/Log.h"
#include "platform/MediaProbe.h"
#include "quiz/MediaRules.h"

namespace qw::island {

AudioClip Art::Sound(const std::string& relative) const {
    if (audioDir_.empty()) return nullptr;
    const std::filesystem::path file = (audioDir_ / relative).lexically_normal();
    // With the error code, a failed lookup counts as no file instead of throwing.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return nullptr;
    const MediaInfo info = ProbeMedia(file.generic_string());
    if (const std::string problem = SoundProblem(info, file.generic_string()); !problem.empty()) {
        Log::Error("sound " + problem);
        return nullptr;
    }
    return std::make_shared<const AudioClipAsset>(
        AudioClipAsset{file.generic_string(), static_cast<float>(info.duration)});
}

}  // namespace qw::island

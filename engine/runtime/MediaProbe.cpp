#include "platform/MediaProbe.h"

#include <utility>

#include "engine/media/MediaModule.h"
#include "engine/runtime/Modules.h"

// The probe lives in the media module with the libraries that decode the files; this opens it
// on the first probe, so a run that reads no media never loads them.
namespace qw {

MediaInfo ProbeMedia(const std::string& path) {
    // The module's failure, when it cannot be opened, is the same for every file.
    static const auto [probe, error] = [] {
        std::string why;
        auto* found = reinterpret_cast<decltype(&quizworld_probe_media)>(
            engine::ModuleSymbol("media", "quizworld_probe_media", why));
        return std::pair{found, why};
    }();
    MediaInfo info;
    if (!probe) {
        info.error = "cannot be checked: " + error;
        return info;
    }
    probe(path.c_str(), &info);
    return info;
}

}  // namespace qw

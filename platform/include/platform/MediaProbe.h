#pragma once

#include <string>

// What a media file holds, read by the same libraries that later show or play it, so a content
// check and the game can never disagree about a file.
namespace qw {

enum class MediaKind { Unknown, Picture, Sound, Video };

struct MediaInfo {
    MediaKind kind = MediaKind::Unknown;
    // The container and the codec as the decoding libraries name them ("png", "wav",
    // "matroska,webm"; "png", "pcm_s16le", "vp9"); empty when the file was not recognised.
    std::string format;
    std::string codec;
    int width = 0, height = 0;  // pictures and videos
    // Seconds the file holds (sounds and videos); finite and above 0 whenever `error` is empty.
    double duration = 0;
    // What is wrong with the file, readable by the author of the content; empty when it decodes.
    std::string error;

    bool ok() const noexcept { return error.empty(); }
};

// Reads `path`: a PNG picture's header, or a sound's or a video's tracks, with the first picture
// of a video decoded. Never throws; a file that cannot be read or decoded is described in
// `error`, with as much of the rest filled in as was recognised.
MediaInfo ProbeMedia(const std::string& path);

}  // namespace qw

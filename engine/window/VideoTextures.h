#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/media/VideoDecoder.h"
#include "platform/Audio.h"
#include "platform/Ref.h"
#include "platform/UiLayout.h"

// GL textures of what the scene's video players show: each player gets a decoder of its clip and
// a texture that takes up the picture for the clip's current time, in game time, so a paused game
// (time scale 0) holds its picture.
namespace qw::engine {

// The clip a video player shows and how far into it it is.
struct VideoPosition {
    VideoClip clip;
    double seconds;
};

// From the player's record: since its last Play, the clip it played and the game seconds since
// then; nullopt when it has not played or was stopped after.
std::optional<VideoPosition> PositionOf(const VideoPlayer& player);

// The largest rectangle of a `width` × `height` picture's shape centred in `box`.
ScreenRect FitInside(const ScreenRect& box, int width, int height);

class VideoTextures {
  public:
    struct Picture {
        unsigned texture = 0;  // 0: nothing to show
        int width = 0, height = 0;
    };

    VideoTextures() = default;
    ~VideoTextures();
    VideoTextures(const VideoTextures&) = delete;
    VideoTextures& operator=(const VideoTextures&) = delete;

    // The picture `player` shows now. Needs the window's GL context to be current. A clip that
    // cannot be decoded shows nothing and is reported on stderr once.
    Picture Get(const VideoPlayer& player);

  private:
    struct Entry {
        Ref<const VideoPlayer> player;
        std::string path;
        std::unique_ptr<VideoDecoder> decoder;
        unsigned texture = 0;
        std::uint64_t serial = 0;  // of the picture in the texture
    };
    Entry& EntryOf(const VideoPlayer& player, const std::string& path);
    void Release(Entry& entry);

    std::vector<Entry> entries_;
    std::unordered_set<std::string> failed_;
};

}  // namespace qw::engine

/*
 * Turns each video player's play record into a GL texture holding the frame due now. Get works out
 * the clip and elapsed seconds with PositionOf, finds or makes the player's entry through EntryOf,
 * opens a decoder when the entry has none, and uploads a frame only when its serial differs from
 * the one in the texture. Clips that fail to open are remembered by path. Releasing an entry
 * deletes its texture, so the destructor, like Get, needs the GL context to be current.
 */
#include "engine/window/VideoTextures.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstdio>

#include "engine/window/GlProgram.h"
#include "platform/Clock.h"

namespace qw::engine {

std::optional<VideoPosition> PositionOf(const VideoPlayer& player) {
    const auto& events = player.events();
    if (events.empty() || events.back().kind == PlaybackEventKind::Stop) return std::nullopt;
    const PlaybackEvent<VideoClip>& started = events.back();
    // Clamped so that a start time ahead of the clock gives the clip's beginning, not a negative
    // position.
    return VideoPosition{started.clip, std::max(0.0, Clock::TimeAsDouble() - started.time)};
}

ScreenRect FitInside(const ScreenRect& box, int width, int height) {
    if (width <= 0 || height <= 0 || box.width <= 0 || box.height <= 0) return {box.x, box.y, 0, 0};
    // The tighter axis sets the scale: a 100 × 100 picture in a 200 × 100 box gets min(2, 1) = 1
    // and is set 50 in from the left.
    const float scale =
        std::min(box.width / static_cast<float>(width), box.height / static_cast<float>(height));
    const float w = static_cast<float>(width) * scale, h = static_cast<float>(height) * scale;
    return {box.x + (box.width - w) / 2, box.y + (box.height - h) / 2, w, h};
}

VideoTextures::~VideoTextures() {
    for (Entry& entry : entries_) Release(entry);
}

void VideoTextures::Release(Entry& entry) {
    if (entry.texture) glDeleteTextures(1, &entry.texture);
    entry.texture = 0;
    entry.decoder.reset();
}

// The returned reference holds only until the next call, which may erase entries or grow the
// vector.
VideoTextures::Entry& VideoTextures::EntryOf(const VideoPlayer& player, const std::string& path) {
    // Players that are gone give their decoders and textures back.
    std::erase_if(entries_, [this](Entry& e) {
        if (e.player) return false;
        Release(e);
        return true;
    });
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [&player](const Entry& e) { return e.player.get() == &player; });
    if (it == entries_.end()) {
        entries_.push_back({Ref<const VideoPlayer>(player), path, nullptr, 0, 0});
        return entries_.back();
    }
    // The player has moved on to another clip: its old decoder and texture go, and Get makes new
    // ones.
    if (it->path != path) {
        Release(*it);
        it->path = path;
        it->serial = 0;
    }
    return *it;
}

VideoTextures::Picture VideoTextures::Get(const VideoPlayer& player) {
    const std::optional<VideoPosition> position = PositionOf(player);
    if (!position || !position->clip || failed_.count(position->clip->path)) return {};
    Entry& entry = EntryOf(player, position->clip->path);
    if (!entry.decoder) {
        std::string error;
        entry.decoder = VideoDecoder::Open(entry.path, error);
        if (!entry.decoder) {
            failed_.insert(entry.path);
            std::fprintf(stderr, "quizworld: %s\n", error.c_str());
            return {};
        }
    }
    const VideoFrame* frame = entry.decoder->FrameAt(position->seconds);
    if (!frame) return {};
    if (!entry.texture) {
        entry.texture = NewClampedTexture();
        // Allocates storage only; the pixels come with the upload below.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, frame->width, frame->height, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, nullptr);
        entry.serial = 0;
    }
    // A frame already in the texture, as when game time stands still, is not uploaded again.
    if (entry.serial != frame->serial) {
        glBindTexture(GL_TEXTURE_2D, entry.texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, frame->width, frame->height, GL_RGBA,
                        GL_UNSIGNED_BYTE, frame->rgba.data());
        entry.serial = frame->serial;
    }
    return {entry.texture, frame->width, frame->height};
}

}  // namespace qw::engine

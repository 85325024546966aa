#pragma once

#include <memory>
#include <vector>

#include "platform/Assets.h"
#include "platform/Component.h"

// Audio and video playback. Every play and stop is recorded with the game time at which it
// happened, so a headless run can tell what a player would have heard and seen.
namespace qw {

enum class PlaybackEventKind { Play, PlayOneShot, Stop };

template <class Clip>
struct PlaybackEvent {
    PlaybackEventKind kind;
    Clip clip;    // empty for a stop
    double time;  // game seconds
};

// What audio sources and video players share: a clip of their own, play, stop, and the record.
// A clip counts as playing for its length in unscaled time, as playback goes on while the game
// is paused.
template <class Clip>
class MediaPlayback : public Component {
  public:
    const Clip& clip() const noexcept { return clip_; }
    void SetClip(Clip clip) { clip_ = std::move(clip); }

    // Starts the own clip from its beginning, ending what was playing; nothing without a clip.
    void Play();
    // Ends everything this player plays.
    void Stop();
    bool IsPlaying() const;

    const std::vector<PlaybackEvent<Clip>>& events() const noexcept { return events_; }

  protected:
    void Start(const Clip& clip, PlaybackEventKind kind);

  private:
    Clip clip_;
    std::vector<PlaybackEvent<Clip>> events_;
    double playingUntil_ = 0;  // unscaled seconds
};

extern template class MediaPlayback<AudioClip>;
extern template class MediaPlayback<VideoClip>;

// Plays its own clip (Play) or any clip once beside it (PlayOneShot).
class AudioSource : public MediaPlayback<AudioClip> {
  public:
    void PlayOneShot(const AudioClip& clip) { Start(clip, PlaybackEventKind::PlayOneShot); }
    // The clips started so far (Play and PlayOneShot), in order.
    std::vector<AudioClip> PlayedClips() const;
};

class VideoPlayer : public MediaPlayback<VideoClip> {};

}  // namespace qw

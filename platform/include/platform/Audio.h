#pragma once

#include <memory>
#include <vector>

#include "platform/Assets.h"
#include "platform/Component.h"
#include "platform/Types.h"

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

// A clip played once at a point of the world, heard from the main camera.
struct PlacedPlayback {
    AudioClip clip;
    Vector3 position;
    double time;  // game seconds
};

// Plays its own clip (Play) or any clip once beside it (PlayOneShot).
class AudioSource : public MediaPlayback<AudioClip> {
  public:
    void PlayOneShot(const AudioClip& clip) { Start(clip, PlaybackEventKind::PlayOneShot); }
    // The clips started so far (Play and PlayOneShot), in order.
    std::vector<AudioClip> PlayedClips() const;

    // Plays `clip` once at `position` in the world, panned and quieter the farther it is from
    // the main camera; it belongs to no source and ends with its scene. Nothing without a clip.
    static void PlayClipAtPoint(const AudioClip& clip, Vector3 position);
    // Every clip played at a point so far, in order; the record belongs to the process.
    static const std::vector<PlacedPlayback>& ClipsPlayedAtPoint();
    // Forgets that record (tests reset process-wide state with it).
    static void ClearClipsPlayedAtPoint();
};

class VideoPlayer : public MediaPlayback<VideoClip> {};

// The master volume of everything the game plays, from 0 (silent) to 1 (full). The window starts
// it at the setting "audio.volume"; it belongs to the run and is not saved.
class AudioListener {
  public:
    static float volume();
    // A value outside 0..1 is clamped; one that is not a number changes nothing.
    static void SetVolume(float volume);
};

}  // namespace qw

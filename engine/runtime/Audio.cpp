/*
 * Records what was played, when, and until when it counts as playing. Start appends an event and
 * moves the end time, which IsPlaying compares with the unscaled clock, so slowing or pausing the
 * game does not stretch a clip. Events themselves carry game time. One-shot clips at a position go
 * to a separate process-wide record, and the listener volume lives in the runtime's services.
 */
#include "platform/Audio.h"

#include <algorithm>
#include <cmath>

#include "engine/runtime/Runtime.h"
#include "platform/Clock.h"

namespace qw {

namespace {
double UnscaledNow() {
    return static_cast<double>(Clock::UnscaledTime());
}

std::vector<PlacedPlayback>& PlacedRecord() {
    static std::vector<PlacedPlayback> record;
    return record;
}
}  // namespace

template <class Clip>
void MediaPlayback<Clip>::Start(const Clip& clip, PlaybackEventKind kind) {
    if (!clip) return;
    events_.push_back({kind, clip, Clock::TimeAsDouble()});
    // The later end wins. A 5 second clip started at 10 ends at 15; a 1 second clip started over
    // it at 12 would end at 13, so 15 stays.
    playingUntil_ = std::max(playingUntil_, UnscaledNow() + static_cast<double>(clip->length));
}

template <class Clip>
void MediaPlayback<Clip>::Play() {
    if (!clip_) return;
    // Clearing the end first makes Play a restart: without it, a longer earlier clip would keep
    // its end time.
    playingUntil_ = 0;
    Start(clip_, PlaybackEventKind::Play);
}

template <class Clip>
void MediaPlayback<Clip>::Stop() {
    // Stopping something already silent leaves no event. The end time must be cleared after this
    // test, which depends on it.
    if (IsPlaying()) events_.push_back({PlaybackEventKind::Stop, nullptr, Clock::TimeAsDouble()});
    playingUntil_ = 0;
}

template <class Clip>
bool MediaPlayback<Clip>::IsPlaying() const {
    return UnscaledNow() < playingUntil_;
}

// The member templates are defined in this source file, so each clip type used elsewhere needs an
// instantiation here to link.
template class MediaPlayback<AudioClip>;
template class MediaPlayback<VideoClip>;

std::vector<AudioClip> AudioSource::PlayedClips() const {
    std::vector<AudioClip> clips;
    // Stop events hold a null clip and are left out.
    for (const auto& e : events())
        if (e.kind != PlaybackEventKind::Stop) clips.push_back(e.clip);
    return clips;
}

void AudioSource::PlayClipAtPoint(const AudioClip& clip, Vector3 position) {
    if (clip) PlacedRecord().push_back({clip, position, Clock::TimeAsDouble()});
}

// Returns the live record, so a later PlayClipAtPoint may invalidate iterators and element
// references.
const std::vector<PlacedPlayback>& AudioSource::ClipsPlayedAtPoint() {
    return PlacedRecord();
}

void AudioSource::ClearClipsPlayedAtPoint() {
    PlacedRecord().clear();
}

float AudioListener::volume() {
    return engine::Runtime::Get().services().masterVolume;
}

void AudioListener::SetVolume(float volume) {
    // std::clamp would let NaN through, because both of its comparisons are false.
    if (std::isnan(volume)) return;
    engine::Runtime::Get().services().masterVolume = std::clamp(volume, 0.0f, 1.0f);
}

}  // namespace qw

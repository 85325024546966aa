/*
 * Turns the playback the game records into sound on SDL_mixer channels. Update() runs as a frame
 * system: it reads the events each source has added since the last frame and the clips played at a
 * point, starts or halts voices for them, then drops finished voices and places the others afresh.
 * The cursors in followed_ and placedSeen_ keep an event from being played twice. A voice ties a
 * mixer channel to its source or position, so voices_ must stay in step with the channels. The
 * device opens when the first clip starts.
 */
#include "engine/window/AudioOutput.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/runtime/KeptComponents.h"
#include "platform/Camera.h"
#include "platform/Clock.h"
#include "platform/Scene.h"
#include "platform/SceneObject.h"

namespace qw::engine {

namespace {
constexpr int kFirstChannels = 16;
constexpr int kMostChannels = 64;
// A clip whose stated length is further than this from its sound's is reported once.
constexpr double kLengthTolerance = 0.05;

double UnscaledNow() {
    return static_cast<double>(Clock::UnscaledTime());
}

// Maps a gain to the mixer's byte range, rounded to nearest: 0 gives 0, 0.5 gives 128 and 1 gives
// 255.
Uint8 Level(float gain) {
    return static_cast<Uint8>(std::lround(std::clamp(gain, 0.0f, 1.0f) * 255.0f));
}

// Seconds of sound in `chunk` at the device's format.
double ChunkSeconds(const Mix_Chunk& chunk) {
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    if (!Mix_QuerySpec(&frequency, &format, &channels) || frequency <= 0 || channels <= 0) return 0;
    // At 44100 Hz, two channels and 16 bits this is 176400 bytes a second, so a chunk of 88200
    // bytes lasts 0.5 s.
    const double bytesPerSecond =
        static_cast<double>(frequency) * channels * (SDL_AUDIO_BITSIZE(format) / 8);
    return chunk.alen / bytesPerSecond;
}
}  // namespace

AudioOutput::AudioOutput() {
    AudioListener::SetVolume(VolumeSetting());
    // Sounds played before the output existed are over as far as it is concerned.
    SceneManager::ActiveScene().ForEachComponent([this](Component& c) {
        if (auto* source = dynamic_cast<AudioSource*>(&c))
            followed_[source] = {Ref<AudioSource>(source), source->events().size()};
        return true;
    });
    // Both cursors start at the end of their records, so Update() plays just what is added from
    // here on.
    placedSeen_ = AudioSource::ClipsPlayedAtPoint().size();
    Runtime::Get().AddFrameSystem(this);
}

AudioOutput::~AudioOutput() {
    if (Runtime* runtime = Runtime::Current()) runtime->RemoveFrameSystem(this);
    if (!deviceOpen_) return;
    // Channels must stop before their chunks are freed, and the chunks must go before the mixer
    // closes.
    Mix_HaltChannel(-1);
    for (auto& [path, chunk] : chunks_)
        if (chunk) Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool AudioOutput::OpenDevice() {
    // The device is tried once. After a failure later calls return false at once, so the message
    // is printed a single time and the game runs on silently.
    if (deviceTried_) return deviceOpen_;
    deviceTried_ = true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        deviceError_ = std::string("no sound: ") + SDL_GetError();
    } else if (Mix_OpenAudioDevice(44100, AUDIO_S16SYS, 2, 1024, nullptr,
                                   SDL_AUDIO_ALLOW_FREQUENCY_CHANGE) != 0) {
        deviceError_ = std::string("no sound: ") + Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    } else {
        deviceOpen_ = true;
        Mix_AllocateChannels(kFirstChannels);
        ApplyVolume();
        return true;
    }
    std::fprintf(stderr, "quizworld: %s\n", deviceError_.c_str());
    return false;
}

Mix_Chunk* AudioOutput::Chunk(const AudioClip& clip) {
    if (auto it = chunks_.find(clip->path); it != chunks_.end()) return it->second;
    Mix_Chunk* chunk = Mix_LoadWAV(clip->path.c_str());
    if (!chunk)
        std::fprintf(stderr, "quizworld: cannot load the sound %s: %s\n", clip->path.c_str(),
                     Mix_GetError());
    // A failed load is stored as null too, so a broken file is neither read nor reported again.
    chunks_[clip->path] = chunk;
    return chunk;
}

int AudioOutput::FreeChannel() {
    int channel = Mix_GroupAvailable(-1);
    // An argument of -1 changes nothing and returns the current channel count. The pool doubles
    // when full, 16 to 32 to 64; after that the result is -1.
    const int allocated = Mix_AllocateChannels(-1);
    if (channel < 0 && allocated < kMostChannels) {
        Mix_AllocateChannels(std::min(kMostChannels, allocated * 2));
        channel = Mix_GroupAvailable(-1);
    }
    return channel;
}

void AudioOutput::Start(const AudioClip& clip, Ref<AudioSource> source,
                        std::optional<Vector3> position) {
    if (!clip || !OpenDevice()) return;
    Mix_Chunk* chunk = Chunk(clip);
    if (!chunk) return;
    const double seconds = ChunkSeconds(*chunk);
    if (std::abs(seconds - clip->length) > kLengthTolerance &&
        lengthsReported_.insert(clip->path).second)
        std::fprintf(stderr,
                     "quizworld: the sound %s lasts %.2f s but its clip says %.2f s; it plays "
                     "for the clip's length\n",
                     clip->path.c_str(), seconds, static_cast<double>(clip->length));
    const int channel = FreeChannel();
    if (channel < 0) return;  // every channel is busy: the sound is dropped, as mixers do
    // A free channel may still belong to a voice that ended since the last Update(). Left in the
    // list, that voice would later halt the new sound on the same channel.
    std::erase_if(voices_, [channel](const Voice& v) { return v.channel == channel; });
    Voice voice{channel, source, position, UnscaledNow() + clip->length, {}};
    // Placed before playing, so the first samples already have the right gains.
    Place(voice, true);
    if (Mix_PlayChannel(channel, chunk, 0) < 0) return;
    voices_.push_back(voice);
}

void AudioOutput::Place(Voice& voice, bool first) {
    StereoGains gains;
    if (voice.position) {
        const Camera* listener = Camera::Main();
        // Without a camera there is no one to place the sound against: it plays evenly.
        if (listener)
            gains = PlaceSound(*voice.position, listener->transform().position(),
                               listener->transform().rotation());
    }
    // Unchanged gains need no mixer call. The first placement skips this test because a fresh
    // voice already holds even gains, while its channel may still carry the panning of an earlier
    // sound.
    if (!first && voice.gains == gains) return;
    voice.gains = gains;
    // Full gain on both sides takes the panning effect off the channel, as a channel that was
    // placed before may be reused for a sound that is not.
    Mix_SetPanning(voice.channel, Level(gains.left), Level(gains.right));
}

// Stops all voices of the source, one-shots included, and forgets them in the same pass.
void AudioOutput::HaltVoicesOf(const AudioSource& source) {
    std::erase_if(voices_, [&source](const Voice& v) {
        if (v.source.get() != &source) return false;
        Mix_HaltChannel(v.channel);
        return true;
    });
}

void AudioOutput::FollowSources() {
    ForEachKept<AudioSource>(SceneManager::ActiveScene(), [this](AudioSource& s) {
        AudioSource* source = &s;
        // Creates an empty entry for a source not seen before; its null reference then fails the
        // test below and the count starts at 0.
        Followed& followed = followed_[source];
        // A new source, or a new one where a destroyed one lived.
        if (followed.source.get() != source) followed = {Ref<AudioSource>(source), 0};
        const auto& events = source->events();
        for (; followed.events < events.size(); ++followed.events) {
            const PlaybackEvent<AudioClip>& e = events[followed.events];
            // A one-shot sounds over what the source is already playing; other events cut that off
            // first, and all but a stop then start their clip.
            if (e.kind != PlaybackEventKind::PlayOneShot) HaltVoicesOf(*source);
            if (e.kind != PlaybackEventKind::Stop) Start(e.clip, followed.source, std::nullopt);
        }
        return true;
    });
    std::erase_if(followed_, [](const auto& entry) { return !entry.second.source; });
}

void AudioOutput::ApplyVolume() {
    appliedVolume_ = AudioListener::volume();
    // The mixer's scale ends at 128, so a volume of 0.5 becomes 64. The value kept above lets
    // Update() call this just when the volume changes.
    Mix_MasterVolume(static_cast<int>(std::lround(appliedVolume_ * MIX_MAX_VOLUME)));
}

void AudioOutput::Update() {
    // The game may change the master volume at any time (the pause panel's slider).
    if (deviceOpen_ && AudioListener::volume() != appliedVolume_) ApplyVolume();
    FollowSources();
    const std::vector<PlacedPlayback>& placed = AudioSource::ClipsPlayedAtPoint();
    if (placed.size() < placedSeen_) placedSeen_ = 0;  // the record was cleared
    for (; placedSeen_ < placed.size(); ++placedSeen_)
        Start(placed[placedSeen_].clip, nullptr, placed[placedSeen_].position);

    const double now = UnscaledNow();
    std::erase_if(voices_, [this, now](Voice& v) {
        // A placed sound lasts until its clip's length has passed on the unscaled clock; a
        // source's sound lasts while the source exists and says it is playing.
        const bool counted = v.position ? now < v.until : v.source && v.source->IsPlaying();
        if (!counted) Mix_HaltChannel(v.channel);
        // A voice also goes when its channel has run out of samples before that time. The others
        // are placed again, since the camera may have moved.
        if (!counted || !Mix_Playing(v.channel)) return true;
        Place(v, false);
        return false;
    });
}

void AudioOutput::HaltAll() {
    for (const Voice& v : voices_) Mix_HaltChannel(v.channel);
    voices_.clear();
}

void AudioOutput::SceneUnloaded() {
    HaltAll();
    followed_.clear();
    // Skips clips placed before the unload, so they do not start in the next scene.
    placedSeen_ = AudioSource::ClipsPlayedAtPoint().size();
}

bool AudioOutput::Playing(const AudioSource& source) const {
    return std::any_of(voices_.begin(), voices_.end(), [&source](const Voice& v) {
        // A finished voice stays listed until the next Update(), so the channel itself is asked as
        // well.
        return v.source.get() == &source && Mix_Playing(v.channel);
    });
}

int AudioOutput::PlayingCount() const {
    return static_cast<int>(std::count_if(voices_.begin(), voices_.end(),
                                          [](const Voice& v) { return Mix_Playing(v.channel); }));
}

std::vector<StereoGains> AudioOutput::PlacedGains() const {
    std::vector<StereoGains> gains;
    for (const Voice& v : voices_)
        if (v.position && Mix_Playing(v.channel)) gains.push_back(v.gains);
    return gains;
}

}  // namespace qw::engine

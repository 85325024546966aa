#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/runtime/Runtime.h"
#include "engine/window/AudioMixing.h"
#include "platform/Audio.h"
#include "platform/Ref.h"

struct Mix_Chunk;

// The window's sound on SDL2_mixer. It follows the record that audio sources and one-shots at a
// point leave (platform/Audio.h): after each frame it starts what the game played and halts what
// it stopped, and a sound ends on the device once the record stops counting it as playing (its
// source stopped or was destroyed, its scene was unloaded, or its clip's length ran out), so
// IsPlaying and what the player hears agree. One-shots at a point are placed against the main
// camera every frame. Headless runs have no output: there the record is all there is.
namespace qw::engine {

class AudioOutput final : public FrameSystem {
  public:
    // Reads the volume setting and starts listening from the scene as it is now; the device opens
    // with the first sound, so runs that play none never touch it.
    AudioOutput();
    ~AudioOutput() override;
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // Brings the device up to date with the record; the window loop calls it after each frame.
    void Update();
    // Every sound of the scene ends with it.
    void SceneUnloaded() override;

    // The master volume the device plays at (AudioListener's, which starts at the setting).
    float volume() const { return AudioListener::volume(); }
    // Whether a sound of `source` is playing on the device.
    bool Playing(const AudioSource& source) const;
    // Sounds playing on the device.
    int PlayingCount() const;
    // The gains of the one-shots at a point that are playing, oldest first.
    std::vector<StereoGains> PlacedGains() const;
    // Why the device could not be opened; empty while it is open or has not been needed.
    const std::string& deviceError() const noexcept { return deviceError_; }

  private:
    struct Voice {
        int channel;
        Ref<AudioSource> source;          // empty for a one-shot at a point
        std::optional<Vector3> position;  // set for a one-shot at a point
        double until;                     // unscaled seconds; one-shots at a point only
        StereoGains gains;
    };
    struct Followed {
        Ref<AudioSource> source;
        std::size_t events = 0;  // how many of its events have been acted on
    };

    bool OpenDevice();
    void ApplyVolume();
    Mix_Chunk* Chunk(const AudioClip& clip);
    int FreeChannel();
    void Start(const AudioClip& clip, Ref<AudioSource> source, std::optional<Vector3> position);
    void HaltVoicesOf(const AudioSource& source);
    // Sets the voice's gains on its channel (on a new voice always, then when they change).
    void Place(Voice& voice, bool first);
    void FollowSources();
    void HaltAll();

    float appliedVolume_ = 1;
    bool deviceTried_ = false, deviceOpen_ = false;
    std::string deviceError_;
    std::unordered_map<std::string, Mix_Chunk*> chunks_;  // by path; nullptr: cannot be loaded
    std::unordered_set<std::string> lengthsReported_;
    std::unordered_map<const AudioSource*, Followed> followed_;
    std::size_t placedSeen_ = 0;
    std::vector<Voice> voices_;
};

}  // namespace qw::engine

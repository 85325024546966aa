/*
 * Plays a real tone through the game loop and SDL_mixer and checks that what sounds agrees with
 * what the audio source records. Each test writes the tone to a temporary folder, loads a scene
 * with a camera and a source, asks for sounds and steps the loop, which carries the requests to
 * the mixer. Counts and gains are therefore read after a step. One test also listens to the mixed
 * samples themselves.
 */
#include <SDL_mixer.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "WindowTest.h"
#include "engine/runtime/StartupFaults.h"
#include "platform/Audio.h"
#include "platform/Camera.h"
#include "platform/Clock.h"
#include "platform/SceneObject.h"

namespace qw::test {
namespace {

// Used both for the samples written and for the length stated in the clip asset. The two must
// agree, or the record and the device would end at different times.
constexpr float kToneSeconds = 2.0f;
// Steps far shorter than the tone in wall time, so the device is still sounding it whenever the
// record says it plays.
constexpr double kStep = 0.25;

// A 440 Hz tone as the quiz's clips are made: 16 kHz, mono, 16-bit PCM.
void WriteTone(const std::filesystem::path& path, float seconds) {
    constexpr std::uint32_t rate = 16000;
    const auto samples = static_cast<std::uint32_t>(seconds * rate);
    std::ofstream out(path, std::ios::binary);
    // Bytes go out in the machine's own order, which matches the little-endian fields of a WAV
    // file on a little-endian host.
    auto u32 = [&out](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&out](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The RIFF size leaves out the 8 bytes up to and including itself: 36 bytes of remaining
    // header plus the data. Two seconds are 32000 samples, so 64000 data bytes and a size of
    // 64036.
    u32(36 + samples * 2);
    out.write("WAVEfmt ", 8);
    // The format block is 16 bytes long: PCM, one channel, the rate, bytes per second, bytes per
    // sample frame, bits per sample. A change of sample format has to change these together.
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(samples * 2);
    // The value passes through a signed type first, because converting a negative floating-point
    // number straight to an unsigned type is undefined.
    for (std::uint32_t i = 0; i < samples; ++i)
        u16(static_cast<std::uint16_t>(
            static_cast<std::int16_t>(12000 * std::sin(2 * 3.14159265 * 440 * i / rate))));
}

class AudioOutputTest : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        // The list is static and outlives a test, and the placed-sound test expects exactly one
        // entry in it.
        AudioSource::ClearClipsPlayedAtPoint();
        WriteTone(tempDir() / "tone.wav", kToneSeconds);
        tone_ = std::make_shared<const AudioClipAsset>(
            AudioClipAsset{(tempDir() / "tone.wav").string(), kToneSeconds});
    }

    // A scene with a camera at the origin looking along +z and one audio source holding the tone.
    AudioSource& LoadSourceScene() {
        LoadScene([this](Scene& scene) {
            scene.CreateObject("Camera").AddComponent<Camera>();
            source_ = scene.CreateObject("Speaker").AddComponent<AudioSource>();
            source_->SetClip(tone_);
        });
        // Relies on LoadScene having run the builder, which is where source_ is set.
        return *source_;
    }

    // The number of steps is rounded, so 2 seconds make 8 steps; a time that is no multiple of
    // kStep is not met exactly. A failed assertion here leaves this helper only, not the test that
    // called it.
    void StepSeconds(double seconds) {
        for (long i = 0, n = std::lround(seconds / kStep); i < n; ++i)
            ASSERT_TRUE(loop_->Step(kStep));
    }

    // Looked up through loop_ on each call, so it follows when a test replaces the loop.
    engine::AudioOutput& audio() { return loop_->audio(); }

    AudioClip tone_;
    Ref<AudioSource> source_;
};

TEST_F(AudioOutputTest, APlayedClipIsHeardForItsLengthAndThenStops) {
    AudioSource& source = LoadSourceScene();
    source.Play();
    // Runs from 0.25 to 1.75 s, seven steps; the step after the loop reaches 2 s, where the tone
    // must have ended. A quarter is exact in binary, so the sum doesn't drift past the end.
    for (double t = kStep; t < kToneSeconds; t += kStep) {
        StepSeconds(kStep);
        // Checked first, so that a device that would not open is reported with its own message and
        // not as a silent source.
        ASSERT_TRUE(audio().deviceError().empty()) << audio().deviceError();
        EXPECT_TRUE(source.IsPlaying()) << "at " << t << " s";
        EXPECT_TRUE(audio().Playing(source)) << "at " << t << " s";
    }
    StepSeconds(kStep);
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_FALSE(audio().Playing(source));
    EXPECT_EQ(audio().PlayingCount(), 0);
}

TEST_F(AudioOutputTest, OneShotsPlayBesideTheOwnClipAndPlayStartsAfresh) {
    AudioSource& source = LoadSourceScene();
    source.Play();
    source.PlayOneShot(tone_);
    StepSeconds(kStep);
    EXPECT_EQ(audio().PlayingCount(), 2);
    source.PlayOneShot(tone_);
    StepSeconds(kStep);
    EXPECT_EQ(audio().PlayingCount(), 3);
    // Play ends everything the source plays, as its record does.
    source.Play();
    StepSeconds(kStep);
    EXPECT_EQ(audio().PlayingCount(), 1);
    EXPECT_TRUE(audio().Playing(source));
}

struct EndCase {
    const char* name;
    // Runs between two steps. It may destroy the source, so the test doesn't touch the source
    // afterwards.
    std::function<void(AudioSource&)> end;
    bool endsPlacedSounds;  // the one-shot at a point belongs to the scene, not the source
};
void PrintTo(const EndCase& c, std::ostream* out) {
    *out << c.name;
}

class AudioEndTest : public AudioOutputTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(AudioEndTest, TheSoundEndsOnTheNextFrame) {
    AudioSource& source = LoadSourceScene();
    source.Play();
    source.PlayOneShot(tone_);
    AudioSource::PlayClipAtPoint(tone_, {0, 0, 5});
    StepSeconds(kStep);
    // The source's own clip, its one-shot and the one-shot at a point.
    ASSERT_EQ(audio().PlayingCount(), 3);
    GetParam().end(source);
    StepSeconds(kStep);
    const std::size_t left = GetParam().endsPlacedSounds ? 0 : 1;
    EXPECT_EQ(audio().PlayingCount(), static_cast<int>(left));
    // Together with the count above, this shows that the sound left over is the placed one and not
    // one of the source's.
    EXPECT_EQ(audio().PlacedGains().size(), left);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, AudioEndTest,
    ::testing::Values(EndCase{"Stop", [](AudioSource& s) { s.Stop(); }, false},
                      EndCase{"DestroyingTheSource", [](AudioSource& s) { s.Destroy(); }, false},
                      EndCase{"DestroyingItsObject",
                              [](AudioSource& s) { s.sceneObject().Destroy(); }, false},
                      EndCase{"LoadingAScene",
                              [](AudioSource&) {
                                  SceneManager::RegisterScene("Empty", [](Scene&) {});
                                  SceneManager::LoadScene("Empty");
                              },
                              true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AudioOutputTest, APausedGameKeepsPlaying) {
    AudioSource& source = LoadSourceScene();
    source.Play();
    // Stops scaled time only. The tone still ends after two seconds of steps, so both the record
    // and the device must go by unscaled time.
    Clock::SetTimeScale(0);
    StepSeconds(1.0);
    EXPECT_TRUE(audio().Playing(source));
    StepSeconds(1.0);
    EXPECT_FALSE(audio().Playing(source));
    EXPECT_FALSE(source.IsPlaying());
}

// What the mixer sends to the device, summed per ear.
struct MixedLoudness {
    // Atomic because the mixer calls Add on its audio thread while the test polls the sums.
    std::atomic<double> left{0}, right{0};
    static void Add(void* self, Uint8* stream, int length) {
        auto* loudness = static_cast<MixedLoudness*>(self);
        const auto* samples = reinterpret_cast<const std::int16_t*>(stream);
        double l = 0, r = 0;
        // The length is in bytes, and the 16-bit samples alternate left and right: 8 bytes are 4
        // samples, read as the pairs at 0 and 2. This holds only for a device opened with two
        // 16-bit channels.
        for (int i = 0; i + 1 < length / 2; i += 2) {
            l += std::abs(samples[i]);
            r += std::abs(samples[i + 1]);
        }
        // A separate load and store is enough, since only this callback writes the sums.
        loudness->left = loudness->left + l;
        loudness->right = loudness->right + r;
    }
};

struct SideCase {
    const char* name;
    Vector3 position;
    // Whether the left ear is the one that should be louder.
    bool left;
};
void PrintTo(const SideCase& c, std::ostream* out) {
    *out << c.name;
}

class PlacedSoundTest : public AudioOutputTest, public ::testing::WithParamInterface<SideCase> {};

TEST_P(PlacedSoundTest, AOneShotAtAPointIsPannedTowardsItsSide) {
    LoadSourceScene();
    AudioSource::PlayClipAtPoint(tone_, GetParam().position);
    ASSERT_EQ(AudioSource::ClipsPlayedAtPoint().size(), 1u);
    EXPECT_EQ(AudioSource::ClipsPlayedAtPoint()[0].position, GetParam().position);
    StepSeconds(kStep);
    ASSERT_TRUE(audio().deviceError().empty()) << audio().deviceError();
    ASSERT_EQ(audio().PlacedGains().size(), 1u);
    const engine::StereoGains gains = audio().PlacedGains()[0];
    // From the camera at the origin the sound is 6 aside and about 6.3 away, a sine near 0.95. The
    // far ear then gets about a twentieth of the near one's gain, well beyond the factor of 4.
    EXPECT_GT(GetParam().left ? gains.left : gains.right,
              4 * (GetParam().left ? gains.right : gains.left));

    // And so it is mixed: the device's two channels carry it unevenly.
    MixedLoudness loudness;
    // The callback keeps a pointer to a local variable, so it must be taken off again before the
    // test returns. Put no assertion that can leave the test between the two calls.
    Mix_SetPostMix(&MixedLoudness::Add, &loudness);
    // The mixer runs on its own clock; this only keeps a broken device from hanging the test.
    for (int wait = 0; wait < 1000 && loudness.left + loudness.right < 1e7; ++wait) SDL_Delay(5);
    Mix_SetPostMix(nullptr, nullptr);
    const double near = GetParam().left ? loudness.left : loudness.right;
    const double far = GetParam().left ? loudness.right : loudness.left;
    EXPECT_GT(near, 1e7);
    EXPECT_GT(near, 4 * far);

    // One step has already passed, so this goes beyond the tone's end.
    StepSeconds(kToneSeconds);
    EXPECT_TRUE(audio().PlacedGains().empty());
}

INSTANTIATE_TEST_SUITE_P(Sides, PlacedSoundTest,
                         ::testing::Values(SideCase{"Left", {-6, 0, 2}, true},
                                           SideCase{"Right", {6, 0, 2}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AudioOutputTest, TheCameraMovingPlacesTheSoundAnew) {
    LoadSourceScene();
    AudioSource::PlayClipAtPoint(tone_, {-6, 0, 2});
    StepSeconds(kStep);
    ASSERT_EQ(audio().PlacedGains().size(), 1u);
    EXPECT_GT(audio().PlacedGains()[0].left, audio().PlacedGains()[0].right);
    // The sound stays at x = -6. Seen from x = -12 it lies 6 units to the right, where from the
    // origin it lay to the left.
    Camera::Main()->transform().SetPosition({-12, 0, 0});
    StepSeconds(kStep);
    ASSERT_EQ(audio().PlacedGains().size(), 1u);
    EXPECT_LT(audio().PlacedGains()[0].left, audio().PlacedGains()[0].right);
}

TEST_F(AudioOutputTest, TheVolumeSettingIsTheMixersMasterVolume) {
    setenv("QUIZWORLD_AUDIO_VOLUME", "0.5", 1);
    // The setting is read while the loop is built, so the variable is needed for this line alone.
    // The old loop is destroyed only after the new one has been constructed.
    loop_ = std::make_unique<engine::WindowLoop>(*window_);
    unsetenv("QUIZWORLD_AUDIO_VOLUME");
    EXPECT_FLOAT_EQ(audio().volume(), 0.5f);
    LoadSourceScene().Play();
    StepSeconds(kStep);
    ASSERT_TRUE(audio().deviceError().empty()) << audio().deviceError();
    // A volume of -1 asks for the current value without changing it.
    EXPECT_EQ(Mix_MasterVolume(-1), MIX_MAX_VOLUME / 2);
    EXPECT_TRUE(engine::StartupFaults::All().empty());
    // The game turns it down while playing (the pause panel's sound buttons).
    AudioListener::SetVolume(0.25f);
    // The step hands the listener's volume to the mixer. It replaces the setting and isn't
    // multiplied with it, which would give an eighth.
    StepSeconds(kStep);
    EXPECT_EQ(Mix_MasterVolume(-1), MIX_MAX_VOLUME / 4);
    EXPECT_FLOAT_EQ(audio().volume(), 0.25f);
}

}  // namespace
}  // namespace qw::test

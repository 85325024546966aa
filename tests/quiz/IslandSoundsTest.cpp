/*
 * Checks which clip sounds at which moment on the island, and how a sound file becomes a clip or
 * is refused. The scene tests build the island from the shipped content, drive the quiz or the
 * shop, and then read the playback events that the audio sources recorded instead of listening to
 * any output. Event times are compared with the clock as it stands, so those checks have to run
 * before another frame is stepped. The last test needs no scene: it puts WAV files together chunk
 * by chunk in a temporary directory and compares the resulting clip or the logged error.
 */
#include <gmock/gmock.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "QuizSceneFixture.h"
#include "content/scenes/IslandBuilders.h"
#include "economy/ShopButton.h"
#include "quiz/QuizContent.h"

// The island with the shipped quiz, art and sounds: what a player hears, and when.
namespace qw::test {
namespace {

constexpr const char* kStartSound = "QuizManager/QuizStartSound";
// Correct, wrong and game-end sounds all go through this one source as one-shots, so its newest
// event alone may hide an earlier one of the same frame.
constexpr const char* kAnswerSound = "QuizManager/AnswerSound";

// The generator writes the plain 44-byte header of 22050 Hz 16-bit mono, so the file's size
// alone gives its length; the loader under test reads the header instead.
float ShippedLength(const std::string& name) {
    const auto bytes = std::filesystem::file_size("content/audio/" + name);
    // Two bytes a sample at 22050 samples a second make 44100 bytes a second: a file of 44144
    // bytes lasts 1 second.
    return static_cast<float>(static_cast<double>(bytes - 44) / (22050 * 2));
}

class IslandSoundsTest : public QuizSceneTest {
  protected:
    void LoadShippedIsland() {
        content_ = LoadQuizContent("content/quiz");
        // A failed ASSERT returns from this helper only; the calling test goes on, without a
        // scene.
        ASSERT_TRUE(content_.ok()) << content_.FaultReport();
        LoadScene([this](Scene& s) { BuildIslandScene(s, content_.categories, "content/art"); },
                  "Island");
        Step();
        OpenQuizPanel();
    }

    // Throws on a source without events, because ASSERT macros cannot be used in a function that
    // returns a value; gtest reports the exception as a failure of the test.
    const PlaybackEvent<AudioClip>& LastEvent(const std::string& path) {
        const auto& events = At<AudioSource>(path).events();
        if (events.empty()) throw std::runtime_error("nothing played on " + path);
        return events.back();
    }

    // The one-shot the last frame recorded on the answer source: its clip's file name.
    void ExpectOneShotNow(const std::string& file) {
        const auto& event = LastEvent(kAnswerSound);
        EXPECT_EQ(event.kind, PlaybackEventKind::PlayOneShot);
        ASSERT_TRUE(event.clip);
        EXPECT_EQ(std::filesystem::path(event.clip->path).filename(), file);
        // Exact equality holds only in the frame that played the sound, so call this right after
        // the answer and before WaitForNextQuestion.
        EXPECT_DOUBLE_EQ(event.time, Clock::TimeAsDouble());
    }

  private:
    // The scene builder captures this and reads the categories from here when it runs, so they
    // have to be loaded before LoadScene is called.
    QuizContent content_;
};

TEST_F(IslandSoundsTest, EveryClipIsItsShippedFileWithItsLength) {
    LoadShippedIsland();
    struct Case {
        const char* what;
        AudioClip clip;
        const char* file;
    };
    const Case cases[] = {
        {"quiz start", At<AudioSource>(kStartSound).clip(), "quiz_start.wav"},
        {"correct answer", manager().correctAnswerSound, "correct.wav"},
        {"wrong answer", manager().incorrectAnswerSound, "wrong.wav"},
        {"game end", manager().gameEndSound, "game_end.wav"},
        {"shop notice", At<ShopButton>("Shop").uiReachedSound, "notice.wav"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.clip);
        EXPECT_EQ(c.clip->path, "content/audio/" + std::string(c.file));
        EXPECT_GT(c.clip->length, 0.0f);
        // Compares the length the loader took from the header with the one worked out from the
        // file size.
        EXPECT_NEAR(c.clip->length, ShippedLength(c.file), 1e-6f);
    }
}

TEST_F(IslandSoundsTest, AGameSoundsItsStartAnswersAndEnd) {
    LoadShippedIsland();
    StartLevel(1);
    const auto& start = LastEvent(kStartSound);
    EXPECT_EQ(start.kind, PlaybackEventKind::Play);
    EXPECT_EQ(start.clip, At<AudioSource>(kStartSound).clip());
    EXPECT_DOUBLE_EQ(start.time, Clock::TimeAsDouble());
    EXPECT_TRUE(At<AudioSource>(kStartSound).IsPlaying());

    AnswerCorrectly();
    ExpectOneShotNow("correct.wav");
    WaitForNextQuestion();

    AnswerWrongly();
    ExpectOneShotNow("wrong.wav");
    WaitForNextQuestion();

    // The last life lost ends the game in the same frame: the end sound comes after the wrong.
    health().SetHealth(1);
    // Counted before the answer because two clips follow in one frame: the wrong sound lands at
    // index before, the end sound at before + 1. ExpectOneShotNow sees only the second, so the
    // first is looked up in the list.
    const std::size_t before = At<AudioSource>(kAnswerSound).PlayedClips().size();
    AnswerWrongly();
    ASSERT_TRUE(Shown(kGameOverPanel));
    ExpectOneShotNow("game_end.wav");
    const auto played = At<AudioSource>(kAnswerSound).PlayedClips();
    ASSERT_EQ(played.size(), before + 2);
    EXPECT_EQ(played[before], manager().incorrectAnswerSound);
}

TEST_F(IslandSoundsTest, AShopNoticePlaysTheNoticeSound) {
    LoadShippedIsland();
    At<ShopButton>("Shop").OnButtonShopTimer();  // no coins: "Not enough coins!"
    ASSERT_TRUE(Shown("Canvas/UINotEnoughCoins"));
    const auto& event = LastEvent("Shop");
    // The notice is a plain Play of the source's clip, unlike the answer sounds, which are
    // one-shots.
    EXPECT_EQ(event.kind, PlaybackEventKind::Play);
    EXPECT_EQ(event.clip, At<ShopButton>("Shop").uiReachedSound);
    EXPECT_DOUBLE_EQ(event.time, Clock::TimeAsDouble());
}

// A RIFF chunk: id, little-endian size, body and the pad byte of an odd size.
std::string Chunk(const std::string& id, const std::string& body, std::uint32_t size) {
    // The size is passed apart from the body so that a case can state a false one. The pad byte
    // follows the real body and is not counted: "LIST" with "abc" states 3 but takes 8 + 3 + 1 =
    // 12 bytes.
    std::string out = id;
    for (int i = 0; i < 4; ++i) out += static_cast<char>(size >> (8 * i) & 0xFF);
    out += body;
    if (body.size() % 2) out += '\0';
    return out;
}
std::string Chunk(const std::string& id, const std::string& body) {
    return Chunk(id, body, static_cast<std::uint32_t>(body.size()));
}
// fmt of 8000 Hz 8-bit mono (8000 bytes a second) in format `format`.
std::string Fmt(int format) {
    // Fields are little-endian: 0x40, 0x1F is 0x1F40 = 8000, first as the sample rate and again as
    // the byte rate, which is equal because a mono 8-bit frame is one byte.
    const unsigned char b[16] = {static_cast<unsigned char>(format),
                                 0,
                                 1,
                                 0,
                                 0x40,
                                 0x1F,
                                 0,
                                 0,
                                 0x40,
                                 0x1F,
                                 0,
                                 0,
                                 1,
                                 0,
                                 8,
                                 0};
    // The length is given explicitly, since the zero bytes would otherwise end the string early.
    return Chunk("fmt ", std::string(reinterpret_cast<const char*>(b), 16));
}
std::string Riff(const std::string& chunks) {
    return Chunk("RIFF", "WAVE" + chunks);
}

TEST_F(IslandSoundsTest, SoundFilesAreProbedOrRefusedByName) {
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "art");
    std::filesystem::create_directories(dir.path() / "audio");
    const island::Art art(dir.path() / "art");
    struct Case {
        const char* bytes;
        std::string file;
        float length;         // 0: refused
        const char* problem;  // what the error names
    };
    // 4000 bytes at 8000 bytes a second give the 0.5 seconds expected below; 0x80 is the middle
    // level of unsigned 8-bit samples, which is silence.
    const std::string sound(4000, '\x80');
    const Case cases[] = {
        {"a list chunk before the data is stepped over",
         Riff(Fmt(1) + Chunk("LIST", "abc") + Chunk("data", sound)), 0.5f, ""},
        {"not RIFF", "ID3 something", 0, "not a WAV file"},
        {"float samples", Riff(Fmt(3) + Chunk("data", sound)), 0, "not PCM audio"},
        // A streaming writer's placeholder size: the mixer plays the samples the file holds.
        {"streamed size", Riff(Fmt(1) + Chunk("data", sound, 0xFFFFFFF0u)), 0.5f, ""},
        {"no data", Riff(Fmt(1)), 0, "Missing data chunk"},
        {"empty data", Riff(Fmt(1) + Chunk("data", "")), 0, "holds no sound"},
        {"data first", Riff(Chunk("data", sound) + Fmt(1)), 0, "fmt chunk after data chunk"},
    };
    // Empties the log first, so that the first case counts only its own lines.
    TakeLog();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        // The temporary stream closes at the end of this statement, so the file is complete before
        // Sound opens it. Each case overwrites the same name.
        std::ofstream(dir.path() / "audio" / "clip.wav", std::ios::binary) << c.file;
        const AudioClip clip = art.Sound("clip.wav");
        const std::vector<std::string> log = TakeLog();
        if (c.length > 0) {
            ASSERT_TRUE(clip);
            EXPECT_FLOAT_EQ(clip->length, c.length);
            EXPECT_TRUE(log.empty());
            continue;
        }
        EXPECT_FALSE(clip);
        // Sounds are looked up in the audio directory beside the art directory, and the error
        // names the path in normalized form.
        const std::string path = (dir.path() / "audio" / "clip.wav").lexically_normal().string();
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].rfind("error: sound \"" + path + "\"", 0), 0u) << log[0];
        EXPECT_THAT(log[0], testing::HasSubstr(c.problem));
    }
    // An absent file gives an empty clip without a log line, whereas a file that is there but
    // unusable logs one error.
    EXPECT_FALSE(art.Sound("missing.wav"));
    EXPECT_TRUE(TakeLog().empty());
    EXPECT_FALSE(island::Art().Sound("clip.wav"));
}

}  // namespace
}  // namespace qw::test

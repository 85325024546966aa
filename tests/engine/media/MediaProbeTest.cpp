/*
 * Runs ProbeMedia over good and broken sample files and checks the kind, format, codec, size,
 * length and error text it returns. A table drives the main test: each row is one path with the
 * full answer expected, and a loop compares the two field by field. A PNG with a broken header has
 * a test of its own that pins less. The samples are named by relative path, so the tests count on
 * being run from the right directory.
 */
#include "platform/MediaProbe.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace qw {
namespace {

using ::testing::HasSubstr;

// A row with an error still states the other fields, since the probe reports what it could learn:
// cut_short.webm expects 640 by 360 and 6.0 s along with its message.
struct ProbeCase {
    const char* path;
    MediaKind kind;
    const char* format;
    const char* codec;
    int width, height;
    double duration;    // seconds; checked to a hundredth
    const char* error;  // part of the error; "" when the file must decode
};

TEST(MediaProbeTest, TellsKindSizeAndLengthOrWhatIsWrong) {
    const ProbeCase cases[] = {
        {"content/quiz/media/clock.png", MediaKind::Picture, "png", "png", 800, 500, 0, ""},
        {"content/quiz/media/octave.wav", MediaKind::Sound, "wav", "pcm_s16le", 0, 0, 3.5, ""},
        {"content/quiz/media/car_speed.webm", MediaKind::Video, "matroska,webm", "vp9", 640, 360,
         6.0, ""},
        // The samples' rate and size give the length, not the header's redundant byte rate.
        {"tests/fixtures/media/byte_rate_zero.wav", MediaKind::Sound, "wav", "pcm_s16le", 0, 0, 0.5,
         ""},
        // 2^30 Hz of 4-byte frames: a byte rate that wraps round to 0, and no real sound.
        {"tests/fixtures/media/byte_rate_wraps.wav", MediaKind::Sound, "wav", "pcm_s16le", 0, 0, 0,
         "sample rate 1073741824 Hz"},
        {"tests/fixtures/media/sample_rate_zero.wav", MediaKind::Unknown, "wav", "", 0, 0, 0,
         "the sound mixer cannot read it (Invalid sample rate)"},
        {"tests/fixtures/media/garbage.webm", MediaKind::Unknown, "matroska,webm", "", 0, 0, 0,
         "cannot be read"},
        {"tests/fixtures/media/header_only.webm", MediaKind::Video, "matroska,webm", "vp9", 640,
         360, 6.0, "no picture decodes"},
        {"tests/fixtures/media/cut_short.webm", MediaKind::Video, "matroska,webm", "vp9", 640, 360,
         6.0, "cut short: it ends after 2.72 s of the 6.00 s it states"},
        {"content/quiz/README.md", MediaKind::Unknown, "", "", 0, 0, 0,
         "not a sound, picture or video file"},
        {"tests/fixtures/media/no such file.wav", MediaKind::Unknown, "", "", 0, 0, 0,
         "cannot be read"},
    };
    for (const ProbeCase& c : cases) {
        SCOPED_TRACE(c.path);
        const MediaInfo info = ProbeMedia(c.path);
        EXPECT_EQ(info.kind, c.kind);
        EXPECT_EQ(info.format, c.format);
        EXPECT_EQ(info.codec, c.codec);
        EXPECT_EQ(info.width, c.width);
        EXPECT_EQ(info.height, c.height);
        EXPECT_NEAR(info.duration, c.duration, 0.01);
        // An error is matched as a substring, so the words around it may change, but a file that
        // must decode has to leave the error exactly empty.
        if (*c.error) {
            EXPECT_THAT(info.error, HasSubstr(c.error));
        } else {
            EXPECT_EQ(info.error, "");
            // Pictures expect a length of 0 and are exempt. For sound and video this also refuses
            // a row that itself expects 0, which the near check above would accept.
            if (c.kind != MediaKind::Picture) {
                EXPECT_TRUE(std::isfinite(info.duration) && info.duration > 0);
            }
        }
    }
}

TEST(MediaProbeTest, APngWithABrokenHeaderNamesIt) {
    const MediaInfo info = ProbeMedia("tests/fixtures/media/cut_header.png");
    // The file must still be recognised as a PNG picture; its size is left unchecked because the
    // header is broken.
    EXPECT_EQ(info.kind, MediaKind::Picture);
    EXPECT_EQ(info.format, "png");
    EXPECT_THAT(info.error, HasSubstr("broken PNG header"));
}

}  // namespace
}  // namespace qw

/*
 * Checks the video decoder against a clip of known size, length and picture rate, and against
 * files it must refuse. Each test opens a decoder of its own, asks for pictures by time in
 * seconds, and judges them by time stamp, serial number or a pixel comparison. A picture is read
 * through its pointer only until the next FrameAt; pixels or serials needed later are copied out
 * first. The content/ paths are relative, so they must resolve from the working directory.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "EngineTest.h"
#include "engine/media/VideoDecoder.h"

namespace qw::test {
namespace {

// A car drives right along a road for 6 s; the clip is 640 × 360 at 25 pictures a second.
constexpr const char* kClip = "content/quiz/media/car_speed.webm";
constexpr double kPicture = 1.0 / 25;

// EXPECT, since ASSERT cannot be used in a function that returns a value; callers must therefore
// check the pointer before using it.
std::unique_ptr<engine::VideoDecoder> OpenClip() {
    std::string error;
    auto decoder = engine::VideoDecoder::Open(kClip, error);
    EXPECT_TRUE(decoder) << error;
    return decoder;
}

// Pixels whose colour differs by more than a little in some channel.
int DifferingPixels(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    int count = 0;
    // Stops at the end of the shorter buffer, so a difference in size is not counted. Alpha is
    // ignored, and the break counts a pixel once however many channels differ.
    for (std::size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4)
        for (std::size_t c = 0; c < 3; ++c)
            if (std::abs(a[i + c] - b[i + c]) > 24) {
                ++count;
                break;
            }
    return count;
}

TEST(VideoDecoderTest, PicturesAtTwoMomentsDifferAndHaveTheClipsSize) {
    auto decoder = OpenClip();
    ASSERT_TRUE(decoder);
    EXPECT_EQ(decoder->width(), 640);
    EXPECT_EQ(decoder->height(), 360);
    EXPECT_NEAR(decoder->duration(), 6.0, 0.05);

    const engine::VideoFrame* first = decoder->FrameAt(0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->width, 640);
    EXPECT_EQ(first->height, 360);
    EXPECT_EQ(first->rgba.size(), 640u * 360u * 4u);
    EXPECT_DOUBLE_EQ(first->time, 0);
    const std::vector<std::uint8_t> atStart = first->rgba;

    const engine::VideoFrame* later = decoder->FrameAt(2.0);
    ASSERT_TRUE(later);
    EXPECT_EQ(later->width, 640);
    EXPECT_EQ(later->height, 360);
    EXPECT_LE(later->time, 2.0);
    // The picture for 2.0 s must have started after 1.96 s and no later than 2.0 s.
    EXPECT_GT(later->time, 2.0 - kPicture);
    // The car has moved: its old and new places differ, and little else does.
    const int differing = DifferingPixels(atStart, later->rgba);
    EXPECT_GT(differing, 2000);
    EXPECT_LT(differing, 640 * 360 / 4);
}

TEST(VideoDecoderTest, AMomentWithinOnePictureKeepsIt) {
    auto decoder = OpenClip();
    ASSERT_TRUE(decoder);
    const engine::VideoFrame* frame = decoder->FrameAt(1.0);
    ASSERT_TRUE(frame);
    const std::uint64_t serial = frame->serial;
    // 1.02 s still falls in the picture that began at 1.0 s; 1.04 s is where the next one begins.
    frame = decoder->FrameAt(1.0 + kPicture / 2);
    EXPECT_EQ(frame->serial, serial);
    frame = decoder->FrameAt(1.0 + kPicture);
    EXPECT_GT(frame->serial, serial);
    EXPECT_NEAR(frame->time, 1.0 + kPicture, 1e-6);
}

TEST(VideoDecoderTest, GoingBackSeeksToTheSamePictureAgain) {
    auto decoder = OpenClip();
    ASSERT_TRUE(decoder);
    const std::vector<std::uint8_t> atOne = decoder->FrameAt(1.0)->rgba;
    // Moves the decoder past 1.0 s, so that the next request has to go backwards.
    ASSERT_TRUE(decoder->FrameAt(4.0));
    const engine::VideoFrame* again = decoder->FrameAt(1.0);
    ASSERT_TRUE(again);
    EXPECT_NEAR(again->time, 1.0, 1e-6);
    EXPECT_EQ(DifferingPixels(atOne, again->rgba), 0);
}

TEST(VideoDecoderTest, BeforeTheStartAndAfterTheEndTheNearestPictureShows) {
    auto decoder = OpenClip();
    ASSERT_TRUE(decoder);
    const engine::VideoFrame* before = decoder->FrameAt(-1.0);
    ASSERT_TRUE(before);
    EXPECT_DOUBLE_EQ(before->time, 0);
    const engine::VideoFrame* after = decoder->FrameAt(60.0);
    ASSERT_TRUE(after);
    // The last picture starts one picture length before the end: 6.0 - 0.04 = 5.96 s.
    EXPECT_NEAR(after->time, 6.0 - kPicture, 1e-6);
    const std::uint64_t serial = after->serial;
    EXPECT_EQ(decoder->FrameAt(61.0)->serial, serial);
}

struct BadFileCase {
    const char* name;
    const char* contents;  // nullptr: no file at all
};

TEST(VideoDecoderTest, AFileThatIsNoVideoGivesAnErrorNamingIt) {
    TempDir dir;
    const BadFileCase cases[] = {
        {"missing.webm", nullptr},
        {"text.webm", "not a video at all"},
    };
    for (const BadFileCase& c : cases) {
        const std::string path = (dir.path() / c.name).string();
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // Open reads it.
        if (c.contents) std::ofstream(path) << c.contents;
        std::string error;
        EXPECT_FALSE(engine::VideoDecoder::Open(path, error)) << c.name;
        EXPECT_NE(error.find(path), std::string::npos) << error;
    }
}

TEST(VideoDecoderTest, AFileWithSoundOnlyHasNoPictureTrack) {
    std::string error;
    EXPECT_FALSE(engine::VideoDecoder::Open("content/quiz/media/octave.wav", error));
    EXPECT_NE(error.find("no picture track"), std::string::npos) << error;
}

}  // namespace
}  // namespace qw::test

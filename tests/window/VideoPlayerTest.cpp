/*
 * Plays a clip in a real window and compares what is drawn with what a separate decoder gives for
 * the same moment. The fixture builds a media area with a player in it, moves game time on by
 * stepping the window loop, and counts differing pixels in the captured image. The tests cover
 * placement, pausing, starting over, and the cases in which just the area's own colour may show.
 * Small counts mean the expected moment is on screen; a count above kMovedPixels means it is
 * another one.
 */
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

#include "WindowTest.h"
#include "engine/media/VideoDecoder.h"
#include "engine/window/VideoTextures.h"
#include "platform/Audio.h"
#include "platform/Clock.h"

namespace qw::test {
namespace {

// A car drives right along a road for 6 s; the clip is 640 × 360.
constexpr const char* kClip = "content/quiz/media/car_speed.webm";
constexpr Color kMediaBackground{0.1f, 0.1f, 0.3f, 1};
// A 640 × 480 media area in the middle of the 1280 × 720 window: the clip fills its width, with
// bands of the area's own colour above and below.
const UiPlacement kMediaArea = UiPlacement::At({0.5f, 0.5f}, {0, 0}, {640, 480});

class VideoPlayerTest : public WindowTest {
  protected:
    // Puts the player in a child box that fills the media area. The box's colour is clear, so
    // AddBox gives it no image, and what shows over the background comes from the player.
    VideoPlayer& LoadMediaArea(const std::string& clipPath = kClip) {
        LoadUi([this, clipPath](SceneObject& canvas) {
            SceneObject& media = AddBox(canvas, "Media", kMediaArea, kMediaBackground);
            SceneObject& video =
                AddBox(media, "QuestionVideo", UiPlacement::Fill(), Color::Clear());
            player_ = video.AddComponent<VideoPlayer>();
            player_->SetClip(std::make_shared<const VideoClipAsset>(VideoClipAsset{clipPath, 6}));
        });
        return *player_;
    }

    // The area lies at (320, 120) and is 480 high; a 640 × 360 picture leaves 120 rows over, 60 in
    // each band, so it starts at (320, 180).
    ScreenRect PictureRect() const { return engine::FitInside(Placed(kMediaArea), 640, 360); }

    // Pixels of the drawn picture that differ from the clip's own picture `seconds` into it.
    int DifferencesFrom(const engine::FrameImage& image, double seconds) {
        std::string error;
        auto decoder = engine::VideoDecoder::Open(kClip, error);
        EXPECT_TRUE(decoder) << error;
        // EXPECT_TRUE has already failed the test by now, which matters because -1 would pass the
        // callers' upper bounds.
        if (!decoder) return -1;
        const engine::VideoFrame* frame = decoder->FrameAt(seconds);
        const ScreenRect rect = PictureRect();
        int differing = 0;
        for (int y = 0; y < frame->height; ++y)
            for (int x = 0; x < frame->width; ++x) {
                // Four bytes a pixel, row by row: x = 2, y = 1 starts at byte (640 + 2) * 4 =
                // 2568.
                const std::uint8_t* p =
                    &frame->rgba[(static_cast<std::size_t>(y) * frame->width + x) * 4];
                const Color expected{p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1};
                // The picture is drawn at the clip's own size, so one clip pixel matches one
                // window pixel and no scaling is needed.
                const Color drawn =
                    image.At(static_cast<int>(rect.x) + x, static_cast<int>(rect.y) + y);
                if (!Near(drawn, expected, 0.04f)) ++differing;
            }
        return differing;
    }

    void StepSeconds(double seconds) {
        // Adding 0.5 rounds to the nearest whole number of quarter-second steps: 2.0 s gives 8.5,
        // cut to 8.
        for (int i = 0; i < static_cast<int>(seconds / 0.25 + 0.5); ++i)
            ASSERT_TRUE(loop_->Step(0.25));
    }

    Ref<VideoPlayer> player_;
};

// The car's move over two seconds changes at least this many pixels.
constexpr int kMovedPixels = 2000;

TEST_F(VideoPlayerTest, ThePlayersPictureIsDrawnInTheMediaAreaInTheClipsShape) {
    LoadMediaArea().Play();
    Step();
    const engine::FrameImage image = Capture();
    // One step brings the player to 1/60 s. Up to 1152 pixels, half a percent of the picture, may
    // differ.
    EXPECT_LT(DifferencesFrom(image, 1.0 / 60), 640 * 360 / 200);
    const ScreenRect media = Placed(kMediaArea), picture = PictureRect();
    EXPECT_EQ(picture.width, 640);
    EXPECT_EQ(picture.height, 360);
    // The bands above and below it show the area; outside it is the window's clear colour.
    EXPECT_TRUE(Near(image.At(media.Center().x, (media.y + picture.y) / 2), kMediaBackground));
    EXPECT_TRUE(Near(image.At(media.Center().x, (picture.Bottom() + media.Bottom()) / 2),
                     kMediaBackground));
    EXPECT_TRUE(Near(image.At(media.x - 4, media.Center().y), clearColor()));
}

TEST_F(VideoPlayerTest, ThePictureFollowsGameTimeAndHoldsWhileTheGameIsPaused) {
    LoadMediaArea().Play();
    StepSeconds(2.0);
    const engine::FrameImage atTwo = Capture();
    EXPECT_LT(DifferencesFrom(atTwo, 2.0), 640 * 360 / 200);
    EXPECT_GT(DifferencesFrom(atTwo, 0.0), kMovedPixels);

    // The loop still steps through two seconds, but at scale 0 game time stands still, so the
    // picture must stay at 2.0 s.
    Clock::SetTimeScale(0);
    StepSeconds(2.0);
    EXPECT_LT(DifferencesFrom(Capture(), 2.0), 640 * 360 / 200);

    Clock::SetTimeScale(1);
    StepSeconds(2.0);
    // The clip goes on from where it was held: 2 s before the pause and 2 s after it, with the
    // paused time left out.
    EXPECT_LT(DifferencesFrom(Capture(), 4.0), 640 * 360 / 200);
}

TEST_F(VideoPlayerTest, PlayingAgainStartsTheClipOver) {
    VideoPlayer& player = LoadMediaArea();
    player.Play();
    StepSeconds(3.0);
    // Called without Stop while the clip is at 3 s; the picture must then match 1/60 s, not a
    // moment after 3 s.
    player.Play();
    Step();
    EXPECT_LT(DifferencesFrom(Capture(), 1.0 / 60), 640 * 360 / 200);
}

struct NothingCase {
    const char* name;
    bool play;
    std::function<void(VideoPlayer&)> act;  // half a second later
    const char* clip;
};
// GoogleTest finds this by argument-dependent lookup and prints the name instead of the struct's
// raw bytes.
void PrintTo(const NothingCase& c, std::ostream* out) {
    *out << c.name;
}

class VideoNothingShownTest : public VideoPlayerTest,
                              public ::testing::WithParamInterface<NothingCase> {};

TEST_P(VideoNothingShownTest, TheMediaAreaShowsOnlyItsOwnColour) {
    VideoPlayer& player = LoadMediaArea(GetParam().clip);
    if (GetParam().play) player.Play();
    StepSeconds(0.5);
    GetParam().act(player);
    // One more frame after the action, so that its effect can reach the captured picture.
    Step();
    const ScreenRect picture = PictureRect();
    // All 640 * 360 = 230400 pixels must match. The rectangle is computed from the clip's fixed
    // shape, so it also serves the case whose file has no pictures.
    const int area = static_cast<int>(picture.width * picture.height);
    EXPECT_EQ(CountNear(Capture(), picture, kMediaBackground, 0.02f), area);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VideoNothingShownTest,
    ::testing::Values(NothingCase{"NeverPlayed", false, [](VideoPlayer&) {}, kClip},
                      NothingCase{"Stopped", true, [](VideoPlayer& p) { p.Stop(); }, kClip},
                      NothingCase{"ObjectHidden", true,
                                  [](VideoPlayer& p) { p.sceneObject().SetActive(false); }, kClip},
                      NothingCase{"Disabled", true, [](VideoPlayer& p) { p.SetEnabled(false); },
                                  kClip},
                      NothingCase{"ClipCannotBeDecoded", true, [](VideoPlayer&) {},
                                  "content/quiz/media/octave.wav"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qw::test

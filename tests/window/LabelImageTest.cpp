#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "WindowTest.h"
#include "engine/window/UiRenderer.h"

// A label drawn for its owner frame after frame is drawn from an image of its text; it must look
// exactly as its glyphs drawn one by one. Each frame here draws the same texts twice over the
// same background: as kept labels in the upper half of the window and glyph by glyph (no owner)
// in the lower half, and the two halves are compared pixel for pixel.
namespace qw::test {
namespace {

using engine::FrameImage;
using engine::TextFormat;
using engine::UiRenderer;

constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kYellow{1, 0.85f, 0.2f, 1};
constexpr Color kInk{0.1f, 0.1f, 0.15f, 1};

struct LabelText {
    ScreenRect rect;
    std::vector<TextRun> runs;
    TextFormat format;
    float clipBottom = INFINITY;
    std::optional<ScreenRect> clip;
    int owner = 0;  // which label: texts of one owner are one label
};

LabelText Label(ScreenRect rect, std::vector<TextRun> runs, TextFormat format,
                float clipBottom = INFINITY, std::optional<ScreenRect> clip = std::nullopt) {
    return {rect, std::move(runs), format, clipBottom, clip, 0};
}

class LabelImageTest : public WindowTest {
  protected:
    // One frame of `texts`; the largest difference of a colour channel between the halves.
    int DrawAndCompare(const std::vector<LabelText>& texts) {
        const FrameImage image = window_->Capture([&](int w, int h) {
            UiRenderer& ui = window_->ui();
            ui.Begin(w, h);
            half_ = h / 2;
            // A background with a gradient of colours, so blending errors show.
            for (int y = 0; y < half_; y += 8)
                for (int copy = 0; copy < 2; ++copy)
                    ui.Fill({0, static_cast<float>(y + copy * half_), static_cast<float>(w), 8},
                            {0.2f + 0.6f * y / half_, 0.4f, 0.8f - 0.6f * y / half_, 1});
            for (int copy = 0; copy < 2; ++copy)
                for (const LabelText& text : texts) {
                    const float dy = static_cast<float>(copy * half_);
                    ScreenRect rect = text.rect;
                    rect.y += dy;
                    std::optional<ScreenRect> clip = text.clip;
                    if (clip) clip->y += dy;
                    ui.SetClip(clip);
                    ui.Text(rect, text.runs, text.format, 1, text.clipBottom + dy,
                            copy == 0 ? &owners_[text.owner] : nullptr);
                    ui.SetClip(std::nullopt);
                }
            ui.End();
        });
        int largest = 0;
        const std::size_t row = static_cast<std::size_t>(image.width) * 4;
        for (int y = 0; y < half_; ++y)
            for (std::size_t i = 0; i < row; ++i)
                largest = std::max(
                    largest, std::abs(image.rgba[y * row + i] - image.rgba[(y + half_) * row + i]));
        return largest;
    }

    int half_ = 0;
    int owners_[64] = {};
};

TextFormat Format(float size, TextAlign align = TextAlign::Center, bool bold = false,
                  bool wrap = true) {
    return {size, align, bold, wrap};
}

struct LabelCase {
    LabelCase(const char* name, LabelText text, int tolerance = 0)
        : name(name), text(std::move(text)), tolerance(tolerance) {}
    const char* name;
    LabelText text;
    // Where the ink of two glyphs overlaps, the image holds them put together while the
    // window blends them in turn, rounding in between: a level either way.
    int tolerance;
};
void PrintTo(const LabelCase& c, std::ostream* out) {
    *out << c.name;
}

class LabelImageCaseTest : public LabelImageTest,
                           public ::testing::WithParamInterface<LabelCase> {};

TEST_P(LabelImageCaseTest, LooksAsItsGlyphsDrawnOneByOne) {
    // The first frame makes the image, the second draws the one kept.
    EXPECT_LE(DrawAndCompare({GetParam().text}), GetParam().tolerance);
    EXPECT_LE(DrawAndCompare({GetParam().text}), GetParam().tolerance);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, LabelImageCaseTest,
    ::testing::Values(
        LabelCase{"SeveralColoursAndWrappedLines",
                  Label({40, 20, 500, 300},
                        {{"Score: ", kWhite},
                         {"550", kYellow},
                         {" and a line long enough to wrap twice in its box", kInk}},
                        Format(32))},
        LabelCase{"Translucent",
                  Label({40, 20, 600, 200}, {{"Fading +10", {1, 1, 1, 0.45f}}}, Format(48))},
        LabelCase{"RunsOfTwoAlphas",
                  Label({40, 20, 600, 200}, {{"Half ", {1, 1, 1, 0.5f}}, {"whole", kWhite}},
                        Format(40, TextAlign::Left))},
        LabelCase{"LinesCutBelow",
                  Label({40, 20, 300, 300},
                        {{"one two three four five six seven eight nine ten", kWhite}},
                        Format(30, TextAlign::Left), 120)},
        LabelCase{"ClippedThroughTheLetters",
                  Label({40, 20, 700, 200}, {{"Scrolled out of sight", kYellow}}, Format(56),
                        INFINITY, ScreenRect{100.5f, 70.25f, 300, 41.5f})},
        LabelCase{"KernedAndTouchingLetters",
                  Label({20, 10, 1200, 300}, {{"AVAWAY Ty fj ffi W.V. \"quoted\" Łódź", kWhite}},
                        Format(72, TextAlign::Center, true))},
        LabelCase{
            "MarksOverTheirLetters",
            Label({20, 10, 1200, 300},
                  {{"g\u0327 j\u0326 p\u0332q\u0332 o\u0336 A\u030A\u0301", kWhite}}, Format(96)),
            1},
        LabelCase{"BoldRightAlignedWithoutWrap",
                  Label({40, 20, 400, 200}, {{"A line wider than its box", kInk}},
                        Format(36, TextAlign::Right, true, false))},
        LabelCase{"NothingToShow", Label({40, 20, 400, 200}, {{"   ", kWhite}}, Format(36))}),
    [](const ::testing::TestParamInfo<LabelCase>& info) { return std::string(info.param.name); });

TEST_F(LabelImageTest, ATextThatChangesEveryFrameStaysRight) {
    // A timer's text keeps its size from one second to the next, then grows and shrinks.
    const char* times[] = {"00:54", "00:53", "00:09", "1:00:00", "0", "00:54", "10:11"};
    for (const char* time : times) {
        LabelText timer = Label({500, 40, 300, 80}, {{time, kWhite}}, Format(48));
        LabelText score =
            Label({40, 40, 400, 80}, {{std::string("Score ") + time, kYellow}}, Format(40));
        score.owner = 1;
        EXPECT_EQ(DrawAndCompare({timer, score}), 0) << time;
    }
}

TEST_F(LabelImageTest, ALabelCutAnotherWayIsDrawnAgain) {
    // A scroll view moving its last line out of sight and back.
    const float cuts[] = {INFINITY, 120, 60, INFINITY};
    for (float cut : cuts)
        EXPECT_EQ(DrawAndCompare(
                      {Label({40, 20, 300, 300}, {{"one two three four five six seven", kWhite}},
                             Format(30, TextAlign::Left), cut)}),
                  0)
            << cut;
}

TEST_F(LabelImageTest, OneOwnerDrawnTwiceInAFrameShowsBothTexts) {
    const LabelText first = Label({40, 20, 400, 100}, {{"First place", kWhite}}, Format(40));
    const LabelText second = Label({40, 160, 400, 100}, {{"Second", kYellow}}, Format(40));
    for (int frame = 0; frame < 3; ++frame) EXPECT_EQ(DrawAndCompare({first, second}), 0);
}

TEST_F(LabelImageTest, LabelsBeyondTheAtlasRoomStartItsShelvesAfresh) {
    // Twelve large labels a frame, each new every frame: more than the label shelves hold, so
    // they start afresh within a frame, after drawing the labels placed before.
    // A label that stays the same is made again after the shelves start afresh.
    LabelText steady = Label({700, 250, 500, 100}, {{"Steady", kInk}}, Format(40));
    steady.owner = 20;
    for (int frame = 0; frame < 4; ++frame) {
        std::vector<LabelText> texts{steady};
        for (int i = 0; i < 12; ++i) {
            LabelText text = Label({20, static_cast<float>(5 * i), 1240, 200},
                                   {{"Frame " + std::to_string(frame) + " label " +
                                         std::to_string(i) + ": two lines of large letters",
                                     i % 2 ? kWhite : kYellow}},
                                   Format(80, TextAlign::Left));
            text.owner = i;
            texts.push_back(text);
        }
        EXPECT_EQ(DrawAndCompare(texts), 0) << "frame " << frame;
    }
}

}  // namespace
}  // namespace qw::test

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "EngineTest.h"
#include "engine/runtime/Runtime.h"
#include "platform/Scene.h"
#include "platform/Ui.h"
#include "platform/UiMetrics.h"

// A headless run lays a UI tree out for its surface as a window does, and sets text in the
// window's fonts: game code learns what a box holds on either screen.
namespace qw {
namespace {

class UiMetricsTest : public test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        LoadScene([this](Scene& s) {
            SceneObject& canvas = s.CreateObject("Canvas");
            canvas.AddComponent<UiCanvas>();
            SceneObject& panel = canvas.CreateChild("Panel");
            panel.AddComponent<UiRect>(UiPlacement::Fill(20));
            box = &panel.CreateChild("Box");
            box->AddComponent<UiRect>(UiPlacement::At({0, 0}, {20, 80}, {600, 200}),
                                      UiPlacement::At({0, 0}, {0, 180}, {360, 300}));
            box->AddComponent<TextLabel>("");
            box->AddComponent<TextStyle>(32);
            loose = &s.CreateObject("Loose");
            loose->AddComponent<TextStyle>(32);
        });
    }
    void Surface(int width, int height) { engine::Runtime::Get().SetUiSurface(width, height); }
    SceneObject* box = nullptr;
    SceneObject* loose = nullptr;
};

TEST_F(UiMetricsTest, BoxesAreLaidOutForTheSurfaceInEitherOrientation) {
    struct Case {
        int width, height;
        ScreenRect rect;
        bool portrait;
        float scale;
    };
    const Case cases[] = {
        {1280, 720, {40, 100, 600, 200}, false, 1},
        {2560, 1440, {40, 100, 600, 200}, false, 2},
        // A wider screen than the reference: the canvas keeps its height and gains width.
        {2400, 1080, {40, 100, 600, 200}, false, 1.5f},
        {720, 1280, {20, 200, 360, 300}, true, 1},
        {1080, 2400, {20, 200, 360, 300}, true, 1.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        Surface(c.width, c.height);
        const std::optional<UiBox> laidOut = LaidOutBox(*box);
        ASSERT_TRUE(laidOut);
        EXPECT_NEAR(laidOut->rect.x, c.rect.x, 0.01f);
        EXPECT_NEAR(laidOut->rect.y, c.rect.y, 0.01f);
        EXPECT_NEAR(laidOut->rect.width, c.rect.width, 0.01f);
        EXPECT_NEAR(laidOut->rect.height, c.rect.height, 0.01f);
        EXPECT_EQ(laidOut->portrait, c.portrait);
        EXPECT_FLOAT_EQ(laidOut->scale, c.scale);
    }
    // Not in a UI tree.
    EXPECT_FALSE(LaidOutBox(*loose));
    std::string error;
    EXPECT_FALSE(MeasureText(*loose, "text", std::nullopt, std::nullopt, &error));
    EXPECT_NE(error.find("\"Loose\""), std::string::npos) << error;
}

TEST_F(UiMetricsTest, ABoxHoldsTheLinesItsFontSetsThereOnEitherScreen) {
    std::string words;
    for (int i = 0; i < 30; ++i) words += "many words ";
    Surface(1280, 720);
    const std::optional<TextFit> landscape = MeasureText(*box, words);
    ASSERT_TRUE(landscape);
    Surface(720, 1280);
    const std::optional<TextFit> portrait = MeasureText(*box, words);
    ASSERT_TRUE(portrait);
    for (const TextFit& fit : {*landscape, *portrait}) {
        // DejaVu Sans sets its lines a little more than its size apart.
        EXPECT_GT(fit.lineSkip, 32);
        EXPECT_LT(fit.lineSkip, 40);
        EXPECT_GE(fit.lineSkip, fit.lineHeight - 1);
    }
    // 200 and 300 reference pixels tall: as many lines as their heights hold.
    EXPECT_EQ(landscape->capacity,
              1 + static_cast<int>((200 - landscape->lineHeight) / landscape->lineSkip));
    EXPECT_EQ(portrait->capacity,
              1 + static_cast<int>((300 - portrait->lineHeight) / portrait->lineSkip));
    EXPECT_GT(portrait->capacity, landscape->capacity);
    // The narrower portrait box wraps the same words onto more lines; neither holds them all.
    EXPECT_GT(portrait->lines, landscape->lines);
    EXPECT_GT(landscape->lines, landscape->capacity);
    EXPECT_FALSE(landscape->fits());

    // A screen twice the reference sets the same lines in the same box.
    Surface(2560, 1440);
    const std::optional<TextFit> sharp = MeasureText(*box, words);
    ASSERT_TRUE(sharp);
    EXPECT_EQ(sharp->capacity, landscape->capacity);
    EXPECT_NEAR(sharp->lines, landscape->lines, 1);

    Surface(1280, 720);
    const auto lines = [&](const std::string& text, std::optional<float> size = std::nullopt,
                           std::optional<float> width = std::nullopt) {
        return MeasureText(*box, text, size, width)->lines;
    };
    EXPECT_EQ(lines("one\n\nthree"), 3);
    EXPECT_EQ(lines(""), 1);
    // Mark-up is not drawn, so it takes no room.
    EXPECT_EQ(lines("<color=#FF0000>" + std::string(40, 'i') + "</color>"),
              lines(std::string(40, 'i')));
    // Larger text, or a narrower box than the object's own, takes more lines.
    EXPECT_GT(lines(words, 48.0f), landscape->lines);
    EXPECT_GT(lines(words, std::nullopt, 300.0f), landscape->lines);
    EXPECT_LT(MeasureText(*box, "", 64.0f)->capacity, landscape->capacity);
}

// A label's padding narrows and shortens the box its text is set in, for game code as for the
// window's painter: the text wraps at the inner width and the box holds the lines of the inner
// height.
TEST_F(UiMetricsTest, APaddedLabelIsMeasuredInsideItsPadding) {
    std::string words;
    for (int i = 0; i < 30; ++i) words += "many words ";
    Surface(2560, 1440);
    const std::optional<TextFit> plain = MeasureText(*box, words);
    const std::optional<TextFit> narrow = MeasureText(*box, words, std::nullopt, 300.0f);
    ASSERT_TRUE(plain && narrow);
    EXPECT_FLOAT_EQ(plain->padding, 0);

    box->GetComponent<TextStyle>()->padding = {150, 30};
    const std::optional<UiBox> laidOut = LaidOutBox(*box);
    ASSERT_TRUE(laidOut);
    EXPECT_EQ(laidOut->rect, (ScreenRect{40, 100, 600, 200}));
    EXPECT_EQ(laidOut->text, (ScreenRect{190, 130, 300, 140}));
    const std::optional<TextFit> padded = MeasureText(*box, words);
    ASSERT_TRUE(padded);
    EXPECT_EQ(padded->lines, narrow->lines);
    EXPECT_GT(padded->lines, plain->lines);
    EXPECT_EQ(padded->capacity,
              1 + static_cast<int>((140 - padded->lineHeight) / padded->lineSkip));
    EXPECT_LT(padded->capacity, plain->capacity);
    EXPECT_FLOAT_EQ(padded->padding, 30);
    EXPECT_FLOAT_EQ(padded->BoxHeightOf(2), padded->HeightOf(2) + 60);
    // A width asked for is the box's, and the padding comes off it too.
    EXPECT_EQ(MeasureText(*box, words, std::nullopt, 600.0f)->lines, narrow->lines);
    // A padding wider than the box leaves no room: every character on a line of its own.
    box->GetComponent<TextStyle>()->padding = {400, 0};
    EXPECT_EQ(LaidOutBox(*box)->text.width, 0);
    EXPECT_EQ(MeasureText(*box, "abc")->lines, 3);
}

}  // namespace
}  // namespace qw

/*
 * Draws small UI scenes in a window and checks the pixels that come out. Each test builds its
 * objects in the LoadUi callback, runs Step to draw a frame, and reads it back with Capture.
 * Placed gives the window rectangle for a UiPlacement, so checks can sample points with Near or
 * count pixels of one colour with CountNear. A Ref filled inside the callback lets a test change a
 * component later, and such a change needs another Step before the Capture meant to show it.
 */
#include <SDL.h>
#include <SDL_image.h>

#include <ostream>

#include "WindowTest.h"
#include "online/LeaderboardController.h"

namespace qw::test {
namespace {

// Two of these differ by a full unit in at least one channel, so the small tolerances used below
// cannot take one for another.
constexpr Color kRed{1, 0, 0, 1};
constexpr Color kGreen{0, 1, 0, 1};
constexpr Color kBlue{0, 0, 1, 1};
constexpr Color kBlack{0, 0, 0, 1};
constexpr Color kWhite{1, 1, 1, 1};

// Anchor as a fraction of the parent, then offset, then size. The anchor also picks the point of
// the box that is placed: {0.5, 0.5} centres it, while {1, 0} puts its top right corner there.
const UiPlacement kCentre = UiPlacement::At({0.5f, 0.5f}, {0, 0}, {400, 200});

class UiDrawingTest : public WindowTest {};

struct HiddenCase {
    // Becomes the end of the generated test name, so it must be unique in the suite and hold
    // nothing but letters, digits and underscores.
    const char* name;
    bool hideSelf, hideParent;
};
// Shown in the test's name.
void PrintTo(const HiddenCase& c, std::ostream* out) {
    *out << c.name;
}

class PanelVisibilityTest : public WindowTest, public ::testing::WithParamInterface<HiddenCase> {};

// The panel is seen before it is hidden, so the later absence of red cannot pass merely because
// the panel was never drawn.
TEST_P(PanelVisibilityTest, PanelIsDrawnOnlyWhileShownInTheScene) {
    Ref<SceneObject> panel, group;
    LoadUi([&](SceneObject& canvas) {
        SceneObject& g = canvas.CreateChild("Group");
        group = g;
        panel = AddBox(g, "Panel", kCentre, kRed);
    });
    const ScreenRect rect = Placed(kCentre);
    Step();
    auto shown = Capture();
    EXPECT_TRUE(Near(shown.At(rect.Center().x, rect.Center().y), kRed));
    EXPECT_TRUE(Near(shown.At(rect.x - 2, rect.y - 2), clearColor()));

    // Hiding the group leaves the panel's own flag on, which tests that a child goes with its
    // parent.
    if (GetParam().hideSelf) panel->SetActive(false);
    if (GetParam().hideParent) group->SetActive(false);
    Step();
    auto hidden = Capture();
    // Counting over the whole rectangle also catches a panel that is still partly drawn, which the
    // single sample after it could miss.
    EXPECT_EQ(CountNear(hidden, rect, kRed), 0);
    EXPECT_TRUE(Near(hidden.At(rect.Center().x, rect.Center().y), clearColor()));

    // Both are switched on whichever case ran; for the one that was never hidden this changes
    // nothing.
    panel->SetActive(true);
    group->SetActive(true);
    Step();
    EXPECT_TRUE(Near(Capture().At(rect.Center().x, rect.Center().y), kRed));
}

INSTANTIATE_TEST_SUITE_P(Hiding, PanelVisibilityTest,
                         ::testing::Values(HiddenCase{"itself", true, false},
                                           HiddenCase{"itsParent", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UiDrawingTest, DrawOrderIsSceneOrderAndChildrenDrawOverParents) {
    // Measured from the centre, First spans -250 to 50, its child Inner -230 to 30, and Second -50
    // to 250. The sample 40 in from First's right edge falls near 10, where all three overlap, so
    // the last one drawn decides its colour.
    const UiPlacement left = UiPlacement::At({0.5f, 0.5f}, {-100, 0}, {300, 200});
    const UiPlacement right = UiPlacement::At({0.5f, 0.5f}, {100, 0}, {300, 200});
    LoadUi([&](SceneObject& canvas) {
        SceneObject& first = AddBox(canvas, "First", left, kRed);
        AddBox(canvas, "Second", right, kBlue);
        // A child of the first root child still draws before the second sibling.
        AddBox(first, "Inner", UiPlacement::Fill(20), kGreen);
    });
    Step();
    auto image = Capture();
    const ScreenRect l = Placed(left), r = Placed(right);
    EXPECT_TRUE(Near(image.At(l.x + 5, l.Center().y), kRed));          // the parent's margin
    EXPECT_TRUE(Near(image.At(l.x + 40, l.Center().y), kGreen));       // its child on top
    EXPECT_TRUE(Near(image.At(l.Right() - 40, l.Center().y), kBlue));  // the later sibling on top
    EXPECT_TRUE(Near(image.At(r.Right() - 5, r.Center().y), kBlue));
}

TEST_F(UiDrawingTest, AModalPanelAndItsDimLieOverWhatWasMadeAfterItAndUnderWhatStaysAbove) {
    const UiPlacement left = UiPlacement::At({0.5f, 0.5f}, {-100, 0}, {300, 200});
    const UiPlacement right = UiPlacement::At({0.5f, 0.5f}, {100, 0}, {300, 200});
    // Clear of both other boxes, so its colour depends on the dim alone and not on which box
    // overlaps it.
    const UiPlacement corner = UiPlacement::At({0, 0}, {10, 10}, {60, 60});
    Ref<UiModal> modal;
    LoadUi([&](SceneObject& canvas) {
        SceneObject& panel = AddBox(canvas, "Modal", left, kRed);
        UiModal& m = panel.AddComponent<UiModal>();
        // Half-opaque black halves what lies under it: pure blue comes out as {0, 0, 0.5}.
        m.dimColor = {0, 0, 0, 0.5f};
        modal = m;
        // Made after the modal panel: a box it overlaps, and one kept above modal panels.
        AddBox(canvas, "Later", right, kBlue);
        AddBox(canvas, "Above", corner, kGreen).AddComponent<UiAboveModal>();
    });
    Step();
    auto image = Capture();
    const ScreenRect l = Placed(left), r = Placed(right), c = Placed(corner);
    // Where the two boxes overlap the modal panel is on top, and the later box is dimmed.
    EXPECT_TRUE(Near(image.At(l.Right() - 10, l.Center().y), kRed));
    // The tolerance is wider here because half brightness has no exact 8-bit value: 0.5 × 255 is
    // 127.5.
    EXPECT_TRUE(Near(image.At(r.Right() - 10, r.Center().y), {0, 0, 0.5f, 1}, 0.03f));
    // Full green shows that the dim is drawn beneath this box and does not darken it.
    EXPECT_TRUE(Near(image.At(c.Center().x, c.Center().y), kGreen));

    // Disables the component and not the object, so the panel is still drawn but loses both its
    // raised place and its dim.
    modal->SetEnabled(false);
    Step();
    image = Capture();
    EXPECT_TRUE(Near(image.At(l.Right() - 10, l.Center().y), kBlue));  // scene order again
    EXPECT_TRUE(Near(image.At(r.Right() - 10, r.Center().y), kBlue));
}

TEST_F(UiDrawingTest, LabelTextIsDrawnInTheColoursOfItsMarkup) {
    const UiPlacement box = UiPlacement::At({0.5f, 0.5f}, {0, 0}, {800, 200});
    Ref<TextLabel> label;
    LoadUi([&](SceneObject& canvas) {
        SceneObject& panel = AddBox(canvas, "Panel", box, kBlack);
        SceneObject& text = panel.CreateChild("Text");
        // Both coloured runs hold the same letters and the line is centred, so the space between
        // them sits at the middle of the box and each half contains one colour. White is the
        // colour for text outside the tags and should not appear.
        label = text.AddComponent<TextLabel>(
            "<color=#FF0000>MMM</color> <color=#00FF00>MMM</color>", kWhite);
        text.AddComponent<TextStyle>(80.0f, TextAlign::Center, true);
    });
    Step();
    auto image = Capture();
    const ScreenRect r = Placed(box);
    const ScreenRect leftHalf{r.x, r.y, r.width / 2, r.height};
    const ScreenRect rightHalf{r.Center().x, r.y, r.width / 2, r.height};
    EXPECT_GT(CountNear(image, leftHalf, kRed), 1000);
    EXPECT_EQ(CountNear(image, leftHalf, kGreen), 0);
    EXPECT_GT(CountNear(image, rightHalf, kGreen), 1000);
    EXPECT_EQ(CountNear(image, rightHalf, kRed), 0);

    label->SetText("");
    Step();
    auto empty = Capture();
    // Every pixel of the panel must be black again, so not even a faint trace of the old text may
    // stay. The product equals the pixel count only while the rectangle has whole-pixel sides.
    EXPECT_EQ(CountNear(empty, r, kBlack, 0.02f),
              static_cast<int>(r.width) * static_cast<int>(r.height));
}

// A leaderboard row draws someone's name as its own text: mark-up typed into the name is not
// drawn as a colour, and the name keeps the row's black.
TEST_F(UiDrawingTest, ALeaderboardNameCannotRestyleItsRow) {
    // Half a unit from red in every channel, which is more than the 0.3 tolerance of the red count
    // below, so the panel itself is never counted as red.
    constexpr Color kGrey{0.5f, 0.5f, 0.5f, 1};
    const UiPlacement box = UiPlacement::At({0.5f, 0.5f}, {0, 0}, {1000, 200});
    LoadUi([&](SceneObject& canvas) {
        SceneObject& panel = AddBox(canvas, "Panel", box, kGrey);
        SceneObject& text = panel.CreateChild("Text");
        // The tag in the name is left unclosed, so if it were obeyed the letters after it would
        // turn red. The label's own colour equals the panel's, so the black and white counted
        // below must come from the colours RowText sets.
        text.AddComponent<TextLabel>(LeaderboardController::RowText(1, "<color=#FF0000>MM#1"),
                                     kGrey);
        text.AddComponent<TextStyle>(60.0f, TextAlign::Center, true);
    });
    Step();
    auto image = Capture();
    const ScreenRect r = Placed(box);
    // The wide tolerance also takes in reds softened by the smoothing of letter edges.
    EXPECT_EQ(CountNear(image, r, kRed, 0.3f), 0);
    EXPECT_GT(CountNear(image, r, kBlack), 1000);
    EXPECT_GT(CountNear(image, r, kWhite), 50);  // the position
}

TEST_F(UiDrawingTest, LongTextWrapsInsideItsRectangle) {
    const UiPlacement box = UiPlacement::At({0, 0}, {100, 100}, {300, 400});
    LoadUi([&](SceneObject& canvas) {
        // A clear box adds no colour of its own, so the white pixels counted are the text's.
        SceneObject& text = AddBox(canvas, "Text", box, Color::Clear());
        text.AddComponent<TextLabel>("one two three four five six seven eight nine ten", kWhite);
        text.AddComponent<TextStyle>(40.0f, TextAlign::TopLeft);
    });
    Step();
    auto image = Capture();
    const ScreenRect r = Placed(box);
    EXPECT_GT(CountNear(image, r, kWhite), 500);
    // Nothing spills to the right of the box, and the text runs over several lines.
    EXPECT_EQ(CountNear(image, {r.Right(), r.y, 600, r.height}, kWhite), 0);
    // This band starts 150 below the top, well beneath a single line of size 40, so white in it
    // means that the text has wrapped.
    EXPECT_GT(CountNear(image, {r.x, r.y + 150, r.width, 100}, kWhite), 100);
}

// A label's padding keeps its text that far inside its box on every side: wrapped at the inner
// width, started at the inner top left.
TEST_F(UiDrawingTest, APaddedLabelKeepsItsTextInsideThePadding) {
    const UiPlacement box = UiPlacement::At({0, 0}, {100, 100}, {300, 400});
    LoadUi([&](SceneObject& canvas) {
        SceneObject& text = AddBox(canvas, "Text", box, kBlue);
        text.AddComponent<TextLabel>("one two three four five six seven eight nine ten", kWhite);
        // The first number is the padding at the left and right, the second at the top and bottom:
        // a 300 × 400 box leaves 200 × 340 for text.
        text.AddComponent<TextStyle>(40.0f, TextAlign::TopLeft).padding = {50, 30};
    });
    Step();
    auto image = Capture();
    const ScreenRect r = Placed(box);
    // Window pixels per layout unit, taken from the box's known width of 300. The padding is given
    // in layout units and must be scaled by it before it is compared with pixels.
    const float s = r.width / 300;
    const ScreenRect inner = r.Inset(50 * s, 30 * s);
    EXPECT_GT(CountNear(image, inner, kWhite), 500);
    EXPECT_EQ(CountNear(image, {r.x, r.y, r.width, inner.y - r.y}, kWhite), 0);
    EXPECT_EQ(CountNear(image, {r.x, r.y, inner.x - r.x, r.height}, kWhite), 0);
    EXPECT_EQ(CountNear(image, {inner.Right(), r.y, r.Right() - inner.Right(), r.height}, kWhite),
              0);
}

// A field's text longer than the field shows its end, where the caret is, and nothing of it is
// drawn past the field's edges; a short one starts at the left as before.
TEST_F(UiDrawingTest, AFieldsLongTextShowsItsEndInsideTheField) {
    const UiPlacement box = UiPlacement::At({0, 0}, {100, 100}, {300, 60});
    Ref<InputField> field;
    LoadUi([&](SceneObject& canvas) {
        // White all round the field, so dark text that ran past its edges would stand out.
        AddBox(canvas, "Backdrop", UiPlacement::Fill(), kWhite);
        SceneObject& f = AddBox(canvas, "Field", box, kWhite);
        field = f.AddComponent<InputField>();
        f.AddComponent<TextStyle>(32.0f, TextAlign::Left);
    });
    const ScreenRect r = Placed(box);
    const float s = r.width / 300;
    const Color ink{0.08f, 0.08f, 0.1f, 1};
    field->SetText("short");
    Step();
    EXPECT_GT(CountNear(Capture(), {r.x, r.y, r.width / 3, r.height}, ink, 0.3f), 20);
    // With the right half empty, the short text must start at the left and not be pushed to the
    // field's end.
    EXPECT_EQ(CountNear(Capture(), {r.Center().x, r.y, r.width / 2, r.height}, ink, 0.3f), 0);

    // The run of x's is there to overfill the field, so the closing letters can be seen only if
    // the text is shifted left.
    field->SetText(std::string(40, 'x') + " WWW");
    Step();
    auto image = Capture();
    // The end's "WWW" fills the right of the field; nothing outside it.
    EXPECT_GT(CountNear(image, {r.Right() - 60 * s, r.y, 50 * s, r.height}, ink, 0.3f), 100);
    EXPECT_EQ(CountNear(image, {r.Right(), r.y, 300, r.height}, ink, 0.3f), 0);
    // The left side matters as much as the right: text shifted to show its end has its beginning
    // lying to the left of the field, where it must be cut off.
    EXPECT_EQ(CountNear(image, {0, r.y, r.x, r.height}, ink, 0.3f), 0);
}

class ImageFillTest : public WindowTest, public ::testing::WithParamInterface<float> {};

TEST_P(ImageFillTest, FillAmountShowsTheLeftPartOfTheImage) {
    const UiPlacement box = UiPlacement::At({0.5f, 0.5f}, {0, 0}, {400, 100});
    LoadUi([&](SceneObject& canvas) {
        AddBox(canvas, "Bar", box, kGreen).GetComponent<Image>()->SetFillAmount(GetParam());
    });
    Step();
    auto image = Capture();
    const ScreenRect r = Placed(box);
    // Where the filled part ends: a box 400 pixels wide at 0.25 is green for its first 100 pixels.
    const float edge = r.x + r.width * GetParam();
    const float y = r.Center().y;
    // At 0 there is no filled part, and a point just left of the edge would lie outside the box.
    if (GetParam() > 0) {
        EXPECT_TRUE(Near(image.At(edge - 3, y), kGreen));
    }
    if (GetParam() < 1) {
        EXPECT_TRUE(Near(image.At(edge + 3, y), clearColor()));
    }
    // The exact count rules out gaps and a soft edge: 400 × 100 pixels at 0.25 must give 100 × 100
    // = 10000 green ones.
    EXPECT_EQ(CountNear(image, r, kGreen),
              static_cast<int>(std::lround(r.width * GetParam())) * static_cast<int>(r.height));
}

INSTANTIATE_TEST_SUITE_P(Amounts, ImageFillTest, ::testing::Values(0.0f, 0.25f, 0.5f, 1.0f));

TEST_F(UiDrawingTest, SpriteIsDrawnFromItsFileTintedByTheImageColour) {
    // A 2 × 1 picture: blue on the left, white on the right.
    const std::string path = (tempDir() / "two.png").string();
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 2, 1, 32, SDL_PIXELFORMAT_ABGR8888);
    ASSERT_NE(surface, nullptr);
    // Writing two pixels side by side needs no regard for the surface's pitch, as there is only
    // one row of 32-bit pixels.
    auto* pixels = static_cast<Uint32*>(surface->pixels);
    pixels[0] = SDL_MapRGBA(surface->format, 0, 0, 255, 255);
    pixels[1] = SDL_MapRGBA(surface->format, 255, 255, 255, 255);
    // The file has to be written before the scene is drawn, since the sprite carries just its path
    // and size.
    ASSERT_EQ(IMG_SavePNG(surface, path.c_str()), 0);
    SDL_FreeSurface(surface);

    const UiPlacement box = UiPlacement::At({0.5f, 0.5f}, {0, 0}, {400, 100});
    LoadUi([&](SceneObject& canvas) {
        Image& picture = *AddBox(canvas, "Picture", box, Color{1, 1, 0, 1}).GetComponent<Image>();
        picture.SetSprite(std::make_shared<SpriteAsset>(SpriteAsset{path, 2, 1}));
    });
    Step();
    auto image = Capture();
    const ScreenRect r = Placed(box);
    // The two pixels are stretched over the whole box, so any smoothing between them happens
    // around the middle. Samples near the ends get one pixel's pure colour, and blue {0, 0, 1}
    // times yellow {1, 1, 0} is black.
    EXPECT_TRUE(Near(image.At(r.x + 20, r.Center().y), kBlack, 0.05f));  // blue × yellow
    EXPECT_TRUE(
        Near(image.At(r.Right() - 20, r.Center().y), {1, 1, 0, 1}, 0.05f));  // white × yellow
}

// A picture that cannot be loaded must not make the box vanish: it is filled with the image's
// colour, as if it had no sprite.
TEST_F(UiDrawingTest, MissingSpriteFileDrawsThePlainColour) {
    const UiPlacement box = UiPlacement::At({0.5f, 0.5f}, {0, 0}, {200, 100});
    LoadUi([&](SceneObject& canvas) {
        AddBox(canvas, "Picture", box, kRed)
            .GetComponent<Image>()
            ->SetSprite(
                std::make_shared<SpriteAsset>(SpriteAsset{"/nonexistent/picture.png", 8, 8}));
    });
    Step();
    const ScreenRect r = Placed(box);
    EXPECT_TRUE(Near(Capture().At(r.Center().x, r.Center().y), kRed));
}

struct WindowSize {
    int width, height;
};
// Shown in the test's name.
void PrintTo(const WindowSize& c, std::ostream* out) {
    *out << c.width << "x" << c.height;
}
class LayoutScalingTest : public WindowTest, public ::testing::WithParamInterface<WindowSize> {};

TEST_P(LayoutScalingTest, LayoutFollowsTheWindowSize) {
    const auto [width, height] = GetParam();
    SDL_SetWindowSize(window_->handle(), width, height);
    // On a high-density display the drawable can have more pixels than the window size asked for,
    // and the pixel positions worked out below would then be wrong.
    ASSERT_EQ(window_->DrawableWidth(), width);
    ASSERT_EQ(window_->DrawableHeight(), height);
    const UiPlacement corner = UiPlacement::At({1, 0}, {-20, 20}, {200, 100});
    LoadUi([&](SceneObject& canvas) {
        AddBox(canvas, "Background", UiPlacement::Fill(), kBlack);
        AddBox(canvas, "Corner", corner, kRed);
    });
    Step();
    auto image = Capture();
    ASSERT_EQ(image.width, width);
    // One reference pixel is min(width / 1280, height / 720) window pixels; the box keeps its
    // distance from the top right corner in those units.
    const float scale = std::min(width / 1280.0f, height / 720.0f);
    // At 640 × 360 the scale is 0.5, so the right edge is at 630 and the top at 10, and the box
    // covers 530 to 630 across and 10 to 60 down.
    const float right = width - 20 * scale, top = 20 * scale;
    EXPECT_TRUE(Near(image.At(right - 3, top + 3), kRed));
    EXPECT_TRUE(Near(image.At(right + 3, top + 3), kBlack));
    EXPECT_TRUE(Near(image.At(right - 200 * scale + 3, top + 100 * scale - 3), kRed));
    EXPECT_TRUE(Near(image.At(right - 200 * scale - 3, top + 3), kBlack));
    // The filled background reaches every edge of the window.
    EXPECT_TRUE(Near(image.At(1, height - 2), kBlack));
}

// The reference size, half of it, a window too tall and one too wide. The last two both keep a
// scale of 1, limited by the width in one and by the height in the other.
INSTANTIATE_TEST_SUITE_P(Sizes, LayoutScalingTest,
                         ::testing::Values(WindowSize{1280, 720}, WindowSize{640, 360},
                                           WindowSize{1280, 960}, WindowSize{1600, 720}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

TEST_F(UiDrawingTest, ButtonLooksChangeWithHoverPressAndLock) {
    const UiPlacement box = UiPlacement::At({0.5f, 0.5f}, {0, 0}, {300, 100});
    Ref<Button> button;
    LoadUi([&](SceneObject& canvas) {
        SceneObject& b = AddBox(canvas, "Button", box, kWhite);
        button = b.AddComponent<Button>();
    });
    const ScreenRect r = Placed(box);
    const Vector2 centre = r.Center();
    // Captures anew on each call, so it reports the frame of the latest Step; the box is white, so
    // any darkening by the button lowers the sum.
    auto brightness = [&] {
        const Color c = Capture().At(centre.x, centre.y);
        return c.r + c.g + c.b;
    };
    Step();
    const float normal = brightness();
    PushMouse(SDL_MOUSEMOTION, centre);
    Step();
    const float hovered = brightness();
    // The pointer is already over the button from the step before, so this frame shows it hovered
    // and pressed together.
    PushMouse(SDL_MOUSEBUTTONDOWN, centre);
    Step();
    const float held = brightness();
    PushMouse(SDL_MOUSEBUTTONUP, centre);
    // Letting go would leave the button hovered, so the pointer also moves away before the next
    // frame to bring back the normal look.
    PushMouse(SDL_MOUSEMOTION, {5, 5});
    Step();
    EXPECT_FLOAT_EQ(brightness(), normal);
    // Done with the pointer elsewhere, so the darker look measured next comes from the lock and
    // not from hovering.
    button->SetInteractable(false);
    Step();
    const float locked = brightness();

    EXPECT_LT(hovered, normal);
    EXPECT_LT(held, hovered);
    EXPECT_LT(locked, normal);
}

}  // namespace
}  // namespace qw::test

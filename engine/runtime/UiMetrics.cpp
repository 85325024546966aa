/*
 * Tells where a UI object lies and how a piece of text would fit into it. SurfaceBox does the
 * shared work, resolving each placement from the canvas down to the object in surface pixels.
 * LaidOutBox divides that box by the canvas scale to give reference units. MeasureText keeps the
 * pixels, passes the text without its mark-up to a function looked up in the text module, and
 * converts the results to reference units afterwards.
 */
#include "platform/UiMetrics.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/runtime/Modules.h"
#include "engine/runtime/Runtime.h"
#include "engine/text/TextModule.h"
#include "engine/window/Font.h"
#include "platform/Ui.h"

// Boxes are placed as the window's UI tree places them (engine/window/UiTree), in surface pixels
// from the canvas down; text is measured by the text module, which sets it as the window does.
namespace qw {

namespace {

// The object's box in surface pixels, with the canvas's scale and orientation.
std::optional<UiBox> SurfaceBox(const SceneObject& object) {
    // Kept between calls, so a box worked out every frame takes nothing from the heap.
    static thread_local std::vector<const SceneObject*> chain;
    chain.clear();
    const SceneObject* root = &object;
    // Collects the object and its ancestors, the root left out, from the innermost outwards; the
    // loop below reads them backwards. For the canvas itself the chain stays empty and the box is
    // the whole surface.
    for (; root->parent(); root = root->parent()) chain.push_back(root);
    if (!IsUiCanvas(*root)) return std::nullopt;
    const auto [width, height] = engine::Runtime::Get().uiSurface();
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    const UiCanvas* canvas = root->GetComponent<UiCanvas>();
    const Vector2 reference =
        canvas ? canvas->ReferenceFor(w, h)
               : UiCanvas::ReferenceFor(UiCanvas::kDefaultReferenceResolution,
                                        UiCanvas::kDefaultPortraitReferenceResolution, w, h);
    UiBox box{{0, 0, w, h}, {}, UiCanvas::IsPortrait(w, h), UiCanvas::Scale(reference, w, h)};
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const SceneObject& o = **it;
        const UiRect* placed = o.GetComponent<UiRect>();
        // An object without an enabled UiRect fills its parent's box.
        const UiPlacement placement =
            placed && placed->enabled() ? placed->PlacementFor(box.portrait) : UiPlacement::Fill();
        const Vector3 s = o.transform().localScale();
        // box.rect still holds the parent's box here and becomes this object's own, so a parent's
        // scale and scroll shift carry over to what lies inside it.
        box.rect = placement.Resolve(box.rect, box.scale, {s.x, s.y});
        // Moved by the scroll view it scrolls in, as the window moves it.
        const ScrollView* view = o.parent()->GetComponent<ScrollView>();
        const UiPinned* pinned = o.GetComponent<UiPinned>();
        if (view && view->enabled() && !(pinned && pinned->enabled())) {
            // The offset is in reference units: 100 at a scale of 0.5 moves the box by 50 pixels.
            box.rect.x -= view->offset().x * box.scale;
            box.rect.y -= view->offset().y * box.scale;
        }
    }
    // Padded as the window's painter pads it (engine/window/UiTree's LabelTextBox).
    const TextStyle* style = object.GetComponent<TextStyle>();
    box.text = style && style->enabled() ? style->TextBox(box.rect, box.scale) : box.rect;
    return box;
}

using MeasureFunction = decltype(&quizworld_measure_text);

// The lookup runs once, on the first call, and its outcome is kept either way: after a failure
// each later call returns null with the same message. On success `error` is set to an empty
// string.
MeasureFunction Measurer(std::string& error) {
    static const auto [measure, why] = [] {
        std::string failure;
        auto* found = reinterpret_cast<MeasureFunction>(
            engine::ModuleSymbol("text", "quizworld_measure_text", failure));
        return std::pair{found, failure};
    }();
    error = why;
    return measure;
}

}  // namespace

// A root object named "Canvas" counts even without the component; SurfaceBox then uses the default
// reference resolutions.
bool IsUiCanvas(const SceneObject& object) {
    return object.parent() == nullptr &&
           (object.GetComponent<UiCanvas>() != nullptr || object.name() == "Canvas");
}

std::optional<UiBox> LaidOutBox(const SceneObject& object) {
    std::optional<UiBox> box = SurfaceBox(object);
    // A scale of 0 would make the divisions below meaningless.
    if (!box || box->scale <= 0) return std::nullopt;
    const float s = box->scale;
    const auto reference = [s](const ScreenRect& r) {
        return ScreenRect{r.x / s, r.y / s, r.width / s, r.height / s};
    };
    box->rect = reference(box->rect);
    box->text = reference(box->text);
    return box;
}

// `fontSize` and `width` are in reference units and stand in for the style's size and the object's
// own width. On failure the result is empty and `error`, when given, says why.
std::optional<TextFit> MeasureText(const SceneObject& object, std::string_view text,
                                   std::optional<float> fontSize, std::optional<float> width,
                                   std::string* error) {
    const std::optional<UiBox> box = SurfaceBox(object);
    if (!box || box->scale <= 0) {
        if (error) *error = "\"" + object.name() + "\" is not in a UI tree";
        return std::nullopt;
    }
    const TextStyle* style = object.GetComponent<TextStyle>();
    // A disabled style is treated as no style: default size, no padding, not bold, wrapped.
    if (style && !style->enabled()) style = nullptr;
    const float size =
        fontSize.value_or(style ? style->FontSizeFor(box->portrait) : TextStyle::kDefaultFontSize);
    std::string plain;
    // The text alone is measured, so the base colour passed here has no effect.
    for (const TextRun& run : ParseColorMarkup(text, Color::White())) plain += run.text;
    std::string why;
    const MeasureFunction measure = Measurer(why);
    QuizworldTextMeasure m{};
    char failure[256] = "";
    const Vector2 padding = style ? style->padding * box->scale : Vector2{};
    // A given width is that of the whole box, so padding comes off both sides: width 200 with
    // padding 10 at scale 2 leaves 400 - 40 = 360 pixels. box->text already has its padding taken
    // off.
    const float textWidth =
        width ? std::max(0.0f, *width * box->scale - 2 * padding.x) : box->text.width;
    if (!measure ||
        measure(plain.c_str(), engine::FontPixelSize(size, box->scale), style && style->bold,
                textWidth, !style || style->wrap, &m, failure, sizeof failure) != 0) {
        // Without a function the reason comes from the lookup, otherwise from the buffer the
        // function was given.
        if (error) *error = measure ? std::string(failure) : why;
        return std::nullopt;
    }
    TextFit fit;
    fit.lines = m.lines;
    fit.lineHeight = static_cast<float>(m.height) / box->scale;
    fit.lineSkip = static_cast<float>(m.lineSkip) / box->scale;
    fit.padding = style ? style->padding.y : 0;
    // The first line needs the full height and each further one a line skip: a box 100 high with
    // height 20 and skip 25 leaves 80, which holds 3 more, so the capacity is 4. The tests below
    // give 0 when not even one line fits and avoid dividing by a zero skip.
    const float room = box->text.height - static_cast<float>(m.height);
    fit.capacity = room < 0 || m.lineSkip <= 0
                       ? 0
                       : 1 + static_cast<int>(room / static_cast<float>(m.lineSkip));
    return fit;
}

}  // namespace qw

/*
 * Paints the UI in one walk over the tree's nodes, so a later node covers an earlier one. Each
 * node may draw a modal's dimming, a picture, a video, an input field and a label, in that order,
 * and a scroll view's bars wait until the walk leaves its subtree. This needs a view's descendants
 * to follow it without a break in the node list. The renderer's clip stays set from one call to
 * the next, so each step that narrows or lifts it has to set it again for what comes after.
 */
#include "engine/window/UiPainter.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "engine/window/VideoTextures.h"

namespace qw::engine {

namespace {
constexpr float kFieldPadding = 10;  // reference pixels between a field's edge and its text

Color Scaled(Color c, float rgb, float alpha = 1) {
    return {c.r * rgb, c.g * rgb, c.b * rgb, c.a * alpha};
}

// The fallback alignment counts only for a node without a style; the other fields then keep
// TextFormat's defaults.
TextFormat FormatOf(const UiNode& node, TextAlign fallbackAlign) {
    TextFormat format;
    format.align = fallbackAlign;
    if (const TextStyle* style = node.parts.style) {
        format.fontSize = style->FontSizeFor(node.portrait);
        format.align = style->align;
        format.bold = style->bold;
        format.wrap = style->wrap;
    }
    return format;
}

std::optional<ScreenRect> Clip(const UiNode& node) {
    if (node.clip == kUnclipped) return std::nullopt;
    return node.clip;
}

// Whether node `n` lies under node `ancestor`.
bool Under(const std::vector<UiNode>& nodes, std::size_t n, int ancestor) {
    // Starts at the parent, so a node is not under itself; a negative parent marks a root.
    for (int i = nodes[n].parent; i >= 0; i = nodes[static_cast<std::size_t>(i)].parent)
        if (i == ancestor) return true;
    return false;
}

// Dark text on a light field, light text on a dark one.
Color FieldTextColor(const Image* background) {
    if (!background) return Color::White();
    const Color c = background->color();
    // Green weighs most: pure green gives 0.7152 and gets dark text, pure red 0.2126 and gets
    // white. Only the image's colour is looked at, neither its sprite nor its alpha.
    const float luminance = 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
    return luminance > 0.5f ? Color{0.08f, 0.08f, 0.1f, 1} : Color::White();
}
}  // namespace

// The disabled look wins over pressed, and pressed over hovered. Only the disabled look touches
// alpha.
Color ButtonTint(const Button& button, const UiLooks& looks, Color color) {
    // A button behind a modal panel is dimmed with all behind it, not greyed out on its own.
    if (!button.IsActiveAndEnabled() || !button.interactable()) return Scaled(color, 0.7f, 0.6f);
    const bool hovered = looks.hovered == &button;
    // While the pointer is held but has moved off the button, the tint is weaker (0.85 instead of
    // 0.72).
    if (looks.pressed == &button) return Scaled(color, hovered ? 0.72f : 0.85f);
    return hovered ? Scaled(color, 0.88f) : color;
}

void PaintUi(const UiTree& tree, const UiLooks& looks, UiRenderer& renderer) {
    const auto& nodes = tree.nodes();
    // The scroll views whose children are being drawn, innermost last: each one's bar goes over
    // its children once they are all drawn.
    std::vector<int> open;
    // Call only while `open` has an entry. It sets the view's own clip first, since the last child
    // drawn may have left a different one.
    const auto closeScrollView = [&] {
        const UiNode& view = nodes[static_cast<std::size_t>(open.back())];
        const UiScrollArea& area = tree.scrollAreas()[static_cast<std::size_t>(view.scrollArea)];
        renderer.SetClip(Clip(view));
        const UiTree::Indicators bars = tree.ScrollIndicators(area);
        for (const auto& bar : {bars.vertical, bars.horizontal})
            if (bar) renderer.Fill(*bar, area.view->indicatorColor);
        open.pop_back();
    };
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const UiNode& node = nodes[i];
        while (!open.empty() && !Under(nodes, i, open.back())) closeScrollView();
        // Pushed after the finished views are closed, so nested views stack outermost first and a
        // node outside both closes the inner one before the outer.
        if (node.scrollArea >= 0) open.push_back(static_cast<int>(i));
        if (const UiModal* modal = node.parts.modal) {
            // Over the whole canvas the panel is on.
            const UiNode* canvas = &node;
            while (canvas->parent >= 0)
                canvas = &tree.nodes()[static_cast<std::size_t>(canvas->parent)];
            // Unclipped, or a panel inside a clipped area would dim only that area. The fill comes
            // before the panel's own picture, so it darkens what is already painted and not the
            // panel.
            renderer.SetClip(std::nullopt);
            renderer.Fill(canvas->rect, modal->dimColor);
        }
        renderer.SetClip(Clip(node));
        const Image* image = node.parts.image;
        if (image) {
            Color color = image->color();
            // Only the button's own image is tinted; labels and child nodes keep their colours.
            if (const Button* button = node.parts.button) color = ButtonTint(*button, looks, color);
            const Sprite& sprite = image->sprite();
            // The aspect ratio is kept only when the sprite has a real size; otherwise the picture
            // fills the node's rectangle.
            const ScreenRect rect =
                image->preserveAspect() && sprite && sprite->width > 0 && sprite->height > 0
                    ? FitInside(node.rect, sprite->width, sprite->height)
                    : node.rect;
            renderer.Picture(rect, sprite, color, image->fillAmount(), node.scale);
        }
        if (const VideoPlayer* video = node.parts.video) renderer.Video(node.rect, *video);
        if (InputField* field = node.parts.field) {
            const float pad = kFieldPadding * node.scale;
            // At scale 1.5 the padding is 15, so a field 200 wide leaves 170 for text. The width
            // stops at zero for a field narrower than its two paddings.
            const ScreenRect inner{node.rect.x + pad, node.rect.y,
                                   std::max(0.0f, node.rect.width - 2 * pad), node.rect.height};
            TextFormat format = FormatOf(node, TextAlign::Left);
            format.wrap = false;
            // A text longer than the field shows its end, where the player types, and is cut
            // at the field's padding.
            if (renderer.LineWidth(field->text(), format, node.scale) > inner.width)
                format.align = static_cast<TextAlign>(static_cast<int>(format.align) / 3 * 3 + 2);
            renderer.SetClip(
                Intersect(node.clip, {inner.x, node.rect.y, inner.width, node.rect.height}));
            const Color color = FieldTextColor(image);
            const TextLayoutResult& text =
                renderer.Text(inner, field->text(), color, format, node.scale, field);
            // Back to the node's clip before the caret is drawn: for a right-aligned text it
            // stands just past the inner edge, where the narrower clip would cut it off.
            renderer.SetClip(Clip(node));
            if (looks.focused == field && looks.caretShown)
                renderer.Fill({text.caret.x + 1, text.caret.y, std::max(1.0f, 2 * node.scale),
                               text.lineHeight},
                              color);
        }
        if (const TextLabel* label = node.parts.label)
            renderer.Text(LabelTextBox(node), label->Runs(), FormatOf(node, TextAlign::Center),
                          node.scale, INFINITY, label);
    }
    while (!open.empty()) closeScrollView();
    // Leaves the renderer unclipped, so the last node's clip does not carry over into whatever is
    // drawn next.
    renderer.SetClip(std::nullopt);
}

}  // namespace qw::engine

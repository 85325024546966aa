#include "engine/window/UiRenderer.h"

#include <algorithm>
#include <cmath>

namespace qw::engine {

namespace {
constexpr std::size_t kMaxFonts = 24;

// Fonts are rendered at whole pixel sizes.
int PixelSize(float fontSize, float scale) {
    return std::clamp(static_cast<int>(std::lround(fontSize * scale)), 4, 400);
}
}  // namespace

UiRenderer::UiRenderer() = default;

void UiRenderer::Begin(int width, int height) {
    // Sizes a resized window no longer uses would pile up otherwise.
    if (fonts_.size() > kMaxFonts) fonts_.Clear();
    batch_.Begin(width, height);
}

void UiRenderer::End() {
    batch_.Flush();
}

void UiRenderer::Fill(const ScreenRect& rect, Color color) {
    if (color.a <= 0 || rect.width <= 0 || rect.height <= 0) return;
    batch_.Quad(atlas_.texture(), rect, atlas_.whiteU(), atlas_.whiteV(), atlas_.whiteU(),
                atlas_.whiteV(), color);
}

void UiRenderer::Picture(const ScreenRect& rect, const Sprite& sprite, Color color, float fill,
                         float scale) {
    fill = std::clamp(fill, 0.0f, 1.0f);
    ScreenRect shown = rect;
    shown.width = rect.width * fill;
    const unsigned texture = sprite ? sprites_.Get(sprite->path) : 0;
    if (!texture) {
        Fill(shown, color);
        return;
    }
    if (color.a <= 0 || shown.width <= 0 || shown.height <= 0) return;
    if (sprite->border > 0 && sprite->width > 0 && sprite->height > 0) {
        // A panel's shown part is a whole panel: a bar grows with its ends kept.
        NineSlice(shown, texture, *sprite, color, scale);
        return;
    }
    batch_.Quad(texture, shown, 0, 0, fill, 1, color);
}

void UiRenderer::NineSlice(const ScreenRect& rect, unsigned texture, const SpriteAsset& sprite,
                           Color color, float scale) {
    const float border = static_cast<float>(sprite.border) * std::max(0.0f, scale);
    const float bx = std::min(border, rect.width / 2), by = std::min(border, rect.height / 2);
    const float ub = std::min(0.5f, static_cast<float>(sprite.border) / sprite.width);
    const float vb = std::min(0.5f, static_cast<float>(sprite.border) / sprite.height);
    const float xs[4] = {rect.x, rect.x + bx, rect.Right() - bx, rect.Right()};
    const float ys[4] = {rect.y, rect.y + by, rect.Bottom() - by, rect.Bottom()};
    const float us[4] = {0, ub, 1 - ub, 1}, vs[4] = {0, vb, 1 - vb, 1};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (xs[i + 1] > xs[i] && ys[j + 1] > ys[j])
                batch_.Quad(texture, {xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]}, us[i],
                            vs[j], us[i + 1], vs[j + 1], color);
}

void UiRenderer::Video(const ScreenRect& rect, const VideoPlayer& player) {
    const VideoTextures::Picture picture = videos_.Get(player);
    if (picture.texture)
        batch_.Quad(picture.texture, FitInside(rect, picture.width, picture.height), 0, 0, 1, 1,
                    Color::White());
}

TextLayoutResult UiRenderer::Text(const ScreenRect& rect, const std::vector<TextRun>& runs,
                                  const TextFormat& format, float scale, float clipBottom) {
    Font& font = fonts_.Get(PixelSize(format.fontSize, scale), format.bold);
    TextLayoutResult layout = LayOutText(runs, font, rect, format.align, format.wrap);
    for (const PlacedGlyph& g : layout.glyphs) {
        if (g.color.a <= 0 || g.y + layout.lineHeight > clipBottom) continue;
        const GlyphAtlas::Entry* entry = atlas_.Find(font, format.bold, g.codepoint);
        if (!entry) {
            // Full: draw what uses the old contents, then start the atlas afresh.
            batch_.Flush();
            atlas_.Clear();
            entry = atlas_.Find(font, format.bold, g.codepoint);
            if (!entry) continue;
        }
        if (entry->width == 0) continue;
        batch_.Quad(atlas_.texture(),
                    {g.x, g.y, static_cast<float>(entry->width), static_cast<float>(entry->height)},
                    entry->u0, entry->v0, entry->u1, entry->v1, g.color);
    }
    return layout;
}

}  // namespace qw::engine

#include "engine/window/UiRenderer.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace qw::engine {

namespace {
constexpr std::size_t kMaxFonts = 24;

}  // namespace

UiRenderer::UiRenderer() = default;

void UiRenderer::Begin(int width, int height) {
    // Sizes a resized window no longer uses would pile up otherwise.
    if (fonts_.size() > kMaxFonts) fonts_.Clear();
    batch_.Begin(width, height);
}

void UiRenderer::End() {
    batch_.Flush();
    for (auto it = kept_.begin(); it != kept_.end();) {
        if (!it->second.drawn) {
            it = kept_.erase(it);
            continue;
        }
        it->second.drawn = false;
        ++it;
    }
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
    // From the atlas, so pictures batch with text and panels; from a texture of their own when
    // the atlas has no room.
    TextureRect picture{0, 0, 0, 1, 1};
    if (sprite) {
        if (const GlyphAtlas::Entry* entry = atlas_.FindPicture(sprite->path))
            picture = {atlas_.texture(), entry->u0, entry->v0, entry->u1, entry->v1};
        else
            picture.texture = sprites_.Get(sprite->path);
    }
    if (!picture.texture) {
        Fill(shown, color);
        return;
    }
    if (color.a <= 0 || shown.width <= 0 || shown.height <= 0) return;
    if (sprite->border > 0 && sprite->width > 0 && sprite->height > 0) {
        // A panel's shown part is a whole panel: a bar grows with its ends kept.
        NineSlice(shown, picture, *sprite, color, scale);
        return;
    }
    batch_.Quad(picture.texture, shown, picture.u0, picture.v0,
                picture.u0 + (picture.u1 - picture.u0) * fill, picture.v1, color);
}

void UiRenderer::NineSlice(const ScreenRect& rect, const TextureRect& picture,
                           const SpriteAsset& sprite, Color color, float scale) {
    const float border = static_cast<float>(sprite.border) * std::max(0.0f, scale);
    const float bx = std::min(border, rect.width / 2), by = std::min(border, rect.height / 2);
    const float ub = std::min(0.5f, static_cast<float>(sprite.border) / sprite.width);
    const float vb = std::min(0.5f, static_cast<float>(sprite.border) / sprite.height);
    const float xs[4] = {rect.x, rect.x + bx, rect.Right() - bx, rect.Right()};
    const float ys[4] = {rect.y, rect.y + by, rect.Bottom() - by, rect.Bottom()};
    // The slices' edges as fractions of the picture, then on its texture.
    float us[4] = {0, ub, 1 - ub, 1}, vs[4] = {0, vb, 1 - vb, 1};
    for (float& u : us) u = picture.u0 + (picture.u1 - picture.u0) * u;
    for (float& v : vs) v = picture.v0 + (picture.v1 - picture.v0) * v;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (xs[i + 1] > xs[i] && ys[j + 1] > ys[j])
                batch_.Quad(picture.texture, {xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]},
                            us[i], vs[j], us[i + 1], vs[j + 1], color);
}

void UiRenderer::Video(const ScreenRect& rect, const VideoPlayer& player) {
    const VideoTextures::Picture picture = videos_.Get(player);
    if (picture.texture)
        batch_.Quad(picture.texture, FitInside(rect, picture.width, picture.height), 0, 0, 1, 1,
                    Color::White());
}

template <class SameRuns, class SetRuns>
const TextLayoutResult& UiRenderer::Layout(const void* owner, const ScreenRect& rect,
                                           const TextFormat& format, int pixelSize, Font& font,
                                           SameRuns&& same, SetRuns&& set) {
    KeptText& kept = owner ? kept_[owner] : scratch_;
    const bool unchanged = owner && kept.pixelSize == pixelSize && kept.format == format &&
                           kept.rect == rect && same(kept.runs);
    kept.drawn = true;
    if (!unchanged) {
        set(kept.runs);
        kept.format = format;
        kept.rect = rect;
        kept.pixelSize = pixelSize;
        kept.layout = LayOutText(kept.runs, font, rect, format.align, format.wrap);
    }
    return kept.layout;
}

const TextLayoutResult& UiRenderer::Text(const ScreenRect& rect, const std::vector<TextRun>& runs,
                                         const TextFormat& format, float scale, float clipBottom,
                                         const void* owner) {
    const int pixelSize = FontPixelSize(format.fontSize, scale);
    Font& font = fonts_.Get(pixelSize, format.bold);
    const TextLayoutResult& layout = Layout(
        owner, rect, format, pixelSize, font,
        [&](const std::vector<TextRun>& kept) { return kept == runs; },
        [&](std::vector<TextRun>& kept) { kept = runs; });
    DrawGlyphs(layout, font, format.bold, clipBottom);
    return layout;
}

const TextLayoutResult& UiRenderer::Text(const ScreenRect& rect, std::string_view text, Color color,
                                         const TextFormat& format, float scale, const void* owner) {
    const int pixelSize = FontPixelSize(format.fontSize, scale);
    Font& font = fonts_.Get(pixelSize, format.bold);
    const TextLayoutResult& layout = Layout(
        owner, rect, format, pixelSize, font,
        [&](const std::vector<TextRun>& kept) {
            return kept.size() == 1 && kept[0].text == text && kept[0].color == color;
        },
        [&](std::vector<TextRun>& kept) {
            kept.assign(1, TextRun{std::string(text), color});
        });
    DrawGlyphs(layout, font, format.bold, INFINITY);
    return layout;
}

void UiRenderer::DrawGlyphs(const TextLayoutResult& layout, Font& font, bool bold,
                            float clipBottom) {
    for (const PlacedGlyph& g : layout.glyphs) {
        if (g.color.a <= 0 || g.y + layout.lineHeight > clipBottom) continue;
        const GlyphAtlas::Entry* entry = atlas_.Find(font, bold, g.codepoint);
        if (!entry) {
            // Full: draw what uses the old contents, then start the atlas afresh.
            batch_.Flush();
            atlas_.Clear();
            entry = atlas_.Find(font, bold, g.codepoint);
            if (!entry) continue;
        }
        if (entry->width == 0) continue;
        batch_.Quad(atlas_.texture(),
                    {g.x, g.y, static_cast<float>(entry->width), static_cast<float>(entry->height)},
                    entry->u0, entry->v0, entry->u1, entry->v1, g.color);
    }
}

}  // namespace qw::engine

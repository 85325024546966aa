/*
 * Turns fills, pictures, video and text into textured quads between Begin and End, keeping the
 * draw order in which they are asked for. Text is laid out first, then drawn either as one label
 * image put together in the atlas or glyph by glyph when no such image can be had. Layouts and
 * label images stay in a map keyed by owner, and End sweeps out the owners that were not drawn.
 * Fills, glyphs, labels and atlas pictures share the atlas texture, so the batch must be flushed
 * before atlas contents that queued quads still use are cleared.
 */
#include "engine/window/UiRenderer.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace qw::engine {

namespace {
constexpr std::size_t kMaxFonts = 24;

}  // namespace

UiRenderer::UiRenderer() = default;

// Fonts are cleared here, before the frame has fetched any, because the text methods hold a Font
// reference while they lay out and draw.
void UiRenderer::Begin(int width, int height) {
    // Sizes a resized window no longer uses would pile up otherwise.
    if (fonts_.size() > kMaxFonts) fonts_.Clear();
    batch_.Begin(width, height);
}

void UiRenderer::End() {
    // What is queued goes out first, so the next frame may write over label slots shown in this
    // one.
    batch_.Flush();
    for (auto it = kept_.begin(); it != kept_.end();) {
        // The flag is set by Layout and reset here, so an entry survives as long as its owner is
        // drawn once a frame. Owners serve as map keys and are not dereferenced, so one that has
        // already been destroyed does no harm here.
        if (!it->second.drawn) {
            it = kept_.erase(it);
            continue;
        }
        it->second.drawn = false;
        ++it;
    }
}

// Both corners of the quad take the same white texel of the atlas, so the colour comes out flat
// and the quad needs no texture change next to text.
void UiRenderer::Fill(const ScreenRect& rect, Color color) {
    if (color.a <= 0 || rect.width <= 0 || rect.height <= 0) return;
    batch_.Quad(atlas_.texture(), rect, atlas_.whiteU(), atlas_.whiteV(), atlas_.whiteU(),
                atlas_.whiteV(), color);
}

void UiRenderer::Picture(const ScreenRect& rect, const Sprite& sprite, Color color, float fill,
                         float scale) {
    // Clamping keeps the shown width within the rectangle and the texture coordinates within the
    // picture, which matters in an atlas where other pictures lie beside it.
    fill = std::clamp(fill, 0.0f, 1.0f);
    ScreenRect shown = rect;
    shown.width = rect.width * fill;
    // From the atlas, so pictures batch with text and panels; from a texture of their own when
    // the atlas has no room.
    TextureRect picture{0, 0, 0, 1, 1};
    // Without a sprite the texture stays 0 and the rectangle is filled with the plain colour
    // below.
    if (sprite) {
        if (const GlyphAtlas::Entry* entry = atlas_.FindPicture(sprite->path))
            picture = {atlas_.texture(), entry->u0, entry->v0, entry->u1, entry->v1};
        else
            picture.texture = sprites_.Get(sprite->path);
    }
    // Past this return the sprite is not null, since a texture is set just in the branch that has
    // one; the border test below relies on that.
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
    // The texture is cut in step with the rectangle, so the picture is not squeezed. With u0 0.5,
    // u1 0.7 and a fill of 0.25, the right edge samples at 0.55.
    batch_.Quad(picture.texture, shown, picture.u0, picture.v0,
                picture.u0 + (picture.u1 - picture.u0) * fill, picture.v1, color);
}

// Splits both the rectangle and the picture at their borders into three columns and three rows,
// then pairs them, so corners keep their proportions where there is room and the middle stretches.
void UiRenderer::NineSlice(const ScreenRect& rect, const TextureRect& picture,
                           const SpriteAsset& sprite, Color color, float scale) {
    const float border = static_cast<float>(sprite.border) * std::max(0.0f, scale);
    // Opposite borders may meet but not cross. A border of 20 in a rectangle 30 wide becomes 15 on
    // each side and leaves the middle column empty.
    const float bx = std::min(border, rect.width / 2), by = std::min(border, rect.height / 2);
    // The border as a fraction of the picture is not affected by `scale`: a border of 16 in a
    // picture 64 wide gives 0.25, so the columns split at 0.25 and 0.75.
    const float ub = std::min(0.5f, static_cast<float>(sprite.border) / sprite.width);
    const float vb = std::min(0.5f, static_cast<float>(sprite.border) / sprite.height);
    const float xs[4] = {rect.x, rect.x + bx, rect.Right() - bx, rect.Right()};
    const float ys[4] = {rect.y, rect.y + by, rect.Bottom() - by, rect.Bottom()};
    // The slices' edges as fractions of the picture, then on its texture.
    float us[4] = {0, ub, 1 - ub, 1}, vs[4] = {0, vb, 1 - vb, 1};
    for (float& u : us) u = picture.u0 + (picture.u1 - picture.u0) * u;
    for (float& v : vs) v = picture.v0 + (picture.v1 - picture.v0) * v;
    // Slices without area are skipped; with a scale of 0 just the middle one is left.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (xs[i + 1] > xs[i] && ys[j + 1] > ys[j])
                batch_.Quad(picture.texture, {xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]},
                            us[i], vs[j], us[i + 1], vs[j + 1], color);
}

void UiRenderer::Video(const ScreenRect& rect, const VideoPlayer& player) {
    const VideoTextures::Picture picture = videos_.Get(player);
    // A player without a texture yet draws nothing, not even a background.
    if (picture.texture)
        batch_.Quad(picture.texture, FitInside(rect, picture.width, picture.height), 0, 0, 1, 1,
                    Color::White());
}

// The returned reference stays good while other owners are added, because an unordered_map does
// not move its elements. Without an owner it is the one scratch entry, which the next ownerless
// text overwrites.
template <class SameRuns, class SetRuns>
UiRenderer::KeptText& UiRenderer::Layout(const void* owner, const ScreenRect& rect,
                                         const TextFormat& format, int pixelSize, Font& font,
                                         SameRuns&& same, SetRuns&& set) {
    KeptText& kept = owner ? kept_[owner] : scratch_;
    // The run comparison comes last, so the cheaper tests can spare it.
    const bool unchanged = owner && kept.pixelSize == pixelSize && kept.format == format &&
                           kept.rect == rect && same(kept.runs);
    // Must be read before `drawn` is set: it tells MakeLabel that this owner's image may already
    // be in a queued quad.
    kept.drawnBefore = kept.drawn;
    kept.drawn = true;
    if (!unchanged) {
        set(kept.runs);
        // Everything compared above is stored again here; a value left out would force a new
        // layout in each frame or let a stale one through. The image is marked as not made but
        // keeps its slot, which MakeLabel may use again.
        kept.format = format;
        kept.rect = rect;
        kept.pixelSize = pixelSize;
        kept.layout = LayOutText(kept.runs, font, rect, format.align, format.wrap);
        kept.image.made = false;
    }
    return kept;
}

const TextLayoutResult& UiRenderer::Text(const ScreenRect& rect, const std::vector<TextRun>& runs,
                                         const TextFormat& format, float scale, float clipBottom,
                                         const void* owner) {
    const int pixelSize = FontPixelSize(format.fontSize, scale);
    Font& font = fonts_.Get(pixelSize, format.bold);
    KeptText& kept = Layout(
        owner, rect, format, pixelSize, font,
        [&](const std::vector<TextRun>& kept) { return kept == runs; },
        [&](std::vector<TextRun>& kept) { kept = runs; });
    // Ownerless text skips the label image, since its layout is not kept for another frame and the
    // image would be built for a single use.
    if (!owner || !DrawLabel(kept, font, format.bold, clipBottom))
        DrawGlyphs(kept.layout, font, format.bold, clipBottom);
    return kept.layout;
}

const TextLayoutResult& UiRenderer::Text(const ScreenRect& rect, std::string_view text, Color color,
                                         const TextFormat& format, float scale, const void* owner) {
    const int pixelSize = FontPixelSize(format.fontSize, scale);
    Font& font = fonts_.Get(pixelSize, format.bold);
    KeptText& kept = Layout(
        owner, rect, format, pixelSize, font,
        [&](const std::vector<TextRun>& kept) {
            // Compares in place, so unchanged text costs no new string or run list.
            return kept.size() == 1 && kept[0].text == text && kept[0].color == color;
        },
        [&](std::vector<TextRun>& kept) {
            kept.assign(1, TextRun{std::string(text), color});
        });
    if (!owner || !DrawLabel(kept, font, format.bold, INFINITY))
        DrawGlyphs(kept.layout, font, format.bold, INFINITY);
    return kept.layout;
}

// May empty the atlas, so an entry from an earlier call must not be used after this one. Callers
// finish with each glyph before asking for the next, and skip a glyph for which this returns null.
const GlyphAtlas::Entry* UiRenderer::GlyphEntry(Font& font, bool bold, char32_t codepoint) {
    if (const GlyphAtlas::Entry* entry = atlas_.Find(font, bold, codepoint)) return entry;
    // Full: draw what uses the old contents, then start the atlas afresh.
    batch_.Flush();
    atlas_.Clear();
    return atlas_.Find(font, bold, codepoint);
}

bool UiRenderer::DrawLabel(KeptText& kept, Font& font, bool bold, float clipBottom) {
    LabelImage& image = kept.image;
    // An image with no visible glyphs, or one given up for single glyphs, uses no place on the
    // shelves and so stays valid when they are cleared.
    const bool current =
        image.made && image.clipBottom == clipBottom &&
        (image.width == 0 || image.glyphsOnly || image.generation == atlas_.labelGeneration());
    if (!current) MakeLabel(kept, font, bold, clipBottom);
    if (image.glyphsOnly) return false;
    // Nothing shows, which counts as drawn; returning false would send the caller through the
    // glyphs for nothing.
    if (image.width == 0) return true;
    const float s = static_cast<float>(GlyphAtlas::kSize);
    const GlyphAtlas::LabelSlot& slot = image.slot;
    // The pixels already hold the glyphs' colours, so the quad is white and adds just the alpha
    // they share.
    batch_.Quad(atlas_.texture(),
                {static_cast<float>(image.x), static_cast<float>(image.y),
                 static_cast<float>(image.width), static_cast<float>(image.height)},
                slot.x / s, slot.y / s, (slot.x + image.width) / s, (slot.y + image.height) / s,
                {1, 1, 1, image.alpha});
    return true;
}

void UiRenderer::MakeLabel(KeptText& kept, Font& font, bool bold, float clipBottom) {
    const TextLayoutResult& layout = kept.layout;
    LabelImage& image = kept.image;
    // Set before the early returns, so a layout that cannot be one picture is not tried again
    // until the layout or the cut changes.
    image.made = true;
    image.clipBottom = clipBottom;
    image.glyphsOnly = false;
    // The glyphs that show and the box round them. The picture's colour carries their alpha,
    // as each glyph's vertices would, so the glyphs must share one; and they must sit on whole
    // pixels, as they are drawn unfiltered.
    const auto shows = [&](const PlacedGlyph& g) {
        return g.color.a > 0 && g.y + layout.lineHeight <= clipBottom;
    };
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool any = false;
    for (const PlacedGlyph& g : layout.glyphs) {
        if (!shows(g)) continue;
        const GlyphAtlas::Entry* entry = GlyphEntry(font, bold, g.codepoint);
        if (!entry || entry->width == 0) continue;
        if ((any && g.color.a != image.alpha) || g.x != std::floor(g.x) || g.y != std::floor(g.y)) {
            image.glyphsOnly = true;
            return;
        }
        const int x = static_cast<int>(g.x), y = static_cast<int>(g.y);
        // The first visible glyph starts the box and later ones widen it. Glyphs at x 10 and 19,
        // with widths 8 and 7, give a box from 10 to 26, 16 wide.
        if (!any) {
            x0 = x, y0 = y, x1 = x + entry->width, y1 = y + entry->height;
        } else {
            x0 = std::min(x0, x), y0 = std::min(y0, y);
            x1 = std::max(x1, x + entry->width), y1 = std::max(y1, y + entry->height);
        }
        image.alpha = g.color.a;
        any = true;
    }
    image.x = x0, image.y = y0, image.width = x1 - x0, image.height = y1 - y0;
    if (!any) {
        image.width = image.height = 0;
        return;
    }
    // Its place: where the last image was when it still fits there (a timer's text, as a rule)
    // and is not on screen already this frame, else a new one; when the shelves are full they
    // start afresh, after drawing what shows the images on them.
    const bool fits = image.generation == atlas_.labelGeneration() && !kept.drawnBefore &&
                      image.slot.width >= image.width && image.slot.height >= image.height;
    // A slot used again keeps its full size even when the new image is smaller, so a text that
    // shrinks and grows back can stay where it is.
    if (!fits) {
        std::optional<GlyphAtlas::LabelSlot> slot = atlas_.PlaceLabel(image.width, image.height);
        if (!slot) {
            batch_.Flush();
            atlas_.ClearLabels();
            slot = atlas_.PlaceLabel(image.width, image.height);
        }
        // Even empty shelves cannot hold it, so the text is drawn glyph by glyph.
        if (!slot) {
            image.glyphsOnly = true;
            return;
        }
        image.slot = *slot;
        // Read after any clearing above, so it names the shelves that the slot really lies on.
        image.generation = atlas_.labelGeneration();
    }

    // The glyphs in turn, each over those before it as blending would put it over them.
    const auto w = static_cast<std::size_t>(image.width);
    // Zero alpha marks a pixel that no glyph has touched yet, and clears what an earlier label
    // left in the shared buffer.
    labelPixels_.assign(w * static_cast<std::size_t>(image.height) * 4, 0);
    for (const PlacedGlyph& g : layout.glyphs) {
        if (!shows(g)) continue;
        const GlyphAtlas::Entry* entry = GlyphEntry(font, bold, g.codepoint);
        if (!entry || entry->width == 0) continue;
        const std::uint8_t rgb[3] = {QuadChannel(g.color.r), QuadChannel(g.color.g),
                                     QuadChannel(g.color.b)};
        const std::uint8_t* coverage = atlas_.Coverage(*entry);
        // The glyph's top left in the image (the box starts at the leftmost and topmost glyph).
        const int left = static_cast<int>(g.x) - x0, top = static_cast<int>(g.y) - y0;
        for (int y = 0; y < entry->height; ++y)
            for (int x = 0; x < entry->width; ++x) {
                const std::uint8_t c = coverage[y * entry->width + x];
                if (c == 0) continue;
                std::uint8_t* p = &labelPixels_[(static_cast<std::size_t>(top + y) * w +
                                                 static_cast<std::size_t>(left + x)) *
                                                4];
                // The first glyph on a pixel stores its colour as it is, with the coverage as
                // alpha; the colour is not multiplied by it.
                if (p[3] == 0) {
                    p[0] = rgb[0], p[1] = rgb[1], p[2] = rgb[2], p[3] = c;
                    continue;
                }
                // Where glyphs overlap, the colours are weighted by what each contributes.
                // Coverage 128 over alpha 128 gives about 0.50 + 0.25, stored as 192; a channel of
                // 255 over 0 becomes 170. The sum is above zero because empty coverage was
                // skipped.
                const float top = c / 255.0f, under = p[3] / 255.0f * (1 - top);
                const float alpha = top + under;
                for (int k = 0; k < 3; ++k)
                    p[k] = static_cast<std::uint8_t>(
                        std::lround((rgb[k] * top + p[k] * under) / alpha));
                p[3] = static_cast<std::uint8_t>(std::lround(alpha * 255));
            }
    }
    atlas_.WriteLabel(image.slot, image.width, image.height, labelPixels_.data());
}

float UiRenderer::LineWidth(std::string_view text, const TextFormat& format, float scale) {
    return OneLineWidth(text, fonts_.Get(FontPixelSize(format.fontSize, scale), format.bold));
}

// The fallback for text without a label image. It copes with what MakeLabel turns down, fractional
// positions and mixed alphas, because each glyph has its own quad and colour. The cut at
// `clipBottom` must match the one in MakeLabel, or lines would come and go between the two ways of
// drawing.
void UiRenderer::DrawGlyphs(const TextLayoutResult& layout, Font& font, bool bold,
                            float clipBottom) {
    for (const PlacedGlyph& g : layout.glyphs) {
        if (g.color.a <= 0 || g.y + layout.lineHeight > clipBottom) continue;
        const GlyphAtlas::Entry* entry = GlyphEntry(font, bold, g.codepoint);
        if (!entry || entry->width == 0) continue;
        batch_.Quad(atlas_.texture(),
                    {g.x, g.y, static_cast<float>(entry->width), static_cast<float>(entry->height)},
                    entry->u0, entry->v0, entry->u1, entry->v1, g.color);
    }
}

}  // namespace qw::engine

#pragma once

#include <cmath>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/window/Font.h"
#include "engine/window/GlyphAtlas.h"
#include "engine/window/QuadBatch.h"
#include "engine/window/SpriteTextures.h"
#include "engine/window/TextLayout.h"
#include "engine/window/VideoTextures.h"
#include "platform/Assets.h"
#include "platform/Ui.h"
#include "platform/UiLayout.h"

// Draws the UI's pieces (rectangles, pictures, text) in window pixels, batched. Needs the
// window's GL context to be current.
namespace qw::engine {

struct TextFormat {
    float fontSize = TextStyle::kDefaultFontSize;  // reference pixels
    TextAlign align = TextAlign::Center;
    bool bold = false;
    bool wrap = true;
    bool operator==(const TextFormat&) const = default;
};

class UiRenderer {
  public:
    // Throws std::runtime_error when the shader does not build or the font is missing.
    UiRenderer();

    void Begin(int width, int height);
    void Fill(const ScreenRect& rect, Color color);
    // The sprite stretched over `rect`, tinted by `color`, its left `fill` fraction shown. A
    // sprite with a border is drawn in nine slices over the shown part, its border `scale` window
    // pixels a picture pixel (as far as there is room). A sprite that cannot be loaded draws as
    // plain colour.
    void Picture(const ScreenRect& rect, const Sprite& sprite, Color color, float fill,
                 float scale = 1);
    // Text in `rect`; `scale` is window pixels per reference pixel. Lines that do not fit above
    // `clipBottom` are left out. Returns the layout, with its caret. Text drawn for the same
    // `owner` (a label, a field) in frame after frame is laid out again only when its runs, format,
    // size or place change; an owner not drawn in a frame loses what was kept for it.
    const TextLayoutResult& Text(const ScreenRect& rect, const std::vector<TextRun>& runs,
                                 const TextFormat& format, float scale, float clipBottom = INFINITY,
                                 const void* owner = nullptr);
    // The same for text of one colour.
    const TextLayoutResult& Text(const ScreenRect& rect, std::string_view text, Color color,
                                 const TextFormat& format, float scale, const void* owner);
    // How wide `text` is set on one line, in window pixels.
    float LineWidth(std::string_view text, const TextFormat& format, float scale);
    // The picture `player` shows now, as large as fits in `rect` in the clip's shape.
    void Video(const ScreenRect& rect, const VideoPlayer& player);
    // Only the part inside `clip` of what follows is drawn; std::nullopt draws all again.
    void SetClip(const std::optional<ScreenRect>& clip) noexcept { batch_.SetClip(clip); }
    // Draws what is left and ends the frame.
    void End();

    // Draw calls of the frame so far.
    int drawCalls() const noexcept { return batch_.drawCalls(); }

  private:
    // A laid-out text drawn as one picture: its glyphs put together in the atlas's label
    // shelves, so a label is one quad however many letters it has.
    struct LabelImage {
        bool made = false;
        std::uint64_t generation = 0;  // the atlas's label generation of `slot`
        GlyphAtlas::LabelSlot slot;
        float clipBottom = 0;                     // the lines it holds are those above this
        int x = 0, y = 0, width = 0, height = 0;  // where it goes, in window pixels
        float alpha = 1;                          // every glyph's, on the quad's colour
        bool glyphsOnly = false;  // the layout cannot be one picture: drawn glyph by glyph
    };
    // A layout and what it was made from.
    struct KeptText {
        std::vector<TextRun> runs;
        TextFormat format;
        ScreenRect rect;
        int pixelSize = 0;
        TextLayoutResult layout;
        LabelImage image;
        bool drawn = false;        // in the current frame
        bool drawnBefore = false;  // already drawn once in the current frame, when drawn again
    };
    // The layout kept for `owner` (or a scratch one without an owner), laid out afresh when
    // `same` says the kept runs differ or anything else changed; `set` sets the new runs.
    template <class SameRuns, class SetRuns>
    KeptText& Layout(const void* owner, const ScreenRect& rect, const TextFormat& format,
                     int pixelSize, Font& font, SameRuns&& same, SetRuns&& set);
    void DrawGlyphs(const TextLayoutResult& layout, Font& font, bool bold, float clipBottom);
    // Draws a kept text from its label image, making the image when the layout or what is cut
    // off changed; false when it cannot have one (glyphs of several alphas, no room), and the
    // glyphs are drawn one by one instead.
    bool DrawLabel(KeptText& kept, Font& font, bool bold, float clipBottom);
    void MakeLabel(KeptText& kept, Font& font, bool bold, float clipBottom);
    // The atlas entry of a glyph, starting the glyphs afresh when the atlas is full.
    const GlyphAtlas::Entry* GlyphEntry(Font& font, bool bold, char32_t codepoint);
    // A picture's texture and its rectangle on it.
    struct TextureRect {
        unsigned texture;
        float u0, v0, u1, v1;
    };
    void NineSlice(const ScreenRect& rect, const TextureRect& picture, const SpriteAsset& sprite,
                   Color color, float scale);

    QuadBatch batch_;
    FontSet fonts_;
    GlyphAtlas atlas_;
    SpriteTextures sprites_;
    VideoTextures videos_;
    std::unordered_map<const void*, KeptText> kept_;
    KeptText scratch_;
    std::vector<std::uint8_t> labelPixels_;  // a label image being made
};

}  // namespace qw::engine

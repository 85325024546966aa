#pragma once

#include <cmath>
#include <memory>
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
    // `clipBottom` are left out. Returns the layout, with its caret.
    TextLayoutResult Text(const ScreenRect& rect, const std::vector<TextRun>& runs,
                          const TextFormat& format, float scale, float clipBottom = INFINITY);
    // The picture `player` shows now, as large as fits in `rect` in the clip's shape.
    void Video(const ScreenRect& rect, const VideoPlayer& player);
    // Draws what is left and ends the frame.
    void End();

    // Draw calls of the frame so far.
    int drawCalls() const noexcept { return batch_.drawCalls(); }

  private:
    void NineSlice(const ScreenRect& rect, unsigned texture, const SpriteAsset& sprite, Color color,
                   float scale);

    QuadBatch batch_;
    FontSet fonts_;
    GlyphAtlas atlas_;
    SpriteTextures sprites_;
    VideoTextures videos_;
};

}  // namespace qw::engine

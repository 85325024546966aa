#pragma once

#include <algorithm>
#include <optional>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Types.h"

// Where user-interface objects sit on the screen. A UI tree hangs under a root object that
// carries a UiCanvas (a root object named "Canvas" counts as one too, with the defaults). Its
// objects are laid out on the canvas's reference resolution, in reference pixels with the origin
// at the top left and y growing downwards, and the whole canvas scales with the window: one
// reference pixel is min(window width / reference width, window height / reference height)
// window pixels, and the canvas spans the whole window, so a wider or taller window gives the
// UI more room at its edges instead of stretching it. A window taller than wide is portrait:
// the canvas then uses its portrait reference resolution, and each object its portrait
// placement and text size where it has them, so a phone held upright gets a layout of its own
// rather than the landscape one shrunk. The choice is made for every frame's size, so turning
// or resizing the window lays the UI out again.
namespace qw {

// A rectangle on the screen: left, top, width, height.
struct ScreenRect {
    float x = 0, y = 0, width = 0, height = 0;
    constexpr bool operator==(const ScreenRect&) const = default;

    constexpr float Right() const { return x + width; }
    constexpr float Bottom() const { return y + height; }
    constexpr Vector2 Center() const { return {x + width / 2, y + height / 2}; }
    // `dx` in from the left and right edges, `dy` from the top and bottom; one too small for
    // that keeps its centre and no size.
    constexpr ScreenRect Inset(float dx, float dy) const {
        const float w = std::max(0.0f, width - 2 * dx), h = std::max(0.0f, height - 2 * dy);
        return {x + (width - w) / 2, y + (height - h) / 2, w, h};
    }
    // Half-open, so two rectangles that touch never both contain a point.
    constexpr bool Contains(Vector2 p) const {
        return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
    }
};

// Placement of an object inside its parent's rectangle. The anchors are fractions of the
// parent's width and height ((0, 0) top left, (1, 1) bottom right); the offsets, in reference
// pixels, move the top-left and bottom-right corners away from the anchor points. The pivot,
// a fraction of the object's own rectangle, is the point it scales about.
struct UiPlacement {
    Vector2 anchorMin{0, 0}, anchorMax{1, 1};
    Vector2 offsetMin{0, 0}, offsetMax{0, 0};
    Vector2 pivot{0.5f, 0.5f};

    // The parent's whole rectangle, less `inset` reference pixels on every side.
    static constexpr UiPlacement Fill(float inset = 0) {
        return {{0, 0}, {1, 1}, {inset, inset}, {-inset, -inset}, {0.5f, 0.5f}};
    }
    // A box of `size` whose `anchor` point sits `position` reference pixels from the same point
    // of the parent: At({1, 0}, {-20, 20}, {200, 60}) is 20 pixels in from the top right corner.
    static constexpr UiPlacement At(Vector2 anchor, Vector2 position, Vector2 size) {
        const Vector2 topLeft{position.x - anchor.x * size.x, position.y - anchor.y * size.y};
        return {anchor, anchor, topLeft, topLeft + size, anchor};
    }
    // A band across the parent's width at height fraction `anchorY`, `height` tall, `y` from
    // that line, with `inset` reference pixels left and right.
    static constexpr UiPlacement Row(float anchorY, float y, float height, float inset = 0) {
        const float top = y - anchorY * height;
        return {{0, anchorY}, {1, anchorY}, {inset, top}, {-inset, top + height}, {0.5f, anchorY}};
    }

    // The rectangle in window pixels inside `parent`, with `scale` window pixels per
    // reference pixel. A rectangle never turns inside out: a negative size becomes zero.
    constexpr ScreenRect Resolve(const ScreenRect& parent, float scale) const {
        const float left = parent.x + anchorMin.x * parent.width + offsetMin.x * scale;
        const float top = parent.y + anchorMin.y * parent.height + offsetMin.y * scale;
        const float right = parent.x + anchorMax.x * parent.width + offsetMax.x * scale;
        const float bottom = parent.y + anchorMax.y * parent.height + offsetMax.y * scale;
        return {left, top, std::max(0.0f, right - left), std::max(0.0f, bottom - top)};
    }
    // Resolve, then scaled by an object's local scale (x, y) about the pivot.
    constexpr ScreenRect Resolve(const ScreenRect& parent, float scale, Vector2 localScale) const {
        ScreenRect rect = Resolve(parent, scale);
        if (localScale.x == 1 && localScale.y == 1) return rect;
        const float px = rect.x + pivot.x * rect.width, py = rect.y + pivot.y * rect.height;
        const float w = rect.width * std::max(0.0f, localScale.x);
        const float h = rect.height * std::max(0.0f, localScale.y);
        return {px - pivot.x * w, py - pivot.y * h, w, h};
    }
};

// Marks a root object as the root of a UI tree.
class UiCanvas : public Component {
  public:
    UiCanvas() = default;
    explicit UiCanvas(Vector2 referenceResolution) : referenceResolution(referenceResolution) {}

    UiCanvas(Vector2 referenceResolution, Vector2 portraitReferenceResolution)
        : referenceResolution(referenceResolution),
          portraitReferenceResolution(portraitReferenceResolution) {}

    static constexpr Vector2 kDefaultReferenceResolution{1280, 720};
    static constexpr Vector2 kDefaultPortraitReferenceResolution{720, 1280};
    Vector2 referenceResolution = kDefaultReferenceResolution;
    Vector2 portraitReferenceResolution = kDefaultPortraitReferenceResolution;

    // Window pixels per reference pixel on a `width` × `height` surface.
    static constexpr float Scale(Vector2 reference, float width, float height) {
        return std::min(width / reference.x, height / reference.y);
    }
    static constexpr bool IsPortrait(float width, float height) { return height > width; }
    // The reference resolution for a `width` × `height` surface; one that is not positive in
    // both directions gives way to the default.
    static constexpr Vector2 ReferenceFor(Vector2 landscape, Vector2 portrait, float width,
                                          float height) {
        const bool upright = IsPortrait(width, height);
        const Vector2 r = upright ? portrait : landscape;
        if (r.x > 0 && r.y > 0) return r;
        return upright ? kDefaultPortraitReferenceResolution : kDefaultReferenceResolution;
    }
    constexpr Vector2 ReferenceFor(float width, float height) const {
        return ReferenceFor(referenceResolution, portraitReferenceResolution, width, height);
    }
};

// Places its object inside the parent's rectangle. A UI object without one fills its parent.
// The object's local scale (x, y) scales its rectangle, and with it its children, about the pivot.
class UiRect : public Component {
  public:
    UiRect() = default;
    explicit UiRect(const UiPlacement& placement,
                    std::optional<UiPlacement> portraitPlacement = std::nullopt)
        : placement(placement), portraitPlacement(portraitPlacement) {}

    UiPlacement placement;
    // Its place on a portrait screen; without one it keeps `placement` there too.
    std::optional<UiPlacement> portraitPlacement;

    const UiPlacement& PlacementFor(bool portrait) const {
        return portrait && portraitPlacement ? *portraitPlacement : placement;
    }
};

// Shows what lies under its object through a viewport, a part of the object's own rectangle:
// the children are laid out in the object's rectangle as anywhere else, then moved up (and left)
// by the scroll offset, and only what of them lies inside the viewport is drawn and takes
// presses. The offset runs from 0, everything where it was laid out, to as far as the children
// reach past the viewport's bottom (right) edge, so children that fit do not scroll. A player
// drags the children or turns the mouse wheel over them; a drag that scrolls does not press the
// button it began on, and one let go while moving flings the children on, slowing to a stop. The
// arrow keys, Page Up and Page Down, Home and End scroll the scroll view of the front modal panel.
// A thin bar along the viewport's edge shows that there is more. A child with a UiPinned keeps
// its place and is not clipped: a panel's title and its buttons along the bottom.
class ScrollView : public Component {
  public:
    ScrollView() = default;
    explicit ScrollView(const UiPlacement& viewport,
                        std::optional<UiPlacement> portraitViewport = std::nullopt)
        : viewport(viewport), portraitViewport(portraitViewport) {}

    // In the object's rectangle, as a child's placement is.
    UiPlacement viewport = UiPlacement::Fill();
    // Its viewport on a portrait screen; without one it keeps `viewport` there too.
    std::optional<UiPlacement> portraitViewport;
    bool horizontal = false, vertical = true;
    Color indicatorColor{0.15f, 0.12f, 0.22f, 0.55f};

    const UiPlacement& ViewportFor(bool portrait) const {
        return portrait && portraitViewport ? *portraitViewport : viewport;
    }

    // How far the children are moved up (y) and left (x), in reference pixels.
    Vector2 offset() const noexcept { return offset_; }
    // The largest offset, as the last layout found it: (0, 0) until a window lays it out (a
    // headless run never does, and nothing scrolls there).
    Vector2 maxOffset() const noexcept { return maxOffset_; }
    bool CanScroll() const noexcept { return maxOffset_.x > 0 || maxOffset_.y > 0; }
    // Each kept between 0 and the largest offset, on the axes it scrolls along.
    void ScrollTo(Vector2 offset) noexcept;
    void ScrollBy(Vector2 delta) noexcept { ScrollTo(offset_ + delta); }
    // Asks the next layout to scroll as little as brings `object` (under a child of this one
    // that is not pinned) wholly into the viewport, as far as it fits: a press on a button out
    // of sight scrolls it into sight first. The layout forgets the wish once it has looked.
    void Reveal(const SceneObject& object);
    const Ref<const SceneObject>& revealWish() const noexcept { return reveal_; }

    // For the layout: the largest offset now, which the offset is kept within.
    void SetMaxOffset(Vector2 maxOffset) noexcept;
    void ForgetReveal() noexcept { reveal_.Reset(); }

    // Goes on scrolling at `velocity` reference pixels a second (along the offset: positive shows
    // what lies further down or right), slowing by kFlingFriction of its speed a second until it
    // is under kFlingStopSpeed, and stopping on an axis at that axis's end. Kept to
    // kMaxFlingSpeed.
    void Fling(Vector2 velocity) noexcept;
    void StopFling() noexcept { velocity_ = {}; }
    Vector2 velocity() const noexcept { return velocity_; }
    bool flinging() const noexcept { return velocity_.x != 0 || velocity_.y != 0; }
    static constexpr float kFlingFriction = 3, kFlingStopSpeed = 20, kMaxFlingSpeed = 6000;

    // Shown again, it starts at the top, at rest.
    void OnEnabled() override {
        offset_ = {};
        velocity_ = {};
    }
    void OnDisabled() override { velocity_ = {}; }
    // Moves a fling on by the frame's unscaled time: a list scrolls while the game is paused.
    void OnFrame() override;

  private:
    Vector2 offset_{};
    Vector2 maxOffset_{};
    Vector2 velocity_{};
    Ref<const SceneObject> reveal_;
};

// Keeps a child of a ScrollView in place over it (see there).
class UiPinned : public Component {};

// The nearest scroll view that moves `object`: that of the nearest ancestor with an enabled
// ScrollView whose child on the way down to `object` is not pinned; nullptr when none does.
ScrollView* ScrollViewOf(const SceneObject& object) noexcept;

enum class TextAlign {
    TopLeft,
    Top,
    TopRight,
    Left,
    Center,
    Right,
    BottomLeft,
    Bottom,
    BottomRight
};

// How the text of a label or an input field on the same object is set: its size in reference
// pixels, its place in the object's rectangle, bold, whether long lines wrap at spaces, and the
// room it keeps from the rectangle's edges.
class TextStyle : public Component {
  public:
    TextStyle() = default;
    explicit TextStyle(float fontSize, TextAlign align = TextAlign::Center, bool bold = false)
        : fontSize(fontSize), align(align), bold(bold) {}

    static constexpr float kDefaultFontSize = 28;
    float fontSize = kDefaultFontSize;
    // The size on a portrait screen; without one it keeps `fontSize` there too.
    std::optional<float> portraitFontSize;
    TextAlign align = TextAlign::Center;
    bool bold = false;
    bool wrap = true;
    // Reference pixels between the object's rectangle and a label's text: `x` at the left and
    // right, `y` at the top and bottom. Text drawn on a box of its own (a button's caption, a
    // pill) keeps kBoxPadding clear of the box's rounded edges; text on a panel needs none.
    Vector2 padding{0, 0};
    static constexpr Vector2 kBoxPadding{12, 2};

    // Where a label's text is set in its object's rectangle `rect`, with `scale` of the
    // rectangle's pixels a reference pixel.
    ScreenRect TextBox(const ScreenRect& rect, float scale) const {
        return rect.Inset(padding.x * scale, padding.y * scale);
    }
    float FontSizeFor(bool portrait) const {
        return portrait && portraitFontSize ? *portraitFontSize : fontSize;
    }
    // Sets the size drawn on a portrait or a landscape screen, the other left as it is.
    void SetFontSizeFor(bool portrait, float size) {
        if (portrait)
            portraitFontSize = size;
        else
            fontSize = size;
    }
};

}  // namespace qw

#pragma once

#include <optional>
#include <vector>

#include "platform/Scene.h"
#include "platform/Ui.h"
#include "platform/UiLayout.h"

// The shown UI objects of a scene laid out for a drawing surface, in drawing order: scene order
// (roots in order, each object before its children), except that a shown modal panel is drawn,
// with everything under it, after the rest of its canvas (or of the modal panel it lies in),
// whenever it was made, so its dimmed layer lies right under it; and objects with a UiAboveModal
// come last of all. Modal panels keep their scene order among themselves, so the topmost one
// drawn is the one that takes the presses. A tree holds plain pointers into the scene, so it is
// built right before each use and cleared after it, never kept across a frame.
namespace qw::engine {

// The object's component of type T when it is there and enabled, else nullptr.
template <class T>
T* EnabledComponentOf(const SceneObject& object) {
    T* c = object.GetComponent<T>();
    return c && c->enabled() ? c : nullptr;
}

// What is drawn where nothing clips.
inline constexpr ScreenRect kUnclipped{-1e9f, -1e9f, 2e9f, 2e9f};

struct UiNode {
    SceneObject* object;
    ScreenRect rect;  // window pixels
    float scale;      // window pixels per reference pixel
    int parent;       // index of the parent's node; -1 for a canvas
    bool portrait;    // laid out with the portrait places and text sizes
    // What of the node shows: the viewports of the scroll views that move it, met; kUnclipped
    // when none does. It is drawn and takes presses only there.
    ScreenRect clip;
    int scrollArea;  // its index in scrollAreas() when it is a scroll view, else -1
};

// A laid-out scroll view.
struct UiScrollArea {
    int node;
    ScrollView* view;
    ScreenRect viewport;  // window pixels
};

// What a press at a point reaches.
struct UiHit {
    Button* button = nullptr;
    InputField* field = nullptr;
    // The nearest scroll view around what was hit with more to show, when the point lies in its
    // viewport; and its window pixels per reference pixel.
    ScrollView* scroll = nullptr;
    float scrollScale = 1;
};

// The part of `a` inside `b` (empty when they do not meet).
ScreenRect Intersect(const ScreenRect& a, const ScreenRect& b);

// Where the text of the label on `node` is set: its rectangle less its text style's padding.
ScreenRect LabelTextBox(const UiNode& node);

class UiTree {
  public:
    // Lays out every shown object under the scene's canvases for a `width` × `height` surface.
    void Build(const Scene& scene, int width, int height);
    void Clear() {
        nodes_.clear();
        areas_.clear();
    }
    const std::vector<UiNode>& nodes() const noexcept { return nodes_; }
    const std::vector<UiScrollArea>& scrollAreas() const noexcept { return areas_; }

    // The topmost object at `point` that takes the pointer (one with an enabled button or input
    // field, or with a visible image, or a scroll view's viewport), and the button or field that
    // handles it: its own, or that of its nearest ancestor. Labels let the pointer through; an
    // image that is no control and lies under no control swallows it (a panel covers what lies
    // behind it). What a scroll view clips away takes nothing there.
    UiHit HitTest(Vector2 point) const;

    // The bars that show how far `area` is scrolled, along the axes it has more to show on,
    // inside its viewport's right and bottom edges: each as long a share of the edge as the
    // viewport is of what scrolls, and as far along it as the offset is of the largest.
    struct Indicators {
        std::optional<ScreenRect> vertical, horizontal;
    };
    Indicators ScrollIndicators(const UiScrollArea& area) const;

    // The scroll view the keys scroll: the outermost one with more to show on the front modal
    // panel (the last one drawn) or under it; nullptr when no modal panel is shown or it has none.
    const UiScrollArea* FrontModalScrollArea() const;

    // Whether `object` is a canvas: a root object with a UiCanvas, or one named "Canvas".
    static bool IsCanvas(const SceneObject& object);

  private:
    struct Deferred {
        SceneObject* object;
        int parent;
    };
    // Adds what lies under the placed `object` (node `index`), `depth` modal panels deep: its
    // modal panels after the rest, objects above modal panels left to `above_`.
    void AddUnder(SceneObject& object, int index, float scale, std::size_t depth);
    void Add(SceneObject& object, int parent, float scale, std::vector<Deferred>& modals);
    // The children of the placed `object` (node `index`), moved by its scroll view if it has one.
    void AddChildren(SceneObject& object, int index, float scale, std::vector<Deferred>& modals);
    // The children of the scroll view at node `index`, moved by its offset once their reach has
    // set how far it may scroll.
    void AddScrolled(SceneObject& object, ScrollView& view, int index, float scale,
                     std::vector<Deferred>& modals);
    int Place(SceneObject& object, int parent, float scale);
    // Whether node `n` lies under a child of node `view` that is not pinned.
    bool MovesWith(std::size_t n, int view) const;
    std::vector<UiNode> nodes_;
    std::vector<UiScrollArea> areas_;
    // Work lists of Build, kept so that a steady frame allocates nothing.
    std::vector<Deferred> above_;
    std::vector<std::vector<Deferred>> modals_;
    bool portrait_ = false;  // of the canvas being laid out
};

}  // namespace qw::engine

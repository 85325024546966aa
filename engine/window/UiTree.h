#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/Audio.h"
#include "platform/Scene.h"
#include "platform/Ui.h"
#include "platform/UiLayout.h"

// The shown UI objects of a scene laid out for a drawing surface, in drawing order: scene order
// (roots in order, each object before its children), except that a shown modal panel is drawn,
// with everything under it, after the rest of its canvas (or of the modal panel it lies in),
// whenever it was made, so its dimmed layer lies right under it; and objects with a UiAboveModal
// come last of all. Modal panels keep their scene order among themselves, so the topmost one
// drawn is the one that takes the presses. A tree holds plain pointers into the scene, so it is
// built right before each use and cleared after it. Which objects it holds, in what order, it
// keeps from one build to the next while the scene's structure stays the same (see
// engine/runtime/SceneStructure.h: no object or component made, freed, shown, hidden, enabled,
// disabled or renamed since), and each build lays them out anew from their placements, scales and
// scroll offsets, so a build gives what a fresh tree would.
namespace qw::engine {

// The object's component of type T when it is there and enabled, else nullptr.
template <class T>
T* EnabledComponentOf(const SceneObject& object) {
    T* c = object.GetComponent<T>();
    return c && c->enabled() ? c : nullptr;
}

// What is drawn where nothing clips.
inline constexpr ScreenRect kUnclipped{-1e9f, -1e9f, 2e9f, 2e9f};

// The enabled components of a UI object that its painting reads, found when the tree walks the
// scene (enabling, disabling, adding or destroying a component changes the scene's structure).
struct UiParts {
    const TextStyle* style = nullptr;
    const UiModal* modal = nullptr;
    const Image* image = nullptr;
    const Button* button = nullptr;
    const VideoPlayer* video = nullptr;
    InputField* field = nullptr;
    const TextLabel* label = nullptr;

    static UiParts Of(const SceneObject& object);
};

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
    UiParts parts;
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
    // Walks the scene to find them only when it is another scene or its structure changed since
    // the last walk.
    void Build(const Scene& scene, int width, int height);
    void Clear() {
        nodes_.clear();
        areas_.clear();
    }
    const std::vector<UiNode>& nodes() const noexcept { return nodes_; }
    const std::vector<UiScrollArea>& scrollAreas() const noexcept { return areas_; }
    // How many builds have walked a scene (the others laid out what the last walk found).
    std::uint64_t walks() const noexcept { return walks_; }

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
    // What the walk found for a node, in the nodes' order.
    struct Found {
        SceneObject* object;
        int parent;
        const UiRect* rect;      // its enabled UiRect, if any
        const UiCanvas* canvas;  // a canvas's UiCanvas, if any
        bool pinned;             // it has an enabled UiPinned
        UiParts parts;
    };
    // A scroll view at node `node` whose children are the nodes [first, end): once they are laid
    // out, their reach sets how far it may scroll, and its offset moves them.
    struct Scrolled {
        int node;
        ScrollView* view;
        std::size_t first, end;
    };
    struct Deferred {
        SceneObject* object;
        int parent;
    };
    // Finds the shown objects under the scene's canvases, their order and their components.
    void Walk(const Scene& scene);
    // Adds what lies under the found `object` (node `index`), `depth` modal panels deep: its
    // modal panels after the rest, objects above modal panels left to `above_`.
    void AddUnder(SceneObject& object, int index, std::size_t depth);
    void Add(SceneObject& object, int parent, std::vector<Deferred>& modals);
    // The children of the found `object` (node `index`), moved by its scroll view if it has one.
    void AddChildren(SceneObject& object, int index, std::vector<Deferred>& modals);
    int Note(SceneObject& object, int parent);
    // Places what the walk found on a `width` × `height` surface, in the order the walk found it.
    void Layout(int width, int height);
    // Sets how far `scrolled` may scroll, brings what it should reveal into sight and moves its
    // children by its offset.
    void Scroll(const Scrolled& scrolled);
    // Whether node `n` lies under a child of node `view` that is not pinned.
    bool MovesWith(std::size_t n, int view) const;
    std::vector<UiNode> nodes_;
    std::vector<UiScrollArea> areas_;
    std::vector<Found> found_;
    std::vector<Scrolled> scrolled_;  // in the order their children's walks ended
    const Scene* walked_ = nullptr;
    std::uint64_t walkedRevision_ = 0;
    std::uint64_t walks_ = 0;
    // Work lists of the walk, kept so that a walk allocates nothing once they have grown.
    std::vector<Deferred> above_;
    std::vector<std::vector<Deferred>> modals_;
};

}  // namespace qw::engine

/*
 * Flattens the canvases of a scene into a list in drawing order and works out where each object
 * lies, how far it is scrolled and what part of it is visible. Build walks the scene again when
 * the scene or its structure has changed, and lays out the found objects on each call. Entries of
 * the found list and the node list share their indices, and a parent comes before its children, so
 * parent links are plain indices. Hit testing reads the finished list from back to front, and the
 * scroll queries use the areas that layout recorded.
 */
#include "engine/window/UiTree.h"

#include <algorithm>
#include <utility>

#include "engine/runtime/SceneStructure.h"
#include "platform/UiMetrics.h"

namespace qw::engine {

namespace {
// An object that fails this is left out along with its whole subtree, as the walk does not go
// below it.
bool Shown(const SceneObject& object) {
    return object.activeInScene() && !object.destroyPending();
}

bool Pinned(const SceneObject& object) {
    return EnabledComponentOf<UiPinned>(object) != nullptr;
}

// A pass-through on the object or any ancestor wins even over a button. Otherwise controls take
// the pointer, and so does an image that has some alpha and some fill; a label alone does not.
bool TakesPointer(const SceneObject& object) {
    for (const SceneObject* o = &object; o; o = o->parent())
        if (EnabledComponentOf<UiPassThrough>(*o)) return false;
    if (EnabledComponentOf<Button>(object) || EnabledComponentOf<InputField>(object)) return true;
    const Image* image = EnabledComponentOf<Image>(object);
    return image && image->color().a > 0 && image->fillAmount() > 0;
}
// A scroll view's thickest bar and shortest, in reference pixels; and its gap to the edge.
constexpr float kIndicatorWidth = 6, kIndicatorMinLength = 32, kIndicatorInset = 4;

// The bar along one edge: `length` of the viewport's edge, `extra` more to scroll (both window
// pixels), `offset` of `most` scrolled so far. Returns where it starts and how long it is.
std::pair<float, float> IndicatorSpan(float start, float length, float extra, float offset,
                                      float most, float shortest) {
    // The bar takes the share of the edge that the viewport has of the content: 200 visible with
    // 200 more to scroll gives a bar of 100. It is never longer than the edge, even where the
    // shortest length is.
    const float bar = std::min(length, std::max(shortest, length * length / (length + extra)));
    // The offset moves the bar through the room it leaves free: with 100 free and 50 of 200
    // scrolled it starts 25 in. `most` must be above zero, which the callers check.
    return {start + (length - bar) * std::clamp(offset / most, 0.0f, 1.0f), bar};
}
}  // namespace

// Rectangles that do not meet give a size of zero rather than a negative one: spans 0 to 10 and 20
// to 30 give a width of 0 at 20.
ScreenRect Intersect(const ScreenRect& a, const ScreenRect& b) {
    const float left = std::max(a.x, b.x), top = std::max(a.y, b.y);
    const float right = std::min(a.Right(), b.Right()), bottom = std::min(a.Bottom(), b.Bottom());
    return {left, top, std::max(0.0f, right - left), std::max(0.0f, bottom - top)};
}

// Looked up during the walk and copied into the nodes on each layout, so users of a node need not
// search its components again. A part that is absent or disabled is null.
UiParts UiParts::Of(const SceneObject& object) {
    UiParts parts;
    parts.style = EnabledComponentOf<TextStyle>(object);
    parts.modal = EnabledComponentOf<UiModal>(object);
    parts.image = EnabledComponentOf<Image>(object);
    parts.button = EnabledComponentOf<Button>(object);
    parts.video = EnabledComponentOf<VideoPlayer>(object);
    parts.field = EnabledComponentOf<InputField>(object);
    parts.label = EnabledComponentOf<TextLabel>(object);
    return parts;
}

ScreenRect LabelTextBox(const UiNode& node) {
    const TextStyle* style = node.parts.style;
    return style ? style->TextBox(node.rect, node.scale) : node.rect;
}

bool UiTree::IsCanvas(const SceneObject& object) {
    return IsUiCanvas(object);
}

void UiTree::Build(const Scene& scene, int width, int height) {
    // The found list holds plain pointers to objects and components, and layout follows them
    // without a new walk. The revision therefore has to change whenever one of them goes away.
    if (&scene != walked_ || SceneStructureRevision() != walkedRevision_) {
        Walk(scene);
        walked_ = &scene;
        walkedRevision_ = SceneStructureRevision();
        ++walks_;
    }
    // Runs even without a new walk, since window size, placements and scroll offsets can change
    // while the structure stays the same.
    Layout(width, height);
}

// For each canvas the order is its ordinary objects, then its modal panels, then the objects above
// them. This order decides both what covers what and what the pointer meets first.
void UiTree::Walk(const Scene& scene) {
    found_.clear();
    scrolled_.clear();
    for (std::size_t r = 0; r < scene.RootCount(); ++r) {
        SceneObject& root = scene.Root(r);
        if (!Shown(root) || !IsCanvas(root)) continue;
        // A canvas root has no parent and no placement, because layout gives it the whole window.
        // Its canvas component may be null, in which case layout uses the default reference sizes.
        found_.push_back(
            {&root, -1, nullptr, root.GetComponent<UiCanvas>(), false, UiParts::Of(root)});
        above_.clear();
        AddUnder(root, static_cast<int>(found_.size()) - 1, 0);
        // An object above the modal panels may hold more of them; each joins the list.
        for (std::size_t i = 0; i < above_.size(); ++i) {
            // Copied, because the call below may add to the list and move its elements.
            const Deferred next = above_[i];
            AddUnder(*next.object, Note(*next.object, next.parent), 0);
        }
    }
}

// Adds the ordinary descendants first, then each modal panel with everything nested in it before
// the next panel. If panel M holds panel N and is followed by M2, the order is M, N, M2.
void UiTree::AddUnder(SceneObject& object, int index, std::size_t depth) {
    // One list of modal panels per depth of nesting, kept from walk to walk.
    if (modals_.size() <= depth) modals_.resize(depth + 1);
    modals_[depth].clear();
    // The reference to this depth's list holds during the call, as AddChildren goes down the
    // objects without adding depths.
    AddChildren(object, index, modals_[depth]);
    // By index: going deeper may add lists, moving this one.
    for (std::size_t m = 0; m < modals_[depth].size(); ++m) {
        // A copy for the same reason: the deeper call may resize the outer vector.
        const Deferred modal = modals_[depth][m];
        AddUnder(*modal.object, Note(*modal.object, modal.parent), depth + 1);
    }
}

// Objects that are held back get no index yet, just a note of their parent's, which is already
// fixed. The test for being above comes first, so an object with both components goes above the
// panels.
void UiTree::Add(SceneObject& object, int parent, std::vector<Deferred>& modals) {
    if (!Shown(object)) return;
    if (EnabledComponentOf<UiAboveModal>(object)) {
        above_.push_back({&object, parent});
        return;
    }
    if (EnabledComponentOf<UiModal>(object)) {
        modals.push_back({&object, parent});
        return;
    }
    // Note runs before the children are added, which puts the parent ahead of them in the list.
    AddChildren(object, Note(object, parent), modals);
}

void UiTree::AddChildren(SceneObject& object, int index, std::vector<Deferred>& modals) {
    ScrollView* view = EnabledComponentOf<ScrollView>(object);
    const std::size_t first = found_.size();
    for (std::size_t c = 0; c < object.ChildCount(); ++c) Add(object.Child(c), index, modals);
    // Recorded after the children, so an inner view comes before the one around it and the ends
    // never decrease; Layout counts on both. Held-back panels join the list later, fall outside
    // this range and are not moved as part of it.
    if (view) scrolled_.push_back({index, view, first, found_.size()});
}

// The index returned here is also the object's index in the node list, so Layout must add exactly
// one node for each entry.
int UiTree::Note(SceneObject& object, int parent) {
    found_.push_back({&object, parent, EnabledComponentOf<UiRect>(object), nullptr, Pinned(object),
                      UiParts::Of(object)});
    return static_cast<int>(found_.size()) - 1;
}

void UiTree::Layout(int width, int height) {
    nodes_.clear();
    areas_.clear();
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    const bool portrait = UiCanvas::IsPortrait(w, h);
    float scale = 1;  // of the canvas being laid out
    std::size_t scrolled = 0;
    for (std::size_t n = 0; n < found_.size(); ++n) {
        // A scroll view's children are all placed before anything after them.
        for (; scrolled < scrolled_.size() && scrolled_[scrolled].end == n; ++scrolled)
            Scroll(scrolled_[scrolled]);
        const Found& f = found_[n];
        // A root starts a new canvas, and its scale holds for the entries up to the next root.
        if (f.parent < 0) {
            const Vector2 reference =
                f.canvas
                    ? f.canvas->ReferenceFor(w, h)
                    : UiCanvas::ReferenceFor(UiCanvas::kDefaultReferenceResolution,
                                             UiCanvas::kDefaultPortraitReferenceResolution, w, h);
            scale = UiCanvas::Scale(reference, w, h);
            nodes_.push_back(
                {f.object, {0, 0, w, h}, scale, -1, portrait, kUnclipped, -1, f.parts});
            continue;
        }
        // An object without an enabled UiRect fills its parent. Children inside a scroll view's
        // range are placed against unscrolled parents, because the shift comes after the whole
        // range is placed.
        const UiPlacement placement = f.rect ? f.rect->PlacementFor(portrait) : UiPlacement::Fill();
        const Vector3 s = f.object->transform().localScale();
        const ScreenRect rect =
            placement.Resolve(nodes_[static_cast<std::size_t>(f.parent)].rect, scale, {s.x, s.y});
        nodes_.push_back({f.object, rect, scale, f.parent, portrait, kUnclipped, -1, f.parts});
    }
    // Views whose range ends with the list have no following entry to set them off in the loop
    // above.
    for (; scrolled < scrolled_.size(); ++scrolled) Scroll(scrolled_[scrolled]);
    // Parents come before their children, so each takes what its parent shows of the screen.
    for (std::size_t n = 0; n < nodes_.size(); ++n) {
        UiNode& node = nodes_[n];
        if (node.parent < 0) continue;
        const UiNode& parent = nodes_[static_cast<std::size_t>(node.parent)];
        // Clips are worked out in a pass of their own because an outer view may still move an
        // inner viewport until the scrolling is done. A pinned child of a view escapes that view's
        // viewport but keeps the clip inherited from further out.
        node.clip = parent.clip;
        if (parent.scrollArea >= 0 && !found_[n].pinned)
            node.clip =
                Intersect(node.clip, areas_[static_cast<std::size_t>(parent.scrollArea)].viewport);
    }
}

// Climbs from the node to the ancestor directly under the view, and that one's pin decides for its
// whole subtree. A pin deeper down has no effect on this view, and a node that is not under the
// view does not move.
bool UiTree::MovesWith(std::size_t n, int view) const {
    for (int i = static_cast<int>(n); i >= 0;) {
        const UiNode& node = nodes_[static_cast<std::size_t>(i)];
        if (node.parent == view) return !found_[static_cast<std::size_t>(i)].pinned;
        i = node.parent;
    }
    return false;
}

// The order matters: the range of scrolling is measured on unscrolled positions, a pending reveal
// then sets the offset, and the shift is applied last.
void UiTree::Scroll(const Scrolled& scrolled) {
    ScrollView& view = *scrolled.view;
    const int index = scrolled.node;
    const std::size_t first = scrolled.first, end = scrolled.end;
    const UiNode& placed = nodes_[static_cast<std::size_t>(index)];
    const float scale = placed.scale;
    const ScreenRect viewport = view.ViewportFor(placed.portrait).Resolve(placed.rect, scale);

    // As laid out, how far what moves reaches past the viewport sets how far it may scroll.
    float right = viewport.Right(), bottom = viewport.Bottom();
    for (std::size_t n = first; n < end; ++n) {
        const ScreenRect& r = nodes_[n].rect;
        // Empty rectangles and pinned parts must not lengthen the range. Content past the left or
        // top edge does not count either, as just the right and bottom are measured.
        if (r.width <= 0 || r.height <= 0 || !MovesWith(n, index)) continue;
        right = std::max(right, r.Right());
        bottom = std::max(bottom, r.Bottom());
    }
    // Offsets are kept in reference pixels. Content reaching down to 900 in a viewport ending at
    // 600, at scale 2, may scroll by 150. The edges started at the viewport's own, so this is not
    // negative.
    view.SetMaxOffset({view.horizontal ? (right - viewport.Right()) / scale : 0,
                       view.vertical ? (bottom - viewport.Bottom()) / scale : 0});

    if (const SceneObject* wish = view.revealWish().get()) {
        for (std::size_t n = first; n < end; ++n) {
            if (nodes_[n].object != wish || !MovesWith(n, index)) continue;
            // As little as brings it in; its start first when it is longer than the viewport.
            const auto reveal = [scale](float offset, float start, float length, float from,
                                        float room) {
                // Start and end of the object as offsets from the viewport's start. With a
                // viewport 200 long, scale 1 and an object from 250 to 300, an offset of 0 becomes
                // 100 and one of 280 becomes 250.
                const float lead = (start - from) / scale, tail = (start + length - from) / scale;
                if (tail - offset > room / scale) offset = tail - room / scale;
                // Applied second so that the start wins: an object from 250 to 550 in the same
                // viewport gives 250, not 350.
                return std::min(offset, lead);
            };
            const ScreenRect& r = nodes_[n].rect;
            const Vector2 offset = view.offset();
            view.ScrollTo({reveal(offset.x, r.x, r.width, viewport.x, viewport.width),
                           reveal(offset.y, r.y, r.height, viewport.y, viewport.height)});
            break;
        }
        // Dropped even when the object was not found; a wish that stayed would pull the view back
        // on each later layout.
        view.ForgetReveal();
    }

    const Vector2 shift = view.offset() * scale;
    if (shift.x != 0 || shift.y != 0) {
        for (std::size_t n = first; n < end; ++n) {
            if (!MovesWith(n, index)) continue;
            nodes_[n].rect.x -= shift.x;
            nodes_[n].rect.y -= shift.y;
            // An inner view was scrolled before this one and its viewport is stored apart from its
            // node, so it has to be moved along.
            if (nodes_[n].scrollArea >= 0) {
                ScreenRect& inner = areas_[static_cast<std::size_t>(nodes_[n].scrollArea)].viewport;
                inner.x -= shift.x;
                inner.y -= shift.y;
            }
        }
    }
    // Takes the index that the area added next will have, so the two lines must stay in this
    // order.
    nodes_[static_cast<std::size_t>(index)].scrollArea = static_cast<int>(areas_.size());
    areas_.push_back({index, &view, viewport});
}

// The last node in the list is drawn in front, so the first match from the back is the answer. A
// viewport counts as a hit even on its empty space, which lets a drag start there and keeps the
// pointer from what lies behind.
UiHit UiTree::HitTest(Vector2 point) const {
    const auto inViewport = [&](const UiNode& node) {
        return node.scrollArea >= 0 &&
               areas_[static_cast<std::size_t>(node.scrollArea)].viewport.Contains(point);
    };
    for (std::size_t i = nodes_.size(); i-- > 0;) {
        const UiNode& node = nodes_[i];
        if (node.parent < 0 || !node.clip.Contains(point)) continue;
        if (!inViewport(node) && (!node.rect.Contains(point) || !TakesPointer(*node.object)))
            continue;
        UiHit hit;
        bool control = false;
        const SceneObject* below = nullptr;  // the last node's object on the way up
        for (int n = static_cast<int>(i); n >= 0; n = nodes_[static_cast<std::size_t>(n)].parent) {
            const UiNode& up = nodes_[static_cast<std::size_t>(n)];
            // The nearest button or field on the way up gets the press, so an image inside a
            // button presses that button. The climb goes on after that to look for a scroll view.
            if (!control) {
                hit.button = EnabledComponentOf<Button>(*up.object);
                hit.field = EnabledComponentOf<InputField>(*up.object);
                control = hit.button || hit.field;
            }
            // A drag on a pinned child (the panel's own buttons) scrolls nothing.
            if (!hit.scroll && inViewport(up) && !(below && Pinned(*below))) {
                ScrollView* view = areas_[static_cast<std::size_t>(up.scrollArea)].view;
                // A view with nothing to scroll is passed over, so the drag can go to one further
                // out.
                if (view->CanScroll()) {
                    hit.scroll = view;
                    hit.scrollScale = up.scale;
                }
            }
            below = up.object;
        }
        if (!control) hit.button = nullptr, hit.field = nullptr;
        return hit;
    }
    return {};
}

// Finds the last modal node in the list, then the scrollable area with the lowest index in that
// panel, the panel itself included.
const UiScrollArea* UiTree::FrontModalScrollArea() const {
    std::size_t front = nodes_.size();
    while (front-- > 0)
        if (EnabledComponentOf<UiModal>(*nodes_[front].object)) break;
    // When no modal is found the counter wraps round past zero to the largest value, which this
    // catches; an empty list ends the same way.
    if (front >= nodes_.size()) return nullptr;
    const UiScrollArea* found = nullptr;
    for (const UiScrollArea& area : areas_) {
        // Areas are stored with inner views first, so the node indices are compared to get the
        // earliest view in the tree rather than the first one stored.
        if (!area.view->CanScroll() || (found && found->node < area.node)) continue;
        for (int n = area.node; n >= 0; n = nodes_[static_cast<std::size_t>(n)].parent)
            if (static_cast<std::size_t>(n) == front) {
                found = &area;
                break;
            }
    }
    return found;
}

// Gives the bars in window pixels, and leaves out the one for a direction that has nothing to
// scroll or no viewport length. That test also keeps IndicatorSpan from dividing by zero.
UiTree::Indicators UiTree::ScrollIndicators(const UiScrollArea& area) const {
    Indicators bars;
    const ScrollView& view = *area.view;
    const float scale = nodes_[static_cast<std::size_t>(area.node)].scale;
    const ScreenRect& vp = area.viewport;
    const Vector2 most = view.maxOffset() * scale, offset = view.offset() * scale;
    const float width = kIndicatorWidth * scale, inset = kIndicatorInset * scale;
    const float shortest = kIndicatorMinLength * scale;
    if (most.y > 0 && vp.height > 0) {
        const auto [top, length] =
            IndicatorSpan(vp.y, vp.height, most.y, offset.y, most.y, shortest);
        // The bar lies inside the viewport's right edge: at scale 2 it is 12 wide with a gap of 8,
        // so it starts 20 from the edge.
        bars.vertical = ScreenRect{vp.Right() - inset - width, top, width, length};
    }
    if (most.x > 0 && vp.width > 0) {
        const auto [left, length] =
            IndicatorSpan(vp.x, vp.width, most.x, offset.x, most.x, shortest);
        bars.horizontal = ScreenRect{left, vp.Bottom() - inset - width, length, width};
    }
    return bars;
}

}  // namespace qw::engine

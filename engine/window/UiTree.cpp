#include "engine/window/UiTree.h"

#include <algorithm>

#include "platform/UiMetrics.h"

namespace qw::engine {

namespace {
bool Shown(const SceneObject& object) {
    return object.activeInScene() && !object.destroyPending();
}

bool TakesPointer(const SceneObject& object) {
    if (EnabledComponentOf<Button>(object) || EnabledComponentOf<InputField>(object)) return true;
    const Image* image = EnabledComponentOf<Image>(object);
    return image && image->color().a > 0 && image->fillAmount() > 0;
}
}  // namespace

bool UiTree::IsCanvas(const SceneObject& object) {
    return IsUiCanvas(object);
}

void UiTree::Build(const Scene& scene, int width, int height) {
    nodes_.clear();
    for (std::size_t r = 0; r < scene.RootCount(); ++r) {
        SceneObject& root = scene.Root(r);
        if (!Shown(root) || !IsCanvas(root)) continue;
        const UiCanvas* canvas = root.GetComponent<UiCanvas>();
        const float w = static_cast<float>(width), h = static_cast<float>(height);
        const Vector2 reference =
            canvas ? canvas->ReferenceFor(w, h)
                   : UiCanvas::ReferenceFor(UiCanvas::kDefaultReferenceResolution,
                                            UiCanvas::kDefaultPortraitReferenceResolution, w, h);
        const float scale = UiCanvas::Scale(reference, w, h);
        portrait_ = UiCanvas::IsPortrait(w, h);
        nodes_.push_back({&root, {0, 0, w, h}, scale, -1, portrait_});
        const int index = static_cast<int>(nodes_.size()) - 1;
        above_.clear();
        AddUnder(root, index, scale, 0);
        // An object above the modal panels may hold more of them; each joins the list.
        for (std::size_t i = 0; i < above_.size(); ++i) {
            const Deferred next = above_[i];
            AddUnder(*next.object, Place(*next.object, next.parent, scale), scale, 0);
        }
    }
}

void UiTree::AddUnder(SceneObject& object, int index, float scale, std::size_t depth) {
    // One list of modal panels per depth of nesting, kept from frame to frame.
    if (modals_.size() <= depth) modals_.resize(depth + 1);
    modals_[depth].clear();
    for (std::size_t c = 0; c < object.ChildCount(); ++c)
        Add(object.Child(c), index, scale, modals_[depth]);
    // By index: going deeper may add lists, moving this one.
    for (std::size_t m = 0; m < modals_[depth].size(); ++m) {
        const Deferred modal = modals_[depth][m];
        AddUnder(*modal.object, Place(*modal.object, modal.parent, scale), scale, depth + 1);
    }
}

void UiTree::Add(SceneObject& object, int parent, float scale, std::vector<Deferred>& modals) {
    if (!Shown(object)) return;
    if (EnabledComponentOf<UiAboveModal>(object)) {
        above_.push_back({&object, parent});
        return;
    }
    if (EnabledComponentOf<UiModal>(object)) {
        modals.push_back({&object, parent});
        return;
    }
    const int index = Place(object, parent, scale);
    for (std::size_t c = 0; c < object.ChildCount(); ++c)
        Add(object.Child(c), index, scale, modals);
}

int UiTree::Place(SceneObject& object, int parent, float scale) {
    const ScreenRect parentRect = nodes_[static_cast<std::size_t>(parent)].rect;
    const UiRect* placed = EnabledComponentOf<UiRect>(object);
    const UiPlacement placement = placed ? placed->PlacementFor(portrait_) : UiPlacement::Fill();
    const Vector3 s = object.transform().localScale();
    const ScreenRect rect = placement.Resolve(parentRect, scale, {s.x, s.y});
    nodes_.push_back({&object, rect, scale, parent, portrait_});
    return static_cast<int>(nodes_.size()) - 1;
}

UiHit UiTree::HitTest(Vector2 point) const {
    for (std::size_t i = nodes_.size(); i-- > 0;) {
        const UiNode& node = nodes_[i];
        if (node.parent < 0 || !node.rect.Contains(point) || !TakesPointer(*node.object)) continue;
        for (int n = static_cast<int>(i); n >= 0; n = nodes_[static_cast<std::size_t>(n)].parent) {
            const SceneObject& o = *nodes_[static_cast<std::size_t>(n)].object;
            UiHit hit{EnabledComponentOf<Button>(o), EnabledComponentOf<InputField>(o)};
            if (hit.button || hit.field) return hit;
        }
        return {};
    }
    return {};
}

}  // namespace qw::engine

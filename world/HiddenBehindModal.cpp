/*
 * Decides once a frame whether the object should be drawn and, only when the answer changes,
 * switches the images and labels of its whole subtree. Disabling the component draws them again.
 */
#include "world/HiddenBehindModal.h"

#include "platform/SceneObject.h"
#include "platform/Ui.h"

namespace qw {

namespace {
void ShowDrawing(SceneObject& object, bool shown) {
    if (Image* image = object.GetComponent<Image>()) image->SetEnabled(shown);
    if (TextLabel* label = object.GetComponent<TextLabel>()) label->SetEnabled(shown);
    for (std::size_t i = 0; i < object.ChildCount(); ++i) ShowDrawing(object.Child(i), shown);
}
}  // namespace

void HiddenBehindModal::OnLateFrame() {
    bool empty = false;
    if (whileTextEmpty) {
        TextLabel* label = label_.get();
        // A label about to be destroyed counts as gone, so its replacement is picked up; otherwise
        // the cached one saves the search.
        if (!label || label->destroyPending()) {
            label = GetComponent<TextLabel>();
            label_ = Ref<TextLabel>(label);
        }
        empty = label && label->text().empty();
    }
    SetHidden(empty || BehindModal(sceneObject()));
}

void HiddenBehindModal::OnDisabled() {
    SetHidden(false);
}

void HiddenBehindModal::SetHidden(bool hidden) {
    if (hidden == hidden_) return;
    hidden_ = hidden;
    ShowDrawing(sceneObject(), !hidden);
}

}  // namespace qw

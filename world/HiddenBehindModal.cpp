#include "world/HiddenBehindModal.h"

#include "platform/SceneObject.h"
#include "platform/Ui.h"

namespace qw {

namespace {
void ShowImages(SceneObject& object, bool shown) {
    if (Image* image = object.GetComponent<Image>()) image->SetEnabled(shown);
    for (std::size_t i = 0; i < object.ChildCount(); ++i) ShowImages(object.Child(i), shown);
}
}  // namespace

void HiddenBehindModal::OnLateFrame() {
    SetHidden(BehindModal(sceneObject()));
}

void HiddenBehindModal::OnDisabled() {
    SetHidden(false);
}

void HiddenBehindModal::SetHidden(bool hidden) {
    if (hidden == hidden_) return;
    hidden_ = hidden;
    ShowImages(sceneObject(), !hidden);
}

}  // namespace qw

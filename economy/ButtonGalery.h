#pragma once

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/SceneObject.h"

namespace qw {

// Opens and closes the gallery panel.
class ButtonGalery : public Component {
  public:
    Ref<SceneObject> GaleryCanvas;

    void OnButtonClick();
    void OnBackButtonClick();

    void OnFirstFrame() override;
};

}  // namespace qw

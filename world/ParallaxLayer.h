#pragma once

#include "platform/Camera.h"
#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/Types.h"

namespace qw {

// A background layer that follows the main camera at a fraction of its movement, late in every
// frame. Created after the follow camera, so that it reads where the camera went this frame.
class ParallaxLayer : public Component {
  public:
    // The fraction of the camera's position taken per axis: (1, 1, 1) moves with the camera,
    // (0, 0, 0) pins the layer to the world origin.
    Vector3 movementScale{1, 1, 1};

    void OnCreated() override;
    void OnLateFrame() override;

  private:
    // The main camera, whose transform the layer follows.
    Ref<Camera> _camera;
};

}  // namespace qw

/*
 * Sets the position outright from the camera's instead of adding up steps, so the layer gathers no
 * drift.
 */
#include "world/ParallaxLayer.h"

#include "platform/SceneObject.h"

namespace qw {

void ParallaxLayer::OnCreated() {
    _camera = Ref<Camera>(Camera::Main());
}

void ParallaxLayer::OnLateFrame() {
    const Camera* camera = _camera.get();
    if (!camera) return;
    transform().SetPosition(Vector3::Scale(camera->transform().position(), movementScale));
}

}  // namespace qw

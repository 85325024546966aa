#include "engine/window/WorldDrawer.h"

#include <epoxy/gl.h>

namespace qw::engine {

void WorldDrawer::Draw(const Scene& scene, int width, int height) {
    drawCalls_ = 0;
    const std::optional<WorldView> view = WorldView::OfMainCamera(scene, width, height);
    if (!view) return;
    glViewport(0, 0, width, height);
    terrain_.Draw(scene, *view);
    sprites_.Draw(scene, *view);
    drawCalls_ = terrain_.drawCalls() + sprites_.drawCalls();
    // The UI is drawn over the world without depth testing.
    glDisable(GL_DEPTH_TEST);
}

}  // namespace qw::engine

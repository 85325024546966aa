#include "engine/window/WorldDrawer.h"

#include <epoxy/gl.h>

#include <algorithm>

namespace qw::engine {

namespace {
// The side of the viewport the world is drawn into, where the driver allows it (WorldView::Widen):
// a few times a phone's or a desktop's window, so that only what comes very near the eye or
// lies far beside the view is clipped.
constexpr int kWideViewport = 8192;

// The margin round a surface `size` pixels long that widens it to kWideViewport, within the
// largest viewport `most` and with its corners within `range`.
int Margin(int size, int most, const float range[2]) {
    const int wide = std::min(kWideViewport, most);
    int margin = std::max(0, (wide - size) / 2);
    margin = std::min(margin, static_cast<int>(-range[0]));
    margin = std::min(margin, static_cast<int>(range[1]) - size);
    return std::max(0, margin);
}
}  // namespace

WorldDrawer::WorldDrawer() {
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, maxViewport_);
    glGetFloatv(GL_VIEWPORT_BOUNDS_RANGE, viewportRange_);
}

void WorldDrawer::Draw(const Scene& scene, int width, int height) {
    drawCalls_ = 0;
    std::optional<WorldView> view = WorldView::OfMainCamera(scene, width, height);
    if (!view) return;
    view->Widen(Margin(width, maxViewport_[0], viewportRange_),
                Margin(height, maxViewport_[1], viewportRange_));
    terrain_.Draw(scene, *view);
    sprites_.Draw(scene, *view);
    drawCalls_ = terrain_.drawCalls() + sprites_.drawCalls();
    // The UI is drawn over the world without depth testing.
    glDisable(GL_DEPTH_TEST);
    glViewport(0, 0, width, height);
}

}  // namespace qw::engine

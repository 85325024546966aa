/*
 * Construction sets up the runtime, then registers the 3D world, the 2D world and the HTTP client
 * in that order; destruction discards the scene and unregisters them in reverse.
 */
#include "engine/Engine.h"

namespace qw::engine {

Engine::Engine(EngineOptions options) {
    runtime_.InstallStore(std::move(options.store));
    runtime_.SetDevelopmentRun(options.developmentRun);
    runtime_.UseDesktopPlatform(options.desktop);
    runtime_.AddFrameSystem(&world3D_);
    runtime_.AddFrameSystem(&world2D_);
    runtime_.AddFrameSystem(&http_.frameSystem());
}

Engine::~Engine() {
    // Objects go before the systems they registered with.
    runtime_.DiscardScene();
    // Members declared after the runtime are destroyed before it, so their pointers are removed
    // first.
    runtime_.RemoveFrameSystem(&http_.frameSystem());
    runtime_.RemoveFrameSystem(&world2D_);
    runtime_.RemoveFrameSystem(&world3D_);
}

std::unique_ptr<Engine> Start(EngineOptions options) {
    return std::make_unique<Engine>(std::move(options));
}

}  // namespace qw::engine

/*
 * Runs the game in a window, or draws one picture of it into a PNG from a hidden window. Both
 * paths open a GameWindow first, then either show the start-up faults on an ErrorScreen or load a
 * scene and hand over to a WindowLoop. They share the Runtime singleton, so a scene loaded or
 * frames run there are what the loop then shows. Failures come back as exit codes, except that
 * Play returns nullopt when no window opens.
 */
#include "engine/window/WindowFrontEnd.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <tuple>

#include "engine/runtime/Runtime.h"
#include "engine/runtime/StartupFaults.h"
#include "engine/window/ErrorScreen.h"
#include "engine/window/GameWindow.h"
#include "engine/window/UiRenderer.h"
#include "engine/window/WindowLoop.h"
#include "platform/Scene.h"

namespace qw::engine {

namespace {

class SdlFrontEnd final : public WindowFrontEnd {
  public:
    std::optional<int> Play(const std::string& scene, bool started, std::string& error) override {
        auto window = GameWindow::Open({}, error, /*requireDisplay=*/true);
        if (!window) return std::nullopt;
        // Built first: it reads the window's own settings (the volume), whose faults belong on
        // the error screen too.
        WindowLoop loop(*window);
        // Faults may be present even when the game can start; the screen then comes first, and
        // play goes on unless the player closes it.
        if (!StartupFaults::All().empty()) {
            ErrorScreen screen(StartupFaults::All(), started);
            if (screen.Show(*window) == ErrorScreen::Outcome::Closed || !started)
                return started ? 0 : 1;
        }
        Runtime::Get().LoadSceneNow(scene);
        loop.Run();
        return 0;
    }

    int Screenshot(const PictureRequest& request) override {
        auto& runtime = Runtime::Get();
        const bool display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
        // Set before the window opens, since SDL reads the variable when its video starts. A
        // driver the user has chosen is kept.
        if (!display && !std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
        WindowOptions windowOptions;
        windowOptions.hidden = true;
        windowOptions.vsync = false;
        // Without a requested size, the defaults of WindowOptions stand.
        if (request.size) std::tie(windowOptions.width, windowOptions.height) = *request.size;
        std::string error;
        auto window = GameWindow::Open(windowOptions, error);
        if (!window) {
            std::fprintf(stderr,
                         "quizworld: cannot draw off-screen: %s (try: xvfb-run -a quizworld ...)\n",
                         error.c_str());
            return 1;
        }
        // The session's frames lay the UI out for the picture's size, as the window would.
        runtime.SetUiSurface(window->DrawableWidth(), window->DrawableHeight());
        FrameImage image;
        int code = 0;
        if (!request.started) {
            const ErrorScreen screen(StartupFaults::All(), false);
            image = window->Capture([&](int w, int h) {
                window->ui().Begin(w, h);
                screen.Draw(window->ui(), w, h, false);
                window->ui().End();
            });
            // The error screen is still saved as a PNG below, but the run reports failure.
            code = 1;
        } else {
            if (request.session) {
                code = request.session();
                if (code != 0) return code;
            }
            if (SceneManager::ActiveSceneName().empty()) runtime.LoadSceneNow(request.scene);
            constexpr double kFrame = 1.0 / 60.0;
            // Rounded to whole frames: 0.5 s gives 30, while 0.005 s is 0.3 of a frame and gives
            // none. A negative time runs none either.
            for (long i = 0, frames = std::lround(request.after / kFrame); i < frames; ++i)
                runtime.Frame(kFrame);
            WindowLoop loop(*window);
            image = loop.Capture();
        }
        // A picture that cannot be written makes the exit code 1, whatever it was before.
        if (!image.SavePng(request.file, error)) {
            std::fprintf(stderr, "quizworld: %s\n", error.c_str());
            return 1;
        }
        std::fprintf(stderr, "quizworld: wrote %s (%dx%d)\n", request.file.c_str(), image.width,
                     image.height);
        return code;
    }
};

}  // namespace

}  // namespace qw::engine

// Made on the first call and the same object on every later one; callers must not delete it. The
// header's declaration gives this function its C linkage.
qw::engine::WindowFrontEnd* quizworld_window_front_end() {
    static qw::engine::SdlFrontEnd frontEnd;
    return &frontEnd;
}

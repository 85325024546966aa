/*
 * Gives window tests a display, a window and a loop, and feeds them input through SDL's event
 * queue. The first SetUp starts a display server that later tests in the same program share; the
 * window and loop are made anew for each test. Mouse, key and text helpers only queue events,
 * which take effect when a later Step runs the loop. The free functions build simple boxes and
 * compare colours in captured images.
 */
#include "WindowTest.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/runtime/Runtime.h"

namespace qw::test {

namespace {
// An Xvfb server of the test program's own, picked by the server itself (-displayfd), so test
// programs running side by side never race for a display number.
class PrivateDisplay {
  public:
    PrivateDisplay() {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // ctest runs many window tests side by side, and llvmpipe otherwise starts a
        // rasterising thread per core in each of them (and in each game they start).
        setenv("LP_NUM_THREADS", "2", 0);
        // A video driver chosen from outside is respected, and no server is started.
        if (std::getenv("SDL_VIDEODRIVER")) return;
        int fds[2];
        if (pipe(fds) != 0) return;
        const std::string fd = std::to_string(fds[1]);
        pid_ = fork();
        if (pid_ == 0) {
            // The write end stays open across exec, as the pipe was made without close-on-exec;
            // the server reports its display number through it.
            close(fds[0]);
            const int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, STDOUT_FILENO);
            dup2(quiet, STDERR_FILENO);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1080x24",
                   "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
            // Reached only if exec fails. _exit keeps the child from running the parent's exit
            // handlers or flushing its copied output buffers.
            _exit(127);
        }
        // The parent must drop its own write end, or the read below would never see end of file
        // when the server fails to start.
        close(fds[1]);
        // Reading up to the newline also waits for the server to be ready; "7\n" becomes DISPLAY
        // ":7".
        std::string number;
        char c;
        while (pid_ > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (!number.empty()) {
            setenv("DISPLAY", (":" + number).c_str(), 1);
            return;
        }
        Stop();
        if (!std::getenv("DISPLAY")) {
            std::fprintf(stderr, "no Xvfb and no $DISPLAY: using SDL's offscreen driver\n");
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
        }
    }
    ~PrivateDisplay() { Stop(); }

  private:
    void Stop() {
        // The guard matters beyond a repeated call: kill with 0 or -1 would signal a whole group
        // of processes instead of one child.
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    pid_t pid_ = -1;
};

void EnsureDisplay() {
    // A function-local static: started on first use, then kept until the program exits, when its
    // destructor stops the server.
    static PrivateDisplay display;
}
}  // namespace

void WindowTest::SetUp() {
    EngineTest::SetUp();
    // Must come before the window opens, because SDL reads these environment variables when it
    // starts its video driver.
    EnsureDisplay();
    std::string error;
    engine::WindowOptions options;
    options.vsync = false;
    window_ = engine::GameWindow::Open(options, error);
    ASSERT_TRUE(window_) << error;
    loop_ = std::make_unique<engine::WindowLoop>(*window_);
    // The server's pointer starts in the middle of the screen, over the window: move it off the
    // window so that only the test's own events hover anything, and drop the events so far.
    SDL_WarpMouseGlobal(0, 0);
    // Pumping first moves the system's waiting events into SDL's queue, where the flush can drop
    // them.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

void WindowTest::TearDown() {
    // The loop was built on a reference to the window, so it goes first.
    loop_.reset();
    window_.reset();
    EngineTest::TearDown();
}

Scene& WindowTest::LoadUi(const std::function<void(SceneObject& canvas)>& build) {
    return LoadScene([build](Scene& scene) {
        SceneObject& canvas = scene.CreateObject("Canvas");
        canvas.AddComponent<UiCanvas>();
        build(canvas);
    });
}

void WindowTest::Step(int frames) {
    for (int i = 0; i < frames; ++i) ASSERT_TRUE(loop_->Step(1.0 / 60.0));
}

ScreenRect WindowTest::Placed(const UiPlacement& placement) const {
    // Uses the drawable size and the canvas's own scale, so tests find a box where the layout puts
    // it.
    const float w = static_cast<float>(window_->DrawableWidth());
    const float h = static_cast<float>(window_->DrawableHeight());
    return placement.Resolve({0, 0, w, h},
                             UiCanvas::Scale(UiCanvas::kDefaultReferenceResolution, w, h));
}

void WindowTest::PushMouse(Uint32 type, Vector2 at) {
    SDL_Event e{};
    e.type = type;
    const int x = static_cast<int>(std::lround(at.x)), y = static_cast<int>(std::lround(at.y));
    if (type == SDL_MOUSEMOTION) {
        // Events carry the window's ID, as real ones from SDL do.
        e.motion.windowID = SDL_GetWindowID(window_->handle());
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.windowID = SDL_GetWindowID(window_->handle());
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = x;
        e.button.y = y;
    }
    SDL_PushEvent(&e);
}

void WindowTest::Click(Vector2 at) {
    PushMouse(SDL_MOUSEMOTION, at);
    PushMouse(SDL_MOUSEBUTTONDOWN, at);
    PushMouse(SDL_MOUSEBUTTONUP, at);
}

void WindowTest::PushKey(SDL_Scancode key, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = SDL_GetWindowID(window_->handle());
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = key;
    // The key code is looked up from the scan code in the current layout, so that both fields
    // agree.
    e.key.keysym.sym = SDL_GetKeyFromScancode(key);
    SDL_PushEvent(&e);
}

void WindowTest::PushText(const std::string& utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = SDL_GetWindowID(window_->handle());
    // Copies at most one byte less than the array holds; the event was zeroed, so the text stays
    // terminated, and longer text is cut.
    std::strncpy(e.text.text, utf8.c_str(), sizeof e.text.text - 1);
    SDL_PushEvent(&e);
}

SceneObject& AddBox(SceneObject& parent, const std::string& name, const UiPlacement& placement,
                    Color color) {
    SceneObject& box = parent.CreateChild(name);
    box.AddComponent<UiRect>(placement);
    if (color.a > 0) box.AddComponent<Image>(color);
    return box;
}

bool Near(Color a, Color b, float tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

int CountNear(const engine::FrameImage& image, const ScreenRect& rect, Color color,
              float tolerance) {
    int count = 0;
    // Right and bottom edges are left out, so a 640 × 360 rectangle at whole pixels counts at most
    // 230400.
    for (int y = static_cast<int>(rect.y); y < static_cast<int>(rect.Bottom()); ++y)
        for (int x = static_cast<int>(rect.x); x < static_cast<int>(rect.Right()); ++x)
            if (Near(image.At(x, y), color, tolerance)) ++count;
    return count;
}

}  // namespace qw::test

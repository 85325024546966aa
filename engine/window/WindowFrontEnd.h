#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>

// The runs that need a window, as the window module (quizworld-window.so,
// engine/runtime/Modules.h) offers them to the program: the module holds SDL, OpenGL and the
// drawing, and is opened only for these runs, so headless commands never load them. This header
// names no SDL type.
namespace qw::engine {

// A picture of what the player would see, drawn off-screen.
struct PictureRequest {
    std::string file;  // the PNG to write
    std::optional<std::pair<int, int>> size;
    // False when start-up found faults that stop the game: the picture is the error screen.
    bool started = true;
    // Runs the session script before the frames, on the started engine; its exit code, where
    // anything but 0 ends the run without a picture. Empty: no session.
    std::function<int()> session;
    // Loaded when no scene is active after the session.
    std::string scene;
    // Game seconds of frames (1/60 s each) before the picture is taken.
    double after = 1;
};

class WindowFrontEnd {
  public:
    virtual ~WindowFrontEnd() = default;
    // Plays `scene` in a window until the player closes it, after the error screen when start-up
    // found faults (`started` false: the game cannot start, and only the screen is shown). The
    // run's exit code, or nullopt with `error` saying why when no display can be opened.
    virtual std::optional<int> Play(const std::string& scene, bool started, std::string& error) = 0;
    // Writes the picture; the run's exit code (1 when the picture shows the error screen or
    // cannot be made, with the reason on stderr).
    virtual int Screenshot(const PictureRequest& request) = 0;
};

}  // namespace qw::engine

// The window module's door: its front end, which lives as long as the process.
extern "C" qw::engine::WindowFrontEnd* quizworld_window_front_end();

#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Types.h"

struct SDL_Window;

// The game's window: SDL2 with an OpenGL 3.3 core context (through libepoxy), 1280 × 720 by
// default, resizable, with a fullscreen toggle, landscape on phones. One per process.
namespace qw::engine {

class UiRenderer;
class WorldDrawer;

struct WindowOptions {
    std::string title = "quizworld";
    int width = 1280, height = 720;
    bool fullscreen = false;
    // A window that is never shown, for pictures made off-screen.
    bool hidden = false;
    bool vsync = true;
    // Behind the world and the UI.
    Color clearColor{0.53f, 0.74f, 0.90f, 1.0f};
};

// A picture of the window, rows from the top, 4 bytes (R, G, B, A) a pixel.
struct FrameImage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;

    Color At(int x, int y) const;
    // Writes the picture as a PNG file; false with `error` set when that fails.
    bool SavePng(const std::string& path, std::string& error) const;
};

class GameWindow {
  public:
    // Opens the window; nullptr with `error` saying why when there is no display, no OpenGL 3.3
    // or no font. `requireDisplay` also refuses SDL's display-less drivers (offscreen, dummy),
    // which would otherwise "open" a window that no one can see.
    static std::unique_ptr<GameWindow> Open(const WindowOptions& options, std::string& error,
                                            bool requireDisplay = false);
    ~GameWindow();
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    SDL_Window* handle() const noexcept { return window_; }
    const WindowOptions& options() const noexcept { return options_; }
    // The drawing surface in pixels (larger than the window size on high-density screens).
    int DrawableWidth() const;
    int DrawableHeight() const;
    // A point in window coordinates, as mouse events give it, in drawable pixels.
    Vector2 ToDrawable(Vector2 windowPoint) const;

    bool fullscreen() const;
    void SetFullscreen(bool fullscreen);
    void ToggleFullscreen() { SetFullscreen(!fullscreen()); }

    UiRenderer& ui() noexcept { return *ui_; }
    // The drawing of the 3D world, which lives as long as the GL context.
    WorldDrawer& world() noexcept { return *world_; }

    // Draws one frame with `draw` into the window's back buffer, cleared first, and shows it.
    void Present(const std::function<void(int width, int height)>& draw);
    // Draws one frame with `draw` into an off-screen buffer of the drawable size and reads it
    // back: the same picture the window would show, whether or not it is visible.
    FrameImage Capture(const std::function<void(int width, int height)>& draw);

  private:
    GameWindow() = default;
    void Clear(int width, int height);

    WindowOptions options_;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    std::unique_ptr<UiRenderer> ui_;
    std::unique_ptr<WorldDrawer> world_;
};

}  // namespace qw::engine

/*
 * Opens an SDL window with an OpenGL 3.3 core context and sends frames either to the screen or
 * into a picture. Open brings up SDL, the font library, the window, the context and then the two
 * renderers, each needing the ones before it, and the destructor takes them down in reverse.
 * Present and Capture both clear and then run the caller's draw function at the drawable size;
 * they differ in the framebuffer that is bound, and Capture reads its pixels back into a
 * FrameImage.
 */
#include "engine/window/GameWindow.h"

#include <SDL.h>
#ifdef QW_SANITIZE
#include <dlfcn.h>
#include <link.h>
#endif
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "engine/window/UiRenderer.h"
#include "engine/window/WorldDrawer.h"

namespace qw::engine {

namespace {
// SDL drivers that open windows no one can see.
bool IsDisplayless(const char* driver) {
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
                      std::strcmp(driver, "evdev") == 0);
}

#ifdef QW_SANITIZE
// The leak checker reads its stacks at exit, after the GL driver has been unloaded, so the
// driver's own allocations show as leaks of an unknown module that no suppression can name.
// Kept loaded, what the driver holds stays reachable from it and is not reported.
void KeepGlDriverLoaded() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void*) {
            // RTLD_NOLOAD finds only a library that is already in memory, and RTLD_NODELETE marks
            // it to stay there, so nothing new is loaded here.
            if (info->dlpi_name && std::strstr(info->dlpi_name, "/dri/"))
                dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}
#else
void KeepGlDriverLoaded() {}
#endif

void QuitSdl() {
    TTF_Quit();
    IMG_Quit();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
}

// An off-screen framebuffer of one size, for Capture.
struct CaptureTarget {
    // Names stay 0 until they are generated, which lets Release run on a half-built target and run
    // twice without harm.
    GLuint framebuffer = 0, color = 0, depth = 0;
    CaptureTarget(int width, int height) {
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glGenRenderbuffers(1, &color);
        glBindRenderbuffer(GL_RENDERBUFFER, color);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  depth);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            // A constructor that throws gets no destructor call, so the GL objects have to be
            // freed here.
            Release();
            throw std::runtime_error("the off-screen framebuffer for a picture is incomplete");
        }
    }
    ~CaptureTarget() { Release(); }
    void Release() {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (depth) glDeleteRenderbuffers(1, &depth);
        if (color) glDeleteRenderbuffers(1, &color);
        if (framebuffer) glDeleteFramebuffers(1, &framebuffer);
        depth = color = framebuffer = 0;
    }
};
}  // namespace

Color FrameImage::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return Color::Clear();
    // Four bytes to a pixel, rows from the top: in an image 4 wide, pixel (1, 2) starts at byte (2
    // * 4 + 1) * 4 = 36. The cast comes first so that the product is not worked out in int.
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
    return {rgba[i] / 255.0f, rgba[i + 1] / 255.0f, rgba[i + 2] / 255.0f, rgba[i + 3] / 255.0f};
}

bool FrameImage::SavePng(const std::string& path, std::string& error) const {
    // The surface borrows the pixels of rgba and does not copy them, so freeing it leaves the
    // image intact. SDL names the format from the high byte down, so on a little-endian machine
    // ABGR8888 is R, G, B, A in memory.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(rgba.data()), width, height,
                                           32, width * 4, SDL_PIXELFORMAT_ABGR8888);
    if (!surface) {
        error = SDL_GetError();
        return false;
    }
    const bool ok = IMG_SavePNG(surface, path.c_str()) == 0;
    if (!ok) error = std::string("cannot write ") + path + ": " + IMG_GetError();
    SDL_FreeSurface(surface);
    return ok;
}

std::unique_ptr<GameWindow> GameWindow::Open(const WindowOptions& options, std::string& error,
                                             bool requireDisplay) {
    SDL_SetHint(SDL_HINT_ORIENTATIONS, "LandscapeLeft LandscapeRight");
    // Touches are handled as touches; the mouse events SDL would make from them are not needed.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("cannot open a display: ") + SDL_GetError();
        SDL_Quit();
        return nullptr;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    // SDL can fall back to an invisible driver by itself, which would leave the player with no
    // window; one named in SDL_VIDEODRIVER was asked for and is accepted.
    if (requireDisplay && IsDisplayless(driver) && !(asked && *asked)) {
        error = std::string("no display to open a window on (SDL found only its \"") + driver +
                "\" driver)";
        QuitSdl();
        return nullptr;
    }
    if (TTF_Init() != 0) {
        error = std::string("cannot start the font library: ") + TTF_GetError();
        QuitSdl();
        return nullptr;
    }
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);

    // SDL reads these when it creates the window and the context, so they have to be set before
    // either.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);

    // From here on the GameWindow owns the clean-up: an early return destroys it, and its
    // destructor shuts SDL down. The returns above have to do that themselves.
    std::unique_ptr<GameWindow> window(new GameWindow());
    window->options_ = options;
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window->window_ =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         options.width, options.height, flags);
    if (!window->window_) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    SDL_SetWindowMinimumSize(window->window_, 320, 180);
    window->context_ = SDL_GL_CreateContext(window->window_);
    if (!window->context_) {
        error = std::string("cannot create an OpenGL 3.3 core context: ") + SDL_GetError();
        return nullptr;
    }
    // Has to follow the creation of the context, which is what loads the driver.
    KeepGlDriverLoaded();
    // epoxy gives the version as major * 10 + minor, so 3.3 is 33, and needs a current context to
    // ask; SDL_GL_CreateContext has just made this one current.
    if (epoxy_gl_version() < 33) {
        error = "the OpenGL driver offers version " + std::to_string(epoxy_gl_version() / 10) +
                "." + std::to_string(epoxy_gl_version() % 10) + "; the game needs 3.3";
        return nullptr;
    }
    // Late-swap tearing (-1) where the driver has it, else plain vsync; without either, the
    // frame pacer's sleep holds the rate.
    if (options.vsync && SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    if (!options.vsync) SDL_GL_SetSwapInterval(0);

    // The renderers' constructors may throw; the exception ends here and becomes an error text
    // like the other failures.
    try {
        window->ui_ = std::make_unique<UiRenderer>();
        window->world_ = std::make_unique<WorldDrawer>();
    } catch (const std::exception& e) {
        error = e.what();
        return nullptr;
    }
    return window;
}

GameWindow::~GameWindow() {
    // Their GL objects go while the context is current.
    world_.reset();
    ui_.reset();
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(window_);
    QuitSdl();
}

int GameWindow::DrawableWidth() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    // At least 1, so that code dividing by the size or allocating from it never meets a zero.
    return std::max(1, w);
}

int GameWindow::DrawableHeight() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return std::max(1, h);
}

// SDL reports the mouse in window units, which are fewer than the pixels on a high-density
// display: with a 1280 wide window and 2560 pixels, x = 100 becomes 200. A window without a size
// returns the point unchanged.
Vector2 GameWindow::ToDrawable(Vector2 windowPoint) const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    if (w <= 0 || h <= 0) return windowPoint;
    return {windowPoint.x * static_cast<float>(DrawableWidth()) / static_cast<float>(w),
            windowPoint.y * static_cast<float>(DrawableHeight()) / static_cast<float>(h)};
}

bool GameWindow::fullscreen() const {
    // The desktop flag includes the bit of SDL_WINDOW_FULLSCREEN, so the test holds for both kinds
    // of full screen.
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void GameWindow::SetFullscreen(bool fullscreen) {
    SDL_SetWindowFullscreen(window_, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void GameWindow::Clear(int width, int height) {
    glViewport(0, 0, width, height);
    const Color c = options_.clearColor;
    glClearColor(c.r, c.g, c.b, 1.0f);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void GameWindow::Present(const std::function<void(int width, int height)>& draw) {
    const int width = DrawableWidth(), height = DrawableHeight();
    // Drawing has to go to the window's own framebuffer, whatever was bound before.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    Clear(width, height);
    draw(width, height);
    SDL_GL_SwapWindow(window_);
}

FrameImage GameWindow::Capture(const std::function<void(int width, int height)>& draw) {
    const int width = DrawableWidth(), height = DrawableHeight();
    // Its constructor leaves the framebuffer bound, so the clear, the drawing and the read below
    // all work on it. Its destructor binds the window's again, also when draw throws.
    CaptureTarget target(width, height);
    Clear(width, height);
    draw(width, height);
    glFinish();

    FrameImage image;
    image.width = width;
    image.height = height;
    image.rgba.resize(static_cast<std::size_t>(width) * height * 4);
    // Rows are packed without padding, as the buffer's size and the row arithmetic below assume.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
    // GL rows run from the bottom; pictures from the top. The picture is opaque, as on screen.
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> swap(row);
    // Swaps rows from the outside in: with a height of 5, rows 0 and 4 and then 1 and 3 change
    // places, and the middle one stays.
    for (int y = 0; y < height / 2; ++y) {
        std::uint8_t* a = image.rgba.data() + y * row;
        std::uint8_t* b = image.rgba.data() + (height - 1 - y) * row;
        std::memcpy(swap.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, swap.data(), row);
    }
    for (std::size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
    return image;
}

}  // namespace qw::engine

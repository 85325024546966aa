#include "engine/window/WindowLoop.h"

#include <SDL.h>

#include <cmath>

#include "engine/runtime/Runtime.h"
#include "engine/window/UiPainter.h"
#include "engine/window/UiRenderer.h"
#include "engine/window/WorldDrawer.h"
#include "platform/Clock.h"
#include "platform/Input.h"

namespace qw::engine {

namespace {
constexpr double kCaretBlinkPeriod = 1.0;  // seconds of unscaled time: half shown, half hidden
}

WindowLoop::WindowLoop(GameWindow& window)
    : window_(window), input_(window), world_(&window.world()) {}

bool WindowLoop::HandleEvents() {
    // Presses hit what the player saw: the scene as the last frame left it.
    tree_.Build(SceneManager::ActiveScene(), window_.DrawableWidth(), window_.DrawableHeight());
    bool open = true;
    SDL_Event event;
    while (SDL_PollEvent(&event))
        if (!input_.Handle(event, tree_)) open = false;
    tree_.Clear();
    input_.Refresh();
    // The frame's game code sizes what it shows to the boxes it is drawn in on this window, as
    // its events have left it.
    Runtime::Get().SetUiSurface(window_.DrawableWidth(), window_.DrawableHeight());
    return open;
}

bool WindowLoop::Step(double dt) {
    if (!HandleEvents()) return false;
    Runtime::Get().Frame(dt);
    UpdateOutput();
    Present();
    return true;
}

void WindowLoop::Run() {
    FramePacer pacer;
    while (HandleEvents()) {
        Runtime::Get().Frame(pacer.NextDelta());
        UpdateOutput();
        Present();
        pacer.WaitForNextFrame(Clock::TargetFrameRate());
    }
}

void WindowLoop::UpdateOutput() {
    audio_.Update();
    ApplyCursor();
}

void WindowLoop::ApplyCursor() {
    // Only changes reach SDL: grabbing the mouse anew every frame would fight the desktop.
    const bool confined = Input::CursorConfined() || Input::CursorLocked();
    const bool visible = Input::CursorVisible();
    if (confined != cursorConfined_) {
        SDL_SetWindowGrab(window_.handle(), confined ? SDL_TRUE : SDL_FALSE);
        cursorConfined_ = confined;
    }
    if (visible != cursorVisible_) {
        SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
        cursorVisible_ = visible;
    }
    // A locked, or a confined and hidden, cursor stops at no edge: the mouse keeps giving
    // movement for looking around.
    const bool relative = Input::CursorLocked() || (confined && !visible);
    if (relative != cursorRelative_) {
        SDL_SetRelativeMouseMode(relative ? SDL_TRUE : SDL_FALSE);
        cursorRelative_ = relative;
    }
}

void WindowLoop::Present() {
    window_.Present([this](int w, int h) { Draw(w, h); });
}

FrameImage WindowLoop::Capture() {
    return window_.Capture([this](int w, int h) { Draw(w, h); });
}

void WindowLoop::Draw(int width, int height) {
    const Scene& scene = SceneManager::ActiveScene();
    if (world_) world_->Draw(scene, width, height);
    tree_.Build(scene, width, height);
    const bool caret = std::fmod(static_cast<double>(Clock::UnscaledTime()), kCaretBlinkPeriod) <
                       kCaretBlinkPeriod / 2;
    UiRenderer& ui = window_.ui();
    ui.Begin(width, height);
    PaintUi(tree_, input_.Looks(caret), ui);
    ui.End();
    uiDrawCalls_ = ui.drawCalls();
    tree_.Clear();
}

}  // namespace qw::engine

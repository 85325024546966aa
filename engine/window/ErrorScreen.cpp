/*
 * Draws the list of start-up faults and runs a small event loop of its own until the player
 * leaves. Show alternates between presenting a frame through Draw and handling the events that
 * have arrived, and returns an Outcome as soon as one of them ends the screen. Layout is worked
 * out from the surface size on every use and nothing is stored, so drawing and hit tests agree as
 * long as both are given the same size.
 */
#include "engine/window/ErrorScreen.h"

#include <SDL.h>

#include <algorithm>

#include "engine/window/UiRenderer.h"

namespace qw::engine {

namespace {
// The boxes from Place and the text sizes in Draw both use this scale, so they grow together with
// the window.
float ScaleFor(int width, int height) {
    return UiCanvas::Scale(UiCanvas::kDefaultReferenceResolution, static_cast<float>(width),
                           static_cast<float>(height));
}
ScreenRect Place(const UiPlacement& p, int width, int height) {
    return p.Resolve({0, 0, static_cast<float>(width), static_cast<float>(height)},
                     ScaleFor(width, height));
}
}  // namespace

// Draw paints this rectangle and Show tests the pointer against it; a change here moves both.
ScreenRect ErrorScreen::ButtonRect(int width, int height) {
    return Place(UiPlacement::At({1, 1}, {-60, -40}, {240, 64}), width, height);
}

void ErrorScreen::Draw(UiRenderer& ui, int width, int height, bool buttonHovered) const {
    const float scale = ScaleFor(width, height);
    const ScreenRect all{0, 0, static_cast<float>(width), static_cast<float>(height)};
    ui.Fill(all, kBackground);

    const ScreenRect title = Place(UiPlacement::Row(0, 40, 56, 60), width, height);
    ui.Text(title,
            {{canContinue_ ? "quizworld found problems while starting" : "quizworld cannot start",
              canContinue_ ? kWarning : kFatal}},
            {40, TextAlign::Left, true, true}, scale);

    std::string body;
    // Faults are set apart by a blank line, with none before the first: "a" and "b" become
    // "a\n\nb".
    for (const std::string& fault : faults_) body += (body.empty() ? "" : "\n\n") + fault;
    const ScreenRect text =
        Place({{0, 0}, {1, 1}, {60, 120}, {-60, -130}, {0.5f, 0.5f}}, width, height);
    ui.Text(text, {{body, kText}}, {20, TextAlign::TopLeft, false, true}, scale, text.Bottom());

    const ScreenRect note = Place(UiPlacement::Row(1, -40, 64, 60), width, height);
    ui.Text(note, {{"The same report is on standard error.", {0.65f, 0.67f, 0.72f, 1}}},
            {20, TextAlign::Left, false, false}, scale);

    const ScreenRect button = ButtonRect(width, height);
    const float tint = buttonHovered ? 0.85f : 1.0f;
    ui.Fill(button, {kButton.r * tint, kButton.g * tint, kButton.b * tint, 1});
    ui.Text(button, {{canContinue_ ? "Continue" : "Close", Color::White()}},
            {28, TextAlign::Center, true, false}, scale);
}

ErrorScreen::Outcome ErrorScreen::Show(GameWindow& window) {
    SDL_StopTextInput();
    bool hovered = false, held = false;
    for (;;) {
        // Measured anew on each pass and used for the hit tests below, so after a resize the
        // button's target follows on the next pass.
        const int width = window.DrawableWidth(), height = window.DrawableHeight();
        window.Present([&](int w, int h) {
            window.ui().Begin(w, h);
            Draw(window.ui(), w, h, hovered);
            window.ui().End();
        });
        SDL_Event e;
        // Nothing moves on this screen: sleep until the player does something.
        if (!SDL_WaitEventTimeout(&e, 250)) continue;
        // Handles the event that ended the wait and then everything else queued, so a burst of
        // mouse motion costs one redraw and not one for each event.
        do {
            const ScreenRect button = ButtonRect(width, height);
            auto over = [&](int x, int y) {
                return button.Contains(
                    window.ToDrawable({static_cast<float>(x), static_cast<float>(y)}));
            };
            switch (e.type) {
                case SDL_QUIT:
                    return Outcome::Closed;
                case SDL_WINDOWEVENT:
                    if (e.window.event == SDL_WINDOWEVENT_CLOSE) return Outcome::Closed;
                    break;
                case SDL_MOUSEMOTION:
                    hovered = over(e.motion.x, e.motion.y);
                    break;
                case SDL_MOUSEBUTTONDOWN:
                    // A click counts only if it both starts and ends on the button; a press
                    // elsewhere that is dragged onto it does nothing.
                    if (e.button.button == SDL_BUTTON_LEFT) held = over(e.button.x, e.button.y);
                    break;
                case SDL_MOUSEBUTTONUP:
                    if (e.button.button == SDL_BUTTON_LEFT && held && over(e.button.x, e.button.y))
                        return canContinue_ ? Outcome::Continue : Outcome::Closed;
                    held = false;
                    break;
                case SDL_FINGERUP:
                    // SDL gives finger positions as fractions of the window, so they are
                    // multiplied by the drawable size without ToDrawable: 0.5 on a width of 1280
                    // is pixel 640. Lifting the finger on the button is enough, wherever it went
                    // down.
                    if (button.Contains({e.tfinger.x * width, e.tfinger.y * height}))
                        return canContinue_ ? Outcome::Continue : Outcome::Closed;
                    break;
                case SDL_KEYDOWN:
                    if (e.key.keysym.scancode == SDL_SCANCODE_F11) window.ToggleFullscreen();
                    // Leaving by key gives the same outcome as the button, so with fatal faults
                    // Escape and Return both close.
                    if (e.key.keysym.scancode == SDL_SCANCODE_RETURN ||
                        e.key.keysym.scancode == SDL_SCANCODE_KP_ENTER ||
                        e.key.keysym.scancode == SDL_SCANCODE_ESCAPE)
                        return canContinue_ ? Outcome::Continue : Outcome::Closed;
                    break;
                default:
                    break;
            }
        } while (SDL_PollEvent(&e));
    }
}

}  // namespace qw::engine

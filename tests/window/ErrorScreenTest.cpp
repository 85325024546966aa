/*
 * Draws the error screen into captured frames and counts the pixels near its colours, then lets a
 * player leave it by mouse, key or window close. The input is queued before Show is called, since
 * the test can't push any while that call runs.
 */
#include <SDL.h>

#include <ostream>

#include "WindowTest.h"
#include "engine/window/ErrorScreen.h"
#include "engine/window/UiRenderer.h"

namespace qw::test {
namespace {

using engine::ErrorScreen;

class ErrorScreenTest : public WindowTest {
  protected:
    engine::FrameImage Draw(const engine::ErrorScreen& screen) {
        return window_->Capture([&](int w, int h) {
            window_->ui().Begin(w, h);
            screen.Draw(window_->ui(), w, h, false);
            window_->ui().End();
        });
    }
    // Both areas assume a window of 1280 by 720: the title in the top 110 rows, the report in the
    // 480 below.
    const ScreenRect titleArea{0, 0, 1280, 110};
    const ScreenRect bodyArea{0, 110, 1280, 480};
};

TEST_F(ErrorScreenTest, ShowsTheFaultsUnderATitleThatSaysWhetherTheGameCanGoOn) {
    const auto fatal = Draw(engine::ErrorScreen({"content/quiz/level1.json: bad JSON"}, false));
    EXPECT_TRUE(Near(fatal.At(2, 2), ErrorScreen::kBackground));
    // The counts are loose lower bounds: enough to prove that text was drawn, without depending on
    // the exact shape of the letters.
    EXPECT_GT(CountNear(fatal, titleArea, ErrorScreen::kFatal), 500);
    EXPECT_GT(CountNear(fatal, bodyArea, ErrorScreen::kText), 300);

    const auto warning = Draw(engine::ErrorScreen({"the save file was set aside"}, true));
    EXPECT_GT(CountNear(warning, titleArea, ErrorScreen::kWarning), 500);
    EXPECT_EQ(CountNear(warning, titleArea, ErrorScreen::kFatal), 0);
}

TEST_F(ErrorScreenTest, ReportTooLongForTheWindowStopsAboveTheButtons) {
    // At 720 rows, 200 lines would have under 4 pixels each, so they can't all fit.
    std::vector<std::string> faults(200, "a fault line");
    const auto image = Draw(engine::ErrorScreen(faults, false));
    const ScreenRect button = engine::ErrorScreen::ButtonRect(1280, 720);
    // The strip left of the button, from 30 pixels above it to the window's bottom edge. With a
    // button at y = 640 it would start at 610 and be 110 high.
    EXPECT_EQ(CountNear(image, {0, button.y - 30, button.x, 720 - button.y + 30},
                        ErrorScreen::kText, 0.03f),
              0);
}

enum class Action { ClickButton, CloseWindow, PressReturn };

struct Leave {
    const char* name;
    // Decides what the button does, so the same click is expected to give Continue or Closed.
    bool canContinue;
    Action action;
    engine::ErrorScreen::Outcome outcome;
};
// Shown in the test's name.
void PrintTo(const Leave& c, std::ostream* out) {
    *out << c.name;
}

class ErrorScreenLeaveTest : public ErrorScreenTest, public ::testing::WithParamInterface<Leave> {};

TEST_P(ErrorScreenLeaveTest, PlayerLeavesTheScreen) {
    switch (GetParam().action) {
        case Action::ClickButton: {
            const Vector2 at = engine::ErrorScreen::ButtonRect(1280, 720).Center();
            // A click is a press and a release at the same point.
            PushMouse(SDL_MOUSEBUTTONDOWN, at);
            PushMouse(SDL_MOUSEBUTTONUP, at);
            break;
        }
        case Action::CloseWindow: {
            SDL_Event e{};
            e.type = SDL_QUIT;
            // SDL copies the event into its queue, so the local one may go out of scope.
            SDL_PushEvent(&e);
            break;
        }
        case Action::PressReturn:
            PushKey(SDL_SCANCODE_RETURN, true);
            break;
    }
    engine::ErrorScreen screen({"a fault"}, GetParam().canContinue);
    EXPECT_EQ(screen.Show(*window_), GetParam().outcome);
}

using Outcome = engine::ErrorScreen::Outcome;
// Closing the window gives Closed even when the game could go on.
INSTANTIATE_TEST_SUITE_P(
    Ways, ErrorScreenLeaveTest,
    ::testing::Values(Leave{"continueButton", true, Action::ClickButton, Outcome::Continue},
                      Leave{"returnGoesOn", true, Action::PressReturn, Outcome::Continue},
                      Leave{"closeWhenItCanGoOn", true, Action::CloseWindow, Outcome::Closed},
                      Leave{"closeButton", false, Action::ClickButton, Outcome::Closed},
                      Leave{"closeWindow", false, Action::CloseWindow, Outcome::Closed}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qw::test

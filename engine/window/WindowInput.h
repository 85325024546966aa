#pragma once

#include <SDL_events.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>

#include "engine/window/UiPainter.h"
#include "engine/window/UiTree.h"
#include "platform/Input.h"
#include "platform/Joystick.h"

// Turns the window's events into the engine's input: mouse and touch press buttons (on release
// over the button they went down on), drag the on-screen joystick, scroll scroll views (a drag
// that scrolls presses no button and, let go while moving, flings the list on; a press on a list
// in flight stops it and presses nothing; the mouse wheel scrolls what lies under the mouse),
// focus input fields and give the primary-pointer press; keys are held and released (W/A/S/D and
// the arrows drive the named axes and, while no pointer drags it, the on-screen joystick), except
// that while a modal panel with a list in front shows, the arrows, Page Up, Page Down, Home and
// End scroll that list instead; Escape is the menu key, F11 toggles fullscreen; typed text (UTF-8)
// goes into the focused input field. Mouse movement (not touches) is the frame's mouse delta.
namespace qw::engine {

class GameWindow;

class WindowInput {
  public:
    explicit WindowInput(GameWindow& window);
    ~WindowInput();
    WindowInput(const WindowInput&) = delete;
    WindowInput& operator=(const WindowInput&) = delete;

    // Handles one event against the UI as the player sees it (`tree`, built for the window's
    // drawable size). Returns false when the event asks to close the window.
    bool Handle(const SDL_Event& event, const UiTree& tree);
    // Once a frame: lets go of a field that was hidden or locked since it got focus, and moves
    // the on-screen joystick by the movement keys held.
    void Refresh();
    UiLooks Looks(bool caretShown) const;
    const Ref<InputField>& focused() const noexcept { return focused_; }

    // The engine key for an SDL scancode, if the game has one.
    static std::optional<Key> KeyOf(SDL_Scancode scancode);

  private:
    static constexpr std::int64_t kMouse = INT64_MIN;

    void PointerDown(std::int64_t pointer, Vector2 at, const UiTree& tree);
    void PointerUp(std::int64_t pointer, Vector2 at, const UiTree& tree);
    void PointerMoved(std::int64_t pointer, Vector2 at);
    void Wheel(const SDL_MouseWheelEvent& wheel, const UiTree& tree);
    void DriveJoystickByKeys();
    void KeyDown(const SDL_KeyboardEvent& key, const UiTree& tree);
    // Scrolls the front modal panel's list by a scrolling key; false when it is no such key or
    // there is no such list.
    bool ScrollByKey(SDL_Scancode scancode, const UiTree& tree);
    void KeyUp(const SDL_KeyboardEvent& key);
    void Focus(InputField* field);
    void ReleaseEverything();
    Vector2 FingerPoint(float x, float y) const;

    GameWindow& window_;
    std::map<std::int64_t, Ref<Button>> pressed_;  // pointer → the button it went down on
    struct Drag {
        Ref<Joystick> joystick;
        ScreenRect area;  // the joystick's rectangle when the drag began
    };
    std::map<std::int64_t, Drag> dragging_;  // pointer → the joystick it holds
    struct ScrollDrag {
        Ref<ScrollView> view;
        Vector2 start, last;     // window pixels
        float scale;             // window pixels per reference pixel of the scroll view
        bool scrolling = false;  // moved far enough to be a drag rather than a tap
        // Where the pointer was lately (unscaled seconds, window pixels), the last kSamples of
        // `sampled`: how fast it moved when it is let go.
        struct Sample {
            float time;
            Vector2 at;
        };
        static constexpr std::size_t kSamples = 8;
        std::array<Sample, kSamples> samples{};
        std::size_t sampled = 0;

        void Record(float time, Vector2 at);
        // Window pixels a second over the last moments before `time`, when the pointer is at
        // `at`; (0, 0) when it has rested that long.
        Vector2 Velocity(float time, Vector2 at) const;
    };
    std::map<std::int64_t, ScrollDrag> scrolling_;  // pointer → the scroll view it went down on
    Ref<Joystick> keyJoystick_;                     // held by the movement keys
    Ref<Button> hovered_;
    Ref<InputField> focused_;
    std::set<Key> held_;
};

}  // namespace qw::engine

#include "engine/window/WindowInput.h"

#include <SDL.h>

#include <algorithm>
#include <utility>

#include "engine/runtime/InputState.h"
#include "engine/runtime/JoystickInput.h"
#include "engine/window/GameWindow.h"
#include "engine/window/TextLayout.h"
#include "platform/Clock.h"

namespace qw::engine {

namespace {
InputState& State() {
    return CurrentInput();
}

// A point in a joystick's rectangle as a handle position: the centre is (0, 0), the edges one
// unit away, up positive.
Vector2 HandleAt(const ScreenRect& area, Vector2 at) {
    const float halfW = area.width / 2, halfH = area.height / 2;
    if (halfW <= 0 || halfH <= 0) return {};
    return {(at.x - (area.x + halfW)) / halfW, ((area.y + halfH) - at.y) / halfH};
}

// How far a pointer moves, in reference pixels, before its press is a drag: a finger's wobble
// on a tap stays under it. And how far one turn of the mouse wheel, or an arrow key, scrolls.
constexpr float kDragSlop = 16, kWheelStep = 80;
// The moments before a drag is let go that tell its speed: a pointer that rested this long before
// it was let go flings nothing.
constexpr float kFlingWindow = 0.1f;

bool Inside(const ScreenRect& r, Vector2 p) {
    return p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height;
}
}  // namespace

std::optional<Key> WindowInput::KeyOf(SDL_Scancode s) {
    if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z)
        return static_cast<Key>(static_cast<int>(Key::A) + (s - SDL_SCANCODE_A));
    // SDL runs 1..9 then 0.
    if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9)
        return static_cast<Key>(static_cast<int>(Key::Num1) + (s - SDL_SCANCODE_1));
    if (s == SDL_SCANCODE_0) return Key::Num0;
    if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F12)
        return static_cast<Key>(static_cast<int>(Key::F1) + (s - SDL_SCANCODE_F1));
    switch (s) {
        case SDL_SCANCODE_ESCAPE:
            return Key::Escape;
        case SDL_SCANCODE_LSHIFT:
            return Key::LeftShift;
        case SDL_SCANCODE_LCTRL:
            return Key::LeftControl;
        case SDL_SCANCODE_LALT:
            return Key::LeftAlt;
        case SDL_SCANCODE_AC_BACK:
            return Key::Menu;
        case SDL_SCANCODE_MENU:
            return Key::Menu;
        case SDL_SCANCODE_RETURN:
            return Key::Return;
        case SDL_SCANCODE_KP_ENTER:
            return Key::Return;
        case SDL_SCANCODE_SPACE:
            return Key::Space;
        case SDL_SCANCODE_BACKSPACE:
            return Key::Backspace;
        case SDL_SCANCODE_TAB:
            return Key::Tab;
        case SDL_SCANCODE_UP:
            return Key::Up;
        case SDL_SCANCODE_DOWN:
            return Key::Down;
        case SDL_SCANCODE_LEFT:
            return Key::Left;
        case SDL_SCANCODE_RIGHT:
            return Key::Right;
        default:
            return std::nullopt;
    }
}

WindowInput::WindowInput(GameWindow& window) : window_(window) {
    // SDL starts with text input on; it is on only while a field has focus, so that no
    // on-screen keyboard or input method pops up over the game.
    SDL_StopTextInput();
}

WindowInput::~WindowInput() {
    ReleaseEverything();
}

Vector2 WindowInput::FingerPoint(float x, float y) const {
    return {x * static_cast<float>(window_.DrawableWidth()),
            y * static_cast<float>(window_.DrawableHeight())};
}

bool WindowInput::Handle(const SDL_Event& e, const UiTree& tree) {
    switch (e.type) {
        case SDL_QUIT:
            return false;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) return false;
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) ReleaseEverything();
            if (e.window.event == SDL_WINDOWEVENT_LEAVE) hovered_.Reset();
            return true;
        case SDL_MOUSEMOTION: {
            if (e.motion.which == SDL_TOUCH_MOUSEID) return true;
            const Vector2 at = window_.ToDrawable(
                {static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)});
            hovered_ = tree.HitTest(at).button;
            PointerMoved(kMouse, at);
            State().MoveMouse(
                {static_cast<float>(e.motion.xrel), -static_cast<float>(e.motion.yrel)});
            return true;
        }
        case SDL_FINGERMOTION:
            PointerMoved(e.tfinger.fingerId, FingerPoint(e.tfinger.x, e.tfinger.y));
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
                return true;
            const Vector2 at = window_.ToDrawable(
                {static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
            if (e.type == SDL_MOUSEBUTTONDOWN) {
                hovered_ = tree.HitTest(at).button;
                PointerDown(kMouse, at, tree);
            } else {
                PointerUp(kMouse, at, tree);
            }
            return true;
        }
        case SDL_MOUSEWHEEL:
            if (e.wheel.which != SDL_TOUCH_MOUSEID) Wheel(e.wheel, tree);
            return true;
        case SDL_FINGERDOWN:
            PointerDown(e.tfinger.fingerId, FingerPoint(e.tfinger.x, e.tfinger.y), tree);
            return true;
        case SDL_FINGERUP:
            PointerUp(e.tfinger.fingerId, FingerPoint(e.tfinger.x, e.tfinger.y), tree);
            return true;
        case SDL_KEYDOWN:
            KeyDown(e.key, tree);
            return true;
        case SDL_KEYUP:
            KeyUp(e.key);
            return true;
        case SDL_TEXTINPUT:
            if (InputField* field = focused_.get()) field->Type(field->text() + e.text.text);
            return true;
        default:
            return true;
    }
}

void WindowInput::PointerDown(std::int64_t pointer, Vector2 at, const UiTree& tree) {
    State().PressPointer();
    // The topmost shown joystick under the pointer takes the drag, unless a modal panel stands
    // in front of it (its controls may lie over the joystick on a small screen).
    const auto& nodes = tree.nodes();
    for (auto node = nodes.rbegin(); node != nodes.rend(); ++node) {
        Joystick* joystick = EnabledComponentOf<Joystick>(*node->object);
        if (!joystick || !Inside(node->rect, at) || BehindModal(*node->object)) continue;
        if (HoldJoystick(*joystick, HandleAt(node->rect, at))) {
            dragging_[pointer] = {Ref<Joystick>(joystick), node->rect};
            return;
        }
    }
    const UiHit hit = tree.HitTest(at);
    pressed_[pointer] = hit.button;
    if (hit.scroll && !BehindModal(hit.scroll->sceneObject())) {
        // A press on a list in flight catches it and presses nothing under it.
        if (hit.scroll->flinging()) {
            hit.scroll->StopFling();
            pressed_.erase(pointer);
        }
        ScrollDrag& drag =
            scrolling_[pointer] = {Ref<ScrollView>(hit.scroll), at, at, hit.scrollScale};
        drag.Record(Clock::UnscaledTime(), at);
    }
    const bool typable = hit.field && hit.field->IsActiveAndEnabled() && hit.field->interactable();
    Focus(typable ? hit.field : nullptr);
}

void WindowInput::PointerMoved(std::int64_t pointer, Vector2 at) {
    if (auto scroll = scrolling_.find(pointer); scroll != scrolling_.end()) {
        ScrollDrag& drag = scroll->second;
        ScrollView* view = drag.view.get();
        if (!view) {
            scrolling_.erase(scroll);
            return;
        }
        const Vector2 moved = at - drag.start;
        const float along =
            (view->horizontal ? moved.x * moved.x : 0) + (view->vertical ? moved.y * moved.y : 0);
        if (!drag.scrolling && along > kDragSlop * kDragSlop * drag.scale * drag.scale) {
            // A drag, not a tap: the button it began on is not pressed on release. The content
            // follows the finger from where it went down.
            drag.scrolling = true;
            pressed_.erase(pointer);
            drag.last = drag.start;
        }
        if (drag.scrolling) {
            view->ScrollBy((drag.last - at) / drag.scale);
            drag.last = at;
        }
        drag.Record(Clock::UnscaledTime(), at);
        return;
    }
    auto drag = dragging_.find(pointer);
    if (drag == dragging_.end()) return;
    if (Joystick* joystick = drag->second.joystick.get())
        HoldJoystick(*joystick, HandleAt(drag->second.area, at));
}

void WindowInput::PointerUp(std::int64_t pointer, Vector2 at, const UiTree& tree) {
    if (auto drag = dragging_.find(pointer); drag != dragging_.end()) {
        if (Joystick* joystick = drag->second.joystick.get()) ReleaseJoystick(*joystick);
        dragging_.erase(drag);
        return;
    }
    if (auto scroll = scrolling_.find(pointer); scroll != scrolling_.end()) {
        // Let go while moving, the list goes on as fast and slows to a stop.
        const ScrollDrag& drag = scroll->second;
        if (ScrollView* view = drag.view.get(); view && drag.scrolling)
            view->Fling(drag.Velocity(Clock::UnscaledTime(), at) / -drag.scale);
        scrolling_.erase(scroll);
    }
    auto it = pressed_.find(pointer);
    if (it == pressed_.end()) return;
    Button* down = it->second.get();
    pressed_.erase(it);
    // A press counts when it is let go over the button it started on.
    if (down && tree.HitTest(at).button == down) down->Press();
}

void WindowInput::Wheel(const SDL_MouseWheelEvent& wheel, const UiTree& tree) {
    const Vector2 at =
        window_.ToDrawable({static_cast<float>(wheel.mouseX), static_cast<float>(wheel.mouseY)});
    const UiHit hit = tree.HitTest(at);
    if (!hit.scroll || BehindModal(hit.scroll->sceneObject())) return;
    // Turned away from the player, the wheel shows what lies above; right shows what is right.
    const float flip = wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
    Vector2 turn{flip * wheel.preciseX, -flip * wheel.preciseY};
    // A wheel that turns only one way scrolls a view that moves only the other way.
    if (!hit.scroll->vertical && turn.x == 0) turn = {turn.y, 0};
    hit.scroll->StopFling();
    hit.scroll->ScrollBy(turn * kWheelStep);
}

void WindowInput::ScrollDrag::Record(float time, Vector2 at) {
    samples[sampled % kSamples] = {time, at};
    ++sampled;
}

Vector2 WindowInput::ScrollDrag::Velocity(float time, Vector2 at) const {
    // The oldest sample kept within the window.
    const Sample* from = nullptr;
    for (std::size_t i = sampled > kSamples ? sampled - kSamples : 0; i < sampled; ++i) {
        const Sample& s = samples[i % kSamples];
        if (time - s.time <= kFlingWindow) {
            from = &s;
            break;
        }
    }
    if (!from || time - from->time <= 0) return {};
    return (at - from->at) / (time - from->time);
}

bool WindowInput::ScrollByKey(SDL_Scancode s, const UiTree& tree) {
    const UiScrollArea* area = tree.FrontModalScrollArea();
    if (!area) return false;
    ScrollView& view = *area->view;
    const float scale = tree.nodes()[static_cast<std::size_t>(area->node)].scale;
    // A page is what the viewport shows, less a step, so a line at its edge stays in sight.
    const Vector2 page{std::max(kWheelStep, area->viewport.width / scale - kWheelStep),
                       std::max(kWheelStep, area->viewport.height / scale - kWheelStep)};
    const Vector2 most = view.maxOffset(), now = view.offset();
    // Along the axis it scrolls: down for a view that scrolls down, else right.
    const auto along = [&](float by) {
        return view.vertical ? Vector2{now.x, now.y + by} : Vector2{now.x + by, now.y};
    };
    std::optional<Vector2> to;
    switch (s) {
        case SDL_SCANCODE_UP:
            if (view.vertical) to = Vector2{now.x, now.y - kWheelStep};
            break;
        case SDL_SCANCODE_DOWN:
            if (view.vertical) to = Vector2{now.x, now.y + kWheelStep};
            break;
        case SDL_SCANCODE_LEFT:
            if (view.horizontal) to = Vector2{now.x - kWheelStep, now.y};
            break;
        case SDL_SCANCODE_RIGHT:
            if (view.horizontal) to = Vector2{now.x + kWheelStep, now.y};
            break;
        case SDL_SCANCODE_PAGEUP:
            to = along(-(view.vertical ? page.y : page.x));
            break;
        case SDL_SCANCODE_PAGEDOWN:
            to = along(view.vertical ? page.y : page.x);
            break;
        case SDL_SCANCODE_HOME:
            to = view.vertical ? Vector2{now.x, 0} : Vector2{0, now.y};
            break;
        case SDL_SCANCODE_END:
            to = view.vertical ? Vector2{now.x, most.y} : Vector2{most.x, now.y};
            break;
        default:
            break;
    }
    if (!to) return false;
    view.StopFling();
    view.ScrollTo(*to);
    return true;
}

void WindowInput::KeyDown(const SDL_KeyboardEvent& k, const UiTree& tree) {
    const SDL_Scancode s = k.keysym.scancode;
    if (s == SDL_SCANCODE_F11) {
        if (!k.repeat) window_.ToggleFullscreen();
        return;
    }
    if (InputField* field = focused_.get()) {
        // While the player types, keys edit the text and do not reach the game, except Escape.
        if (s == SDL_SCANCODE_BACKSPACE && !field->text().empty()) {
            field->Type(field->text().substr(0, LastCodepointStart(field->text())));
        } else if (s == SDL_SCANCODE_RETURN || s == SDL_SCANCODE_KP_ENTER) {
            Focus(nullptr);
        }
        if (s != SDL_SCANCODE_ESCAPE) return;
    }
    // Held down, a scrolling key goes on scrolling; it does not walk behind the panel.
    if (ScrollByKey(s, tree)) return;
    if (k.repeat) return;
    const std::optional<Key> key = KeyOf(s);
    if (!key) return;
    if (*key == Key::Escape || *key == Key::Menu) {
        State().TapKey(*key);
        return;
    }
    State().HoldKey(*key);
    held_.insert(*key);
}

void WindowInput::KeyUp(const SDL_KeyboardEvent& k) {
    const std::optional<Key> key = KeyOf(k.keysym.scancode);
    if (key && held_.erase(*key)) State().ReleaseKey(*key);
}

void WindowInput::Focus(InputField* field) {
    if (field && focused_ == field) return;
    focused_ = Ref<InputField>(field);
    if (field) {
        // The game should not walk while the player types a name.
        for (Key key : held_) State().ReleaseKey(key);
        held_.clear();
        SDL_StartTextInput();
    } else {
        SDL_StopTextInput();
    }
}

void WindowInput::ReleaseEverything() {
    for (Key key : held_) State().ReleaseKey(key);
    held_.clear();
    pressed_.clear();
    scrolling_.clear();
    for (auto& [pointer, drag] : dragging_)
        if (Joystick* joystick = drag.joystick.get()) ReleaseJoystick(*joystick);
    dragging_.clear();
    if (Joystick* joystick = keyJoystick_.get()) ReleaseJoystick(*joystick);
    keyJoystick_.Reset();
    hovered_.Reset();
}

void WindowInput::Refresh() {
    const InputField* field = focused_.get();
    if (focused_.WasSet() && (!field || !field->IsActiveAndEnabled() || !field->interactable()))
        Focus(nullptr);
    DriveJoystickByKeys();
}

// Desktop players walk with W/A/S/D or the arrows through the same joystick a finger drags; a
// drag wins over the keys, and a hidden joystick takes neither.
void WindowInput::DriveJoystickByKeys() {
    auto held = [&](Key a, Key b) { return held_.count(a) || held_.count(b); };
    const Vector2 keys{
        (held(Key::D, Key::Right) ? 1.0f : 0.0f) - (held(Key::A, Key::Left) ? 1.0f : 0.0f),
        (held(Key::W, Key::Up) ? 1.0f : 0.0f) - (held(Key::S, Key::Down) ? 1.0f : 0.0f)};
    if (!dragging_.empty()) return;
    if (keys == Vector2{}) {
        if (Joystick* joystick = keyJoystick_.get()) ReleaseJoystick(*joystick);
        keyJoystick_.Reset();
        return;
    }
    Joystick* joystick = keyJoystick_.get();
    if (!joystick) joystick = FirstShownJoystick(SceneManager::ActiveScene());
    if (joystick && HoldJoystick(*joystick, keys)) {
        keyJoystick_ = Ref<Joystick>(joystick);
    } else {
        keyJoystick_.Reset();
    }
}

UiLooks WindowInput::Looks(bool caretShown) const {
    UiLooks looks;
    looks.hovered = hovered_;
    if (auto mouse = pressed_.find(kMouse); mouse != pressed_.end()) {
        looks.pressed = mouse->second;
    } else if (!pressed_.empty()) {
        looks.pressed = pressed_.begin()->second;
    }
    looks.focused = focused_;
    looks.caretShown = caretShown;
    return looks;
}

}  // namespace qw::engine

#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Assets.h"
#include "platform/Component.h"
#include "platform/Types.h"

// The user-interface toolkit: labels, images, buttons and input fields are components; a panel
// is any scene object that is shown or hidden.
namespace qw {

// A run of label text drawn in one colour.
struct TextRun {
    std::string text;
    Color color;
    bool operator==(const TextRun&) const = default;
};

// Splits text with colour mark-up (<color=#RRGGBB>, <color=#RRGGBBAA> or <color=red>, nested,
// closed by </color>) into runs; `base` is the colour outside any mark-up. Text between
// <noparse> and </noparse> is never mark-up. Tags that are not colour mark-up stay as text.
std::vector<TextRun> ParseColorMarkup(std::string_view text, Color base);

// `text` made to draw exactly as written inside mark-up: someone else's words (a player name
// from a service) cannot open or close a colour.
std::string EscapeMarkup(std::string_view text);

class TextLabel : public Component {
  public:
    TextLabel() = default;
    explicit TextLabel(std::string text, Color color = Color::White())
        : text_(std::move(text)), color_(color) {}

    // The raw text, mark-up included.
    const std::string& text() const noexcept { return text_; }
    void SetText(std::string text);
    Color color() const noexcept { return color_; }
    void SetColor(Color color) noexcept;
    // The text split at its colour mark-up; parsed once after each change of text or colour, as
    // a window draws the label every frame.
    const std::vector<TextRun>& Runs() const;
    // The text without mark-up.
    std::string PlainText() const;

  private:
    std::string text_;
    Color color_ = Color::White();
    mutable std::vector<TextRun> runs_;
    mutable bool runsParsed_ = false;
};

class Image : public Component {
  public:
    Image() = default;
    explicit Image(Color color) : color_(color) {}

    const Sprite& sprite() const noexcept { return sprite_; }
    void SetSprite(Sprite sprite) { sprite_ = std::move(sprite); }
    Color color() const noexcept { return color_; }
    void SetColor(Color color) noexcept { color_ = color; }
    // Visible fraction of the image, 0..1.
    float fillAmount() const noexcept { return fillAmount_; }
    void SetFillAmount(float amount) noexcept;
    // Whether the sprite keeps its own shape: drawn as large as fits in the rectangle, centred,
    // instead of stretched over it (a picture in a box whose shape follows the screen).
    bool preserveAspect() const noexcept { return preserveAspect_; }
    void SetPreserveAspect(bool keep) noexcept { preserveAspect_ = keep; }

  private:
    Sprite sprite_;
    Color color_ = Color::White();
    float fillAmount_ = 1.0f;
    bool preserveAspect_ = false;
};

// Makes its object a modal panel. While one is shown in the scene, a button press counts only
// inside the topmost shown modal panel (the last in drawing order) or under a UiAboveModal, and
// the window dims everything drawn before the panel with `dimColor`. The window draws a shown
// modal panel after the other objects of its canvas, whenever it was made.
class UiModal : public Component {
  public:
    Color dimColor{0.05f, 0.05f, 0.1f, 0.5f};
};

// Keeps the buttons of its object and of its children pressable over any modal panel, and draws
// the object above every modal panel and its dimmed layer (what must stay in sight: the pause
// button, the coins, short notices).
class UiAboveModal : public Component {};

// Lets presses through its object and its children to what lies under them: a short notice that
// reads over the controls takes none of their presses.
class UiPassThrough : public Component {};

// Whether a shown modal panel that `object` is not on stands in front of it (see UiModal): its
// buttons take no press and an on-screen joystick on it takes no drag.
bool BehindModal(const SceneObject& object) noexcept;

// A button is named after its object. A press counts only while the button is shown in the scene,
// enabled, interactable and not behind a modal panel; its listeners run in the frame's UI step.
class Button : public Component {
  public:
    bool interactable() const noexcept { return interactable_; }
    void SetInteractable(bool interactable) noexcept { interactable_ = interactable; }

    void AddListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
    void RemoveAllListeners() { listeners_.clear(); }
    std::size_t ListenerCount() const noexcept { return listeners_.size(); }

    // A press as a player makes it; handled in the UI step of the next frame (or this frame's,
    // when it has not run yet).
    void Press();
    // Whether a press now would count.
    bool CanBePressed() const noexcept;
    // Whether a modal panel other than the one it is on stands in front of it.
    bool BehindModal() const noexcept;
    // Runs the listeners at once, as the UI step does for a counted press.
    void Click();

  private:
    bool interactable_ = true;
    std::vector<std::function<void()>> listeners_;
};

// A single-line text input field. `Type` sets its text as the player typed it.
class InputField : public Component {
  public:
    const std::string& text() const noexcept { return text_; }
    // Sets the text from code (no listeners run).
    void SetText(std::string text) { text_ = std::move(text); }
    bool interactable() const noexcept { return interactable_; }
    void SetInteractable(bool interactable) noexcept { interactable_ = interactable; }
    // The player's typing: replaces the text and calls the change listeners; ignored while the
    // field is hidden or not interactable.
    bool Type(std::string text);
    void AddChangeListener(std::function<void(const std::string&)> listener) {
        changeListeners_.push_back(std::move(listener));
    }

  private:
    std::string text_;
    bool interactable_ = true;
    std::vector<std::function<void(const std::string&)>> changeListeners_;
};

}  // namespace qw

/*
 * Holds the logic behind the UI components: colour mark-up in labels, scrolling, and the rules for
 * pressing buttons and typing in fields. A label's text is parsed into coloured runs when Runs is
 * first called after a change, and PlainText joins those runs. Scroll offsets are clamped in
 * ScrollTo against limits that SetMaxOffset sets, and a fling moves the view a little each frame,
 * losing speed as it goes. A press is handed to the runtime's input, while CanBePressed tells
 * whether a shown modal panel blocks the button.
 */
#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/runtime/Guarded.h"
#include "engine/runtime/KeptComponents.h"
#include "engine/runtime/Runtime.h"
#include "platform/Clock.h"
#include "platform/SceneObject.h"
#include "platform/Ui.h"
#include "platform/UiLayout.h"

namespace qw {
namespace {
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Accepts a name from the table, or "#" with 3, 4, 6 or 8 hex digits, with or without one pair of
// matching quotes. Names must match exactly, so "Red" is no colour. An empty result makes
// ParseColorMarkup leave the tag as plain text.
std::optional<Color> ParseColorValue(std::string_view v) {
    if (!v.empty() && (v.front() == '"' || v.front() == '\'') && v.size() >= 2 &&
        v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    if (!v.empty() && v.front() == '#') {
        v.remove_prefix(1);
        if (v.size() != 6 && v.size() != 8 && v.size() != 3 && v.size() != 4) return std::nullopt;
        // Alpha starts at 1, so the forms with 3 or 6 digits, which fill three channels, come out
        // opaque.
        std::array<float, 4> channels{1, 1, 1, 1};
        const bool shortForm = v.size() <= 4;
        const std::size_t count = shortForm ? v.size() : v.size() / 2;
        for (std::size_t i = 0; i < count; ++i) {
            int value;
            if (shortForm) {
                const int d = HexDigit(v[i]);
                if (d < 0) return std::nullopt;
                // A single digit means the same digit twice: f gives 15 * 17 = 255, as ff does,
                // and 8 gives 136, as 88 does.
                value = d * 17;
            } else {
                const int hi = HexDigit(v[2 * i]), lo = HexDigit(v[2 * i + 1]);
                if (hi < 0 || lo < 0) return std::nullopt;
                value = hi * 16 + lo;
            }
            channels[i] = static_cast<float>(value) / 255.0f;
        }
        return Color{channels[0], channels[1], channels[2], channels[3]};
    }
    struct Named {
        std::string_view name;
        Color color;
    };
    static constexpr Named kNamed[] = {
        {"black", {0, 0, 0, 1}},         {"white", {1, 1, 1, 1}},
        {"red", {1, 0, 0, 1}},           {"green", {0, 1, 0, 1}},
        {"blue", {0, 0, 1, 1}},          {"yellow", {1, 0.92f, 0.016f, 1}},
        {"orange", {1, 0.647f, 0, 1}},   {"grey", {0.5f, 0.5f, 0.5f, 1}},
        {"gray", {0.5f, 0.5f, 0.5f, 1}}, {"purple", {0.5f, 0, 0.5f, 1}},
        {"cyan", {0, 1, 1, 1}},          {"magenta", {1, 0, 1, 1}}};
    for (const auto& n : kNamed)
        if (n.name == v) return n.color;
    return std::nullopt;
}

constexpr std::string_view kNoParse = "noparse";
constexpr std::string_view kNoParseEnd = "</noparse>";

// Extends the last run when the colour is the same, so neighbouring runs differ in colour and no
// run is empty.
void Append(std::vector<TextRun>& runs, std::string_view text, Color color) {
    if (text.empty()) return;
    if (!runs.empty() && runs.back().color == color) {
        runs.back().text.append(text);
    } else {
        runs.push_back({std::string(text), color});
    }
}
}  // namespace

// Goes from one "<" to the next with a stack of colours whose top colours the text; the base
// colour stays at the bottom. With a white base, "a<color=red>b</color>c" gives three runs: white
// a, red b, white c.
std::vector<TextRun> ParseColorMarkup(std::string_view text, Color base) {
    std::vector<TextRun> runs;
    std::vector<Color> stack{base};
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t open = text.find('<', i);
        if (open == std::string_view::npos) {
            Append(runs, text.substr(i), stack.back());
            break;
        }
        Append(runs, text.substr(i, open - i), stack.back());
        const std::size_t close = text.find('>', open);
        // With no ">" further on, no later "<" can form a tag either, so the whole rest is plain
        // text.
        if (close == std::string_view::npos) {
            Append(runs, text.substr(open), stack.back());
            break;
        }
        const std::string_view tag = text.substr(open + 1, close - open - 1);
        if (tag == kNoParse) {
            // Text up to the end mark is taken as written, tags included; without an end mark that
            // is the whole rest.
            const std::size_t end = text.find(kNoParseEnd, close + 1);
            Append(runs,
                   text.substr(close + 1, end == std::string_view::npos ? end : end - close - 1),
                   stack.back());
            if (end == std::string_view::npos) break;
            i = end + kNoParseEnd.size();
            continue;
        }
        if (tag.rfind("color=", 0) == 0) {
            if (auto color = ParseColorValue(tag.substr(6))) {
                stack.push_back(*color);
                i = close + 1;
                continue;
            }
        } else if (tag == "/color" && stack.size() > 1) {
            // The size test above protects the base colour: a closing tag with nothing left to
            // close is shown as text.
            stack.pop_back();
            i = close + 1;
            continue;
        }
        // Not colour mark-up: the "<" is plain text.
        Append(runs, "<", stack.back());
        // Steps past the "<" alone, so a tag behind it is still found: in "1 < 2 <color=red>x" the
        // first "<" pairs with the ">" of the colour tag, is no mark-up, and the search then meets
        // the real tag.
        i = open + 1;
    }
    return runs;
}

// ParseColorMarkup undoes this: an escaped "a<b" comes back as "a<b" in one run, since Append
// joins the pieces.
std::string EscapeMarkup(std::string_view text) {
    // Every "<" on its own in a section that is never mark-up: nothing after it can form a tag.
    std::string escaped;
    for (char c : text) {
        if (c == '<') {
            escaped += "<noparse><</noparse>";
        } else {
            escaped += c;
        }
    }
    return escaped;
}

void TextLabel::SetText(std::string text) {
    if (text == text_) return;
    text_ = std::move(text);
    runsParsed_ = false;
}

// The runs were parsed with this colour as their base, so a new one makes them as stale as a new
// text does.
void TextLabel::SetColor(Color color) noexcept {
    if (color == color_) return;
    color_ = color;
    runsParsed_ = false;
}

// Parses on the first call after a change and returns the cached list, whose contents are replaced
// by the next parse.
const std::vector<TextRun>& TextLabel::Runs() const {
    if (!runsParsed_) {
        runs_ = ParseColorMarkup(text_, color_);
        runsParsed_ = true;
    }
    return runs_;
}

std::string TextLabel::PlainText() const {
    std::string plain;
    for (const auto& run : Runs()) plain += run.text;
    return plain;
}

void Image::SetFillAmount(float amount) noexcept {
    // NaN is caught first because std::clamp would pass it through.
    fillAmount_ = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f);
}

void ScrollView::ScrollTo(Vector2 offset) noexcept {
    // NaN (a wheel or drag gone wrong) stays at the top rather than poisoning the layout.
    const auto keep = [](float v, float most, bool along) {
        return along && !std::isnan(v) ? std::clamp(v, 0.0f, most) : 0.0f;
    };
    offset_ = {keep(offset.x, maxOffset_.x, horizontal), keep(offset.y, maxOffset_.y, vertical)};
}

// Negative or NaN limits become 0, as std::clamp in ScrollTo needs a valid range. The offset is
// then applied again, so content that shrank pulls the view back: on a scrolling axis, offset 300
// under a new limit of 200 becomes 200.
void ScrollView::SetMaxOffset(Vector2 maxOffset) noexcept {
    maxOffset_ = {std::max(0.0f, maxOffset.x), std::max(0.0f, maxOffset.y)};
    ScrollTo(offset_);
}

// Each axis is limited on its own; an infinite or NaN speed, or one along an axis that does not
// scroll, counts as 0. A start slower than kFlingStopSpeed gives no fling.
void ScrollView::Fling(Vector2 velocity) noexcept {
    const auto keep = [](float v, bool along) {
        return along && std::isfinite(v) ? std::clamp(v, -kMaxFlingSpeed, kMaxFlingSpeed) : 0.0f;
    };
    velocity_ = {keep(velocity.x, horizontal), keep(velocity.y, vertical)};
    if (std::hypot(velocity_.x, velocity_.y) < kFlingStopSpeed) velocity_ = {};
}

void ScrollView::OnFrame() {
    if (!flinging()) return;
    const float dt = Clock::UnscaledDeltaTime();
    if (dt <= 0) return;
    const Vector2 before = offset_;
    ScrollBy(velocity_ * dt);
    // An end stops the axis that reached it; the other goes on.
    if (offset_.x == before.x) velocity_.x = 0;
    if (offset_.y == before.y) velocity_.y = 0;
    // Exponential decay keeps the slowing independent of the frame rate: two frames of 0.01 s
    // scale the speed by the same factor as one of 0.02 s.
    velocity_ = velocity_ * std::exp(-kFlingFriction * dt);
    if (std::hypot(velocity_.x, velocity_.y) < kFlingStopSpeed) velocity_ = {};
}

// Notes the object; the offset does not change in this call.
void ScrollView::Reveal(const SceneObject& object) {
    reveal_ = Ref<const SceneObject>(object);
}

// Returns the nearest enabled scroll view that moves the object, or null. One on the object itself
// does not count, as the search starts at the parent.
ScrollView* ScrollViewOf(const SceneObject& object) noexcept {
    for (const SceneObject* o = &object; o->parent(); o = o->parent()) {
        ScrollView* view = o->parent()->GetComponent<ScrollView>();
        if (!view || !view->enabled()) continue;
        // A pinned child stays over this one, but moves with any scroll view further out.
        const UiPinned* pinned = o->GetComponent<UiPinned>();
        if (!pinned || !pinned->enabled()) return view;
    }
    return nullptr;
}

void Button::Press() {
    // As a player would: one out of sight is scrolled into sight first.
    if (ScrollView* view = ScrollViewOf(sceneObject())) view->Reveal(sceneObject());
    engine::Runtime::Get().input().QueuePress(*this);
}

namespace {
// Whether `a` comes before `b` in drawing order: parents before their children, siblings (and
// roots) in order.
bool DrawnBefore(const SceneObject& a, const SceneObject& b) {
    auto depth = [](const SceneObject* o) {
        int d = 0;
        for (; o->parent(); o = o->parent()) ++d;
        return d;
    };
    const SceneObject* x = &a;
    const SceneObject* y = &b;
    // Both are brought to the same depth first. With `a` at root/0/1 and `b` at root/2, `a` is
    // lifted to root/0; child 0 is then met before child 2, so `a` comes first.
    int dx = depth(x), dy = depth(y);
    for (; dy > dx; --dy) y = y->parent();
    if (x == y) return &a != &b;  // `a` lies above `b`
    for (; dx > dy; --dx) x = x->parent();
    if (x == y) return false;  // `b` lies above `a`
    // Two different objects at equal depth: climb in step until the parents match, which for two
    // roots means both are null.
    while (x->parent() != y->parent()) {
        x = x->parent();
        y = y->parent();
    }
    // Siblings (or roots): the one met first among its parent's children.
    const SceneObject* parent = x->parent();
    const std::size_t count = parent ? parent->ChildCount() : x->scene().RootCount();
    for (std::size_t i = 0; i < count; ++i) {
        const SceneObject& o = parent ? parent->Child(i) : x->scene().Root(i);
        if (&o == x) return true;
        if (&o == y) return false;
    }
    return false;
}

// The last shown modal panel of the scene in drawing order: the topmost one. The engine keeps the
// scene's modal panels, so this looks at those few rather than at every object.
const SceneObject* LastShownModal(const Scene& scene) {
    const SceneObject* last = nullptr;
    engine::ForEachKept<UiModal>(scene, [&](const UiModal& modal) {
        const SceneObject& object = modal.sceneObject();
        // An object's first modal component decides, as a look at the object finds it.
        if (modal.enabled() && object.activeInScene() && !object.destroyPending() &&
            object.GetComponent<UiModal>() == &modal && (!last || DrawnBefore(*last, object)))
            last = &object;
        return true;
    });
    return last;
}
}  // namespace

// True when a modal panel is shown and the object is neither inside it nor exempted by an enabled
// UiAboveModal on itself or an ancestor. Where the object itself comes in drawing order plays no
// part.
bool BehindModal(const SceneObject& object) noexcept {
    const SceneObject* modal = LastShownModal(object.scene());
    if (!modal) return false;
    for (const SceneObject* o = &object; o; o = o->parent()) {
        if (o == modal) return false;
        if (const UiAboveModal* above = o->GetComponent<UiAboveModal>(); above && above->enabled())
            return false;
    }
    return true;
}

bool Button::BehindModal() const noexcept {
    // The qualified name picks the free function; a plain BehindModal would find this member
    // instead.
    return qw::BehindModal(sceneObject());
}

bool Button::CanBePressed() const noexcept {
    return IsActiveAndEnabled() && interactable_ && !BehindModal();
}

void Button::Click() {
    // A listener may add or remove listeners; run the ones present at the press.
    auto listeners = listeners_;
    for (auto& listener : listeners) {
        if (!listener) continue;
        engine::Guarded(*this, "click listener", [&] { listener(); });
    }
}

// Returns false and keeps the old text when the field takes no input. Listeners run even when the
// text is the same as before, and each gets the text as it stands at its turn, so one that types
// again changes what the later ones receive.
bool InputField::Type(std::string text) {
    if (!IsActiveAndEnabled() || !interactable_) return false;
    text_ = std::move(text);
    auto listeners = changeListeners_;
    for (auto& listener : listeners)
        if (listener) engine::Guarded(*this, "change listener", [&] { listener(text_); });
    return true;
}

}  // namespace qw

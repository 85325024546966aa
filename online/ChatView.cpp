/*
 * Keeps one reply as text and as wrapped lines, and puts a window of those lines in the label.
 * Send empties the field, shows the waiting mark and passes on a callback that leads to Show; from
 * there SetReply stores the text, WrapReply breaks it and ScrollTo draws it. OnLateFrame repeats
 * the last two steps when the box changes. WrapReply must run before ScrollTo, which limits first_
 * by the lines_ and shownLines_ that WrapReply sets.
 */
#include "online/ChatView.h"

#include <algorithm>
#include <utility>

#include "platform/Settings.h"
#include "platform/UiMetrics.h"

namespace qw {

namespace {

// `text` broken into lines that `fits` says take one line each, at spaces where a word allows; a
// word too long for a line is cut after the most characters a line takes. Missing when `fits`
// cannot tell.
template <class Fits>
std::optional<std::vector<std::string>> Wrap(std::string_view text, const Fits& fits) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // The <= lets empty text, or text after a final newline, still give an empty line: for "a\n"
    // start becomes 2, equal to the size, and one more pass adds "".
    while (start <= text.size()) {
        const std::size_t newline = std::min(text.find('\n', start), text.size());
        std::string_view paragraph = text.substr(start, newline - start);
        if (!paragraph.empty() && paragraph.back() == '\r') paragraph.remove_suffix(1);
        std::string line;
        std::size_t at = 0;
        while (at < paragraph.size()) {
            const std::size_t space = std::min(paragraph.find(' ', at), paragraph.size());
            std::string_view word = paragraph.substr(at, space - at);
            at = space + 1;
            // Leading and repeated spaces give empty words; dropping them leaves single spaces
            // between the words of a line.
            if (word.empty()) continue;
            if (!line.empty()) {
                const std::string longer = line + ' ' + std::string(word);
                const std::optional<bool> joined = fits(longer);
                if (!joined) return std::nullopt;
                if (*joined) {
                    line = longer;
                    continue;
                }
                lines.push_back(std::move(line));
                line.clear();
            }
            // The word now starts a new line, and pieces are cut off its front until the rest
            // fits. With room for 4 characters, "abcdefghij" adds the lines "abcd" and "efgh", and
            // "ij" stays in `line` for the next word to join.
            for (;;) {
                const std::optional<bool> whole = fits(word);
                if (!whole) return std::nullopt;
                if (*whole) break;
                std::size_t cut = 0;
                for (std::size_t next = 0; next < word.size();) {
                    // Steps over a whole UTF-8 character: bytes of the form 10xxxxxx continue the
                    // one before, so a cut never falls inside it.
                    ++next;
                    while (next < word.size() && (word[next] & 0xC0) == 0x80) ++next;
                    const std::optional<bool> part = fits(word.substr(0, next));
                    if (!part) return std::nullopt;
                    // The first character is taken even when it does not fit, so each cut shortens
                    // the word even in a box narrower than one character.
                    if (!*part && cut > 0) break;
                    cut = next;
                }
                lines.emplace_back(word.substr(0, cut));
                word.remove_prefix(cut);
            }
            line = std::string(word);
        }
        lines.push_back(std::move(line));
        start = newline + 1;
    }
    return lines;
}

}  // namespace

void ChatView::OnFirstFrame() {
    showReplies_ = Settings::GetFlag("chat.show_replies", true);
    if (SceneObject* area = conversation.get()) area->SetActive(showReplies_);
    // With no lines yet, this disables both scroll buttons and leaves the label's text alone.
    ScrollTo(0);
}

void ChatView::Send() {
    ChatGPT* target = chat.get();
    if (!target) return;
    std::string text = input ? input->text() : std::string();
    if (InputField* field = input.get()) field->SetText({});
    if (!showReplies_) {
        target->StartChatGPTRequest(std::move(text));
        return;
    }
    const std::uint64_t send = ++sends_;
    // Has to come before the std::move below, after which `text` can no longer be relied on.
    if (TextLabel* label = questionText.get()) label->SetText(EscapeMarkup(text));
    SetReply(kWaiting);
    // The callback can run long after Send has returned, so it asks this reference for the view
    // again and does nothing on null.
    Ref<ChatView> self(this);
    target->StartChatGPTRequest(std::move(text), [self, send](const ChatOutcome& outcome) {
        if (ChatView* view = self.get()) view->Show(send, outcome);
    });
}

void ChatView::Show(std::uint64_t send, const ChatOutcome& outcome) {
    // An answer to an older question would stand under the newer one: only the newest is shown.
    if (send != sends_) return;
    SetReply(outcome.reply ? *outcome.reply : FailureText(outcome));
}

void ChatView::SetReply(std::string text) {
    reply_ = std::move(text);
    WrapReply();
    ScrollTo(0);
}

void ChatView::OnLateFrame() {
    const TextLabel* label = replyText.get();
    if (!label || reply_.empty() || !label->sceneObject().activeInScene()) return;
    const std::optional<UiBox> box = LaidOutBox(label->sceneObject());
    // After a wrap by the fixed numbers wrappedFor_ is all zeros, so a laid-out box with a real
    // size differs from it and measuring is tried again.
    if (!box || std::tuple{box->rect.width, box->rect.height, box->scale} == wrappedFor_) return;
    // As far through the reply as before.
    const double through =
        lines_.empty() ? 0 : static_cast<double>(first_) / static_cast<double>(lines_.size());
    WrapReply();
    ScrollTo(static_cast<std::size_t>(through * static_cast<double>(lines_.size())));
}

void ChatView::WrapReply() {
    // Starts from the fallback: at least one line to a box, and zeros in wrappedFor_ to mark lines
    // that were not measured. Both are overwritten once all the measuring has succeeded.
    shownLines_ = std::max(1, replyLines);
    wrappedFor_ = {};
    if (TextLabel* label = replyText.get()) {
        const SceneObject& object = label->sceneObject();
        const std::optional<UiBox> box = LaidOutBox(object);
        // Measured with an empty text because just the capacity is wanted here, the number of
        // lines the box holds.
        const std::optional<TextFit> holds = box ? MeasureText(object, "") : std::nullopt;
        std::optional<std::vector<std::string>> measured;
        if (holds) measured = MeasuredLines(reply_);
        if (measured) {
            lines_ = std::move(*measured);
            shownLines_ = std::max(1, holds->capacity);
            wrappedFor_ = {box->rect.width, box->rect.height, box->scale};
            return;
        }
    }
    lines_ = WrapLines(reply_, replyColumns);
}

std::optional<std::vector<std::string>> ChatView::MeasuredLines(std::string_view text) const {
    const SceneObject& box = replyText->sceneObject();
    return Wrap(text, [&](std::string_view line) -> std::optional<bool> {
        // Measures the escaped form because that is what ScrollTo gives the label; lines_ itself
        // holds the text unescaped.
        const std::optional<TextFit> fit = MeasureText(box, EscapeMarkup(line));
        if (!fit) return std::nullopt;
        return fit->lines <= 1;
    });
}

void ChatView::ScrollUp() {
    // A box of 5 lines moves by 4, and a box of one line still moves by 1.
    const std::size_t step = static_cast<std::size_t>(std::max(1, shownLines_ - 1));
    // Both values are unsigned, so subtracting a step larger than first_ would wrap round to a
    // huge line number.
    ScrollTo(first_ > step ? first_ - step : 0);
}

void ChatView::ScrollDown() {
    // May point past the end; ScrollTo limits it.
    ScrollTo(first_ + static_cast<std::size_t>(std::max(1, shownLines_ - 1)));
}

// The last position that still fills the box: 12 lines shown 5 at a time give 7. A reply of 5
// lines or fewer gives 0, which ScrollTo takes to mean that it fits.
std::size_t ChatView::LastFirstLine() const noexcept {
    const std::size_t shown = static_cast<std::size_t>(std::max(1, shownLines_));
    return lines_.size() > shown ? lines_.size() - shown : 0;
}

void ChatView::ScrollTo(std::size_t first) {
    // Limited first, since the buttons and the drawn lines below depend on first_.
    first_ = std::min(first, LastFirstLine());
    const bool scrolls = LastFirstLine() > 0;
    if (Button* up = scrollUpButton.get()) up->SetInteractable(first_ > 0);
    if (Button* down = scrollDownButton.get()) down->SetInteractable(first_ < LastFirstLine());
    TextLabel* label = replyText.get();
    if (!label || lines_.empty()) return;
    // A reply that fits stays as it came; the box's own wrapping lays it out.
    if (!scrolls) {
        label->SetText(EscapeMarkup(reply_));
        return;
    }
    std::string shown;
    const std::size_t end = std::min(lines_.size(), first_ + static_cast<std::size_t>(shownLines_));
    for (std::size_t i = first_; i < end; ++i) {
        if (i > first_) shown += '\n';
        shown += lines_[i];
    }
    label->SetText(EscapeMarkup(shown));
}

std::vector<std::string> ChatView::WrapLines(std::string_view text, int columns) {
    // Zero or negative columns count as one. The test below always gives an answer, so Wrap's
    // result can be dereferenced without a check.
    const std::size_t width = static_cast<std::size_t>(std::max(1, columns));
    // Counts characters, not bytes: a UTF-8 continuation byte adds none.
    return *Wrap(text, [width](std::string_view line) -> std::optional<bool> {
        return static_cast<std::size_t>(std::count_if(
                   line.begin(), line.end(), [](char c) { return (c & 0xC0) != 0x80; })) <= width;
    });
}

std::string ChatView::FailureText(const ChatOutcome& outcome) {
    // Words of our own: a service's message may name the address or part of a key.
    if (outcome.noChoices) return "The chat robot gave no answer. Try asking again.";
    // Set just for a ChatError; the switch below needs a value. An answer without choices also
    // leaves it unset, so that case has to be handled before this one.
    if (!outcome.failure) return "Something went wrong with the chat. Try again.";
    switch (*outcome.failure) {
        case ChatFailure::NoKey:
            return "The chat is not set up on this device yet.";
        case ChatFailure::Unreachable:
            return "The chat service cannot be reached. Check the connection and try again.";
        case ChatFailure::TimedOut:
            return "The chat service took too long to answer. Try again.";
        case ChatFailure::BadAnswer:
            return "The chat service's answer could not be read. Try again.";
        case ChatFailure::Refused:
            // In HTTP, 401 and 403 mean that access was denied and 429 that too many requests were
            // sent; other statuses are shown by number, as in "error 500".
            if (outcome.status == 401 || outcome.status == 403)
                return "The chat service did not accept this device's key.";
            if (outcome.status == 429) return "The chat service is busy. Try again in a moment.";
            return "The chat service could not answer (error " + std::to_string(outcome.status) +
                   "). Try again later.";
    }
    return "Something went wrong with the chat. Try again.";
}

}  // namespace qw

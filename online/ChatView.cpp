#include "online/ChatView.h"

#include <algorithm>
#include <utility>

#include "platform/Settings.h"

namespace qw {

void ChatView::OnFirstFrame() {
    showReplies_ = Settings::GetFlag("chat.show_replies", true);
    if (SceneObject* area = conversation.get()) area->SetActive(showReplies_);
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
    if (TextLabel* label = questionText.get()) label->SetText(EscapeMarkup(text));
    SetReply(kWaiting);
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
    lines_ = WrapLines(reply_, replyColumns);
    ScrollTo(0);
}

void ChatView::ScrollUp() {
    const std::size_t step = static_cast<std::size_t>(std::max(1, replyLines - 1));
    ScrollTo(first_ > step ? first_ - step : 0);
}

void ChatView::ScrollDown() {
    ScrollTo(first_ + static_cast<std::size_t>(std::max(1, replyLines - 1)));
}

std::size_t ChatView::LastFirstLine() const noexcept {
    const std::size_t shown = static_cast<std::size_t>(std::max(1, replyLines));
    return lines_.size() > shown ? lines_.size() - shown : 0;
}

void ChatView::ScrollTo(std::size_t first) {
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
    const std::size_t end = std::min(lines_.size(), first_ + static_cast<std::size_t>(replyLines));
    for (std::size_t i = first_; i < end; ++i) {
        if (i > first_) shown += '\n';
        shown += lines_[i];
    }
    label->SetText(EscapeMarkup(shown));
}

std::vector<std::string> ChatView::WrapLines(std::string_view text, int columns) {
    const std::size_t width = static_cast<std::size_t>(std::max(1, columns));
    // Counts characters, not bytes: a UTF-8 continuation byte adds none.
    auto length = [](std::string_view s) {
        return static_cast<std::size_t>(
            std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
    };
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t newline = std::min(text.find('\n', start), text.size());
        std::string_view paragraph = text.substr(start, newline - start);
        if (!paragraph.empty() && paragraph.back() == '\r') paragraph.remove_suffix(1);
        std::string line;
        std::size_t lineLength = 0;
        std::size_t at = 0;
        bool placed = false;
        while (at < paragraph.size()) {
            const std::size_t space = std::min(paragraph.find(' ', at), paragraph.size());
            std::string_view word = paragraph.substr(at, space - at);
            at = space + 1;
            if (word.empty()) continue;
            std::size_t wordLength = length(word);
            if (placed && lineLength + 1 + wordLength <= width) {
                line += ' ';
                line += word;
                lineLength += 1 + wordLength;
                continue;
            }
            if (placed) lines.push_back(std::move(line));
            line.clear();
            lineLength = 0;
            // A word longer than a line is cut at character boundaries.
            while (wordLength > width) {
                std::size_t cut = 0;
                for (std::size_t n = 0; n < width; ++n) {
                    ++cut;
                    while (cut < word.size() && (word[cut] & 0xC0) == 0x80) ++cut;
                }
                lines.emplace_back(word.substr(0, cut));
                word.remove_prefix(cut);
                wordLength -= width;
            }
            line = std::string(word);
            lineLength = wordLength;
            placed = true;
        }
        lines.push_back(std::move(line));
        start = newline + 1;
    }
    return lines;
}

std::string ChatView::FailureText(const ChatOutcome& outcome) {
    // Words of our own: a service's message may name the address or part of a key.
    if (outcome.noChoices) return "The chat robot gave no answer. Try asking again.";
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
            if (outcome.status == 401 || outcome.status == 403)
                return "The chat service did not accept this device's key.";
            if (outcome.status == 429) return "The chat service is busy. Try again in a moment.";
            return "The chat service could not answer (error " + std::to_string(outcome.status) +
                   "). Try again later.";
    }
    return "Something went wrong with the chat. Try again.";
}

}  // namespace qw

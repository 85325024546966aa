#include "online/ChatView.h"

#include <utility>

#include "platform/Settings.h"

namespace qw {

void ChatView::OnFirstFrame() {
    showReplies_ = Settings::GetFlag("chat.show_replies", true);
    if (SceneObject* area = conversation.get()) area->SetActive(showReplies_);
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
    if (TextLabel* label = replyText.get()) label->SetText(kWaiting);
    Ref<ChatView> self(this);
    target->StartChatGPTRequest(std::move(text), [self, send](const ChatOutcome& outcome) {
        if (ChatView* view = self.get()) view->Show(send, outcome);
    });
}

void ChatView::Show(std::uint64_t send, const ChatOutcome& outcome) {
    // An answer to an older question would stand under the newer one: only the newest is shown.
    if (send != sends_) return;
    TextLabel* label = replyText.get();
    if (!label) return;
    label->SetText(outcome.reply ? EscapeMarkup(*outcome.reply) : FailureText(outcome));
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

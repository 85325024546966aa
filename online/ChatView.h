#pragma once

#include <cstdint>
#include <string>

#include "online/ChatGPT.h"
#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/SceneObject.h"
#include "platform/Ui.h"

namespace qw {

// The chat panel's view of a conversation: sends the typed text through ChatGPT and shows the
// question and the reply of that request as plain text ("…" while waiting, a failure in words).
// The setting "chat.show_replies" (on by default) turns the showing off: texts are still sent,
// and the reply goes only to the engine log.
class ChatView : public Component {
  public:
    Ref<ChatGPT> chat;
    Ref<InputField> input;
    Ref<TextLabel> questionText;
    Ref<TextLabel> replyText;
    Ref<SceneObject> conversation;  // holds the two labels; hidden while replies are not shown

    static constexpr const char* kWaiting = "\xE2\x80\xA6";  // "…"

    // The send control: hands the field's text to the chat and empties the field.
    void Send();

    bool showReplies() const noexcept { return showReplies_; }
    // What the view says for a request that ended without a reply.
    static std::string FailureText(const ChatOutcome& outcome);

    void OnFirstFrame() override;

  private:
    void Show(std::uint64_t send, const ChatOutcome& outcome);

    bool showReplies_ = true;
    std::uint64_t sends_ = 0;  // the newest send is the one on screen
};

}  // namespace qw

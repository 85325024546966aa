#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "online/ChatGPT.h"
#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/SceneObject.h"
#include "platform/Ui.h"

namespace qw {

// The chat panel's view of a conversation: sends the typed text through ChatGPT and shows the
// question and the reply of that request as plain text ("…" while waiting, a failure in words).
// A reply longer than the box is wrapped into lines and shown `replyLines` at a time; the up and
// down controls scroll it, and each send starts again at its first line.
// The setting "chat.show_replies" (on by default) turns the showing off: texts are still sent,
// and the reply goes only to the engine log.
class ChatView : public Component {
  public:
    Ref<ChatGPT> chat;
    Ref<InputField> input;
    Ref<TextLabel> questionText;
    Ref<TextLabel> replyText;
    Ref<SceneObject> conversation;  // holds the two labels; hidden while replies are not shown
    Ref<Button> scrollUpButton;
    Ref<Button> scrollDownButton;
    // What the reply box holds: characters to a line (kept below what its narrowest font
    // would fit, so the drawn text never wraps again) and lines at a time.
    int replyColumns = 40;
    int replyLines = 5;

    static constexpr const char* kWaiting = "\xE2\x80\xA6";  // "…"

    // The send control: hands the field's text to the chat and empties the field.
    void Send();
    // The scroll controls: move the reply by a box less one line, so a line of context stays.
    void ScrollUp();
    void ScrollDown();

    bool showReplies() const noexcept { return showReplies_; }
    // The reply's wrapped lines and the first one in the box.
    std::size_t ReplyLineCount() const noexcept { return lines_.size(); }
    std::size_t FirstReplyLine() const noexcept { return first_; }
    // What the view says for a request that ended without a reply.
    static std::string FailureText(const ChatOutcome& outcome);
    // `text` broken into lines of at most `columns` characters, at spaces where a word allows.
    static std::vector<std::string> WrapLines(std::string_view text, int columns);

    void OnFirstFrame() override;

  private:
    void Show(std::uint64_t send, const ChatOutcome& outcome);
    void SetReply(std::string text);
    void ScrollTo(std::size_t first);
    std::size_t LastFirstLine() const noexcept;

    bool showReplies_ = true;
    std::uint64_t sends_ = 0;  // the newest send is the one on screen
    std::string reply_;
    std::vector<std::string> lines_;
    std::size_t first_ = 0;
};

}  // namespace qw

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "online/ChatGPT.h"
#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/SceneObject.h"
#include "platform/Ui.h"

namespace qw {

// The chat panel's view of a conversation: sends the typed text through ChatGPT and shows the
// question and the reply of that request as plain text ("…" while waiting, a failure in words).
// A reply longer than the box is wrapped into lines and shown a box at a time; the up and down
// controls scroll it, and each send starts again at its first line. The lines are set as the
// reply's box sets them on the screen it is drawn on (measured with the window's fonts, also in a
// headless run) and wrapped again when that box changes; where nothing can be measured, by
// `replyColumns` characters to a line and `replyLines` lines to a box.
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
    // What the reply box holds where it cannot be measured: characters to a line (kept below
    // what its narrowest font would fit, so the drawn text never wraps again) and lines at a time.
    int replyColumns = 40;
    int replyLines = 5;

    static constexpr const char* kWaiting = "\xE2\x80\xA6";  // "…"

    // The send control: hands the field's text to the chat and empties the field.
    void Send();
    // The scroll controls: move the reply by a box less one line, so a line of context stays.
    void ScrollUp();
    void ScrollDown();

    bool showReplies() const noexcept { return showReplies_; }
    // The reply's wrapped lines, the first one in the box and how many the box shows.
    std::size_t ReplyLineCount() const noexcept { return lines_.size(); }
    std::size_t FirstReplyLine() const noexcept { return first_; }
    int ShownReplyLines() const noexcept { return shownLines_; }
    // What the view says for a request that ended without a reply.
    static std::string FailureText(const ChatOutcome& outcome);
    // `text` broken into lines of at most `columns` characters, at spaces where a word allows.
    static std::vector<std::string> WrapLines(std::string_view text, int columns);

    void OnFirstFrame() override;
    // Wraps the reply again when its box has changed (the screen turned or was resized).
    void OnLateFrame() override;

  private:
    void Show(std::uint64_t send, const ChatOutcome& outcome);
    void SetReply(std::string text);
    // Breaks the reply into lines for its box: measured where it can be, by the fixed numbers
    // otherwise.
    void WrapReply();
    // `text` broken into lines as the reply's box sets them, at spaces where a word allows;
    // missing when the box cannot be measured.
    std::optional<std::vector<std::string>> MeasuredLines(std::string_view text) const;
    void ScrollTo(std::size_t first);
    std::size_t LastFirstLine() const noexcept;

    bool showReplies_ = true;
    std::uint64_t sends_ = 0;  // the newest send is the one on screen
    std::string reply_;
    std::vector<std::string> lines_;
    std::size_t first_ = 0;
    // Lines the box shows at a time, and the box they were wrapped for (width, height, scale).
    int shownLines_ = 5;
    std::tuple<float, float, float> wrappedFor_{};
};

}  // namespace qw

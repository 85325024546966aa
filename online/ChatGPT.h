#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ChatCompletion.h"
#include "platform/Component.h"
#include "platform/Task.h"

namespace qw {

// How one chat request ended, for whoever asked to be told (the chat panel's view).
struct ChatOutcome {
    std::optional<std::string> reply;    // the first choice's content
    bool noChoices = false;              // the answer held no choice
    std::optional<ChatFailure> failure;  // the request failed (unset for an unknown failure)
    int status = 0;                      // the HTTP status of a refusal
    std::string message;                 // the failure's message, as logged
    bool Failed() const noexcept { return !reply && !noChoices; }
};
using ChatObserver = std::function<void(const ChatOutcome&)>;

// The chat character: a text the player enters goes, as one user message, to the chat-completions
// API, and the first reply is written to the engine log. Every request stands alone.
class ChatGPT : public Component {
  public:
    std::shared_ptr<ChatCompletionClient> openAI;

    // Returns at once; the request runs on its own and logs its outcome.
    void StartChatGPTRequest(std::string userText);
    // The same request, with `observer` told its outcome once it ends.
    void StartChatGPTRequest(std::string userText, ChatObserver observer);
    Task<> AskChatGPT(std::string newText, ChatObserver observer = {});

    void OnFirstFrame() override;
};

}  // namespace qw

#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Task.h"

// A client for the OpenAI chat-completions API. Requests are awaitable Tasks; a failure is a
// ChatError whose message never holds the API key.
namespace qw {

struct ChatMessage {
    std::string role;
    std::string content;
};

// Only what the game sets; every other request parameter keeps the service's default.
struct ChatCompletionRequest {
    std::string model;
    std::vector<ChatMessage> messages;
};

struct ChatChoice {
    ChatMessage message;
};

struct ChatCompletionResponse {
    // Absent when the answer carried no list of choices at all.
    std::optional<std::vector<ChatChoice>> choices;
};

// What kind of failure ended a request, so a screen can put it in words of its own.
enum class ChatFailure {
    NoKey,        // no API key is set: nothing was sent
    Unreachable,  // the service could not be reached
    TimedOut,     // no answer within the time-out
    Refused,      // the service answered with an error status
    BadAnswer,    // the answer could not be read
};

class ChatError : public TaskError {
  public:
    ChatError(ChatFailure failure, const std::string& message, int status = 0)
        : TaskError(message), failure_(failure), status_(status) {}
    ChatFailure failure() const noexcept { return failure_; }
    // The HTTP status of a refusal; 0 otherwise.
    int status() const noexcept { return status_; }

  private:
    ChatFailure failure_;
    int status_;
};

class ChatCompletionClient {
  public:
    virtual ~ChatCompletionClient() = default;
    virtual Task<ChatCompletionResponse> CreateChatCompletion(ChatCompletionRequest request) = 0;
};

// The API key setting: "chat.api_key", else the environment variable OPENAI_API_KEY; empty when
// neither is set.
std::string ChatApiKeySetting();

// A client with `apiKey` and, when given, an organisation; the engine decides the transport.
// Without a key every request fails with "no chat API key is set" and nothing is sent.
std::shared_ptr<ChatCompletionClient> CreateChatCompletionClient(
    std::string apiKey, std::optional<std::string> organization = std::nullopt);

}  // namespace qw

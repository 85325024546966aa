#pragma once

#include <optional>
#include <string>

#include "platform/ChatCompletion.h"

// The chat-completions client over HTTP: POST {base}/v1/chat/completions with the bearer key.
// Nothing blocks the frame: the request runs on the engine's HTTP client.
namespace qw::engine {

class OpenAIChatClient final : public ChatCompletionClient {
  public:
    static constexpr const char* kDefaultBaseUrl = "https://api.openai.com";
    static constexpr long kTimeoutMs = 30000;

    // `baseUrl` without the "/v1" part; a trailing "/" is ignored.
    OpenAIChatClient(std::string apiKey, std::optional<std::string> organization,
                     std::string baseUrl = kDefaultBaseUrl, long timeoutMs = kTimeoutMs);

    Task<ChatCompletionResponse> CreateChatCompletion(ChatCompletionRequest request) override;

    // The base address from the setting "chat.base_url" (default kDefaultBaseUrl); empty, with
    // `fault` set, when the setting is not an http or https address.
    static std::string BaseUrlSetting(std::string* fault = nullptr);

  private:
    // `text` with every occurrence of the key replaced, for messages that come from outside.
    std::string WithoutKey(std::string text) const;

    std::string apiKey_;
    std::optional<std::string> organization_;
    std::string baseUrl_;
    long timeoutMs_;
};

// Checks the chat's settings at start-up (chat.base_url, chat.show_replies), so a bad value is
// reported with the other start-up faults rather than when the chat is first used.
void CheckChatSettings();

// Reads a chat-completions answer body: the choices with their messages' content. Throws
// ChatError(BadAnswer) naming what is wrong.
ChatCompletionResponse ParseChatCompletion(const std::string& body);
// The message of an error answer: its error.message, else a sentence with the status.
std::string ChatErrorMessage(long status, const std::string& body);

}  // namespace qw::engine

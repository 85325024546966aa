#include <cstdlib>

#include "engine/runtime/RuntimeImpl.h"
#include "platform/ChatCompletion.h"
#include "platform/Settings.h"

namespace qw {
namespace {
// Without a key nothing is sent: every request fails at once, in a later frame as any answer.
class NoKeyClient final : public ChatCompletionClient {
  public:
    Task<ChatCompletionResponse> CreateChatCompletion(ChatCompletionRequest) override {
        TaskSource<ChatCompletionResponse> source;
        source.SetError(
            std::make_exception_ptr(ChatError(ChatFailure::NoKey, "no chat API key is set")));
        return source.GetTask();
    }
};

// Until a transport is built in, a client that says so.
class NoTransportClient final : public ChatCompletionClient {
  public:
    Task<ChatCompletionResponse> CreateChatCompletion(ChatCompletionRequest) override {
        TaskSource<ChatCompletionResponse> source;
        source.SetError(std::make_exception_ptr(
            ChatError(ChatFailure::Unreachable, "no chat transport is built in")));
        return source.GetTask();
    }
};
}  // namespace

std::string ChatApiKeySetting() {
    if (auto key = Settings::Get("chat.api_key"); key && !key->empty()) return *key;
    if (const char* key = std::getenv("OPENAI_API_KEY"); key && *key) return key;
    return {};
}

std::shared_ptr<ChatCompletionClient> CreateChatCompletionClient(
    std::string apiKey, std::optional<std::string> organization) {
    if (apiKey.empty()) return std::make_shared<NoKeyClient>();
    if (const auto& factory = engine::RuntimeState().chatClients)
        return factory(apiKey, organization);
    return std::make_shared<NoTransportClient>();
}

}  // namespace qw

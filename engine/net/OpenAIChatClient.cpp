/*
 * Turns a chat request into one HTTP exchange, and its answer into either a list of choices or a
 * ChatError that says what kind of failure it was. CreateChatCompletionClient picks the client: a
 * failing one, one from the runtime's factory, or the HTTP one with its base address from the
 * settings. In the HTTP client a request becomes JSON, goes out through HttpClient, and comes back
 * through ParseChatCompletion on a 2xx status or ChatErrorMessage on any other. Error texts from
 * that exchange pass through WithoutKey before they leave the client.
 */
#include "engine/net/OpenAIChatClient.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <utility>

#include "engine/net/HttpClient.h"
#include "engine/runtime/Runtime.h"
#include "engine/runtime/StartupFaults.h"
#include "platform/Settings.h"

namespace qw::engine {
namespace {
using nlohmann::json;

constexpr long kConnectTimeoutMs = 10000;
// A chat answer is text: a few hundred kilobytes is far more than any reply.
constexpr std::size_t kMaxAnswerBytes = 4u << 20;

json RequestBody(const ChatCompletionRequest& request) {
    // Starting from an explicit array makes a request without messages serialise as [] instead of
    // null.
    json messages = json::array();
    for (const ChatMessage& m : request.messages)
        messages.push_back({{"role", m.role}, {"content", m.content}});
    return {{"model", request.model}, {"messages", std::move(messages)}};
}

bool IsHttpAddress(const std::string& url) {
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

// Fails every request with the reason a client could not be made.
class FailingClient final : public ChatCompletionClient {
  public:
    FailingClient(ChatFailure failure, std::string message)
        : failure_(failure), message_(std::move(message)) {}
    // The failure travels inside the returned task instead of being thrown by the call, so callers
    // handle it where they handle a failed request.
    Task<ChatCompletionResponse> CreateChatCompletion(ChatCompletionRequest) override {
        TaskSource<ChatCompletionResponse> source;
        source.SetError(std::make_exception_ptr(ChatError(failure_, message_)));
        return source.GetTask();
    }

  private:
    ChatFailure failure_;
    std::string message_;
};
}  // namespace

OpenAIChatClient::OpenAIChatClient(std::string apiKey, std::optional<std::string> organization,
                                   std::string baseUrl, long timeoutMs)
    : apiKey_(std::move(apiKey)),
      organization_(std::move(organization)),
      baseUrl_(std::move(baseUrl)),
      timeoutMs_(timeoutMs) {
    while (!baseUrl_.empty() && baseUrl_.back() == '/') baseUrl_.pop_back();
}

std::string OpenAIChatClient::BaseUrlSetting(std::string* fault) {
    const std::optional<std::string> setting = Settings::Get("chat.base_url");
    // An unset and an empty setting both mean the default address. That leaves the empty return
    // value to mean one thing only, a setting that is not an address, which is what
    // CreateChatCompletionClient tests for.
    if (!setting || setting->empty()) return kDefaultBaseUrl;
    if (IsHttpAddress(*setting)) return *setting;
    if (fault)
        *fault = "setting chat.base_url = \"" + *setting +
                 "\" is not an http:// or https:// address; the chat sends nothing";
    return {};
}

std::string OpenAIChatClient::WithoutKey(std::string text) const {
    // An empty key would be found at every position and the loop below would never end.
    if (apiKey_.empty()) return text;
    for (std::size_t at = text.find(apiKey_); at != std::string::npos; at = text.find(apiKey_, at))
        text.replace(at, apiKey_.size(), "[the API key]");
    return text;
}

Task<ChatCompletionResponse> OpenAIChatClient::CreateChatCompletion(ChatCompletionRequest request) {
    HttpRequest http;
    http.method = "POST";
    http.url = baseUrl_ + "/v1/chat/completions";
    http.headers = {{"Content-Type", "application/json"}, {"Authorization", "Bearer " + apiKey_}};
    if (organization_) http.headers.emplace_back("OpenAI-Organization", *organization_);
    http.body = RequestBody(request).dump();
    // Connecting may not take longer than the whole request: the default 30000 ms leaves 10000 ms
    // for it, while a total of 4000 ms lowers it to 4000.
    http.connectTimeoutMs = std::min(kConnectTimeoutMs, timeoutMs_);
    http.totalTimeoutMs = timeoutMs_;
    http.maxResponseBytes = kMaxAnswerBytes;

    std::optional<HttpResponse> response;
    std::optional<ChatError> failure;
    try {
        // The code after this suspension still reads apiKey_ through WithoutKey, so the client
        // must outlive the task it returned.
        response = co_await HttpClient::Get().Send(std::move(http));
    } catch (const HttpTransportError& e) {
        failure.emplace(e.timedOut() ? ChatFailure::TimedOut : ChatFailure::Unreachable,
                        WithoutKey(e.what()));
    }
    if (failure) throw *failure;
    // Here an answer did arrive, so the error carries its status: a 404 becomes Refused with
    // status 404. The errors for a missing answer above carry none.
    if (response->status < 200 || response->status >= 300)
        throw ChatError(ChatFailure::Refused,
                        WithoutKey(ChatErrorMessage(response->status, response->body)),
                        static_cast<int>(response->status));
    try {
        co_return ParseChatCompletion(response->body);
    } catch (const ChatError& e) {
        // The error is rebuilt only to clean its text; the kind of failure and the status pass
        // through unchanged.
        throw ChatError(e.failure(), WithoutKey(e.what()), e.status());
    }
}

void CheckChatSettings() {
    std::string fault;
    // Only the fault matters here; the address itself is read again when a client is made.
    OpenAIChatClient::BaseUrlSetting(&fault);
    if (!fault.empty()) StartupFaults::Report(fault);
    Settings::GetFlag("chat.show_replies", true);
}

ChatCompletionResponse ParseChatCompletion(const std::string& body) {
    // With exceptions off, a body that is not JSON yields a discarded value, which must be tested
    // before any other use.
    const json answer = json::parse(body, nullptr, /*allow_exceptions=*/false);
    if (answer.is_discarded())
        throw ChatError(ChatFailure::BadAnswer, "the chat service's answer is not JSON");
    if (!answer.is_object())
        throw ChatError(ChatFailure::BadAnswer, "the chat service's answer is not a JSON object");
    ChatCompletionResponse response;
    const auto choices = answer.find("choices");
    // Missing or null "choices" leaves the optional unset, while an empty list gives a set but
    // empty one, so callers can tell the two apart.
    if (choices == answer.end() || choices->is_null()) return response;
    if (!choices->is_array())
        throw ChatError(ChatFailure::BadAnswer, "\"choices\" in the chat answer is not a list");
    response.choices.emplace();
    for (std::size_t i = 0; i < choices->size(); ++i) {
        const json& choice = (*choices)[i];
        const std::string where = "choice " + std::to_string(i) + " of the chat answer";
        // The checks run in this order because looking up a missing key with [] on a constant JSON
        // value is undefined.
        if (!choice.is_object() || !choice.contains("message") || !choice["message"].is_object())
            throw ChatError(ChatFailure::BadAnswer, where + " has no message");
        const json& message = choice["message"];
        ChatChoice parsed;
        if (auto role = message.find("role"); role != message.end() && role->is_string())
            parsed.message.role = role->get<std::string>();
        // A message without text (a tool call) reads as empty text.
        if (auto content = message.find("content"); content != message.end()) {
            if (content->is_string()) {
                parsed.message.content = content->get<std::string>();
            } else if (!content->is_null()) {
                throw ChatError(ChatFailure::BadAnswer, where + " has content that is not text");
            }
        }
        response.choices->push_back(std::move(parsed));
    }
    return response;
}

std::string ChatErrorMessage(long status, const std::string& body) {
    const json answer = json::parse(body, nullptr, /*allow_exceptions=*/false);
    // A discarded value is not an object either, so a 503 with an HTML page falls through to "the
    // chat service answered with HTTP status 503".
    if (answer.is_object()) {
        if (auto error = answer.find("error"); error != answer.end() && error->is_object())
            if (auto message = error->find("message");
                message != error->end() && message->is_string() && !message->empty())
                return message->get<std::string>();
    }
    return "the chat service answered with HTTP status " + std::to_string(status);
}

}  // namespace qw::engine

namespace qw {

std::shared_ptr<ChatCompletionClient> CreateChatCompletionClient(
    std::string apiKey, std::optional<std::string> organization) {
    // The key is checked before the factory is asked, so a factory is not called with an empty
    // key.
    if (apiKey.empty())
        return std::make_shared<engine::FailingClient>(ChatFailure::NoKey,
                                                       "no chat API key is set");
    if (const auto& factory = engine::Runtime::Get().services().chatClients)
        return factory(apiKey, organization);
    std::string fault;
    std::string base = engine::OpenAIChatClient::BaseUrlSetting(&fault);
    if (base.empty()) {
        engine::StartupFaults::Report(fault);
        return std::make_shared<engine::FailingClient>(ChatFailure::Unreachable, fault);
    }
    return std::make_shared<engine::OpenAIChatClient>(std::move(apiKey), std::move(organization),
                                                      std::move(base));
}

}  // namespace qw

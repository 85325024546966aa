/*
 * Sends one user message through the chat client and turns what comes back into a ChatOutcome. The
 * first frame creates the client from the key setting. Each request then runs as a coroutine that
 * catches the request's exceptions, logs the result and finally calls the observer, if one was
 * given.
 */
#include "online/ChatGPT.h"

#include <exception>
#include <utility>
#include <vector>

#include "platform/Log.h"

namespace qw {
namespace {
constexpr const char* kModel = "gpt-3.5-turbo";
}

void ChatGPT::OnFirstFrame() {
    openAI = CreateChatCompletionClient(ChatApiKeySetting());
}

void ChatGPT::StartChatGPTRequest(std::string userText) {
    StartChatGPTRequest(std::move(userText), {});
}

void ChatGPT::StartChatGPTRequest(std::string userText, ChatObserver observer) {
    // No one waits for the request; its coroutine keeps this component alive until it ends.
    static_cast<void>(AskChatGPT(std::move(userText), std::move(observer)));
}

Task<> ChatGPT::AskChatGPT(std::string newText, ChatObserver observer) {
    ChatOutcome outcome;
    std::exception_ptr failure;
    try {
        std::vector<ChatMessage> messages{{"user", std::move(newText)}};
        ChatCompletionRequest request{kModel, std::move(messages)};
        Log::Info("Mengirim permintaan ke OpenAI...");
        // Thrown inside the try block, so a request made before the first frame is logged as a
        // failure and the observer still hears of it.
        if (!openAI) throw TaskError("the chat client has not been created yet");
        const ChatCompletionResponse response =
            co_await openAI->CreateChatCompletion(std::move(request));
        if (response.choices && !response.choices->empty()) {
            outcome.reply = response.choices->front().message.content;
            Log::Info("Respon dari OpenAI: " + *outcome.reply);
        } else {
            outcome.noChoices = true;
            Log::Error("Tidak ada pilihan dari respon OpenAI!");
        }
    } catch (const ChatError& e) {
        outcome.failure = e.failure();
        outcome.status = e.status();
        // Just stored here; the message is built and logged once, after the handlers, for both
        // kinds of exception.
        failure = std::current_exception();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        outcome.message = ErrorMessage(failure);
        Log::Error("Terjadi error saat mengirim permintaan: " + outcome.message);
    }
    if (observer) observer(outcome);
}

}  // namespace qw

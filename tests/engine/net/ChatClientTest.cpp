/*
 * Drives the chat character, its panel and the real OpenAIChatClient against a small local HTTP
 * server, and checks the request sent, the words shown and the lines logged. Load points the
 * client at a server and builds the scene; Ask then sends a question through the panel and steps
 * frames until the reply label changes. TakeLog empties the log, so each test reads only the lines
 * written since the last call. The last two tests look at the settings instead, which come from
 * environment variables and report bad values to the shared StartupFaults list.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "EngineTest.h"
#include "TinyHttpServer.h"
#include "engine/net/HttpClient.h"
#include "engine/net/OpenAIChatClient.h"
#include "engine/runtime/Runtime.h"
#include "engine/runtime/StartupFaults.h"
#include "online/ChatGPT.h"
#include "online/ChatView.h"
#include "platform/Scene.h"
#include "platform/Settings.h"

namespace qw::engine {
namespace {

using test::Response;
using test::TinyServer;
// One constant feeds both the environment variable and the searches for a leaked key, so the text
// searched for is the text the client was given.
constexpr const char* kKey = "sk-proj-Ab3_dEf-0123456789xyzXYZ";

// Builds a chat completion body with one choice per string. The index is the array's size before
// the push, so two strings get 0 and 1, and an empty list gives an empty "choices" array rather
// than leaving the field out.
std::string Choices(const std::vector<std::string>& contents) {
    nlohmann::json choices = nlohmann::json::array();
    for (const auto& c : contents)
        choices.push_back({{"index", choices.size()},
                           {"message", {{"role", "assistant"}, {"content", c}}},
                           {"finish_reason", "stop"}});
    return nlohmann::json{{"id", "chatcmpl-1"}, {"object", "chat.completion"}, {"choices", choices}}
        .dump();
}

// Wraps the message in the nested "error" object from which the client is expected to take the
// text it logs.
std::string ErrorBody(const std::string& message) {
    return nlohmann::json{{"error", {{"message", message}, {"type", "invalid_request_error"}}}}
        .dump();
}

// The chat character and its panel's view, with the real client aimed at a local server.
class ChatClientTest : public test::EngineTest {
  protected:
    // The order matters: the factory and the key must be in place before the first frame, when the
    // character makes its client. A test may call this again to start over with another server.
    void Load(const std::string& baseUrl, long timeoutMs = 2000) {
        Runtime::Get().InstallChatClientFactory(
            [baseUrl, timeoutMs](const std::string& key, const std::optional<std::string>& org) {
                // The address and time limit are captured by value because the factory runs during
                // a later frame and stays installed after Load has returned.
                return std::make_shared<OpenAIChatClient>(key, org, baseUrl, timeoutMs);
            });
        setenv("QUIZWORLD_CHAT_API_KEY", kKey, 1);
        LoadScene([](Scene& scene) {
            auto& chat = scene.CreateObject("ChatGPT").AddComponent<ChatGPT>();
            SceneObject& panel = scene.CreateObject("Panel");
            auto& view = panel.AddComponent<ChatView>();
            // The view is wired by hand here; Ask and Reply find the same objects again by path,
            // so renaming a child breaks them.
            view.chat = chat;
            view.input = panel.CreateChild("Input").AddComponent<InputField>();
            view.questionText = panel.CreateChild("Question").AddComponent<TextLabel>();
            view.replyText = panel.CreateChild("Reply").AddComponent<TextLabel>();
        });
        Frames(1);  // the chat character makes its client with the key
        unsetenv("QUIZWORLD_CHAT_API_KEY");
        // Drops whatever was logged while the scene started, so that tests can count exactly the
        // lines of one request.
        TakeLog();
    }
    void TearDown() override {
        // The environment belongs to the whole process, so a key left behind by a test that
        // stopped early would reach the tests after it.
        unsetenv("QUIZWORLD_CHAT_API_KEY");
        test::EngineTest::TearDown();
    }
    // Sends `text` through the panel and steps frames until the reply label changes from "…".
    std::string Ask(const std::string& text) {
        At<InputField>("Panel/Input").SetText(text);
        At<ChatView>("Panel").Send();
        // The loop relies on Send having put kWaiting in the label before it returns; with any
        // other text there it would end at once. If no answer comes within 15 s the waiting text
        // is returned, and the caller's comparison fails instead of the test hanging.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (Reply() == ChatView::kWaiting && std::chrono::steady_clock::now() < giveUp) {
            HttpClient::Get().WaitForActivity(20);
            Frames(1);
        }
        return Reply();
    }
    std::string Reply() { return At<TextLabel>("Panel/Reply").text(); }
};

TEST_F(ChatClientTest, PostsOneUserMessageWithTheBearerKeyAndReadsTheFirstChoice) {
    // The handler runs on the server's side while this thread steps frames, so both take the mutex
    // before touching the list.
    std::mutex mutex;
    std::vector<std::string> requests;
    TinyServer server([&](const std::string& request) {
        std::lock_guard lock(mutex);
        requests.push_back(request);
        return Response(200, Choices({"Four.", "4"}));
    });
    // The base address ends in a slash on purpose: the request line checked below has a single
    // slash before v1, so the client must not double it.
    Load(server.Url("/"));
    EXPECT_EQ(Ask("What is 2 + 2?"), "Four.");
    std::lock_guard lock(mutex);
    ASSERT_EQ(requests.size(), 1u);
    const std::string& seen = requests[0];
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test.
    EXPECT_EQ(seen.rfind("POST /v1/chat/completions HTTP/1.1\r\n", 0), 0u) << seen;
    EXPECT_NE(seen.find(std::string("\r\nAuthorization: Bearer ") + kKey + "\r\n"),
              std::string::npos);
    EXPECT_NE(seen.find("\r\nContent-Type: application/json\r\n"), std::string::npos);
    EXPECT_EQ(seen.find("OpenAI-Organization"), std::string::npos);
    // The body starts 4 characters after the start of the blank line's "\r\n\r\n". Comparing
    // parsed JSON ignores spacing and key order, but an extra or missing field still fails.
    EXPECT_EQ(nlohmann::json::parse(seen.substr(seen.find("\r\n\r\n") + 4)),
              (nlohmann::json{{"model", "gpt-3.5-turbo"},
                              {"messages", {{{"role", "user"}, {"content", "What is 2 + 2?"}}}}}));
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"info: Mengirim permintaan ke OpenAI...",
                                                   "info: Respon dari OpenAI: Four."}));
}

// Every answer the service can give ends in one log line, and none of them shows the key.
TEST_F(ChatClientTest, EachAnswerEndsInItsLogLineAndTheViewsWords) {
    // Both `line` and `shown` are compared whole: `line` with the second log line, `shown` with
    // the reply label.
    struct Case {
        const char* name;
        std::string response;
        std::string line;
        std::string shown;
    };
    const std::string failed = "error: Terjadi error saat mengirim permintaan: ";
    // An empty list and a missing "choices" count as no answer, while a value of the wrong type
    // counts as unreadable. In the 401 row the service repeats the key, and the expected line has
    // "[the API key]" in its place with the full stop after it kept.
    const Case cases[] = {
        {"success", Response(200, Choices({"Salt from rocks."})),
         "info: Respon dari OpenAI: Salt from rocks.", "Salt from rocks."},
        {"empty choices", Response(200, Choices({})),
         "error: Tidak ada pilihan dari respon OpenAI!",
         "The chat robot gave no answer. Try asking again."},
        {"no choices", Response(200, R"({"id":"x"})"),
         "error: Tidak ada pilihan dari respon OpenAI!",
         "The chat robot gave no answer. Try asking again."},
        {"401 naming the key",
         Response(401, ErrorBody(std::string("Incorrect API key provided: ") + kKey + ".")),
         failed + "Incorrect API key provided: [the API key].",
         "The chat service did not accept this device's key."},
        {"429", Response(429, ErrorBody("Rate limit reached for gpt-3.5-turbo")),
         failed + "Rate limit reached for gpt-3.5-turbo",
         "The chat service is busy. Try again in a moment."},
        {"500 without JSON", Response(500, "<html>oops</html>", "Content-Type: text/html\r\n"),
         failed + "the chat service answered with HTTP status 500",
         "The chat service could not answer (error 500). Try again later."},
        {"bad JSON", Response(200, "{\"choices\": ["),
         failed + "the chat service's answer is not JSON",
         "The chat service's answer could not be read. Try again."},
        {"choices not a list", Response(200, R"({"choices": {"a": 1}})"),
         failed + "\"choices\" in the chat answer is not a list",
         "The chat service's answer could not be read. Try again."},
        {"choice without a message", Response(200, R"({"choices": [{"index": 0}]})"),
         failed + "choice 0 of the chat answer has no message",
         "The chat service's answer could not be read. Try again."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets its own server and a freshly loaded scene, so no reply or client carries
        // over from the row before.
        TinyServer server([&](const std::string&) { return c.response; });
        Load(server.Url(""));
        EXPECT_EQ(Ask("Why is the sea salty?"), c.shown);
        const auto log = TakeLog();
        // This stops the test when the count is wrong, because log[1] is read next. The first line
        // announces the request and the second gives its outcome.
        ASSERT_EQ(log.size(), 2u);
        EXPECT_EQ(log[1], c.line);
        for (const auto& line : log) EXPECT_EQ(line.find(kKey), std::string::npos) << line;
    }
}

TEST_F(ChatClientTest, ASlowServiceTimesOutAndAnAbsentOneIsUnreachable) {
    {
        // The server sleeps 1000 ms against a limit of 300 ms. Keep a wide gap between the two, or
        // "late" could arrive in time on a slow machine.
        TinyServer server([](const std::string&) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1000));
            return Response(200, Choices({"late"}));
        });
        Load(server.Url(""), 300);
        EXPECT_EQ(Ask("Hi"), "The chat service took too long to answer. Try again.");
        const auto log = TakeLog();
        ASSERT_EQ(log.size(), 2u);
        EXPECT_EQ(log[1].rfind("error: Terjadi error saat mengirim permintaan: ", 0), 0u) << log[1];
        EXPECT_EQ(log[1].find(kKey), std::string::npos);
    }
    std::string closedPort;
    {
        // This server exists only to learn a port number. Leaving the block destroys it, so the
        // later connection finds nobody listening.
        TinyServer server([](const std::string&) { return std::string(); });
        closedPort = server.Url("");
    }
    Load(closedPort);
    EXPECT_EQ(Ask("Hi"), "The chat service cannot be reached. Check the connection and try again.");
    // The view names neither the key nor the address.
    EXPECT_EQ(Reply().find("127.0.0.1"), std::string::npos);
}

TEST_F(ChatClientTest, TheBaseAddressIsASetting) {
    struct Case {
        const char* value;
        std::string base;
        bool fault;
    };
    // An unset variable gives the public default. An address with another scheme, or with none,
    // gives an empty base and a fault text.
    const Case cases[] = {{nullptr, "https://api.openai.com", false},
                          {"http://127.0.0.1:9", "http://127.0.0.1:9", false},
                          {"ftp://example.test", "", true},
                          {"api.openai.com", "", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "unset");
        if (c.value) {
            setenv("QUIZWORLD_CHAT_BASE_URL", c.value, 1);
        } else {
            unsetenv("QUIZWORLD_CHAT_BASE_URL");
        }
        std::string fault;
        EXPECT_EQ(OpenAIChatClient::BaseUrlSetting(&fault), c.base);
        EXPECT_EQ(!fault.empty(), c.fault);
    }
    // A bad address sends nothing: every request fails with the fault, reported once.
    setenv("QUIZWORLD_CHAT_BASE_URL", "api.openai.com", 1);
    setenv("QUIZWORLD_CHAT_API_KEY", kKey, 1);
    // The list of faults is shared, so it is emptied first to make the count below cover only this
    // scene.
    StartupFaults::Clear();
    LoadScene([](Scene& scene) { scene.CreateObject("ChatGPT").AddComponent<ChatGPT>(); });
    // The client reads its settings in this frame, so the variables may be unset only afterwards.
    Frames(1);
    unsetenv("QUIZWORLD_CHAT_BASE_URL");
    unsetenv("QUIZWORLD_CHAT_API_KEY");
    EXPECT_EQ(StartupFaults::All().size(), 1u);
    TakeLog();
    // There is no panel in this scene, so the request is made on the character directly and the
    // outcome is read from the log.
    At<ChatGPT>("ChatGPT").StartChatGPTRequest("Hi");
    Frames(2);
    const auto log = TakeLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_NE(log[1].find("chat.base_url"), std::string::npos);
}

// Bad chat settings are start-up faults, each said once however often the chat reads them.
TEST_F(ChatClientTest, TheChatSettingsAreCheckedAtStartUp) {
    setenv("QUIZWORLD_CHAT_BASE_URL", "api.openai.com", 1);
    setenv("QUIZWORLD_CHAT_SHOW_REPLIES", "sometimes", 1);
    StartupFaults::Clear();
    CheckChatSettings();
    CheckChatSettings();
    // This reads the bad flag once more by another route; the count must still be 2, one fault for
    // each setting.
    Settings::GetFlag("chat.show_replies", true);
    unsetenv("QUIZWORLD_CHAT_BASE_URL");
    unsetenv("QUIZWORLD_CHAT_SHOW_REPLIES");
    ASSERT_EQ(StartupFaults::All().size(), 2u);
    EXPECT_NE(StartupFaults::All()[0].find("chat.base_url"), std::string::npos);
    EXPECT_NE(StartupFaults::All()[1].find("chat.show_replies = \"sometimes\""), std::string::npos);
    // With both variables unset and the list emptied, a further check must add nothing, so the
    // defaults themselves count as valid.
    StartupFaults::Clear();
    CheckChatSettings();
    EXPECT_TRUE(StartupFaults::All().empty());
}

}  // namespace
}  // namespace qw::engine

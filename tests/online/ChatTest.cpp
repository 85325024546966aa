/*
 * Tests the chat from the typed text to the shown reply, with a fake client in place of the real
 * transport. ChatGPT sends each text as a request and logs the outcome, while ChatView passes on
 * what is typed, shows the question with a waiting mark and then shows a wrapped, scrollable
 * reply. The fake keeps every request open until a test answers or fails it by index, so a test
 * decides when and in what order answers arrive. Settings come from environment variables, which a
 * test sets before it calls Load and the fixture restores afterwards.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "EngineTest.h"
#include "engine/runtime/Runtime.h"
#include "engine/runtime/StartupFaults.h"
#include "online/ChatGPT.h"
#include "online/ChatView.h"
#include "platform/Scene.h"

namespace qw::test {
namespace {

// A chat client whose answers the test hands out, one request at a time.
class FakeChatClient final : public ChatCompletionClient {
  public:
    // What was asked, together with the open end of the task that the caller is waiting on.
    struct Request {
        ChatCompletionRequest request;
        TaskSource<ChatCompletionResponse> answer;
    };
    // Records the request with a fresh task source and returns its task, which stays pending until
    // Reply or Fail is called with the same index. Indices follow the order of sending. Another
    // send may move the vector's elements, so keep an index and not a reference across sends.
    Task<ChatCompletionResponse> CreateChatCompletion(ChatCompletionRequest request) override {
        requests.push_back({std::move(request), {}});
        return requests.back().answer.GetTask();
    }
    void Reply(std::size_t i, std::vector<std::string> contents) {
        ChatCompletionResponse response;
        // The list is created even when contents is empty, so Reply(i, {}) means an answer with an
        // empty list of choices. An answer without any list has to be set on the task source
        // directly.
        response.choices.emplace();
        for (auto& c : contents) response.choices->push_back({{"assistant", std::move(c)}});
        // at() throws for an index that was never sent, so a request that is missing fails the
        // test instead of touching memory past the end.
        requests.at(i).answer.SetResult(std::move(response));
    }
    // A status of 0 stands for a failure that came without an answer code from the service. The
    // error travels through the task as an exception, so it surfaces where the caller waits for
    // the result.
    void Fail(std::size_t i, ChatFailure failure, const std::string& message, int status = 0) {
        requests.at(i).answer.SetError(
            std::make_exception_ptr(ChatError(failure, message, status)));
    }
    std::vector<Request> requests;
};

// Environment variables a case sets, put back afterwards.
class ScopedEnvironment {
  public:
    // Saves the current value before each change, also when the same name is set again; a null
    // value removes the variable. The old text is copied into a string because the pointer from
    // getenv may not survive the setenv that follows.
    void Set(const char* name, const char* value) {
        if (const char* old = std::getenv(name)) {
            saved_.push_back({name, std::string(old)});
        } else {
            saved_.push_back({name, std::nullopt});
        }
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    // Goes backwards so that the oldest value wins. If a variable held "x" and was set to "1" and
    // then "2", the saved values are "x" and "1"; undoing them in reverse ends with "x", while
    // going forwards would leave "1".
    ~ScopedEnvironment() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second) {
                setenv(it->first.c_str(), it->second->c_str(), 1);
            } else {
                unsetenv(it->first.c_str());
            }
        }
    }

  private:
    // An empty optional means the variable was not set at all, which is restored differently from
    // one that was set to an empty text.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// The chat character with its panel: the field, the send control's view and its two labels.
class ChatTest : public EngineTest {
  protected:
    // The two variables set to null shield the tests from whatever the machine running them has
    // configured. The factory hands out the same fake each time and records its arguments; it
    // captures the fixture, so it may be called only while the fixture lives.
    void SetUp() override {
        EngineTest::SetUp();
        environment.Set("QUIZWORLD_CHAT_API_KEY", "sk-test-key-0123456789");
        environment.Set("QUIZWORLD_CHAT_SHOW_REPLIES", nullptr);
        environment.Set("OPENAI_API_KEY", nullptr);
        engine::Runtime::Get().InstallChatClientFactory(
            [this](const std::string& key, const std::optional<std::string>& organization) {
                keys.push_back(key);
                organizations.push_back(organization);
                return client;
            });
    }
    // Settings have to be in place before this call. The view's fields are wired by hand and the
    // scroll buttons bound to its methods, so that pressing a button in a test takes the same path
    // as in the game. The frame lets both components start, and their log lines are then dropped.
    void Load() {
        LoadScene([](Scene& scene) {
            auto& chat = scene.CreateObject("ChatGPT").AddComponent<ChatGPT>();
            SceneObject& panel = scene.CreateObject("ChatShopCanvas");
            auto& view = panel.AddComponent<ChatView>();
            view.chat = chat;
            view.input = panel.CreateChild("ChatInput").AddComponent<InputField>();
            SceneObject& conversation = panel.CreateChild("Conversation");
            view.conversation = conversation;
            view.questionText = conversation.CreateChild("Question").AddComponent<TextLabel>();
            view.replyText = conversation.CreateChild("Reply").AddComponent<TextLabel>();
            view.scrollUpButton = conversation.CreateChild("Up").AddComponent<Button>();
            view.scrollDownButton = conversation.CreateChild("Down").AddComponent<Button>();
            view.scrollUpButton->AddListener(view.Bind(&ChatView::ScrollUp));
            view.scrollDownButton->AddListener(view.Bind(&ChatView::ScrollDown));
        });
        Frames(1);
        TakeLog();
    }
    // Both components are looked up again on each call, so the fixture holds no reference into a
    // scene that may have been replaced.
    ChatGPT& chat() { return At<ChatGPT>("ChatGPT"); }
    ChatView& view() { return At<ChatView>("ChatShopCanvas"); }
    std::string question() { return At<TextLabel>("ChatShopCanvas/Conversation/Question").text(); }
    std::string reply() { return At<TextLabel>("ChatShopCanvas/Conversation/Reply").text(); }
    // A small reply box, so short replies already need scrolling.
    void NarrowReplyBox() {
        // Lines of 20 characters, three at a time. The tests call this before they send anything,
        // so the reply is laid out for the small box from the start.
        view().replyColumns = 20;
        view().replyLines = 3;
    }
    // Takes the player's way through the input field and the view, while tests of ChatGPT alone
    // call StartChatGPTRequest.
    void SendTyped(const std::string& text) {
        At<InputField>("ChatShopCanvas/ChatInput").SetText(text);
        view().Send();
    }

    ScopedEnvironment environment;
    // Shared with the chat component and owned here as well, so requests can still be answered
    // after the scene is gone.
    std::shared_ptr<FakeChatClient> client = std::make_shared<FakeChatClient>();
    std::vector<std::string> keys;
    std::vector<std::optional<std::string>> organizations;
};

TEST_F(ChatTest, TheClientIsCreatedOnceWithTheKeySettingAndNoOrganisation) {
    Load();
    // The one-element list proves both the key and that the factory was called just once.
    EXPECT_EQ(keys, std::vector<std::string>{"sk-test-key-0123456789"});
    EXPECT_EQ(organizations, std::vector<std::optional<std::string>>{std::nullopt});
    EXPECT_EQ(chat().openAI, client);
}

TEST_F(ChatTest, TheKeyComesFromTheSettingElseFromOpenAiApiKey) {
    struct Case {
        const char* setting;
        const char* openAi;
        std::string key;
    };
    // The setting goes first, an empty setting counts as none, and with neither variable set the
    // key is an empty text.
    const Case cases[] = {{"sk-setting", "sk-env", "sk-setting"},
                          {nullptr, "sk-env", "sk-env"},
                          {"", "sk-env", "sk-env"},
                          {nullptr, nullptr, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        environment.Set("QUIZWORLD_CHAT_API_KEY", c.setting);
        environment.Set("OPENAI_API_KEY", c.openAi);
        EXPECT_EQ(ChatApiKeySetting(), c.key);
    }
}

TEST_F(ChatTest, EachTextIsOneUserMessageSentAsItIs) {
    Load();
    const std::string texts[] = {"What is 2 + 2?", "", "  spaced  ", "<b>mark-up</b>"};
    // All four are sent without a frame in between and are already recorded below, so sending does
    // not wait for an update or for an earlier answer. The empty text is sent too.
    for (const std::string& text : texts) chat().StartChatGPTRequest(text);
    ASSERT_EQ(client->requests.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(texts[i]);
        const ChatCompletionRequest& request = client->requests[i].request;
        EXPECT_EQ(request.model, "gpt-3.5-turbo");
        ASSERT_EQ(request.messages.size(), 1u);  // no history of the earlier texts
        EXPECT_EQ(request.messages[0].role, "user");
        EXPECT_EQ(request.messages[0].content, texts[i]);
    }
    EXPECT_EQ(TakeLog(), std::vector<std::string>(4, "info: Mengirim permintaan ke OpenAI..."));
}

TEST_F(ChatTest, TheFirstChoiceIsLoggedAndAnAnswerWithoutChoicesIsAnError) {
    struct Case {
        const char* name;
        std::optional<std::vector<std::string>> choices;
        std::string line;
    };
    const Case cases[] = {
        {"one choice", std::vector<std::string>{"Four."}, "info: Respon dari OpenAI: Four."},
        {"several choices", std::vector<std::string>{"First", "Second", "Third"},
         "info: Respon dari OpenAI: First"},
        {"an empty reply", std::vector<std::string>{""}, "info: Respon dari OpenAI: "},
        {"no choices", std::vector<std::string>{}, "error: Tidak ada pilihan dari respon OpenAI!"},
        {"choices absent", std::nullopt, "error: Tidak ada pilihan dari respon OpenAI!"},
    };
    Load();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        chat().StartChatGPTRequest("Hi");
        // Lets the request get under way, after which its "sending" line is dropped so that only
        // the outcome is left to compare.
        Frames(1);
        TakeLog();
        if (c.choices) {
            client->Reply(client->requests.size() - 1, *c.choices);
        } else {
            // Leaves the list of choices absent, which Reply cannot do because it always creates
            // one.
            client->requests.back().answer.SetResult(ChatCompletionResponse{});
        }
        Frames(2);
        EXPECT_EQ(TakeLog(), std::vector<std::string>{c.line});
    }
}

TEST_F(ChatTest, AFailureIsLoggedWithItsMessage) {
    Load();
    chat().StartChatGPTRequest("Hi");
    TakeLog();
    client->Fail(0, ChatFailure::Refused, "Rate limit reached", 429);
    Frames(2);
    // The line carries the message alone; the status 429 does not appear in it.
    EXPECT_EQ(TakeLog(), std::vector<std::string>{
                             "error: Terjadi error saat mengirim permintaan: Rate limit reached"});
}

// The missing key shows up when a request is made and not while the scene loads. The sending line
// is still logged first, and then the request fails like any other, without reaching a client.
TEST_F(ChatTest, WithoutAKeyNothingIsSentAndTheRequestFails) {
    environment.Set("QUIZWORLD_CHAT_API_KEY", nullptr);
    Load();
    EXPECT_TRUE(keys.empty());  // no client of the transport was made
    chat().StartChatGPTRequest("Hi");
    Frames(2);
    EXPECT_TRUE(client->requests.empty());
    EXPECT_EQ(TakeLog(),
              (std::vector<std::string>{
                  "info: Mengirim permintaan ke OpenAI...",
                  "error: Terjadi error saat mengirim permintaan: no chat API key is set"}));
}

TEST_F(ChatTest, TwoTextsAreIndependentAndLoggedInTheOrderTheirAnswersArrive) {
    Load();
    chat().StartChatGPTRequest("first");
    chat().StartChatGPTRequest("second");
    TakeLog();
    // Answers the newer request first; the log must follow the order of arrival and not that of
    // sending.
    client->Reply(1, {"answer to the second"});
    Frames(2);
    client->Reply(0, {"answer to the first"});
    Frames(2);
    EXPECT_EQ(TakeLog(),
              (std::vector<std::string>{"info: Respon dari OpenAI: answer to the second",
                                        "info: Respon dari OpenAI: answer to the first"}));
}

TEST_F(ChatTest, TheViewShowsTheQuestionThenTheReplyAsPlainText) {
    Load();
    SendTyped("Why is the sea <color=red>salty</color>?");
    EXPECT_EQ(At<InputField>("ChatShopCanvas/ChatInput").text(), "");
    // The plain text still contains the tags, so what the player typed is shown as text and does
    // not colour the label. The request below carries the same characters unchanged.
    EXPECT_EQ(At<TextLabel>("ChatShopCanvas/Conversation/Question").PlainText(),
              "Why is the sea <color=red>salty</color>?");
    // The waiting mark that stands in the reply label until an answer or a failure arrives.
    EXPECT_EQ(reply(), "\xE2\x80\xA6");
    ASSERT_EQ(client->requests.size(), 1u);
    EXPECT_EQ(client->requests[0].request.messages[0].content,
              "Why is the sea <color=red>salty</color>?");
    client->Reply(0, {"Salt from <color=blue>rocks</color>."});
    Frames(2);
    const auto runs = At<TextLabel>("ChatShopCanvas/Conversation/Reply").Runs();
    // A tag taken as mark-up would split the text into several runs; a single run with the tags in
    // it shows that the reply is displayed literally.
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].text, "Salt from <color=blue>rocks</color>.");
    EXPECT_EQ(TakeLog().back(), "info: Respon dari OpenAI: Salt from <color=blue>rocks</color>.");
}

TEST_F(ChatTest, TheViewPutsFailuresInItsOwnWords) {
    struct Case {
        ChatFailure failure;
        int status;
        std::string shown;
    };
    // The view chooses its words by the kind of failure and, for a refusal, by the status: 401 and
    // 429 have their own sentences, and any other status such as 500 is named in a general one.
    const Case cases[] = {
        {ChatFailure::Unreachable, 0,
         "The chat service cannot be reached. Check the connection and try again."},
        {ChatFailure::TimedOut, 0, "The chat service took too long to answer. Try again."},
        {ChatFailure::Refused, 401, "The chat service did not accept this device's key."},
        {ChatFailure::Refused, 429, "The chat service is busy. Try again in a moment."},
        {ChatFailure::Refused, 500,
         "The chat service could not answer (error 500). Try again later."},
        {ChatFailure::BadAnswer, 0, "The chat service's answer could not be read. Try again."},
    };
    Load();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        SendTyped("Hi");
        // The same service message goes with every case, and none of the expected texts contains
        // it, so details such as an address stay out of the player's sight.
        client->Fail(client->requests.size() - 1, c.failure,
                     "Incorrect API key provided at https://api.example.test", c.status);
        Frames(2);
        EXPECT_EQ(reply(), c.shown);
    }
    SendTyped("Hi");
    // An answer that arrives but has no choices is no failure of the service, and the view has a
    // separate sentence for it.
    client->Reply(client->requests.size() - 1, {});
    Frames(2);
    EXPECT_EQ(reply(), "The chat robot gave no answer. Try asking again.");
}

TEST_F(ChatTest, WithoutAKeyTheViewSaysTheChatIsNotSetUp) {
    environment.Set("QUIZWORLD_CHAT_API_KEY", nullptr);
    Load();
    SendTyped("Hi");
    Frames(2);
    EXPECT_EQ(reply(), "The chat is not set up on this device yet.");
}

TEST_F(ChatTest, AnOlderReplyDoesNotReplaceTheNewerQuestionsWait) {
    Load();
    SendTyped("first");
    SendTyped("second");
    EXPECT_EQ(question(), "second");
    // The answer to the replaced question arrives first. The view must see that it belongs to an
    // older request and keep the waiting mark until the second answer is in.
    client->Reply(0, {"answer to the first"});
    Frames(2);
    EXPECT_EQ(reply(), "\xE2\x80\xA6");
    client->Reply(1, {"answer to the second"});
    Frames(2);
    EXPECT_EQ(reply(), "answer to the second");
    // Both still reached the log, as the chat character writes every answer.
    const auto log = TakeLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), "info: Respon dari OpenAI: answer to the first"),
              1);
}

// Needs no scene, as the wrapping depends only on the text and the width.
TEST(ChatViewWrap, LinesBreakAtSpacesAndCutWordsLongerThanALine) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    // With a width of 8, "one two" takes 7 and "three" no longer fits beside it, nor "four" beside
    // "three". A word of 11 letters is cut after 8, and its rest "ijk" shares a line with "xy". A
    // line break in the text is kept, so two in a row give an empty line, and the spaces at a wrap
    // are dropped. An empty text still gives one line.
    const Case cases[] = {
        {"", {""}},
        {"short", {"short"}},
        {"one two three four", {"one two", "three", "four"}},
        {"abcdefghijk xy", {"abcdefgh", "ijk xy"}},
        {"first\n\nthird  line", {"first", "", "third", "line"}},
        // Characters, not bytes: eight "é" fill a line of eight.
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",
         {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", "\xC3\xA9"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ChatView::WrapLines(c.text, 8), c.lines);
    }
}

TEST_F(ChatTest, ALongReplyScrollsToItsLastLineAndBack) {
    Load();
    NarrowReplyBox();
    SendTyped("Tell me about the sea");
    std::string answer;
    for (int i = 1; i <= 10; ++i) answer += "line " + std::to_string(i) + " of <b>ten ";
    client->Reply(0, {answer});
    Frames(2);
    auto& up = At<Button>("ChatShopCanvas/Conversation/Up");
    auto& down = At<Button>("ChatShopCanvas/Conversation/Down");
    ASSERT_EQ(view().ReplyLineCount(), 10u);
    EXPECT_EQ(At<TextLabel>("ChatShopCanvas/Conversation/Reply").PlainText(),
              "line 1 of <b>ten\nline 2 of <b>ten\nline 3 of <b>ten");
    EXPECT_FALSE(up.interactable());
    EXPECT_TRUE(down.interactable());
    // Two lines a press (a box of three less one), stopping where the last line is at the bottom.
    const std::size_t firstLines[] = {2, 4, 6, 7, 7};
    for (std::size_t expected : firstLines) {
        down.Press();
        Frames(1);
        EXPECT_EQ(view().FirstReplyLine(), expected);
    }
    EXPECT_EQ(At<TextLabel>("ChatShopCanvas/Conversation/Reply").PlainText(),
              "line 8 of <b>ten\nline 9 of <b>ten\nline 10 of <b>ten");
    EXPECT_FALSE(down.interactable());
    EXPECT_TRUE(up.interactable());
    view().ScrollUp();
    EXPECT_EQ(view().FirstReplyLine(), 5u);
    // From 5 the presses lead to 3, 1 and 0; the last step is cut short at the top.
    for (int i = 0; i < 3; ++i) view().ScrollUp();
    EXPECT_EQ(view().FirstReplyLine(), 0u);
    EXPECT_FALSE(up.interactable());
}

TEST_F(ChatTest, ANewSendShowsTheNewestExchangeFromItsStart) {
    Load();
    NarrowReplyBox();
    SendTyped("long one");
    // Four words of four letters with their spaces take 19 of the 20 columns, so 14 words make
    // four lines. That leaves one line to scroll, enough to be away from the start when the next
    // question is sent.
    client->Reply(0, {"aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kkkk llll mmmm nnnn"});
    Frames(2);
    view().ScrollDown();
    view().ScrollDown();
    ASSERT_GT(view().FirstReplyLine(), 0u);
    SendTyped("short one");
    EXPECT_EQ(question(), "short one");
    EXPECT_EQ(reply(), "\xE2\x80\xA6");
    // Sending starts the view over: the old offset would point past the waiting mark, which is a
    // single line, and there is nothing to scroll to.
    EXPECT_EQ(view().FirstReplyLine(), 0u);
    EXPECT_FALSE(At<Button>("ChatShopCanvas/Conversation/Down").interactable());
    client->Reply(1, {"A second, much longer answer that needs the box to scroll once more."});
    Frames(2);
    EXPECT_EQ(view().FirstReplyLine(), 0u);
    // The reply breaks at "longer" because "A second, much longer" has 21 characters. A fourth
    // line, "scroll once more.", is left below the box, so the down button becomes usable.
    EXPECT_EQ(reply(), "A second, much\nlonger answer that\nneeds the box to");
    EXPECT_TRUE(At<Button>("ChatShopCanvas/Conversation/Down").interactable());
}

TEST_F(ChatTest, TheShowRepliesSettingTurnsTheViewOff) {
    environment.Set("QUIZWORLD_CHAT_SHOW_REPLIES", "off");
    Load();
    EXPECT_FALSE(view().showReplies());
    // The whole conversation part is switched off, but the input field is outside it and keeps
    // working, so a question is still sent and its answer still logged.
    EXPECT_FALSE(Object("ChatShopCanvas/Conversation").activeSelf());
    SendTyped("Hi");
    ASSERT_EQ(client->requests.size(), 1u);
    client->Reply(0, {"Hello"});
    Frames(2);
    EXPECT_EQ(reply(), "");
    EXPECT_EQ(TakeLog().back(), "info: Respon dari OpenAI: Hello");
}

TEST_F(ChatTest, ABadShowRepliesValueIsASettingsFaultAndRepliesStayOn) {
    environment.Set("QUIZWORLD_CHAT_SHOW_REPLIES", "maybe");
    Load();
    EXPECT_TRUE(view().showReplies());
    ASSERT_EQ(engine::StartupFaults::All().size(), 1u);
    // The fault names the setting and the value that was not understood, so it can be found and
    // corrected; the view falls back to showing replies.
    EXPECT_NE(engine::StartupFaults::All()[0].find("chat.show_replies = \"maybe\""),
              std::string::npos);
}

TEST_F(ChatTest, ARequestInFlightEndsAfterTheSceneIsGone) {
    Load();
    SendTyped("Hi");
    // Replaces the scene while the request is open, so the chat character and its view are gone
    // when the answer comes. The answer must still be logged, without either of them being
    // touched.
    LoadScene([](Scene& scene) { scene.CreateObject("Empty"); }, "Other");
    client->Reply(0, {"late"});
    Frames(2);
    EXPECT_EQ(TakeLog().back(), "info: Respon dari OpenAI: late");
}

}  // namespace
}  // namespace qw::test

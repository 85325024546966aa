#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "../quiz/QuizSceneFixture.h"
#include "economy/ShopButton.h"
#include "engine/runtime/Runtime.h"
#include "online/ChatGPT.h"
#include "online/ChatView.h"
#include "online/LeaderboardManager.h"
#include "online/TeksInput.h"
#include "platform/UiMetrics.h"

namespace qw::test {
namespace {

class IslandOnlineTest : public QuizSceneTest {
  protected:
    // The teacher's prompt with its buttons, as the player finds it in her volume with the quiz
    // closed.
    void ShowTeachersButtons() {
        Object(kQuizPanel).SetActive(false);
        Object("Canvas/TeacherPrompt").SetActive(true);
        Object("Canvas/TeacherPrompt/Leaderboards").SetActive(true);
    }
    // The island whose chat answers each text at once with "You asked: " and the text.
    void LoadIslandWithAnEchoingChat() {
        class EchoClient final : public ChatCompletionClient {
          public:
            Task<ChatCompletionResponse> CreateChatCompletion(ChatCompletionRequest r) override {
                TaskSource<ChatCompletionResponse> source;
                source.SetResult(ChatCompletionResponse{std::vector<ChatChoice>{
                    {{"assistant", "You asked: " + r.messages[0].content}}}});
                return source.GetTask();
            }
        };
        setenv("QUIZWORLD_CHAT_API_KEY", "sk-island-test", 1);
        engine::Runtime::Get().InstallChatClientFactory(
            [](const std::string&, const std::optional<std::string>&) {
                return std::make_shared<EchoClient>();
            });
        LoadIsland();
        unsetenv("QUIZWORLD_CHAT_API_KEY");
    }
    // Opens the chat panel, types `text` and sends it; the answer is shown.
    void Ask(const std::string& text) {
        At<ShopButton>("Shop").OnbuttonChatClick();
        Step();
        At<InputField>("Canvas/ChatShopCanvas/ChatInput").Type(text);
        Press("Canvas/ChatShopCanvas/SendButton");
        Step(2);
    }
    // The rows' name labels of a leaderboard panel, as plain text.
    std::vector<std::string> Names(const std::string& panel) {
        std::vector<std::string> names;
        for (int r = 1; r <= 5; ++r)
            names.push_back(
                At<TextLabel>("Canvas/" + panel + "/Rows/Row" + std::to_string(r) + "/Name")
                    .PlainText());
        return names;
    }
};

TEST_F(IslandOnlineTest, TheDocumentedPathsHoldTheirObjects) {
    LoadIsland();
    EXPECT_NE(Object("NameScreen").GetComponent<TeksInput>(), nullptr);
    EXPECT_NE(Object("ChatGPT").GetComponent<ChatGPT>(), nullptr);
    EXPECT_NE(Object("Canvas/ChatShopCanvas").GetComponent<ChatView>(), nullptr);
    for (const char* path :
         {"Canvas/InputNama/InputField", "Canvas/InputNama/ConfirmButton",
          "Canvas/InputNama/DisplayText", "Canvas/InputNama/ResultText", "Canvas/PlayerName",
          "Canvas/Leaderboard/Rows/Row5/Score", "Canvas/Leaderboard2/RankText",
          "Canvas/Leaderboard3/MyScore", "Canvas/Leaderboard/PreviousButton",
          "Canvas/Leaderboard/NextButton", "Canvas/Leaderboard/CloseButton",
          "Canvas/ChatShopCanvas/Conversation/QuestionText",
          "Canvas/ChatShopCanvas/Conversation/ReplyText", "Canvas/ChatShopCanvas/ChatInput",
          "Canvas/ChatShopCanvas/SendButton"})
        EXPECT_TRUE(Exists(path)) << path;
}

TEST_F(IslandOnlineTest, ANewPlayerRegistersANameThatTheHudShowsAndARestartKeeps) {
    AsNewPlayer();
    LoadIsland();
    Step(4);
    ASSERT_TRUE(Shown("Canvas/InputNama"));
    // The guide's introduction comes first: until it has ended the name takes no input.
    ASSERT_TRUE(Shown("Canvas/UIDialog"));
    EXPECT_FALSE(At<InputField>("Canvas/InputNama/InputField").Type("Budi"));
    Press("Canvas/InputNama/ConfirmButton");
    EXPECT_EQ(Text("Canvas/InputNama/ResultText"), "4 to 8 letters, no spaces");
    FinishIntroduction();
    EXPECT_FALSE(Shown("Canvas/UIDialog"));
    EXPECT_TRUE(At<InputField>("Canvas/InputNama/InputField").Type("Andi"));
    Step();
    Press("Canvas/InputNama/ConfirmButton");
    Step(4);
    EXPECT_FALSE(Shown("Canvas/InputNama"));
    EXPECT_EQ(Text("Canvas/PlayerName"), "Andi");
    EXPECT_EQ(Text("Canvas/InputNama/ResultText"), "Login Successful");
    EXPECT_EQ(online->playerName, "Andi");
    LoadIsland();
    Step(4);
    EXPECT_FALSE(Shown("Canvas/InputNama"));
    EXPECT_EQ(Text("Canvas/PlayerName"), "Andi");
}

// The pause panel shows the registered name, and its reset control asks for a new one.
TEST_F(IslandOnlineTest, ThePausePanelShowsTheNameAndItsResetAsksAgain) {
    store().SetString("SavedName", "Andi");
    LoadIsland();
    Step(4);
    FinishIntroduction();
    const std::string settings = "Canvas/PausePanel/PausePage/NameSettings";
    Press("Canvas/PauseButton");
    EXPECT_TRUE(Shown(settings));
    EXPECT_EQ(Text(settings + "/PlayerNameText"), "Andi");
    Press(settings + "/ResetNameButton");
    EXPECT_FALSE(store().HasKey("SavedName"));
    EXPECT_EQ(Text(settings + "/PlayerNameText"), "");
    EXPECT_EQ(Text("Canvas/PlayerName"), "");
    EXPECT_TRUE(Shown("Canvas/InputNama"));
}

// Each level's button of the teacher opens the panel that shows that level's times: the crossed
// mapping of the character's operations.
TEST_F(IslandOnlineTest, TheTeachersButtonsOpenThePanelOfEachLevel) {
    struct Case {
        const char* button;
        const char* panel;
        const char* board;
        const char* title;
        const char* name;
    };
    const Case cases[] = {
        {"Level1Button", "Leaderboard", "fastest_time", "Level 1: fastest times", "Uno"},
        {"Level2Button", "Leaderboard3", "fastest_time3", "Level 2: fastest times", "Dos"},
        {"Level3Button", "Leaderboard2", "fastest_time2", "Level 3: fastest times", "Tres"},
    };
    for (const Case& c : cases)
        online->scores[c.board] = {{"x", std::string(c.name) + "#1", 0, 42}};
    LoadIsland();
    Step(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        ShowTeachersButtons();
        Press(std::string("Canvas/TeacherPrompt/Leaderboards/") + c.button);
        EXPECT_TRUE(Shown(std::string("Canvas/") + c.panel));
        EXPECT_EQ(Text(std::string("Canvas/") + c.panel + "/Title"), c.title);
        EXPECT_EQ(Names(c.panel)[0], std::string("1       ") + c.name);
        EXPECT_EQ(Text(std::string("Canvas/") + c.panel + "/Rows/Row1/Score"), "42");
        Press(std::string("Canvas/") + c.panel + "/CloseButton");
        EXPECT_FALSE(Shown(std::string("Canvas/") + c.panel));
    }
}

TEST_F(IslandOnlineTest, ThePanelsPageButtonsTurnItsPages) {
    auto& board = online->scores["fastest_time"];
    for (int i = 0; i < 7; ++i)
        board.push_back({"p" + std::to_string(i), "P" + std::to_string(i + 1), i, 10.0 + i});
    LoadIsland();
    Step(2);
    ShowTeachersButtons();
    Press("Canvas/TeacherPrompt/Leaderboards/Level1Button");
    Press("Canvas/Leaderboard/NextButton");
    Step(2);
    EXPECT_EQ(Names("Leaderboard"),
              (std::vector<std::string>{"6       P6", "7       P7", "8. -", "9. -", "10. -"}));
    Press("Canvas/Leaderboard/PreviousButton");
    Step(2);
    EXPECT_EQ(Names("Leaderboard")[0], "1       P1");
}

// A finished level 1 quiz reaches the level 1 panel under the registered name, with the rank.
TEST_F(IslandOnlineTest, AFinishedLevelShowsItsTimeOnItsPanel) {
    online->scores["fastest_time"] = {{"other", "Sari#2", 0, 5}};
    AsNewPlayer();
    LoadIsland(2);
    Step(4);
    FinishIntroduction();
    At<InputField>("Canvas/InputNama/InputField").Type("Andi");
    Press("Canvas/InputNama/ConfirmButton");
    Step(4);
    StartLevel(1);
    Step(40);  // ten seconds of game time, and one more for the answers
    AnswerCorrectly();
    WaitForNextQuestion();
    AnswerCorrectly();
    Step(8);  // the submission, then the next fetches
    ShowTeachersButtons();
    Press("Canvas/TeacherPrompt/Leaderboards/Level1Button");
    EXPECT_EQ(Names("Leaderboard")[0], "1       Sari");
    EXPECT_EQ(Names("Leaderboard")[1], "2       Andi");
    EXPECT_EQ(Text("Canvas/Leaderboard/Rows/Row2/Score"), "11");
    EXPECT_EQ(Text("Canvas/Leaderboard/RankText"), "Your Rank: #2");
    EXPECT_EQ(Text("Canvas/Leaderboard/MyScore"), "11");
}

TEST_F(IslandOnlineTest, TheChatPanelSendsTheTypedTextAndShowsTheReply) {
    LoadIslandWithAnEchoingChat();
    Ask("Why is the sea salty?");
    EXPECT_EQ(Text("Canvas/ChatShopCanvas/Conversation/QuestionText"), "Why is the sea salty?");
    EXPECT_EQ(Text("Canvas/ChatShopCanvas/Conversation/ReplyText"),
              "You asked: Why is the sea salty?");
}

// Headless as in the window, a reply longer than its box is paged by what the box holds in the
// window's fonts, on either screen, and set again when the screen turns: a page is as many lines
// as the box holds, each a line of the box.
TEST_F(IslandOnlineTest, ALongChatReplyPagesByWhatItsBoxHoldsOnEitherScreen) {
    LoadIslandWithAnEchoingChat();
    std::string question;
    for (int i = 0; i < 30; ++i) question += "why is the sea so salty and so deep ";
    Ask(question);
    const SceneObject& reply = Object("Canvas/ChatShopCanvas/Conversation/ReplyText");
    const ChatView& view = At<ChatView>("Canvas/ChatShopCanvas");
    for (const bool portrait : {false, true, false}) {
        SCOPED_TRACE(portrait ? "portrait" : "landscape");
        engine::Runtime::Get().SetUiSurface(portrait ? 720 : 1280, portrait ? 1280 : 720);
        Step();
        const std::optional<TextFit> box = MeasureText(reply, "");
        ASSERT_TRUE(box);
        EXPECT_EQ(view.ShownReplyLines(), box->capacity);
        ASSERT_GT(view.ReplyLineCount(), static_cast<std::size_t>(box->capacity));
        std::istringstream page(Text("Canvas/ChatShopCanvas/Conversation/ReplyText"));
        int lines = 0;
        for (std::string line; std::getline(page, line); ++lines)
            EXPECT_EQ(MeasureText(reply, line)->lines, 1) << line;
        EXPECT_EQ(lines, box->capacity);
    }
}

}  // namespace
}  // namespace qw::test

/*
 * Tests the menu's components one at a time in small scenes built by hand: the play menu with its
 * links, the timed disclaimer and the panel switcher. Each fixture's Build loads a fresh scene,
 * wires the component's fields and keeps a pointer to it, so a test calls Build first and then the
 * component's methods directly. Checks read the result from the scene, the log or the runtime's
 * list of opened addresses. Network state and settings are put in place before Build, so that the
 * component starts with them.
 */
#include <gmock/gmock.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "EngineTest.h"
#include "engine/runtime/Runtime.h"
#include "menus/Disclaimer.h"
#include "menus/MainUIController.h"
#include "menus/Play.h"
#include "platform/Clock.h"
#include "platform/Network.h"
#include "platform/Scene.h"
#include "platform/Ui.h"

namespace qw {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// A menu scene made by hand: the two opening buttons, the two panels and the connection label,
// with a scene "Level" to load.
class MenuTest : public test::EngineTest {
  protected:
    // "Level" is registered up front so that a scene button has a target, and a test can tell a
    // refused load from a successful one by the active scene's name.
    void SetUp() override {
        EngineTest::SetUp();
        SceneManager::RegisterScene("Level", [](Scene& s) { s.CreateObject("LevelRoot"); });
    }
    // Reachability is set before the scene loads because the component writes its label in the
    // first frame. The two panels are left active here, so it is the component that must hide
    // them. Without panels, Credit, Explore and the label stay unassigned.
    void Build(NetworkReachability reachability, bool withPanels = true) {
        engine::Runtime::Get().SetReachability(reachability);
        LoadScene(
            [this, withPanels](Scene& s) {
                SceneObject& canvas = s.CreateObject("Canvas");
                SceneObject& credit = canvas.CreateChild("ButtonCredit");
                SceneObject& explore = canvas.CreateChild("ButtonExplore");
                play = &s.CreateObject("Menu").AddComponent<Play>();
                play->buttonCredit = credit;
                play->buttonExplore = explore;
                if (withPanels) {
                    play->Credit = canvas.CreateChild("Credit");
                    play->Explore = canvas.CreateChild("Explore");
                    play->internetStatusText =
                        canvas.CreateChild("Status").AddComponent<TextLabel>("");
                }
            },
            "Menu");
        // One frame lets the component start; the tests expect the panels hidden and the label
        // filled in from here on.
        Frames(1);
    }
    std::string Status() { return At<TextLabel>("Canvas/Status").text(); }
    // Belongs to the scene, not to the fixture. Each Build sets it anew, and it must not be used
    // once another scene has been loaded.
    Play* play = nullptr;
};

struct StartCase {
    NetworkReachability reachability;
    const char* label;
};

TEST_F(MenuTest, TheFirstFrameShowsTheConnectionOfEveryKindOfNetwork) {
    const StartCase cases[] = {
        {NetworkReachability::NotReachable, "No Internet Connection"},
        {NetworkReachability::ReachableViaCarrierDataNetwork, "Connected"},
        {NetworkReachability::ReachableViaLocalAreaNetwork, "Connected"},
    };
    // Every pass loads the scene again, so no label or panel state carries over from the case
    // before.
    for (const StartCase& c : cases) {
        Build(c.reachability);
        EXPECT_EQ(Status(), c.label) << static_cast<int>(c.reachability);
        EXPECT_FALSE(Shown("Canvas/Credit"));
        EXPECT_FALSE(Shown("Canvas/Explore"));
        EXPECT_TRUE(Shown("Canvas/ButtonCredit"));
        EXPECT_TRUE(Shown("Canvas/ButtonExplore"));
    }
}

TEST_F(MenuTest, ComingOnlineLaterShowsOnlyAtTheSceneButton) {
    Build(NetworkReachability::NotReachable);
    // While offline the button checks the network, finds none and stays, so the frame after it
    // brings no scene change.
    play->OnbuttonScene("Level");
    Frames(1);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Menu");
    EXPECT_EQ(Status(), "No Internet Connection");

    engine::Runtime::Get().SetReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
    Frames(30);
    EXPECT_EQ(Status(), "No Internet Connection");  // no check every frame
    play->OnbuttonScene("Level");
    // Read before the next frame: the click itself refreshes the label, while the scene changes
    // only in the frame that follows, so the label is still there to be read.
    EXPECT_EQ(Status(), "Connected");
    Frames(1);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Level");
}

TEST_F(MenuTest, ASceneButtonOnACarrierNetworkLoadsTheScene) {
    Build(NetworkReachability::ReachableViaCarrierDataNetwork);
    play->OnbuttonScene("Level");
    Frames(1);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Level");
}

TEST_F(MenuTest, AnOpenPanelHidesBothOpeningButtonsAndClosingBringsBothBack) {
    Build(NetworkReachability::ReachableViaLocalAreaNetwork);
    play->OnbuttonCredit();
    EXPECT_TRUE(Shown("Canvas/Credit"));
    EXPECT_FALSE(Shown("Canvas/ButtonCredit"));
    EXPECT_FALSE(Shown("Canvas/ButtonExplore"));
    play->CloseCredit();
    EXPECT_FALSE(Shown("Canvas/Credit"));
    EXPECT_TRUE(Shown("Canvas/ButtonCredit"));
    EXPECT_TRUE(Shown("Canvas/ButtonExplore"));

    play->OnbuttonExplore();
    EXPECT_TRUE(Shown("Canvas/Explore"));
    EXPECT_FALSE(Shown("Canvas/ButtonCredit"));
    EXPECT_FALSE(Shown("Canvas/ButtonExplore"));
    play->CloseExplore();
    EXPECT_TRUE(Shown("Canvas/ButtonCredit"));
    EXPECT_TRUE(Shown("Canvas/ButtonExplore"));

    // Closing the credits shows the explore button even when it was hidden before.
    Object("Canvas/ButtonExplore").SetActive(false);
    play->CloseCredit();
    EXPECT_TRUE(Shown("Canvas/ButtonExplore"));
}

// With no panel to open, the credit button still hides the opening button, and an offline scene
// button still refuses to load although it has no label to write to. The empty log shows that
// missing fields are skipped without a complaint.
TEST_F(MenuTest, UnassignedPanelsAndLabelAreSkipped) {
    Build(NetworkReachability::NotReachable, /*withPanels=*/false);
    play->OnbuttonCredit();
    EXPECT_FALSE(Shown("Canvas/ButtonCredit"));
    play->CloseExplore();
    play->OnbuttonScene("Level");
    Frames(1);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Menu");
    EXPECT_THAT(TakeLog(), IsEmpty());
}

// The links are settings; an empty one opens nothing and says so.
class MenuLinkTest : public MenuTest {
  protected:
    // Environment variables belong to the whole process, so they are removed here or they would
    // reach the tests that run later.
    void TearDown() override {
        for (const char* name : kVariables) unsetenv(name);
        MenuTest::TearDown();
    }
    // A setting's variable is its name in capitals, with the dot as an underscore, behind a common
    // prefix: "links.tiktok" is read from QUIZWORLD_LINKS_TIKTOK. A variable set by a test must be
    // listed here to be removed again.
    static constexpr const char* kVariables[] = {"QUIZWORLD_LINKS_INSTAGRAM",
                                                 "QUIZWORLD_LINKS_TIKTOK", "QUIZWORLD_LINKS_STORE1",
                                                 "QUIZWORLD_LINKS_STORE2"};
};

TEST_F(MenuLinkTest, EachLinkOpensItsSettingOnce) {
    setenv("QUIZWORLD_LINKS_INSTAGRAM", "https://example.org/profile", 1);
    setenv("QUIZWORLD_LINKS_TIKTOK", "https://example.org/clips", 1);
    setenv("QUIZWORLD_LINKS_STORE1", "https://example.org/store/one", 1);
    setenv("QUIZWORLD_LINKS_STORE2", "http://example.org/store/two", 1);
    Build(NetworkReachability::ReachableViaLocalAreaNetwork);
    play->OpenInstagram();
    play->OpenTikTok();
    play->OpenPlaystore();
    play->OpenPlaystore2();
    // The exact list shows that each call opened one address, in call order, and that both http
    // and https are accepted.
    EXPECT_THAT(engine::Runtime::Get().openedUrls(),
                ElementsAre("https://example.org/profile", "https://example.org/clips",
                            "https://example.org/store/one", "http://example.org/store/two"));
    EXPECT_TRUE(Shown("Canvas/ButtonCredit"));
}

TEST_F(MenuLinkTest, AnEmptyOrNonWebLinkOpensNothing) {
    setenv("QUIZWORLD_LINKS_TIKTOK", "", 1);
    setenv("QUIZWORLD_LINKS_STORE1", "file:///etc/passwd", 1);
    // The scheme is right, but the rest of the address is checked too, so this value gets the same
    // refusal as the file address.
    setenv("QUIZWORLD_LINKS_STORE2", "https://example.org/a b;rm -rf", 1);
    Build(NetworkReachability::ReachableViaLocalAreaNetwork);
    // Drops what the start of the scene may have logged, so the list below holds only the lines of
    // the four calls.
    TakeLog();
    play->OpenInstagram();  // unset
    play->OpenTikTok();     // empty
    play->OpenPlaystore();
    play->OpenPlaystore2();
    EXPECT_THAT(engine::Runtime::Get().openedUrls(), IsEmpty());
    EXPECT_THAT(TakeLog(),
                ElementsAre("warning: Link setting \"links.instagram\" is not set",
                            "warning: Link setting \"links.tiktok\" is not set",
                            "warning: Refused to open a link that is not an http(s) address",
                            "warning: Refused to open a link that is not an http(s) address"));
}

class DisclaimerTest : public test::EngineTest {
  protected:
    // The canvases start the wrong way round, disclaimer hidden and menu shown, so the component
    // has to switch both itself.
    void Build() {
        LoadScene([this](Scene& s) {
            SceneObject& disclaimer = s.CreateObject("DisclaimerCanvas");
            SceneObject& menu = s.CreateObject("MenuCanvas");
            disclaimer.SetActive(false);
            component = &s.CreateObject("Disclaimer").AddComponent<Disclaimer>();
            component->disclaimerCanvas = disclaimer;
            component->menuCanvas = menu;
        });
    }
    Disclaimer* component = nullptr;
};

TEST_F(DisclaimerTest, TheMenuFollowsAfterFiveSecondsOfGameTime) {
    Build();
    EXPECT_FLOAT_EQ(component->delayTime, 5);
    Frames(1, 0.25);
    EXPECT_TRUE(Shown("DisclaimerCanvas"));
    EXPECT_FALSE(Shown("MenuCanvas"));
    // The delay counts from the first frame: 19 frames of 0.25 s make 4.75 s, and one more makes 5
    // s. A quarter second has an exact binary value, so the sum reaches 5 without rounding error.
    Frames(19, 0.25);  // 4.75 s after the first frame
    EXPECT_TRUE(Shown("DisclaimerCanvas"));
    Frames(1, 0.25);
    EXPECT_FALSE(Shown("DisclaimerCanvas"));
    EXPECT_TRUE(Shown("MenuCanvas"));
}

TEST_F(DisclaimerTest, AtTimeScaleZeroTheMenuIsNotShown) {
    // Set before Build so that even the first frame runs at scale zero.
    Clock::SetTimeScale(0);
    Build();
    // Forty frames of 0.25 s are ten seconds, twice the delay, yet none of it counts as game time.
    Frames(40, 0.25);
    EXPECT_TRUE(Shown("DisclaimerCanvas"));
    EXPECT_FALSE(Shown("MenuCanvas"));
    Clock::SetTimeScale(1);
    // 21 frames give 5.25 s of game time, just past the delay, so the wait goes on from where it
    // stood still.
    Frames(21, 0.25);
    EXPECT_TRUE(Shown("MenuCanvas"));
}

class PanelSwitchTest : public test::EngineTest {
  protected:
    // Panel A starts hidden and B and C shown, the opposite of what the controller should produce.
    // The panels are listed only after AddComponent returns, so the controller has to act on them
    // later than its own creation.
    void Build() {
        LoadScene([this](Scene& s) {
            SceneObject& root = s.CreateObject("Panels");
            for (const char* name : {"A", "B", "C"}) {
                SceneObject& panel = root.CreateChild(name);
                // Made a std::string because comparing two char pointers would compare addresses,
                // not text.
                panel.SetActive(std::string(name) != "A");
            }
            controller = &s.CreateObject("Controller").AddComponent<MainUIController>();
            for (std::size_t i = 0; i < 3; ++i) controller->panels.emplace_back(root.Child(i));
        });
    }
    std::vector<bool> ShownPanels() {
        return {Shown("Panels/A"), Shown("Panels/B"), Shown("Panels/C")};
    }
    MainUIController* controller = nullptr;
};

TEST_F(PanelSwitchTest, BecomingEnabledShowsTheFirstPanel) {
    Build();
    EXPECT_THAT(ShownPanels(), ElementsAre(true, false, false));
}

TEST_F(PanelSwitchTest, OneIndexShownAndOutOfRangeHidesAll) {
    Build();
    struct Case {
        int index;
        std::vector<bool> shown;
    };
    // The cases run on one controller without a reset, so each starts from the previous result:
    // index 0 after 5 shows that a panel comes back after all were hidden. With three panels, 3 is
    // the first index past the end, and -1 must match no panel either.
    const Case cases[] = {
        {2, {false, false, true}}, {1, {false, true, false}},   {5, {false, false, false}},
        {0, {true, false, false}}, {-1, {false, false, false}}, {3, {false, false, false}},
    };
    for (const Case& c : cases) {
        controller->SetActivePanel(c.index);
        EXPECT_EQ(ShownPanels(), c.shown) << "index " << c.index;
    }
}

}  // namespace
}  // namespace qw

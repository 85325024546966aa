/*
 * Runs a quiz character and its introduction dialog frame by frame in small scenes built in code,
 * and compares which panels, buttons and controls are on after each step. Tests move the player or
 * press the pointer, let frames pass so that the volume and the components can react, then compare
 * a small struct of visible items with the expected one. The dialog fixture builds on the
 * character fixture, sharing its player, volume and joystick pointers, and adds the pages and the
 * link opened at the end.
 */
#include <gmock/gmock.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "EngineTest.h"
#include "engine/runtime/JoystickInput.h"
#include "engine/runtime/Runtime.h"
#include "engine/runtime/ScriptedInput.h"
#include "menus/Dialog.h"
#include "menus/NPCDialog.h"
#include "menus/NPCInteract.h"
#include "platform/Physics3D.h"
#include "platform/SceneObject.h"
#include "platform/Ui.h"
#include "world/PlayerController.h"

namespace qw {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// The volume reaches from -1.5 to 1.5 in x, so at -6 the player's capsule of radius 0.3 is well
// clear of it.
constexpr Vector3 kOutside{-6, 0, 0};
constexpr Vector3 kInside{0, 0, 0};

// A quiz character with its 3D volume (a box 3 units wide at the origin), the prompt with its
// buttons and the quiz and leaderboard panels on a canvas, and the player with its body,
// capsule, sprite, animator and controller driven by a joystick.
class CharacterTest : public test::EngineTest {
  protected:
    // The order matters: BuildPlayer dereferences the joystick, and the character is linked to the
    // controller and animator that BuildPlayer creates. A second call loads a new scene and sets
    // the pointers again, so references taken from the earlier scene must not be used after it.
    void Build(Vector3 start = kOutside) {
        LoadScene([this, start](Scene& s) {
            SceneObject& canvas = s.CreateObject("Canvas");
            SceneObject& prompt = canvas.CreateChild("Prompt");
            SceneObject& quiz = canvas.CreateChild("Quiz");
            joystick = &canvas.CreateChild("Joystick").AddComponent<Joystick>();
            BuildPlayer(s, start);

            SceneObject& character = s.CreateObject("Character");
            volume = &character.AddComponent<BoxCollider3D>();
            volume->SetSize({3, 3, 3});
            // Half the height of 3, which puts the bottom of the volume at y = 0; the player's
            // capsule, centred at 0.85, lies within it.
            volume->SetCenter({0, 1.5f, 0});
            volume->SetTrigger(true);
            npc = &character.AddComponent<NPCInteract>();
            npc->UIInteract = prompt;
            npc->UIQuiz = quiz;
            npc->PlayerController = *controller;
            npc->playerAnimator = *animator;
            npc->buttonInteract = prompt.CreateChild("Interact");
            npc->buttonLeaderboard = prompt.CreateChild("Leaderboards");
            npc->Leaderboard = canvas.CreateChild("Leaderboard");
            npc->Leaderboard2 = canvas.CreateChild("Leaderboard2");
            npc->Leaderboard3 = canvas.CreateChild("Leaderboard3");
            // Only the leaderboards are hidden here. Prompt and quiz stay active, and the tests
            // expect them hidden after the first frame when the player is outside, so hiding them
            // is the character's task.
            for (const char* board : {"Leaderboard", "Leaderboard2", "Leaderboard3"})
                canvas.FindChild(board)->SetActive(false);

            // Another body walking through the volume: not the player.
            SceneObject& stranger = s.CreateObject("Stranger");
            stranger.transform().SetPosition({0, 0, 6});
            stranger.AddComponent<Body3D>().SetUseGravity(false);
            stranger.AddComponent<SphereCollider3D>();
        });
        // Lets the components start and, with the player placed inside, the volume meet it, so
        // tests can look at once.
        Frames(1, kStep);
    }

    void BuildPlayer(Scene& s, Vector3 start) {
        SceneObject& player = s.CreateObject("Player");
        player.SetTag("Player");
        player.transform().SetPosition(start);
        body = &player.AddComponent<Body3D>();
        // The scene has no floor to stand on, so gravity would pull the player down and out of the
        // volume.
        body->SetUseGravity(false);
        auto& capsule = player.AddComponent<CapsuleCollider3D>();
        capsule.SetCenter({0, 0.85f, 0});
        capsule.SetRadius(0.3f);
        capsule.SetHeight(1.4f);
        auto& sprite = player.AddComponent<SpriteRenderer>();
        auto machine = std::make_shared<AnimatorController>("Alpha1");
        machine->AddFloat("Speed");
        machine->AddState("Idle");
        animator = &player.AddComponent<Animator>(machine);
        controller = &player.AddComponent<PlayerController>();
        controller->speed = 4;
        controller->sr = sprite;
        controller->animator = *animator;
        controller->joystick = *joystick;
    }

    // Jumps instead of walking. Entering and leaving show only once frames have run, here two of
    // 0.02 s, so a check right after SetPosition would see the old state.
    void MovePlayer(Vector3 to) {
        Object("Player").transform().SetPosition(to);
        Frames(2, kStep);
    }

  public:
    struct Visible {
        bool prompt, interact, leaderboards, quiz;
        bool operator==(const Visible&) const = default;
    };

  protected:
    Visible Seen() {
        return {Shown("Canvas/Prompt"), Shown("Canvas/Prompt/Interact"),
                Shown("Canvas/Prompt/Leaderboards"), Shown("Canvas/Quiz")};
    }

    static constexpr double kStep = 0.02;
    // These point into the loaded scene and are null until a build fills them. BuildDialog does
    // not set npc; its character is in quizCharacter.
    Joystick* joystick = nullptr;
    Body3D* body = nullptr;
    Animator* animator = nullptr;
    PlayerController* controller = nullptr;
    BoxCollider3D* volume = nullptr;
    NPCInteract* npc = nullptr;
};

std::ostream& operator<<(std::ostream& out, const CharacterTest::Visible& v) {
    return out << "{prompt " << v.prompt << ", interact " << v.interact << ", leaderboards "
               << v.leaderboards << ", quiz " << v.quiz << "}";
}

TEST_F(CharacterTest, EnteringShowsThePromptAndInteractStopsThePlayer) {
    Build();
    EXPECT_EQ(Seen(), (Visible{false, false, false, false}));
    npc->Interact();  // out of range: nothing
    EXPECT_EQ(Seen(), (Visible{false, false, false, false}));
    EXPECT_TRUE(controller->enabled());

    // Walk in with the joystick, and press interact while it is still held.
    engine::HoldJoystick(*joystick, {1, 0});
    // Speed 4 for ten frames of 0.02 s carries the player about 0.8, from -2.5 to -1.7. Its radius
    // of 0.3 then reaches -1.4, past the volume's edge at -1.5.
    Object("Player").transform().SetPosition({-2.5f, 0, 0});
    Frames(10, kStep);
    EXPECT_EQ(Seen(), (Visible{true, true, true, false}));
    // Empties the log, so the check below sees only what Interact writes.
    TakeLog();
    npc->Interact();
    EXPECT_EQ(Seen(), (Visible{true, false, false, true}));
    EXPECT_FALSE(controller->enabled());
    // No frame has run since Interact, so the call itself must set this to zero.
    EXPECT_EQ(animator->GetFloat("Speed"), 0);
    EXPECT_THAT(TakeLog(), ElementsAre("info: Interaksi dengan NPC via tombol berhasil!"));
    // Stopped: the body keeps no speed of its own while the controller is off.
    const Vector3 stoppedAt = Object("Player").transform().position();
    // The stick is still held: at speed 4 these frames would move the player 0.8 if Interact had
    // left it running.
    Frames(10, kStep);
    EXPECT_NEAR(Object("Player").transform().position().x, stoppedAt.x, 1e-4f);
    EXPECT_EQ(animator->GetFloat("Speed"), 0);
}

TEST_F(CharacterTest, AfterBackThePlayerStandsInRangeWithoutButtonsUntilItEntersAgain) {
    Build(kInside);
    EXPECT_EQ(Seen(), (Visible{true, true, true, false}));
    npc->Interact();
    npc->BackInteract();
    // Going back does not show the prompt again although the player is still in the volume; that
    // takes a new entry, hence the move out and in.
    EXPECT_EQ(Seen(), (Visible{false, false, false, false}));
    EXPECT_TRUE(controller->enabled());
    MovePlayer(kOutside);
    MovePlayer(kInside);
    EXPECT_EQ(Seen(), (Visible{true, true, true, false}));
}

TEST_F(CharacterTest, LeavingClosesTheQuizAndThePromptAndFreesThePlayer) {
    Build(kInside);
    npc->Interact();
    MovePlayer(kOutside);
    EXPECT_EQ(Seen(), (Visible{false, false, false, false}));
    EXPECT_TRUE(controller->enabled());
}

TEST_F(CharacterTest, LeavingFreesThePlayerEvenWithoutInteract) {
    Build(kInside);
    // Switched off by the test and not through Interact: leaving turns the controller on in either
    // case.
    controller->SetEnabled(false);
    MovePlayer(kOutside);
    EXPECT_TRUE(controller->enabled());
}

TEST_F(CharacterTest, OtherBodiesAreIgnored) {
    Build();
    Object("Stranger").transform().SetPosition(kInside);
    Frames(3, kStep);
    EXPECT_EQ(Seen(), (Visible{false, false, false, false}));
    // The stranger in the volume must not count as the player in range either.
    npc->Interact();
    EXPECT_FALSE(Shown("Canvas/Quiz"));
}

TEST_F(CharacterTest, EachLeaderboardOpensItsPanelAndHidesTheButtons) {
    struct Case {
        void (NPCInteract::*open)();
        const char* panel;
    };
    const Case cases[] = {{&NPCInteract::LeaderboardNPC1, "Canvas/Leaderboard"},
                          {&NPCInteract::LeaderboardNPC2, "Canvas/Leaderboard2"},
                          {&NPCInteract::LeaderboardNPC3, "Canvas/Leaderboard3"}};
    for (const Case& c : cases) {
        // Every case gets a new scene, and with it a new npc, so nothing opened by the previous
        // case carries over.
        Build(kInside);
        (npc->*c.open)();
        EXPECT_TRUE(Shown(c.panel)) << c.panel;
        EXPECT_EQ(Seen(), (Visible{true, false, false, false})) << c.panel;
        // Unlike the quiz, a leaderboard does not stop the player, who can walk away while it is
        // open.
        EXPECT_TRUE(controller->enabled());
        npc->closeLeaderboardNPC();
        EXPECT_FALSE(Shown(c.panel));
        EXPECT_EQ(Seen(), (Visible{true, true, true, false}));
    }
}

TEST_F(CharacterTest, ALeaderboardStaysOpenAfterLeavingAndClosingItShowsTheButtonsOutOfRange) {
    Build(kInside);
    npc->LeaderboardNPC1();
    MovePlayer(kOutside);
    EXPECT_TRUE(Shown("Canvas/Leaderboard"));
    npc->closeLeaderboardNPC();
    EXPECT_FALSE(Shown("Canvas/Leaderboard"));
    // The buttons show under the hidden prompt; Interact does nothing out of range.
    EXPECT_TRUE(Object("Canvas/Prompt/Interact").activeSelf());
    EXPECT_TRUE(Object("Canvas/Prompt/Leaderboards").activeSelf());
    npc->Interact();
    EXPECT_FALSE(Shown("Canvas/Quiz"));
    EXPECT_TRUE(controller->enabled());
    MovePlayer(kInside);
    npc->Interact();
    EXPECT_TRUE(Shown("Canvas/Quiz"));
}

// The introduction of a character with a quiz only (NPCDialog), the player starting inside its
// volume. The second page's press opens the dialog link.
class DialogTest : public CharacterTest {
  protected:
    void SetUp() override {
        CharacterTest::SetUp();
        // Set before the scene is built, so it is there when the dialog ends; the last argument 1
        // replaces a value already in the environment.
        setenv("QUIZWORLD_LINKS_DIALOG_STORE", "https://example.org/another-game", 1);
    }
    void TearDown() override {
        // The environment belongs to the process, so a value left behind would reach later tests.
        unsetenv("QUIZWORLD_LINKS_DIALOG_STORE");
        CharacterTest::TearDown();
    }
    void BuildDialog() {
        LoadScene([this](Scene& s) {
            SceneObject& canvas = s.CreateObject("Canvas");
            SceneObject& prompt = canvas.CreateChild("Prompt");
            SceneObject& quiz = canvas.CreateChild("Quiz");
            SceneObject& joystickPanel = canvas.CreateChild("JoystickPanel");
            joystick = &joystickPanel.CreateChild("Joystick").AddComponent<Joystick>();
            SceneObject& frame = canvas.CreateChild("UIDialog");
            frame.CreateChild("Dialog1");
            frame.CreateChild("Dialog2");
            Button& button = canvas.CreateChild("SomeButton").AddComponent<Button>();
            button.AddListener([this] { ++buttonPresses; });
            BuildPlayer(s, kInside);

            SceneObject& character = s.CreateObject("Bapak");
            volume = &character.AddComponent<BoxCollider3D>();
            volume->SetSize({3, 3, 3});
            volume->SetCenter({0, 1.5f, 0});
            volume->SetTrigger(true);
            quizCharacter = &character.AddComponent<NPCDialog>();
            quizCharacter->UIInteract = prompt;
            quizCharacter->UIQuiz = quiz;
            quizCharacter->PlayerController = *controller;
            quizCharacter->playerAnimator = *animator;
            quizCharacter->buttonInteract = prompt.CreateChild("Interact");

            dialog = &character.AddComponent<Dialog>();
            dialog->Dialog1 = *frame.FindChild("Dialog1");
            dialog->Dialog2 = *frame.FindChild("Dialog2");
            dialog->UIDialog = frame;
            dialog->playerController = *controller;
            // The same volume the character uses: switching it off at the end of the dialog also
            // stops the character from meeting the player.
            dialog->NPCBapakCollider = *volume;
            dialog->ncpdialog = *quizCharacter;
            dialog->UIInteractBapak = prompt;
            dialog->joystik = joystickPanel;
        });
        Frames(2, kStep);
    }
    void Press() {
        engine::ScriptedInput::PressPointer();
        Frames(1, kStep);
    }

  public:
    struct Pages {
        bool frame, first, second, joystick;
        bool operator==(const Pages&) const = default;
    };

  protected:
    Pages SeenPages() {
        return {Shown("Canvas/UIDialog"), Shown("Canvas/UIDialog/Dialog1"),
                Shown("Canvas/UIDialog/Dialog2"), Shown("Canvas/JoystickPanel")};
    }
    NPCDialog* quizCharacter = nullptr;
    Dialog* dialog = nullptr;
    int buttonPresses = 0;
};

std::ostream& operator<<(std::ostream& out, const DialogTest::Pages& p) {
    return out << "{frame " << p.frame << ", first " << p.first << ", second " << p.second
               << ", joystick " << p.joystick << "}";
}

TEST_F(DialogTest, TwoPressesTurnThePagesAndTheLinkOpensOnce) {
    BuildDialog();
    EXPECT_EQ(SeenPages(), (Pages{true, true, false, false}));
    EXPECT_TRUE(Shown("Canvas/Prompt/Interact"));  // the player starts in the volume
    Press();
    EXPECT_EQ(SeenPages(), (Pages{true, false, true, false}));
    // The step counts the turns made: 0 on page one, 1 on page two, 2 once the dialog has ended.
    EXPECT_EQ(dialog->step(), 1);
    EXPECT_THAT(engine::Runtime::Get().openedUrls(), IsEmpty());
    Press();
    EXPECT_EQ(SeenPages(), (Pages{false, false, false, true}));
    EXPECT_EQ(dialog->step(), 2);
    EXPECT_TRUE(controller->enabled());
    EXPECT_FALSE(volume->enabled());
    EXPECT_FALSE(quizCharacter->enabled());
    EXPECT_FALSE(Shown("Canvas/Prompt"));
    EXPECT_THAT(engine::Runtime::Get().openedUrls(),
                ElementsAre("https://example.org/another-game"));
    // Presses after the end change nothing: the step stays 2 and the link is not opened again.
    for (int i = 0; i < 3; ++i) Press();
    EXPECT_EQ(dialog->step(), 2);
    EXPECT_EQ(engine::Runtime::Get().openedUrls().size(), 1u);
    // With its volume off, the character no longer meets the player.
    MovePlayer(kOutside);
    MovePlayer(kInside);
    EXPECT_FALSE(Shown("Canvas/Prompt"));
}

TEST_F(DialogTest, APressOnAButtonCountsAsAPageTurnToo) {
    BuildDialog();
    // The single press reaches both the button's listener and the dialog, which does not leave out
    // presses that land on a control.
    At<Button>("Canvas/SomeButton").Press();
    Frames(1, kStep);
    EXPECT_EQ(buttonPresses, 1);
    EXPECT_EQ(dialog->step(), 1);
}

TEST_F(DialogTest, ResetAfterTheEndShowsPageOneAndSwitchesTheCharacterBackOn) {
    BuildDialog();
    Press();
    Press();
    // Puts back the volume, the character and the prompt that the end switched off, and stops the
    // player.
    dialog->ResetDialog();
    EXPECT_EQ(dialog->step(), 0);
    EXPECT_EQ(SeenPages(), (Pages{true, true, false, true}));  // the joystick stays shown
    EXPECT_FALSE(controller->enabled());
    EXPECT_TRUE(volume->enabled());
    EXPECT_TRUE(quizCharacter->enabled());
    EXPECT_TRUE(Shown("Canvas/Prompt"));
    // The volume, switched on with the player inside, meets it again.
    Frames(2, kStep);
    EXPECT_TRUE(Shown("Canvas/Prompt/Interact"));
    quizCharacter->Interact();
    EXPECT_TRUE(Shown("Canvas/Quiz"));
    Press();
    Press();
    // Each run to the end opens the link once, so the two runs make 2.
    EXPECT_EQ(engine::Runtime::Get().openedUrls().size(), 2u);
}

TEST_F(DialogTest, WithoutALinkSettingTheDialogStillEnds) {
    // Undoes SetUp for this test; unsetting the variable again in TearDown does no harm.
    unsetenv("QUIZWORLD_LINKS_DIALOG_STORE");
    BuildDialog();
    TakeLog();
    Press();
    Press();
    EXPECT_EQ(dialog->step(), 2);
    EXPECT_THAT(engine::Runtime::Get().openedUrls(), IsEmpty());
    EXPECT_THAT(TakeLog(), ElementsAre("warning: Link setting \"links.dialog_store\" is not set"));
}

}  // namespace
}  // namespace qw

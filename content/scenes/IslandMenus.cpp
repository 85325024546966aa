#include <memory>
#include <string>
#include <vector>

#include "content/scenes/IslandBuilders.h"
#include "content/scenes/IslandMap.h"
#include "core/GameController.h"
#include "menus/Dialog.h"
#include "menus/FPSDisplay.h"
#include "menus/MainUIController.h"
#include "menus/MetaGameController.h"
#include "menus/NPCDialog.h"
#include "menus/NPCInteract.h"
#include "menus/Pause.h"
#include "menus/VolumeControl.h"
#include "online/InternetMonitor.h"
#include "platform/Physics3D.h"
#include "platform/Scene.h"
#include "platform/Sprites.h"
#include "platform/WorldLook.h"
#include "quiz/QuizManager.h"
#include "world/HiddenBehindModal.h"

namespace qw::island {

namespace {

// The guide stands beside the start, so the player begins inside his volume; the teacher a
// short walk north-east (joystick (1, 1) for 1.2 s reaches her). Their places are IslandMap's.
constexpr Vector3 kGuideVolume{4, 3, 4};
constexpr Vector3 kTeacherVolume{3, 3, 3};

const char* const kGuidePage1 =
    "Welcome to the island! I am the guide. Walk with the joystick and talk to the people "
    "you meet: the teacher gives quizzes, the gate keeper sells quiz levels and the shopkeeper "
    "sells upgrades.";
const char* const kGuidePage2 =
    "Right answers earn coins, wrong ones cost health, and a finished level puts your time on "
    "the leaderboard. The teacher waits along the path to the north-east. Good luck!";

// A character standing in the world with a trigger volume that meets the player's body.
SceneObject& Standing(Scene& scene, std::string name, Vector3 position, const Art& art,
                      const std::string& picture, Vector3 volumeSize) {
    SceneObject& object = scene.CreateObject(std::move(name));
    object.transform().SetPosition(position);
    SceneObject& character = Character(object, "Character", art, picture);
    character.transform().SetLocalPosition({});
    BoxCollider3D& volume = character.AddComponent<BoxCollider3D>();
    volume.SetSize(volumeSize);
    volume.SetCenter({0, volumeSize.y / 2, 0});
    volume.SetTrigger(true);
    return character;
}

// A prompt on the right, above the shop's zone buttons and beside the question view: the
// character's name on a tag, and its buttons under it. The prompt stays while the quiz is open
// with its buttons hidden, so it is no panel of its own: the name tag is what remains, and it is
// not drawn behind the quiz panel (or any other modal one), where it would peek out dimmed
// between the question view and the quiz's column.
SceneObject& Prompt(SceneObject& canvas, const Art& art, std::string name, const std::string& title,
                    const PromptLayout& layout) {
    SceneObject& prompt = MakePanel(canvas, std::move(name), false, layout.panel, art);
    MakeLabel(prompt, "Title", title, layout.title, art);
    prompt.AddComponent<HiddenBehindModal>();
    return prompt;
}

struct QuizWiring {
    Ref<qw::PlayerController> controller;
    Ref<Animator> animator;
    Ref<SceneObject> quizPanel;
};

void WireCharacter(QuizCharacter& character, const QuizWiring& wiring, SceneObject& prompt,
                   Button& interact) {
    character.UIInteract = prompt;
    character.UIQuiz = wiring.quizPanel;
    character.PlayerController = wiring.controller;
    character.playerAnimator = wiring.animator;
    character.buttonInteract = interact.sceneObject();
    interact.AddListener(character.Bind(&QuizCharacter::Interact));
}

// The teacher: the quiz and the three leaderboards (whichever panels the scene has).
NPCInteract& BuildTeacher(Scene& scene, SceneObject& canvas, const Art& art,
                          const PromptLayout& layout, const QuizWiring& wiring) {
    SceneObject& character =
        Standing(scene, "QuizTeacher", kTeacherPosition, art, "quiz_teacher", kTeacherVolume);
    NPCInteract& npc = character.AddComponent<NPCInteract>();
    SceneObject& prompt = Prompt(canvas, art, "TeacherPrompt", "The teacher", layout);
    WireCharacter(npc, wiring, prompt, MakeButton(prompt, "QuizButton", "Quiz", layout.quiz, art));
    SceneObject& boards = MakeUi(prompt, "Leaderboards", layout.boards, art);
    MakeLabel(boards, "Text", "Fastest times", layout.boardsTitle, art);
    // Level 1's times are on "Leaderboard", level 2's on "Leaderboard3", level 3's on
    // "Leaderboard2".
    void (NPCInteract::*open[])() = {&NPCInteract::LeaderboardNPC1, &NPCInteract::LeaderboardNPC3,
                                     &NPCInteract::LeaderboardNPC2};
    for (int i = 0; i < kLevelCount; ++i) {
        const std::string n = std::to_string(i + 1);
        MakeButton(boards, "Level" + n + "Button", "Level " + n, layout.board[i], art)
            .AddListener(npc.Bind(open[i]));
    }
    npc.buttonLeaderboard = boards;
    return npc;
}

// The guide beside the start: a quiz only, and the two-page introduction when the scene starts.
NPCDialog& BuildGuide(Scene& scene, SceneObject& canvas, const Art& art, const IslandLayout& layout,
                      const QuizWiring& wiring, SceneObject& joystickPanel) {
    SceneObject& character = Standing(scene, "Guide", kGuidePosition, art, "guide", kGuideVolume);
    NPCDialog& npc = character.AddComponent<NPCDialog>();
    const PromptLayout& p = layout.guidePrompt;
    SceneObject& prompt = Prompt(canvas, art, "GuidePrompt", "The guide", p);
    WireCharacter(npc, wiring, prompt, MakeButton(prompt, "QuizButton", "Quiz", p.quiz, art));
    Button& again = MakeButton(prompt, "TalkAgainButton", "Talk again", p.talkAgain, art);

    // Shown from the start.
    const DialogFrameLayout& d = layout.dialog;
    SceneObject& frame = MakePanel(canvas, "UIDialog", true, d.frame, art);
    MakeLabel(frame, "Name", "Guide", d.name, art);
    const char* pages[] = {kGuidePage1, kGuidePage2};
    for (int i = 0; i < 2; ++i) {
        SceneObject& page = MakeUi(frame, "Dialog" + std::to_string(i + 1), {}, art);
        MakeLabel(page, "Text", pages[i], d.text, art);
        MakeLabel(page, "Hint", i == 0 ? "Tap to go on" : "Tap to start", d.hint, art);
    }

    Dialog& dialog = character.AddComponent<Dialog>();
    dialog.Dialog1 = *frame.FindChild("Dialog1");
    dialog.Dialog2 = *frame.FindChild("Dialog2");
    dialog.UIDialog = frame;
    dialog.playerController = wiring.controller;
    dialog.NPCBapakCollider = *character.GetComponent<BoxCollider3D>();
    dialog.ncpdialog = npc;
    dialog.UIInteractBapak = prompt;
    dialog.joystik = joystickPanel;
    again.AddListener(dialog.Bind(&Dialog::ResetDialog));
    return npc;
}

}  // namespace

NPCInteract& BuildCharacters(Scene& scene, SceneObject& canvas, const Art& art,
                             const IslandLayout& layout, const Player& player,
                             SceneObject& joystickPanel, SceneObject& quizPanel,
                             QuizManager& manager) {
    const QuizWiring wiring{*player.controller, *player.object->GetComponent<Animator>(),
                            quizPanel};
    NPCInteract& teacher = BuildTeacher(scene, canvas, art, layout.teacherPrompt, wiring);
    NPCDialog& guide = BuildGuide(scene, canvas, art, layout, wiring, joystickPanel);

    // The quiz panel's way back, at the end of its bottom row of buttons: it closes for whichever
    // character opened it, ends a running game without a result, and frees the player.
    Button& back = MakeButton(quizPanel, "BackButton", "Back", layout.quizBack, art);
    back.AddListener(manager.Bind(&QuizManager::OnButtonStopAudio));
    back.AddListener(teacher.Bind(&QuizCharacter::BackInteract));
    back.AddListener(guide.Bind(&QuizCharacter::BackInteract));

    // The gate's play buttons open the quiz panel with their level started and stop the player.
    for (int i = 0; i < kLevelCount; ++i) {
        SceneObject* play =
            scene.Find("Canvas/LevelGate/PlayLevel" + std::to_string(i + 1) + "Button");
        if (!play || !play->GetComponent<Button>()) continue;
        play->GetComponent<Button>()->AddListener([wiring] {
            if (wiring.quizPanel) wiring.quizPanel->SetActive(true);
            if (wiring.controller && wiring.animator)
                StopPlayerForQuiz(wiring.controller, wiring.animator);
        });
    }
    return teacher;
}

void ConnectLeaderboards(NPCInteract& teacher, const LeaderboardPanels& screens) {
    // In level order: level 1's times on "Leaderboard", level 2's on "Leaderboard3", level 3's
    // on "Leaderboard2", as the teacher's operations open them.
    Ref<SceneObject>* fields[kLevelCount] = {&teacher.Leaderboard, &teacher.Leaderboard3,
                                             &teacher.Leaderboard2};
    for (int level = 0; level < kLevelCount; ++level) {
        SceneObject* panel = screens.leaderboard[level];
        if (!panel) continue;
        *fields[level] = *panel;
        // Its close button also brings the prompt's buttons back.
        if (SceneObject* close = panel->FindChild("CloseButton"))
            if (Button* button = close->GetComponent<Button>())
                button->AddListener(teacher.Bind(&NPCInteract::closeLeaderboardNPC));
    }
}

void BuildSceneFlow(Scene& scene, SceneObject& canvas, const Art& art, const IslandLayout& layout,
                    TeksInput* nameScreen) {
    TextLabel& fps = MakeLabel(canvas, "FPSText", "FPS: 60", layout.fps, art);
    SceneObject& flow = scene.CreateObject("SceneFlow");
    flow.AddComponent<FPSDisplay>().fpsText = fps;

    // The connectivity monitor's label: empty until the network is lost.
    TextLabel& status = MakeLabel(canvas, "ConnectionStatus", "", layout.connectionStatus, art);
    flow.AddComponent<InternetMonitor>().connectionStatusText = status;

    // The pause panel over everything, with its pages; the button that opens it above that.
    const PauseLayout& l = layout.pause;
    SceneObject& pausePanel = MakePanel(canvas, "PausePanel", false, l.panel, art);
    pausePanel.GetComponent<UiModal>()->dimColor = Color::Clear();
    SceneObject& page = MakeUi(pausePanel, "PausePage", l.page, art);
    MakeLabel(page, "Title", "Paused", l.title, art);
    Pause& pause = flow.AddComponent<Pause>();
    pause.pauseMenuUI = pausePanel;
    MakeButton(page, "ResumeButton", "Resume", l.resume, art)
        .AddListener(pause.Bind(&Pause::ResumeGame));
    // Back to the menu at time scale 1: the disclaimer's delayed call must not stand still.
    Button& menu = MakeButton(page, "MainMenuButton", "Main menu", l.mainMenu, art);
    menu.AddListener(pause.Bind(&Pause::ResumeGame));
    menu.AddListener([] { SceneManager::LoadScene("MainMenu"); });
    // The settings there are: the sound volume, the registered player name and its reset.
    SceneObject& sound = MakeUi(page, "Sound", l.sound, art);
    VolumeControl& volume = sound.AddComponent<VolumeControl>();
    volume.volumeText = MakeLabel(sound, "VolumeText", "Sound: 100%", l.volume, art);
    MakeButton(sound, "QuieterButton", "-", l.quieter, art)
        .AddListener(volume.Bind(&VolumeControl::Quieter));
    MakeButton(sound, "LouderButton", "+", l.louder, art)
        .AddListener(volume.Bind(&VolumeControl::Louder));
    if (nameScreen) BuildNameSettings(page, *nameScreen, art, layout);
    MainUIController& pages = pausePanel.AddComponent<MainUIController>();
    pages.panels.emplace_back(page);

    Button& open = MakeButton(canvas, "PauseButton", "II", l.open, art);
    open.AddListener(pause.Bind(&Pause::PauseGame));

    MetaGameController& meta = flow.AddComponent<MetaGameController>();
    meta.mainMenu = pages;
    meta.gamePlayCanvasii.emplace_back(canvas);
    if (GameController* controller = scene.FindObjectOfType<GameController>())
        meta.gameController = *controller;
}

}  // namespace qw::island

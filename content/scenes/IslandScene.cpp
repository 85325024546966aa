/*
 * Assembles the island scene and wires it together. RegisterIslandScene hands the scene manager a
 * function that calls BuildIslandScene with the scene to fill; that makes the world, the canvas,
 * the managers and the characters in a fixed order. The quiz screen's builders record what they
 * make in a QuizScreen, and the Wire functions then pass those pointers to the manager and screen
 * components, so a screen must be complete before it is wired. Much of the order in
 * BuildIslandScene matters, because later steps look up or cover what earlier ones made.
 */
#include "content/scenes/IslandScene.h"

#include <string>
#include <system_error>

#include "content/scenes/IslandBuilders.h"

#include "core/GameController.h"
#include "data/SaveKeys.h"
#include "economy/EnemyTextTrigger.h"
#include "economy/LevelLocks.h"
#include "menus/Dialog.h"
#include "menus/NPCInteract.h"
#include "online/LeaderboardManager.h"
#include "online/NameEntryGate.h"
#include "online/TeksInput.h"
#include "platform/Audio.h"
#include "platform/Physics2D.h"
#include "platform/SceneObject.h"
#include "platform/Types.h"
#include "platform/Ui.h"
#include "quiz/AnswerFeedback.h"
#include "quiz/GameSummary.h"
#include "quiz/Health.h"
#include "quiz/Healthbar.h"
#include "quiz/QuestionViewFit.h"
#include "quiz/QuizGameUI.h"
#include "quiz/QuizManager.h"
#include "quiz/SoundQuestionView.h"
#include "quiz/TimerWarning.h"

namespace qw {

namespace {

using island::MakeButton;
using island::MakeLabel;
using island::MakePanel;
using Categories = std::vector<std::shared_ptr<const QuizDataScriptable>>;

// Scene data of the quiz screen.
constexpr Color kCorrectColor{0.30f, 0.78f, 0.40f, 1.0f};
constexpr Color kWrongColor{0.92f, 0.33f, 0.29f, 1.0f};
constexpr Color kNormalColor{0.93f, 0.95f, 1.0f, 1.0f};

// A child object for each source lets one parent have several, each with its own clip.
AudioSource& MakeAudioSource(SceneObject& parent, std::string name) {
    return parent.CreateChild(std::move(name)).AddComponent<AudioSource>();
}

// The parts of the quiz screen that the quiz manager and the screen component refer to.
struct QuizScreen {
    // Pointers start null and are filled by the builders that BuildQuizScreen calls. The wiring
    // functions dereference many of them without a test, so a new member must be set there before
    // it is used.
    SceneObject* panel = nullptr;
    SceneObject* levels = nullptr;
    Button* levelButtons[kQuizLevelCount] = {};
    TextLabel* scoreText = nullptr;
    TextLabel* timerText = nullptr;
    std::vector<Ref<Image>> lives;
    SceneObject* gamePanel = nullptr;
    TextLabel* questionText = nullptr;
    Image* questionImage = nullptr;
    VideoPlayer* questionVideo = nullptr;
    AudioSource* questionAudio = nullptr;
    std::vector<Ref<Button>> options;
    std::vector<Ref<TextLabel>> marks;
    TextLabel* coinRise = nullptr;
    SoundQuestionView* sound = nullptr;
    SceneObject* gameOverPanel = nullptr;
    SceneObject* gameCompletePanel = nullptr;
    Button* stopButton = nullptr;
    Button* gameOverClose = nullptr;
    Button* gameOverRetry = nullptr;
    Button* gameCompleteClose = nullptr;
    Button* gameCompleteRetry = nullptr;
};

// What the quiz screen's builders make its objects with.
struct ScreenKit {
    // The art is a local of BuildIslandScene, so neither a kit nor a reference taken from it may
    // be kept by a component or a listener after that call returns.
    const island::IslandLayout& layout;
    const island::Art& art;
};

void BuildLevelButtons(SceneObject& quizPanel, const ScreenKit& kit, QuizScreen& screen) {
    const island::IslandLayout& l = kit.layout;
    screen.levels = &island::MakeUi(quizPanel, "Levels", l.levels, kit.art);
    // Arrays count from 0 and names from 1: index 0 holds "Level1Button". WireQuizGameUI relies on
    // this order when it hands the buttons out by level.
    for (int level = 0; level < kQuizLevelCount; ++level) {
        const std::string number = std::to_string(level + 1);
        screen.levelButtons[level] =
            &MakeButton(*screen.levels, "Level" + number + "Button", keys::LevelLabel(level + 1),
                        l.level[level], kit.art);
    }
    // Level 1 is always open; levels 2 and 3 once bought at the gate, a lock in their place
    // until then.
    LevelLocks& locks = quizPanel.AddComponent<LevelLocks>();
    // Prices begin at level 2, so level 3 reads prices[1] but levelLock[2] and levelButtons[2]. A
    // further level needs a price here too, or the loop, which runs up to kQuizLevelCount, would
    // read past the end of the array.
    const std::int32_t prices[] = {EnemyTextTrigger::kLevel2Price, EnemyTextTrigger::kLevel3Price};
    for (int level = 2; level <= kQuizLevelCount; ++level) {
        const std::string number = std::to_string(level);
        SceneObject& lock = island::MakeUi(*screen.levels, "Level" + number + "Lock",
                                           l.levelLock[level - 1], kit.art);
        island::MakeUi(lock, "Icon", l.levelLockIcon, kit.art);
        TextLabel& price = MakeLabel(lock, "Price", "", l.levelLockPrice, kit.art);
        MakeLabel(lock, "Text", LevelLocks::kWhereToBuy, l.levelLockText, kit.art);
        // The entry carries both the button's object and the lock, so LevelLocks can swap one for
        // the other, and the price both as a number and as the label that is still empty here.
        locks.levels.push_back(
            {level, prices[level - 2], screen.levelButtons[level - 1]->sceneObject(), lock, price});
    }
}

void BuildStatusLabels(SceneObject& quizPanel, const ScreenKit& kit, QuizScreen& screen) {
    screen.scoreText = &MakeLabel(quizPanel, "ScoreText", "Score: 0", kit.layout.score, kit.art);
    screen.timerText = &MakeLabel(quizPanel, "TimerText", "01:00", kit.layout.timer, kit.art);
    SceneObject& lives = island::MakeUi(quizPanel, "Lives", kit.layout.lives, kit.art);
    // The Image is fetched, not added, so the layout entry must be one for which MakeUi creates an
    // Image. The question picture, in contrast, adds its own.
    for (int i = 0; i < island::kLifeCount; ++i)
        screen.lives.emplace_back(
            *island::MakeUi(lives, "Life" + std::to_string(i + 1), kit.layout.life[i], kit.art)
                 .GetComponent<Image>());
    screen.stopButton = &MakeButton(quizPanel, "StopButton", "Stop", kit.layout.stop, kit.art);
}

// The question view: question text, the media area (picture, video, sound) and the options.
void BuildGamePanel(SceneObject& quizPanel, const ScreenKit& kit, QuizScreen& screen) {
    const island::IslandLayout& l = kit.layout;
    SceneObject& panel = MakePanel(quizPanel, "GamePanel", false, l.gamePanel, kit.art);
    screen.gamePanel = &panel;
    screen.questionText = &MakeLabel(panel, "QuestionText", "", l.question, kit.art);
    SceneObject& media = island::MakeUi(panel, "Media", l.media, kit.art);
    // Hiding this parent hides the picture, video and sound objects with it, whatever their own
    // state.
    media.SetActive(false);
    screen.questionImage =
        &island::MakeUi(media, "QuestionImage", l.mediaPicture, kit.art).AddComponent<Image>();
    // The media area's shape follows the screen and the text; the picture keeps its own.
    screen.questionImage->SetPreserveAspect(true);
    // Uses the same layout entry as the picture, so a video takes the picture's place in the media
    // area.
    screen.questionVideo = &island::MakeUi(media, "QuestionVideo", l.mediaPicture, kit.art)
                                .AddComponent<VideoPlayer>();
    // A sound question's speaker, replay button and caption are the audio object's children, shown
    // with it.
    SceneObject& audio = island::MakeUi(media, "QuestionAudio", l.sound, kit.art);
    // Source and view share one object, so showing or hiding that object acts on both. The view's
    // quizGameUI is still missing at this point; WireQuizGameUI sets it.
    screen.questionAudio = &audio.AddComponent<AudioSource>();
    SoundQuestionView& sound = audio.AddComponent<SoundQuestionView>();
    sound.questionAudio = *screen.questionAudio;
    sound.speaker = *island::MakeUi(audio, "Speaker", l.speaker, kit.art).GetComponent<Image>();
    sound.silentPicture = kit.art.Get("ui/speaker.png", 128, 128);
    sound.playingPicture = kit.art.Get("ui/speaker_playing.png", 128, 128);
    Button& replay =
        MakeButton(audio, "ReplayButton", SoundQuestionView::kReplay, l.replay, kit.art);
    sound.replayButton = replay;
    // MakeButton puts its caption in a child named "Text". The lookup is dereferenced at once, so
    // that name has to stay the same in both places; the option buttons below depend on it too.
    sound.replayText = *replay.sceneObject().FindChild("Text")->GetComponent<TextLabel>();
    sound.captionText = MakeLabel(audio, "Caption", "", l.soundCaption, kit.art);
    screen.sound = &sound;
    SceneObject& options = island::MakeUi(panel, "Options", l.options, kit.art);
    // Named after their option text once a question is shown; found by index ("#N") meanwhile.
    for (int i = 0; i < kQuizOptionButtons; ++i) {
        // The options get no listeners here, unlike the buttons wired in BindEndPanelButtons; they
        // reach the screen component through ui.options.
        Button& option =
            MakeButton(options, "Option" + std::to_string(i + 1), "", l.option[i], kit.art);
        screen.options.emplace_back(option);
        // A child of its option, so it moves and hides with the button. Marks and options are
        // added in step, so the same index finds both.
        screen.marks.emplace_back(
            MakeLabel(option.sceneObject(), "Mark", "", l.answerMark, kit.art));
    }
    // After the options, so it rises over them.
    screen.coinRise = &MakeLabel(options, "CoinRise", "", l.coinRise, kit.art);
    // After the sound view, so in the late step it sizes the view to the caption that view has
    // just set; on the quiz panel, which is shown before the question view opens, so it runs in
    // the frame that opens it too.
    QuestionViewFit& fit = quizPanel.AddComponent<QuestionViewFit>();
    fit.question = *screen.questionText;
    fit.media = media;
    fit.sound = audio;
    fit.caption = sound.captionText;
    fit.options = options;
    // Keeps the order of screen.options, so optionTexts[i] is the caption of option i.
    for (const Ref<Button>& option : screen.options)
        fit.optionTexts.emplace_back(
            *option->sceneObject().FindChild("Text")->GetComponent<TextLabel>());
    fit.minFontSize = island::kMinTextSize;
    fit.measureLandscape = l.measuredQuestionView;
}

// Makes one end panel and returns it, handing the two buttons back through the reference
// parameters. WireGameSummary later finds "Summary", "Review", "ReviewUpButton" and
// "ReviewDownButton" by name and uses the results without a test, so renaming a child here means
// renaming it there.
SceneObject& BuildEndPanel(SceneObject& quizPanel, const ScreenKit& kit, std::string name,
                           std::string text, Button*& closeButton, Button*& retryButton) {
    const island::EndPanelLayout& l = kit.layout.endPanel;
    SceneObject& panel = MakePanel(quizPanel, std::move(name), false, l.panel, kit.art);
    MakeLabel(panel, "Text", std::move(text), l.text, kit.art);
    MakeLabel(panel, "Summary", "", l.summary, kit.art);
    MakeLabel(panel, "Review", "", l.review, kit.art);
    MakeButton(panel, "ReviewUpButton", "\xE2\x96\xB2", l.reviewUp, kit.art);
    MakeButton(panel, "ReviewDownButton", "\xE2\x96\xBC", l.reviewDown, kit.art);
    closeButton = &MakeButton(panel, "CloseButton", "Close", l.close, kit.art);
    retryButton = &MakeButton(panel, "RetryButton", "Retry", l.retry, kit.art);
    return panel;
}

void BuildEndPanels(SceneObject& quizPanel, const ScreenKit& kit, QuizScreen& screen) {
    // Both end panels are built from the same layout entry and so cover the same area; they differ
    // in name, heading and the buttons they report.
    screen.gameOverPanel = &BuildEndPanel(quizPanel, kit, "GameOverPanel", "Game Over",
                                          screen.gameOverClose, screen.gameOverRetry);
    screen.gameCompletePanel = &BuildEndPanel(quizPanel, kit, "GameCompletePanel", "Quiz Complete!",
                                              screen.gameCompleteClose, screen.gameCompleteRetry);
}

// Hidden until a character or the gate opens it.
QuizScreen BuildQuizScreen(SceneObject& canvas, const ScreenKit& kit) {
    QuizScreen screen;
    SceneObject& quizPanel = MakePanel(canvas, "QuizPanel", false, kit.layout.quizPanel, kit.art);
    screen.panel = &quizPanel;
    BuildLevelButtons(quizPanel, kit, screen);
    BuildStatusLabels(quizPanel, kit, screen);
    BuildGamePanel(quizPanel, kit, screen);
    // Built after the question view, so that an end panel lies over it when shown.
    BuildEndPanels(quizPanel, kit, screen);
    return screen;
}

// Members are numbered by manager, not by level: third serves level 2 and second serves level 3.
// Anything listed in level order must therefore read first, third, second.
struct Leaderboards {
    LeaderboardManager* first = nullptr;
    LeaderboardManager2* second = nullptr;
    LeaderboardManager3* third = nullptr;
};

// The controllers only; their panels come with the characters that open them.
Leaderboards BuildLeaderboards(Scene& scene) {
    SceneObject& root = scene.CreateObject("Leaderboards");
    return {&root.CreateChild("LeaderboardManager").AddComponent<LeaderboardManager>(),
            &root.CreateChild("LeaderboardManager2").AddComponent<LeaderboardManager2>(),
            &root.CreateChild("LeaderboardManager3").AddComponent<LeaderboardManager3>()};
}

void WireQuizManager(QuizManager& manager, QuizGameUI& ui, const Categories& categories,
                     Health& health, TextLabel& coins, const Leaderboards& leaderboards,
                     const island::Art& art) {
    manager.quizGameUI = ui;
    manager.quizDataList = categories;
    manager.playerHealth = health;
    manager.damageAmount = 1.0f;
    manager.coinsText = coins;
    // The start sound has a source to itself, so an answer clip on the other source does not
    // replace it.
    AudioSource& start = MakeAudioSource(manager.sceneObject(), "QuizStartSound");
    start.SetClip(art.Sound("quiz_start.wav"));
    manager.quizStartSound = start;
    // The answer and end clips play once on one source, so the end sound can cut a long answer.
    manager.audioSource = MakeAudioSource(manager.sceneObject(), "AnswerSound");
    manager.correctAnswerSound = art.Sound("correct.wav");
    manager.incorrectAnswerSound = art.Sound("wrong.wav");
    manager.gameEndSound = art.Sound("game_end.wav");
    // These three go by manager number, each to the field of the same number, without the swap
    // that lists in level order need.
    manager.leaderboardManager = leaderboards.first;
    manager.leaderboardManager2 = leaderboards.second;
    manager.leaderboardManager3 = leaderboards.third;
}

void WireQuizGameUI(QuizGameUI& ui, QuizManager& manager, const QuizScreen& screen) {
    ui.quizManager = manager;
    // Despite its name, this field receives the plain container of the level buttons and their
    // locks.
    ui.scrollHolder = screen.levels;
    ui.scoreText = screen.scoreText;
    ui.timerText = screen.timerText;
    ui.lifeImageList = screen.lives;
    ui.gameOverPanel = screen.gameOverPanel;
    ui.gameCompletePanel = screen.gameCompletePanel;
    ui.gamePanel = screen.gamePanel;
    ui.correctCol = kCorrectColor;
    ui.wrongCol = kWrongColor;
    ui.normalCol = kNormalColor;
    ui.questionImg = screen.questionImage;
    ui.questionVideo = screen.questionVideo;
    ui.questionAudio = screen.questionAudio;
    ui.questionInfoText = screen.questionText;
    ui.options = screen.options;
    ui.level1Btn = screen.levelButtons[0];
    ui.level2Btn = screen.levelButtons[1];
    ui.level3Btn = screen.levelButtons[2];
    // The sound view was built before the screen component existed, so its link back to that
    // component can be set no earlier than here.
    screen.sound->quizGameUI = ui;
}

void WireAnswerFeedback(AnswerFeedback& feedback, QuizManager& manager, QuizGameUI& ui,
                        const QuizScreen& screen) {
    // Marks are passed in the same order as ui.options, so the index of an option is also the
    // index of its mark.
    feedback.quizManager = manager;
    feedback.quizGameUI = ui;
    feedback.coinRise = screen.coinRise;
    feedback.marks = screen.marks;
}

// The end panels' summary and review labels, filled while a panel is shown, with the player's
// own time from the level's leaderboard.
void WireGameSummary(GameSummary& summary, QuizManager& manager, const QuizScreen& screen,
                     const Leaderboards& leaderboards) {
    summary.quizManager = manager;
    summary.reviewColumns = island::Layout().endPanel.reviewColumns;
    summary.reviewLines = island::Layout().endPanel.reviewLines;
    // In level order, so index 1, level 2, is the third manager. Listing them by number would show
    // a player's level 3 time after a level 2 game.
    summary.leaderboards = {Ref<LeaderboardController>(*leaderboards.first),
                            Ref<LeaderboardController>(*leaderboards.third),
                            Ref<LeaderboardController>(*leaderboards.second)};
    // The pairs hold pointers, so although the loop copies each pair, the assignments reach the
    // summary's own gameOver and gameComplete members.
    for (auto [panel, object] : {std::pair{&summary.gameOver, screen.gameOverPanel},
                                 std::pair{&summary.gameComplete, screen.gameCompletePanel}}) {
        panel->panel = object;
        panel->summary = *object->FindChild("Summary")->GetComponent<TextLabel>();
        panel->review = *object->FindChild("Review")->GetComponent<TextLabel>();
        SceneObject* up = object->FindChild("ReviewUpButton");
        SceneObject* down = object->FindChild("ReviewDownButton");
        panel->scrollUp = *up;
        panel->scrollDown = *down;
        // The arrows of both panels call the same two methods, and the call does not say which
        // panel was clicked, so GameSummary has to work that out itself.
        up->GetComponent<Button>()->AddListener(summary.Bind(&GameSummary::ScrollUp));
        down->GetComponent<Button>()->AddListener(summary.Bind(&GameSummary::ScrollDown));
    }
}

void BindEndPanelButtons(QuizManager& manager, const QuizScreen& screen) {
    // Stop and both close buttons end in the same handler, so a change to OnButtonStopAudio
    // affects all three.
    screen.stopButton->AddListener(manager.Bind(&QuizManager::OnButtonStopAudio));
    screen.gameOverClose->AddListener(manager.Bind(&QuizManager::OnButtonStopAudio));
    screen.gameOverRetry->AddListener(manager.Bind(&QuizManager::Retrybutton));
    // Nothing in the quiz hides the complete panel; its close button does, then stops the game
    // as the game-over close does.
    screen.gameCompleteClose->AddListener([panel = Ref<SceneObject>(screen.gameCompletePanel)] {
        // Captured as a Ref by value because the listener runs long after this function and its
        // screen parameter are gone.
        if (panel) panel->SetActive(false);
    });
    screen.gameCompleteClose->AddListener(manager.Bind(&QuizManager::OnButtonStopAudio));
    screen.gameCompleteRetry->AddListener(manager.Bind(&QuizManager::Retrybutton));
}

void BuildHealthBar(SceneObject& canvas, const ScreenKit& kit, Health& health) {
    const island::IslandLayout& l = kit.layout;
    SceneObject& bar = island::MakeUi(canvas, "HealthBar", l.healthBar, kit.art);
    Image& total = *island::MakeUi(bar, "Total", l.healthTotal, kit.art).GetComponent<Image>();
    // Made after the total and before the heart, so the current health is drawn over the total and
    // the heart over both.
    Image& current =
        *island::MakeUi(bar, "Current", l.healthCurrent, kit.art).GetComponent<Image>();
    island::MakeUi(bar, "Heart", l.healthIcon, kit.art);
    Healthbar& healthbar = bar.AddComponent<Healthbar>();
    healthbar.playerHealth = health;
    healthbar.totalhealthBar = total;
    healthbar.currenthealthBar = current;
}

}  // namespace

void BuildIslandScene(Scene& scene, const Categories& categories,
                      const std::filesystem::path& artDir) {
    const island::Art art(artDir);
    const ScreenKit kit{island::Layout(), art};
    // The island's 2D zones are areas on the ground.
    Physics2DSettings::SetPlane(Plane2D::Ground);
    island::BuildTerrain(scene, art);
    const island::Player player = island::BuildPlayer(scene, art);
    Health& health = *player.health;
    island::BuildScenery(scene, art);
    island::BuildHealthPickups(scene, art);
    // Needed early: the quiz manager, the game summary and the leaderboard panels are all given
    // these controllers further down.
    const Leaderboards leaderboards = BuildLeaderboards(scene);

    // From here on, the order of calls that add to the canvas is also the order of layers: what is
    // made later lies over what was made earlier. Moving a call can change which panel covers
    // which.
    SceneObject& canvas = scene.CreateObject("Canvas");
    TextLabel& coins = MakeLabel(canvas, "CoinText", "0", kit.layout.coins, art);
    // A child of the coin label, so the icon moves and hides with the number.
    island::MakeUi(coins.sceneObject(), "CoinIcon", kit.layout.coinIcon, art);
    const QuizScreen screen = BuildQuizScreen(canvas, kit);
    SceneObject& joystickPanel = island::BuildJoystick(canvas, art, kit.layout, *player.controller);

    // Managers sit on root objects that stay shown, so their calls and routines always run.
    scene.CreateObject("GameController").AddComponent<GameController>();
    // Manager and screen component refer to each other, so both are created before either is
    // wired.
    QuizManager& manager = scene.CreateObject("QuizManager").AddComponent<QuizManager>();
    QuizGameUI& ui = scene.CreateObject("QuizGameUI").AddComponent<QuizGameUI>();
    WireQuizManager(manager, ui, categories, health, coins, leaderboards, art);
    WireQuizGameUI(ui, manager, screen);
    BindEndPanelButtons(manager, screen);
    // The summary, the feedback and the timer warning share the screen component's object, which
    // stays active while the quiz panel is hidden.
    WireGameSummary(ui.sceneObject().AddComponent<GameSummary>(), manager, screen, leaderboards);
    WireAnswerFeedback(ui.sceneObject().AddComponent<AnswerFeedback>(), manager, ui, screen);
    TimerWarning& warning = ui.sceneObject().AddComponent<TimerWarning>();
    warning.quizManager = manager;
    warning.timerText = screen.timerText;
    island::BuildEconomy(scene, canvas, art, kit.layout, player, joystickPanel, ui);
    // Under the guide's introduction, which a new player reads first.
    TeksInput& nameScreen = island::BuildNameScreen(scene, canvas, art, kit.layout);
    // Returns the teacher, to which ConnectLeaderboards below attaches the panels. It takes the
    // quiz panel and the manager, so both must exist by now.
    NPCInteract& teacher = island::BuildCharacters(scene, canvas, art, kit.layout, player,
                                                   joystickPanel, *screen.panel, manager);
    // BuildCharacters does not return the dialog, so it is looked up in the scene. Without a
    // dialog or a gate, the gate's introduction stays unset. The "InputNama" child itself must
    // exist, as its lookup is not tested; BuildNameScreen makes it.
    if (Dialog* introduction = scene.FindObjectOfType<Dialog>())
        if (auto* gate = canvas.FindChild("InputNama")->GetComponent<NameEntryGate>())
            gate->introduction = introduction->UIDialog;

    // Again in level order, to match the titles: the panel headed "Level 2: fastest times" gets
    // the third manager.
    const island::LeaderboardPanels leaderboardPanels = island::BuildLeaderboardPanels(
        canvas, art, kit.layout, {{leaderboards.first, leaderboards.third, leaderboards.second}});
    island::ConnectLeaderboards(teacher, leaderboardPanels);

    // Created last: its first frame must follow the load that sets the player's maximum health.
    BuildHealthBar(canvas, kit, health);
    island::BuildBadgeToast(scene, canvas, art, kit.layout);
    // The pause panel and its button lie over every other panel.
    island::BuildSceneFlow(scene, canvas, art, kit.layout, &nameScreen);
    // Must come before BuildNature, which searches for the object named "MainCamera" and leaves
    // the flythrough's camera and follow fields unset if there is none.
    island::BuildCamera(scene, *player.object);
    // Dereferences the joystick held by the player's controller, so it has to follow
    // BuildJoystick, which is given that controller.
    island::BuildNature(scene, art, player, *player.controller->joystick);
}

void RegisterIslandScene(const QuizContent& content, std::filesystem::path artDir) {
    // An empty path means the default folder. It is resolved once, at registration, not at each
    // load.
    if (artDir.empty()) artDir = DefaultArtDirectory();
    // The function keeps its own copies of the category list and the path, so the caller's content
    // object need not outlive this call and the scene can be built again later. The copied list
    // still shares the quiz data through its shared pointers.
    SceneManager::RegisterScene(kIslandSceneName,
                                [categories = content.categories, artDir](Scene& scene) {
                                    BuildIslandScene(scene, categories, artDir);
                                });
}

// Resolves the folder against the current working directory: started in /game, it gives
// /game/content/art. Returns an empty path if the folder cannot be resolved or is not a directory.
std::filesystem::path DefaultArtDirectory() {
    std::error_code ec;
    const std::filesystem::path dir = std::filesystem::absolute("content/art", ec);
    // The overloads taking an error code report failure through ec instead of throwing, and a
    // failed first step skips the directory test.
    return !ec && std::filesystem::is_directory(dir, ec) ? dir : std::filesystem::path{};
}

}  // namespace qw

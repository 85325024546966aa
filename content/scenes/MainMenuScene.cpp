#include "content/scenes/MainMenuScene.h"

#include <string>

#include "content/scenes/ExploreScene.h"
#include "content/scenes/IslandBuilders.h"
#include "content/scenes/IslandScene.h"
#include "menus/Disclaimer.h"
#include "menus/Play.h"
#include "platform/SceneObject.h"
#include "platform/Ui.h"
#include "platform/UiLayout.h"

namespace qw {

namespace {

using island::Art;
using island::ButtonDef;
using island::Look;
using island::Picture;
using island::TextDef;
using island::UiDef;
using P = UiPlacement;

// Landscape, the menu is laid out on a square that keeps its size in the middle while the
// background fills the rest; portrait, on the upright reference, with larger buttons stacked
// down the screen.
constexpr Vector2 kReference{720, 720};
constexpr Vector2 kPortraitReference{720, 1280};
constexpr float kTouch = island::kMinTouchSize;

constexpr Color kWhite = Color::White();
constexpr Color kSky{0.36f, 0.70f, 0.90f, 1};
constexpr Color kOnline{0.55f, 0.93f, 0.55f, 1};

using island::At;
using island::kButtonLook;
using island::kDarkPanelLook;
using island::kInk;
using island::kLightPanelLook;
using island::Portrait;
const Look kPlayLook{island::kButtonPicture, {1.0f, 0.80f, 0.35f, 1}, {0.98f, 0.72f, 0.25f, 1}};
UiDef Box(const P& place) {
    return {place, std::nullopt, std::nullopt};
}
UiDef Text(const P& place, float size, Color color, bool bold = true,
           TextAlign align = TextAlign::Center) {
    return {place, std::nullopt, TextDef{size, align, bold, color}};
}
ButtonDef ButtonStyle(const P& place, const Look& look = kButtonLook, float size = 30) {
    return {{place, look, std::nullopt}, TextDef{size, TextAlign::Center, true, kWhite}};
}

const char* const kDisclaimerText =
    "quizworld is a game for learning. Its quizzes are practice questions made for this game, "
    "not exam material, and its characters are made up.\n\n"
    "Leaderboards show the player name you choose, and the chat character sends what you type "
    "to an online chat service. Playing needs an internet connection.";

const char* const kCreditText =
    "Made by the quizworld team.\n\nPictures, sounds and quiz media are drawn and made by the "
    "game's own scripts. Text in the DejaVu fonts. Thanks to everyone who played the first "
    "versions.";

const char* const kExploreText =
    "On the island, the guide at the start tells you how it works, the teacher along the path "
    "gives quizzes and shows the leaderboards, the gate keeper sells quiz levels and the "
    "shopkeeper sells upgrades for your coins.\n\nOr run the side course: jump the gaps, "
    "collect the tokens and reach the flag.";

// Whether the text is drawn larger than laid out (ui.text_scale): the menu then makes room for
// it, and a line of `size` takes `TextHeight(size, scale)`.
bool Larger() {
    return island::TextScale() > 1.01f;
}

// A panel over the menu with its title, its text and a back button. With larger text it takes
// the screen's height, and in landscape the width of a wide screen; its title may take two lines
// in portrait.
SceneObject& InfoPanel(SceneObject& parent, const Art& art, const std::string& name,
                       const std::string& title, const std::string& text) {
    const bool larger = Larger();
    SceneObject& panel = island::MakePanel(
        parent, name, false,
        Portrait(UiDef{At(0.5f, 0.5f, 0, 0, larger ? 1200 : 640, larger ? 696 : 600),
                       kLightPanelLook,
                       {},
                       true},
                 At(0.5f, 0.5f, 0, 0, 672, larger ? 1232 : 1000)),
        art);
    const float titleHeight = larger ? island::TextHeight(40, island::TextScale(), 2) : 64;
    island::MakeLabel(panel, "Title", title,
                      Portrait(Text(P::Row(0, 24, larger ? titleHeight / 2 : 64, 30), 40, kInk),
                               P::Row(0, 24, titleHeight, 30)),
                      art);
    const P body{{0, 0}, {1, 1}, {44, 104}, {-44, larger ? -132.0f : -140.0f}};
    const P portraitBody{{0, 0}, {1, 1}, {44, 24 + titleHeight + 16}, {-44, -140}};
    island::MakeLabel(panel, "Text", text, Portrait(Text(body, 28, kInk, false), portraitBody, 32),
                      art);
    return panel;
}

// A button at the bottom of an info panel, `x` from its middle: with larger text, wider, and in
// portrait `portrait` wide at that end of the panel (or in the middle when `x` is 0).
ButtonDef PanelButton(float x, float width, float portrait, const Look& look = kButtonLook) {
    if (!Larger()) return ButtonStyle(At(0.5f, 1, x, -24, width, kTouch), look);
    const float end = x < 0 ? 0.0f : x > 0 ? 1.0f : 0.5f;
    return Portrait(ButtonStyle(At(0.5f, 1, x * 1.5f, -24, 380, kTouch), look),
                    At(end, 1,
                       x < 0   ? 24.0f
                       : x > 0 ? -24.0f
                               : 0.0f,
                       -24, portrait, kTouch));
}

void BuildDisclaimer(SceneObject& canvas, const Art& art) {
    SceneObject& panel =
        island::MakePanel(canvas, "Disclaimer", true,
                          Portrait(UiDef{At(0.5f, 0.5f, 0, 0, 660, 640), kLightPanelLook, {}},
                                   At(0.5f, 0.5f, 0, 0, 672, 1040)),
                          art);
    island::MakeLabel(panel, "Title", "Before you play", Text(P::Row(0, 30, 64, 30), 42, kInk),
                      art);
    const P body{{0, 0}, {1, 1}, {46, 110}, {-46, -90}};
    island::MakeLabel(panel, "Text", kDisclaimerText,
                      Portrait(Text(body, 28, kInk, false), body, 32), art);
    island::MakeLabel(panel, "Hint", "The menu follows in a moment",
                      Text(P::Row(1, -30, 40, 30), 26, {0.45f, 0.40f, 0.52f, 1}, false), art);
}

struct MenuParts {
    SceneObject* menu = nullptr;
    Button* play = nullptr;
    Button* credit = nullptr;
    Button* explore = nullptr;
    Button* links[4] = {};
    TextLabel* status = nullptr;
    SceneObject* creditPanel = nullptr;
    SceneObject* explorePanel = nullptr;
    Button* creditBack = nullptr;
    Button* exploreBack = nullptr;
    Button* course = nullptr;
};

MenuParts BuildMenu(SceneObject& canvas, const Art& art) {
    MenuParts parts;
    // A square in the middle of the screen, whatever its shape.
    SceneObject& menu = island::MakePanel(
        canvas, "Menu", false,
        Portrait(Box(At(0.5f, 0.5f, 0, 0, 720, 720)), At(0.5f, 0.5f, 0, 0, 720, 1280)), art);
    parts.menu = &menu;
    // With larger text, the tagline takes two lines and, landscape, the links two rows: the
    // title picture gets smaller and what is under it moves down.
    const bool larger = Larger();
    const float down = larger ? 32 : 0;  // portrait: the tagline's second line
    SceneObject& title = island::MakeUi(
        menu, "Title",
        Portrait(Box(larger ? At(0.5f, 0, 0, 24, 274, 90) : At(0.5f, 0, 0, 34, 640, 210)),
                 At(0.5f, 0, 0, 110, 640, 210)),
        art);
    if (Sprite logo = art.Get("menu/title.png", 640, 210))
        title.AddComponent<Image>().SetSprite(std::move(logo));
    else
        island::MakeLabel(title, "Text", "quizworld", Text(P::Fill(), 96, kWhite), art);
    // Landscape, from the top: the title picture, the tagline, the connection, Play, then
    // Credits and Explore side by side.
    const float y[] = {larger ? 118.0f : 248, larger ? 218.0f : 296, larger ? 288.0f : 362,
                       larger ? 392.0f : 476};
    island::MakeLabel(menu, "Tagline", "Quizzes, coins and an island to explore",
                      Portrait(Text(At(0.5f, 0, 0, y[0], 680, larger ? 100 : 40), 28, kWhite),
                               At(0.5f, 0, 0, 340, 640, 90 + down), 34),
                      art);
    parts.status = &island::MakeLabel(
        menu, "InternetStatus", "",
        Portrait(UiDef{At(0.5f, 0, 0, y[1], 360, larger ? 66 : 50), kDarkPanelLook,
                       TextDef{26, TextAlign::Center, true, kOnline}},
                 At(0.5f, 0, 0, 460 + down, 460, larger ? 72 : 64), 32),
        art);

    parts.play = &island::MakeButton(
        menu, "PlayButton", "Play",
        Portrait(ButtonStyle(At(0.5f, 0, 0, y[2], 360, larger ? 96 : 100), kPlayLook, 44),
                 At(0.5f, 0, 0, 570 + down, 460, 130), 52),
        art);
    parts.credit = &island::MakeButton(menu, "CreditButton", "Credits",
                                       Portrait(ButtonStyle(At(0.5f, 0, -140, y[3], 260, kTouch)),
                                                At(0.5f, 0, -162, 740 + down, 300, 110), 34),
                                       art);
    parts.explore = &island::MakeButton(menu, "ExploreButton", "Explore",
                                        Portrait(ButtonStyle(At(0.5f, 0, 140, y[3], 260, kTouch)),
                                                 At(0.5f, 0, 162, 740 + down, 300, 110), 34),
                                        art);

    // Landscape: a row along the bottom (two rows with larger text). Portrait: two rows, each
    // caption on two lines with larger text.
    // With larger text, the captions' lines keep clear of the buttons' lit top edges; landscape,
    // the row is wider than the menu, so that each caption keeps to one line.
    const float link = larger ? island::TextHeight(30, island::TextScale(), 2) + 28 : kTouch;
    SceneObject& links =
        island::MakeUi(menu, "Links",
                       Portrait(Box(larger ? At(0.5f, 1, 0, -16, 800, 2 * kTouch + 12)
                                           : At(0.5f, 1, 0, -16, 680, kTouch)),
                                At(0.5f, 1, 0, -40, 672, 2 * link + 16)),
                       art);
    const char* names[] = {"InstagramButton", "TikTokButton", "StoreButton", "Store2Button"};
    const char* captions[] = {"Instagram", "TikTok", "More games", "Our other game"};
    for (int i = 0; i < 4; ++i) {
        const float column = static_cast<float>(i % 2), row = static_cast<float>(i / 2);
        parts.links[i] = &island::MakeButton(
            links, names[i], captions[i],
            Portrait(ButtonStyle(larger ? At(column, row, 0, 0, 394, kTouch)
                                        : At(0, 0, 172.0f * static_cast<float>(i), 0, 164, kTouch),
                                 kDarkPanelLook, 24),
                     At(column, row, 0, 0, 328, link), 30),
            art);
    }

    parts.creditPanel = &InfoPanel(menu, art, "Credit", "Credits", kCreditText);
    parts.creditBack = &island::MakeButton(*parts.creditPanel, "BackButton", "Back",
                                           PanelButton(0, 240, 380), art);
    parts.explorePanel = &InfoPanel(menu, art, "Explore", "Explore the island", kExploreText);
    parts.exploreBack = &island::MakeButton(*parts.explorePanel, "BackButton", "Back",
                                            PanelButton(-140, 260, 200), art);
    parts.course = &island::MakeButton(*parts.explorePanel, "CourseButton", "Side course",
                                       PanelButton(140, 260, 408, kPlayLook), art);
    return parts;
}

void Wire(Play& play, const MenuParts& parts) {
    play.buttonCredit = parts.credit->sceneObject();
    play.buttonExplore = parts.explore->sceneObject();
    play.Credit = parts.creditPanel;
    play.Explore = parts.explorePanel;
    play.internetStatusText = parts.status;
    parts.play->AddListener(play.Bind(&Play::OnbuttonScene, std::string(kPlaySceneName)));
    parts.credit->AddListener(play.Bind(&Play::OnbuttonCredit));
    parts.creditBack->AddListener(play.Bind(&Play::CloseCredit));
    parts.explore->AddListener(play.Bind(&Play::OnbuttonExplore));
    parts.exploreBack->AddListener(play.Bind(&Play::CloseExplore));
    parts.course->AddListener(play.Bind(&Play::OnbuttonScene, std::string(kExploreSceneName)));
    void (Play::*links[])() = {&Play::OpenInstagram, &Play::OpenTikTok, &Play::OpenPlaystore,
                               &Play::OpenPlaystore2};
    for (int i = 0; i < 4; ++i) parts.links[i]->AddListener(play.Bind(links[i]));
}

}  // namespace

void BuildMainMenuScene(Scene& scene, const std::filesystem::path& artDir) {
    const Art art(artDir);
    SceneObject& canvas = scene.CreateObject("Canvas");
    canvas.AddComponent<UiCanvas>(kReference, kPortraitReference);
    // The sky behind everything, and the island picture along the bottom when there is art.
    SceneObject& background = island::MakeUi(canvas, "Background", Box(P::Fill()), art);
    Image& sky = background.AddComponent<Image>(kSky);
    if (Sprite picture = art.Get("menu/background.png", 16, 512)) {
        sky.SetSprite(std::move(picture));
        sky.SetColor(kWhite);
    }
    // Clouds near the top corners, kept in proportion.
    if (Sprite cloud = art.Get("menu/cloud.png", 256, 112)) {
        const UiPlacement places[] = {At(0, 0, 24, 36, 256, 112), At(1, 0, -40, 150, 192, 84)};
        for (int i = 0; i < 2; ++i)
            island::MakeUi(background, "Cloud" + std::to_string(i + 1), Box(places[i]), art)
                .AddComponent<Image>()
                .SetSprite(cloud);
    }
    BuildDisclaimer(canvas, art);
    const MenuParts parts = BuildMenu(canvas, art);

    // On a root object that stays shown: the disclaimer's delayed call must run.
    SceneObject& controller = scene.CreateObject("MainMenu");
    Play& play = controller.AddComponent<Play>();
    Wire(play, parts);
    Disclaimer& disclaimer = controller.AddComponent<Disclaimer>();
    disclaimer.disclaimerCanvas = *canvas.FindChild("Disclaimer");
    disclaimer.menuCanvas = *parts.menu;
}

void RegisterMainMenuScene(std::filesystem::path artDir) {
    if (artDir.empty()) artDir = DefaultArtDirectory();
    SceneManager::RegisterScene(kMainMenuSceneName,
                                [artDir](Scene& scene) { BuildMainMenuScene(scene, artDir); });
}

}  // namespace qw

#include "content/scenes/IslandLayout.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/scenes/IslandBuilders.h"
#include "platform/Camera.h"
#include "platform/Physics3D.h"
#include "platform/Sprites.h"
#include "platform/Ui.h"
#include "platform/UiLayout.h"
#include "platform/WorldLook.h"

namespace qw {

namespace {

// A picture of the art folder; `border` > 0 makes it a 9-slice panel.
struct Picture {
    const char* file;
    int width, height, border = 0;
};
// An object's image: its picture tinted by `tint`, or without the picture `plain`.
struct Look {
    std::optional<Picture> picture;
    Color tint = Color::White();
    Color plain = Color::White();
};
struct Text {
    float size = TextStyle::kDefaultFontSize;
    TextAlign align = TextAlign::Center;
    bool bold = false;
    std::optional<Color> color;
};
struct Entry {
    std::string path;
    std::optional<UiPlacement> place;
    std::optional<Look> image;
    std::optional<Text> text;
};

constexpr Color kInk{0.18f, 0.14f, 0.25f, 1};
constexpr Color kWhite = Color::White();
constexpr Color kGold{1.0f, 0.84f, 0.36f, 1};
constexpr Color kClear = Color::Clear();

constexpr Picture kPanel{"ui/panel.png", 96, 96, 24};
constexpr Picture kDarkPanel{"ui/panel_dark.png", 96, 96, 24};
constexpr Picture kButton{"ui/button_normal.png", 128, 64, 24};

// The plain colours stand in for the pictures when there is no art.
const Look kLightPanelLook{kPanel, kWhite, {0.99f, 0.96f, 0.88f, 1}};
const Look kDarkPanelLook{kDarkPanel, kWhite, {0.17f, 0.22f, 0.33f, 0.92f}};
const Look kButtonLook{kButton, kWhite, {0.30f, 0.71f, 0.91f, 1}};
const Look kStopLook{kPanel, {0.95f, 0.45f, 0.42f, 1}, {0.92f, 0.45f, 0.40f, 1}};

const Text kCaption{26, TextAlign::Center, true, kWhite};
const Text kHud{30, TextAlign::Center, true, kWhite};
const Text kTitleOnLight{28, TextAlign::Center, true, kInk};

using P = UiPlacement;

// The question view in the middle and the zones' controls at the sides share the width: with
// 16 + 240 + 4 reference pixels a side, they stay apart on any landscape screen.
constexpr float kGamePanelWidth = 760;
constexpr float kSideMargin = 16, kSideWidth = 240;

// A box of `size` at `position` from the `anchor` point of its parent.
P At(float ax, float ay, float x, float y, float w, float h) {
    return P::At({ax, ay}, {x, y}, {w, h});
}

// A button: its place, its picture and its caption's text on the child "Text".
void AddButton(std::vector<Entry>& entries, const std::string& path, const P& place,
               const Look& look = kButtonLook, const Text& caption = kCaption) {
    entries.push_back({path, place, look, std::nullopt});
    entries.push_back({path + "/Text", P::Fill(6), std::nullopt, caption});
}

// The coins, the health bar and the badges: the corners of the screen.
void AddStatus(std::vector<Entry>& e) {
    // A pill with the balance; the coin icon hangs over its left end.
    e.push_back({"Canvas/CoinText", At(0, 0, 48, 20, 176, 52), kDarkPanelLook,
                 Text{32, TextAlign::Center, true, kGold}});
    e.push_back({"Canvas/HealthBar", At(0, 0, 24, 86, 360, 28), std::nullopt, std::nullopt});
    e.push_back({"Canvas/HealthBar/Total", P::Fill(),
                 Look{kDarkPanel, kWhite, {0.12f, 0.10f, 0.18f, 0.85f}}, std::nullopt});
    e.push_back(
        {"Canvas/HealthBar/Current", P{{0, 0}, {1, 1}, {0, 5}, {0, -5}},
         Look{Picture{"ui/healthbar_fill.png", 240, 32, 12}, kWhite, {0.91f, 0.31f, 0.36f, 1}},
         std::nullopt});
    constexpr float kBadge = 56, kGap = 6;
    e.push_back({"Canvas/Badges", At(1, 0, -20, 18, 5 * kBadge + 4 * kGap, kBadge), std::nullopt,
                 std::nullopt});
    const char* badges[] = {"CompleteLV1quizBadge", "Collect4000CoinBadge", "CompleteQuiz10sBadge",
                            "SkinBadge", "MaxUpgradeBadge"};
    float x = 0;
    for (const char* badge : badges) {
        e.push_back({std::string("Canvas/Badges/") + badge, At(0, 0, x, 0, kBadge, kBadge),
                     std::nullopt, std::nullopt});
        x += kBadge + kGap;
    }
    e.push_back({"Canvas/JoystickPanel", At(0, 1, 36, -36, 200, 200), std::nullopt, std::nullopt});
}

// The quiz: lives, timer and score along the top; the question view in the middle with its
// picture or video and four options in a 2 × 2 grid; the level buttons and the stop button
// along the bottom; the end panels over it all.
void AddQuiz(std::vector<Entry>& e) {
    const std::string quiz = "Canvas/QuizPanel";
    // A container over the whole screen: it shows its children, not itself.
    e.push_back({quiz, P::Fill(), Look{std::nullopt, kClear, kClear}, std::nullopt});
    e.push_back({quiz + "/Lives", At(0.5f, 0, -170, 20, 150, 52), kDarkPanelLook, std::nullopt});
    for (int i = 0; i < 3; ++i)
        e.push_back({quiz + "/Lives/Life" + std::to_string(i + 1),
                     At(0, 0.5f, 15 + 42.0f * static_cast<float>(i), 0, 36, 36),
                     Look{Picture{"token/token_idle_0.png", 64, 64}, kWhite, {1.0f, 0.8f, 0.3f, 1}},
                     std::nullopt});
    e.push_back({quiz + "/TimerText", At(0.5f, 0, 0, 20, 150, 52), kDarkPanelLook, kHud});
    e.push_back({quiz + "/ScoreText", At(0.5f, 0, 185, 20, 200, 52), kDarkPanelLook,
                 Text{26, TextAlign::Center, true, kWhite}});

    constexpr float kBottomButton = 150, kBottomGap = 12, kBottomHeight = 60;
    const float rowLeft = -(4 * kBottomButton + 3 * kBottomGap) / 2;
    const float levelsWidth = 3 * kBottomButton + 2 * kBottomGap;
    e.push_back({quiz + "/Levels",
                 At(0.5f, 1, rowLeft + levelsWidth / 2, -18, levelsWidth, kBottomHeight),
                 std::nullopt, std::nullopt});
    for (int i = 0; i < 3; ++i)
        AddButton(e, quiz + "/Levels/Level" + std::to_string(i + 1) + "Button",
                  At(0, 0, (kBottomButton + kBottomGap) * static_cast<float>(i), 0, kBottomButton,
                     kBottomHeight));
    AddButton(e, quiz + "/StopButton",
              At(0.5f, 1, -rowLeft - kBottomButton / 2, -18, kBottomButton, kBottomHeight),
              kStopLook);

    const std::string game = quiz + "/GamePanel";
    e.push_back({game, At(0.5f, 0.5f, 0, 0, kGamePanelWidth, 540), kDarkPanelLook, std::nullopt});
    e.push_back({game + "/QuestionText", At(0.5f, 0, 0, 20, 700, 100), std::nullopt,
                 Text{28, TextAlign::Center, true, kWhite}});
    // The pictures of the quiz content are 800 × 500.
    e.push_back({game + "/Media", At(0.5f, 0, 0, 124, 384, 240), std::nullopt, std::nullopt});
    e.push_back({game + "/Media/QuestionImage", P::Fill(), std::nullopt, std::nullopt});
    e.push_back({game + "/Media/QuestionVideo", P::Fill(), std::nullopt, std::nullopt});
    e.push_back({game + "/Options", At(0.5f, 1, 0, -20, 712, 142), std::nullopt, std::nullopt});
    // Light cards with dark text: the quiz tints them with its answer colours.
    const Look card{kPanel, kWhite, {0.93f, 0.95f, 1.0f, 1}};
    const Text option{24, TextAlign::Center, true, kInk};
    for (int i = 0; i < 4; ++i)
        AddButton(e, game + "/Options/#" + std::to_string(i),
                  At(static_cast<float>(i % 2), static_cast<float>(i / 2), 0, 0, 352, 66), card,
                  option);

    for (const char* panel : {"GameOverPanel", "GameCompletePanel"}) {
        const std::string path = quiz + "/" + panel;
        e.push_back({path, At(0.5f, 0.5f, 0, 0, 520, 300), kLightPanelLook, std::nullopt});
        e.push_back({path + "/Text", P::Row(0, 40, 110, 30), std::nullopt,
                     Text{46, TextAlign::Center, true, kInk}});
        AddButton(e, path + "/CloseButton", At(0.5f, 1, -120, -34, 210, 66));
        AddButton(e, path + "/RetryButton", At(0.5f, 1, 120, -34, 210, 66));
    }
}

// A centred panel with its title along the top and a back button in its bottom right corner.
void AddDialog(std::vector<Entry>& e, const std::string& path, float width, float height) {
    e.push_back({path, At(0.5f, 0.5f, 0, 0, width, height), kLightPanelLook, std::nullopt});
    e.push_back({path + "/Title", P::Row(0, 18, 56, 24), std::nullopt, kTitleOnLight});
    AddButton(e, path + "/BackButton", At(1, 1, -24, -24, 190, 60));
}

// The shop's zone buttons, its panel, the chat and gallery panels, the notices and the level
// gate's offers (on the left, above the joystick).
void AddEconomy(std::vector<Entry>& e) {
    // Beside the question view, which may be open in the zone too.
    e.push_back({"Canvas/ShopZone", At(1, 1, -kSideMargin, -36, kSideWidth, 210), std::nullopt,
                 std::nullopt});
    e.push_back({"Canvas/ShopZone/ShopText", At(0.5f, 0, 0, 0, 180, 52), kDarkPanelLook, kHud});
    const Text zoneCaption{23, TextAlign::Center, true, kWhite};
    AddButton(e, "Canvas/ShopZone/ShopButton", At(0.5f, 0, 0, 66, kSideWidth, 64), kButtonLook,
              zoneCaption);
    AddButton(e, "Canvas/ShopZone/ChatShopButton", At(0.5f, 0, 0, 142, kSideWidth, 64), kButtonLook,
              zoneCaption);

    AddDialog(e, "Canvas/ShopCanvas", 660, 540);
    const char* purchases[] = {"HealthButton", "CoinButton", "TimerButton", "SkinButton",
                               "GalleryButton"};
    float y = 86;
    for (const char* button : purchases) {
        AddButton(e, std::string("Canvas/ShopCanvas/") + button, At(0.5f, 0, 0, y, 540, 62),
                  kButtonLook, Text{24, TextAlign::Center, true, kWhite});
        y += 72;
    }
    AddButton(e, "Canvas/ShopCanvas/ResetButton", At(0, 1, 24, -24, 190, 60), kStopLook);

    AddDialog(e, "Canvas/ChatShopCanvas", 640, 400);
    e.push_back({"Canvas/ChatShopCanvas/ChatInput", At(0.5f, 0, 0, 100, 560, 64), kLightPanelLook,
                 Text{26, TextAlign::Left, false, std::nullopt}});
    AddButton(e, "Canvas/ChatShopCanvas/SendButton", At(0.5f, 0, 0, 184, 240, 60));
    AddDialog(e, "Canvas/GaleryCanvas", 640, 400);

    for (const char* notice : {"UIReached", "UINotEnoughCoins"}) {
        const std::string path = std::string("Canvas/") + notice;
        e.push_back({path, At(0.5f, 0.5f, 0, 0, 540, 96), kDarkPanelLook, std::nullopt});
        e.push_back(
            {path + "/Text", P::Fill(12), std::nullopt, Text{32, TextAlign::Center, true, kGold}});
    }

    // Left of the question view, which its play buttons open, and above the joystick. A level's
    // buy button goes once the level is bought and its play button comes after that, so the
    // two share a place.
    const std::string gate = "Canvas/LevelGate";
    e.push_back({gate, At(0, 0, kSideMargin, 150, kSideWidth, 330), std::nullopt, std::nullopt});
    e.push_back({gate + "/ButtonText", P::Row(0, 0, 52), kDarkPanelLook,
                 Text{22, TextAlign::Center, true, kWhite}});
    const Text buy{22, TextAlign::Center, true, kWhite};
    for (int i = 0; i < 3; ++i) {
        const std::string n = std::to_string(i + 1);
        const float row = 62 + 76 * static_cast<float>(i);
        e.push_back({gate + "/Level" + n + "Text", At(0, 0, 0, row, 150, 64), kDarkPanelLook,
                     Text{18, TextAlign::Center, true, kWhite}});
        AddButton(e, gate + "/BuyLevel" + n + "Button", At(1, 0, 0, row, 84, 64), kButtonLook, buy);
        AddButton(e, gate + "/PlayLevel" + n + "Button", At(1, 0, 0, row, 84, 64), kButtonLook,
                  buy);
    }
    e.push_back({gate + "/NotEnoughCoinsText", P::Row(1, 0, 44), kDarkPanelLook,
                 Text{20, TextAlign::Center, true, kGold}});
}

std::vector<Entry> UiEntries() {
    std::vector<Entry> entries;
    AddStatus(entries);
    AddQuiz(entries);
    AddEconomy(entries);
    return entries;
}

Sprite Load(const island::Art& art, const Picture& p) {
    Sprite sprite = art.Get(p.file, p.width, p.height);
    if (!sprite || p.border == 0) return sprite;
    auto sliced = std::make_shared<SpriteAsset>(*sprite);
    sliced->border = p.border;
    return sliced;
}

template <class T>
T& Ensure(SceneObject& object) {
    T* c = object.GetComponent<T>();
    return c ? *c : object.AddComponent<T>();
}

void Apply(SceneObject& object, const Entry& entry, const island::Art& art) {
    if (entry.place) Ensure<UiRect>(object).placement = *entry.place;
    if (entry.image) {
        Image& image = Ensure<Image>(object);
        Sprite picture = entry.image->picture ? Load(art, *entry.image->picture) : nullptr;
        image.SetColor(picture ? entry.image->tint : entry.image->plain);
        image.SetSprite(std::move(picture));
    }
    if (entry.text) {
        TextStyle& style = Ensure<TextStyle>(object);
        style.fontSize = entry.text->size;
        style.align = entry.text->align;
        style.bold = entry.text->bold;
        if (TextLabel* label = object.GetComponent<TextLabel>(); label && entry.text->color)
            label->SetColor(*entry.text->color);
    }
}

// The coin beside the balance: a child of the label, hanging over the left end of its pill.
void AddCoinIcon(Scene& scene, const island::Art& art) {
    SceneObject* coins = scene.Find("Canvas/CoinText");
    if (!coins || coins->FindChild("CoinIcon")) return;
    SceneObject& icon = coins->CreateChild("CoinIcon");
    icon.AddComponent<UiRect>(At(0, 0.5f, -30, 0, 60, 60));
    Sprite coin = art.Get("ui/coin.png", 64, 64);
    icon.AddComponent<Image>(coin ? kWhite : kGold).SetSprite(std::move(coin));
}

// Sizes of the world's sprites: the art's characters are 192 pixels for 1.6 units.
constexpr float kCharacterPixelsPerUnit = 120;

// The look of the sprite at `path`; nullptr when the scene has no such object.
SpriteLook* LookAt(Scene& scene, const std::string& path) {
    SceneObject* object = scene.Find(path);
    return object ? &Ensure<SpriteLook>(*object) : nullptr;
}

void ApplyWorldLooks(Scene& scene, const island::Art& art) {
    SceneObject* ground = scene.Find("Terrain");
    if (ground && ground->GetComponent<TerrainCollider3D>()) {
        TerrainLook& look = Ensure<TerrainLook>(*ground);
        look.ground = art.Get("terrain/grass.png", 256, 256);
        look.shore = art.Get("terrain/sand.png", 256, 256);
        look.tileSize = 5;
        look.shoreWidth = 4;
    }
    if (SpriteLook* look = LookAt(scene, "Player")) look->pixelsPerUnit = kCharacterPixelsPerUnit;
    for (const char* path : {"Player/Shadow1", "Player/Shadow2"})
        if (SpriteLook* look = LookAt(scene, path)) {
            look->pixelsPerUnit = kCharacterPixelsPerUnit;
            look->flat = true;
            look->pivot = {0.5f, 0.5f};
        }
    const Sprite shadow = art.Get("fx/shadow.png", 128, 48);
    for (const char* path : {"Shop/Shopkeeper", "LevelGate/GateKeeper"})
        if (SpriteLook* look = LookAt(scene, path)) {
            look->pixelsPerUnit = kCharacterPixelsPerUnit;
            look->shadow = shadow;
        }
    // Health pickups and the gate keeper's sign have no picture: soft discs in their colours.
    for (const char* path : {"HealthPickups/Pickup1", "HealthPickups/Pickup2",
                             "HealthPickups/Pickup3", "GateKeeperSign"})
        if (SpriteLook* look = LookAt(scene, path)) {
            look->pivot = {0.5f, 0.5f};
            look->plainSize = {0.5f, 0.5f};
        }
}

// The view: in perspective, looking down at the player from behind at 32 degrees, framed a
// little above the feet so that the character stands in the middle of the screen; the island's
// far shore and the sea show towards the top.
constexpr float kCameraPitch = 32;
constexpr float kCameraDistance = 12;
constexpr float kFieldOfView = 40;
constexpr float kCameraSize = 5.2f;
constexpr Vector3 kFraming{0, 0.9f, 0};

void AddCamera(Scene& scene) {
    if (scene.FindObjectOfType<Camera>()) return;
    SceneObject* player = scene.Find("Player");
    SceneObject& rig = scene.CreateObject("MainCamera");
    const Quaternion rotation = Quaternion::Euler(kCameraPitch, 0, 0);
    rig.transform().SetRotation(rotation);
    Camera& camera = rig.AddComponent<Camera>();
    camera.SetOrthographic(false);
    camera.SetFieldOfView(kFieldOfView);
    camera.SetOrthographicSize(kCameraSize);
    FollowCamera& follow = rig.AddComponent<FollowCamera>();
    follow.SetOrthographicSize(kCameraSize);
    follow.followOffset = rotation.Rotate({0, 0, -kCameraDistance});
    rig.AddComponent<CameraFraming>().SetFramingOffset(kFraming);
    if (player) {
        follow.follow = *player;
        rig.transform().SetPosition(player->transform().position() + kFraming +
                                    follow.followOffset);
    }
}

}  // namespace

void ApplyIslandLayout(Scene& scene, const std::filesystem::path& artDir) {
    const island::Art art(artDir);
    for (const Entry& entry : UiEntries())
        if (SceneObject* object = scene.Find(entry.path)) Apply(*object, entry, art);
    AddCoinIcon(scene, art);
    ApplyWorldLooks(scene, art);
    AddCamera(scene);
}

}  // namespace qw

#include <memory>
#include <string>
#include <vector>

#include "content/scenes/IslandBuilders.h"
#include "economy/BadgeManager.h"
#include "economy/ButtonGalery.h"
#include "economy/EnemyCanvasFollow.h"
#include "economy/EnemyTextTrigger.h"
#include "economy/Shop.h"
#include "economy/ShopButton.h"
#include "platform/Physics2D.h"
#include "platform/Sprites.h"
#include "quiz/QuizGameUI.h"

namespace qw::island {

namespace {

// Both zones are 4 × 4 areas on the ground, east and west of where the player starts.
constexpr Vector3 kShopPosition{8, 0, 0};
constexpr Vector3 kGatePosition{-8, 0, 0};
constexpr Vector2 kZoneSize{4, 4};
// The characters stand at the far edge of their zone.
constexpr Vector3 kCharacterOffset{0, 0, 1.5f};
// The gate keeper's sign floats above his head.
constexpr Vector3 kSignOffset{0, 2.4f, 0};
constexpr Color kSignColor{0.95f, 0.80f, 0.30f, 1.0f};

constexpr int kNpcWidth = 128, kNpcHeight = 192;
constexpr float kNpcFrameRate = 2.0f;
constexpr float kBadgeSize = 64, kBadgeGap = 8;
constexpr float kLevelTextSize = 22;

const char* const kLevelTexts[] = {"Level 1: free", "Level 2: 500 coins", "Level 3: 1000 coins"};

// A character of the island: its sprite with a two-frame idle loop.
SceneObject& Character(SceneObject& parent, std::string name, const Art& art,
                       const std::string& picture) {
    SceneObject& character = parent.CreateChild(std::move(name));
    character.transform().SetLocalPosition(kCharacterOffset);
    character.AddComponent<SpriteRenderer>(
        art.Get("npc/" + picture + "_idle_0.png", kNpcWidth, kNpcHeight));
    auto idle = std::make_shared<AnimatorController>(picture);
    std::vector<Sprite> frames;
    for (int i = 0; i < 2; ++i)
        if (Sprite s = art.Get("npc/" + picture + "_idle_" + std::to_string(i) + ".png", kNpcWidth,
                               kNpcHeight))
            frames.push_back(s);
    idle->AddState("Idle", frames, kNpcFrameRate);
    character.AddComponent<Animator>(idle);
    return character;
}

BoxCollider2D& Zone(SceneObject& object) {
    BoxCollider2D& area = object.AddComponent<BoxCollider2D>();
    area.SetSize(kZoneSize);
    area.SetTrigger(true);
    return area;
}

// A notice panel with its one line of text.
SceneObject& Notice(SceneObject& canvas, std::string name, std::string text) {
    SceneObject& notice = Place(MakePanel(canvas, std::move(name), true),
                                UiPlacement::At({0.5f, 0}, {0, 100}, {520, 80}));
    MakeLabel(notice, "Text", std::move(text));
    return notice;
}

SceneObject& Titled(SceneObject& panel, std::string title) {
    Place(MakeLabel(panel, "Title", std::move(title)).sceneObject(), UiPlacement::Row(0, 10, 50));
    return panel;
}

Button& CornerButton(SceneObject& panel, std::string name, std::string caption, float anchorX,
                     const Art& art) {
    Button& button = MakeButton(panel, std::move(name), std::move(caption), art);
    Place(button.sceneObject(),
          UiPlacement::At({anchorX, 1}, {anchorX == 0 ? 20.0f : -20.0f, -20}, {200, 60}));
    return button;
}

BadgeManager& BuildBadges(Scene& scene, SceneObject& canvas, const Art& art) {
    struct Picture {
        const char* name;
        const char* file;
        Ref<SceneObject> BadgeManager::*field;
    };
    const Picture pictures[] = {
        {"CompleteLV1quizBadge", "badge_complete_lv1_quiz", &BadgeManager::completeLV1quizBadge},
        {"Collect4000CoinBadge", "badge_collect_4000_coins", &BadgeManager::collect4000coinBadge},
        {"CompleteQuiz10sBadge", "badge_complete_quiz_10s", &BadgeManager::completeQuiz10sBadge},
        {"SkinBadge", "badge_skin", &BadgeManager::skinBadge},
        {"MaxUpgradeBadge", "badge_max_upgrade", &BadgeManager::maxUpgradeBadge},
    };
    constexpr float kRowWidth = 5 * kBadgeSize + 4 * kBadgeGap;
    SceneObject& row = Place(canvas.CreateChild("Badges"),
                             UiPlacement::At({1, 0}, {-20, 20}, {kRowWidth, kBadgeSize}));
    BadgeManager& manager = scene.CreateObject("BadgeManager").AddComponent<BadgeManager>();
    float x = 0;
    for (const Picture& p : pictures) {
        SceneObject& badge = Place(row.CreateChild(p.name),
                                   UiPlacement::At({0, 0}, {x, 0}, {kBadgeSize, kBadgeSize}));
        badge.AddComponent<Image>().SetSprite(
            art.Get(std::string("badge/") + p.file + ".png", 128, 128));
        badge.SetActive(false);
        manager.*p.field = badge;
        x += kBadgeSize + kBadgeGap;
    }
    return manager;
}

void BuildShopZoneButtons(SceneObject& canvas, const Art& art, Shop& zone, ShopButton& shop) {
    SceneObject& area =
        Place(canvas.CreateChild("ShopZone"), UiPlacement::At({1, 1}, {-40, -40}, {280, 220}));
    TextLabel& caption = MakeLabel(area, "ShopText", "Shop");
    Place(caption.sceneObject(), UiPlacement::Row(0, 0, 60));
    Button& open = MakeButton(area, "ShopButton", "Open the shop", art);
    Place(open.sceneObject(), UiPlacement::At({0.5f, 0}, {0, 70}, {240, 64}));
    open.AddListener(shop.Bind(&ShopButton::OnButtonClick));
    Button& chat = MakeButton(area, "ChatShopButton", "Chat", art);
    Place(chat.sceneObject(), UiPlacement::At({0.5f, 0}, {0, 145}, {240, 64}));
    chat.AddListener(shop.Bind(&ShopButton::OnbuttonChatClick));
    zone.ShopText = caption.sceneObject();
    zone.ShopButton = open.sceneObject();
    zone.ChatShopButton = chat.sceneObject();
}

void BuildShopPanel(SceneObject& canvas, const Art& art, ShopButton& shop, ButtonGalery& gallery) {
    SceneObject& panel = Titled(Place(MakePanel(canvas, "ShopCanvas", false),
                                      UiPlacement::At({0.5f, 0.5f}, {0, 0}, {640, 520})),
                                "Upgrades (half price with the skin)");
    struct Purchase {
        const char* name;
        const char* caption;
        void (ShopButton::*press)();
    };
    const Purchase purchases[] = {
        {"HealthButton", "Health +1: 400 coins", &ShopButton::OnButtonShopHealth},
        {"CoinButton", "Coins per answer +5: 300 coins", &ShopButton::OnButtonShopCoin},
        {"TimerButton", "Quiz time +10 s: 200 coins", &ShopButton::OnButtonShopTimer},
        {"SkinButton", "New skin: 1500 coins", &ShopButton::OnButtonShopSkin},
    };
    float y = 70;
    for (const Purchase& p : purchases) {
        Button& button = MakeButton(panel, p.name, p.caption, art);
        Place(button.sceneObject(), UiPlacement::At({0.5f, 0}, {0, y}, {520, 60}));
        button.AddListener(shop.Bind(p.press));
        y += 70;
    }
    Button& galleryButton = MakeButton(panel, "GalleryButton", "Gallery", art);
    Place(galleryButton.sceneObject(), UiPlacement::At({0.5f, 0}, {0, y}, {520, 60}));
    galleryButton.AddListener(gallery.Bind(&ButtonGalery::OnButtonClick));
    CornerButton(panel, "ResetButton", "Reset all", 0, art)
        .AddListener(shop.Bind(&ShopButton::ResetData));
    CornerButton(panel, "BackButton", "Back", 1, art)
        .AddListener(shop.Bind(&ShopButton::OnBackButtonClick));
    shop.ShopCanvas = panel;
}

// The chat character's panel; sending the text comes with the chat itself.
void BuildChatPanel(SceneObject& canvas, const Art& art, ShopButton& shop) {
    SceneObject& panel = Titled(Place(MakePanel(canvas, "ChatShopCanvas", false),
                                      UiPlacement::At({0.5f, 0.5f}, {0, 0}, {640, 400})),
                                "Ask the chat robot");
    SceneObject& input =
        Place(panel.CreateChild("ChatInput"), UiPlacement::At({0.5f, 0}, {0, 100}, {560, 60}));
    input.AddComponent<InputField>();
    input.AddComponent<Image>();
    Place(MakeButton(panel, "SendButton", "Send", art).sceneObject(),
          UiPlacement::At({0.5f, 0}, {0, 180}, {240, 60}));
    CornerButton(panel, "BackButton", "Back", 1, art)
        .AddListener(shop.Bind(&ShopButton::OnBackButtonChatClick));
    shop.ChatShopCanvas = panel;
}

void BuildGallery(SceneObject& canvas, const Art& art, ButtonGalery& gallery) {
    SceneObject& panel = Titled(Place(MakePanel(canvas, "GaleryCanvas", false),
                                      UiPlacement::At({0.5f, 0.5f}, {0, 0}, {640, 400})),
                                "Gallery");
    CornerButton(panel, "BackButton", "Back", 1, art)
        .AddListener(gallery.Bind(&ButtonGalery::OnBackButtonClick));
    gallery.GaleryCanvas = panel;
}

void BuildShop(Scene& scene, SceneObject& canvas, const Art& art, const Player& player,
               SceneObject& joystickPanel, BadgeManager& badges) {
    SceneObject& object = scene.CreateObject("Shop");
    object.transform().SetPosition(kShopPosition);
    Character(object, "Shopkeeper", art, "shopkeeper");
    Zone(object);
    Shop& zone = object.AddComponent<Shop>();
    ShopButton& shop = object.AddComponent<ShopButton>();
    ButtonGalery& gallery = object.AddComponent<ButtonGalery>();
    shop.Joystick = joystickPanel;
    shop.playerHealth = *player.health;
    shop.characterSwitcher = *player.switcher;
    shop.badgeManager = badges;
    shop.uiReachedSound = art.Sound("notice.wav");
    BuildShopZoneButtons(canvas, art, zone, shop);
    BuildShopPanel(canvas, art, shop, gallery);
    BuildChatPanel(canvas, art, shop);
    BuildGallery(canvas, art, gallery);
    shop.UIReached = Notice(canvas, "UIReached", "Already at the maximum!");
    shop.UINotEnoughCoins = Notice(canvas, "UINotEnoughCoins", "Not enough coins!");
}

void BuildGate(Scene& scene, SceneObject& canvas, const Art& art, QuizGameUI& quizScreen) {
    SceneObject& object = scene.CreateObject("LevelGate");
    object.transform().SetPosition(kGatePosition);
    SceneObject& keeper = Character(object, "GateKeeper", art, "gate_keeper");
    Zone(object);
    EnemyTextTrigger& gate = object.AddComponent<EnemyTextTrigger>();

    SceneObject& sign = scene.CreateObject("GateKeeperSign");
    sign.AddComponent<SpriteRenderer>().SetColor(kSignColor);
    EnemyCanvasFollow& follow = sign.AddComponent<EnemyCanvasFollow>();
    follow.enemy = keeper;
    follow.offset = kSignOffset;
    sign.transform().SetPosition(keeper.transform().position() + kSignOffset);

    SceneObject& ui =
        Place(canvas.CreateChild("LevelGate"), UiPlacement::At({0, 0.5f}, {40, 0}, {440, 380}));
    gate.ButtonText = Place(MakeLabel(ui, "ButtonText", "Buy a quiz level").sceneObject(),
                            UiPlacement::Row(0, 0, 50));
    Ref<SceneObject>* texts[] = {&gate.Level1Text, &gate.Level2Text, &gate.Level3Text};
    Ref<SceneObject>* buys[] = {&gate.ButtonBuyLevel1, &gate.ButtonBuyLevel2,
                                &gate.ButtonBuyLevel3};
    Ref<SceneObject>* plays[] = {&gate.ButtonPlayLevel1, &gate.ButtonPlayLevel2,
                                 &gate.ButtonPlayLevel3};
    void (EnemyTextTrigger::*purchases[])() = {
        &EnemyTextTrigger::BuyLevel1, &EnemyTextTrigger::BuyLevel2, &EnemyTextTrigger::BuyLevel3};
    for (int i = 0; i < 3; ++i) {
        const std::string n = std::to_string(i + 1);
        const float y = 60 + 90 * static_cast<float>(i);
        SceneObject& text = Place(MakeLabel(ui, "Level" + n + "Text", kLevelTexts[i]).sceneObject(),
                                  UiPlacement::At({0, 0}, {0, y}, {200, 64}));
        text.AddComponent<TextStyle>(kLevelTextSize, TextAlign::Left);
        *texts[i] = text;
        Button& buy = MakeButton(ui, "BuyLevel" + n + "Button", "Buy", art);
        Place(buy.sceneObject(), UiPlacement::At({0, 0}, {210, y}, {110, 64}));
        buy.AddListener(gate.Bind(purchases[i]));
        *buys[i] = buy.sceneObject();
        Button& play = MakeButton(ui, "PlayLevel" + n + "Button", "Play", art);
        Place(play.sceneObject(), UiPlacement::At({0, 0}, {330, y}, {110, 64}));
        play.AddListener(quizScreen.Bind(&QuizGameUI::StartQuizLevel, i));
        *plays[i] = play.sceneObject();
    }
    gate.NotEnoughCoinsText =
        Place(MakeLabel(ui, "NotEnoughCoinsText", "Not enough coins!").sceneObject(),
              UiPlacement::Row(1, 0, 50));
}

}  // namespace

void BuildEconomy(Scene& scene, SceneObject& canvas, const Art& art, const Player& player,
                  SceneObject& joystickPanel, QuizGameUI& quizScreen) {
    BadgeManager& badges = BuildBadges(scene, canvas, art);
    BuildShop(scene, canvas, art, player, joystickPanel, badges);
    BuildGate(scene, canvas, art, quizScreen);
}

}  // namespace qw::island

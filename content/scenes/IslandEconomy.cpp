/*
 * Builds the island's shop, quiz gate and badges: their objects in the world, their controls on
 * the canvas, and the links between the two. BuildEconomy makes the badges first because the shop
 * is handed their manager, then the shop, then the gate. Each builder adds the game components to
 * a root object, makes the buttons and labels at places read from the layout, stores them in the
 * components' fields and binds the presses to component methods. BuildBadgeToast is a separate,
 * later step: it looks up the toast component that the badges' builder left in the scene and gives
 * it its panel.
 */
#include <memory>
#include <string>
#include <vector>

#include "content/scenes/IslandBuilders.h"
#include "content/scenes/IslandMap.h"
#include "data/SaveKeys.h"
#include "economy/BadgeManager.h"
#include "economy/BadgeToast.h"
#include "economy/ButtonGalery.h"
#include "economy/EnemyCanvasFollow.h"
#include "economy/EnemyTextTrigger.h"
#include "economy/GalleryView.h"
#include "economy/Shop.h"
#include "economy/ShopButton.h"
#include "economy/ShopCaptions.h"
#include "online/ChatGPT.h"
#include "online/ChatView.h"
#include "platform/Physics2D.h"
#include "platform/Sprites.h"
#include "platform/WorldLook.h"
#include "quiz/QuizGameUI.h"
#include "world/HiddenBehindModal.h"

namespace qw::island {

namespace {

// Both zones are 4 × 4 areas on the ground, east and west of where the player starts
// (IslandMap), at the end of their paths.
constexpr Vector2 kZoneSize{4, 4};
// The characters stand at the far edge of their zone, in front of the hut and the arch.
constexpr Vector3 kCharacterOffset{0, 0, 1.5f};
// The chat robot stands beside the hut, inside the shop's zone, whose Chat button it answers.
constexpr Vector3 kRobotOffset{1.8f, 0, 1.2f};
// The gate's sign hangs in the arch over the keeper's head, a little in front of it.
constexpr Vector3 kSignOffset{0, 2.3f, 1.3f};
constexpr float kSignPixelsPerUnit = 110;

const Standing kHut{"Hut", "scenery/hut.png", 320, 288, 72, 4.8f, 0, 0, {4.2f, 2.6f, 1.8f}};
// The arch's width of 3.6 and the fence's of 2.8 are typed again in kFenceOffset, so change them
// together. As they stand the offset is 1.8 + 1.4 - 0.2 = 3.0: the fences are centred three units
// to either side of the arch and overlap it by 0.2.
const Standing kArch{"Arch", "scenery/arch.png", 288, 288, 80, 3.8f, 0, 0, {3.6f, 2.6f, 0.5f}};
const Standing kFence{"Fence", "scenery/fence.png", 224, 112, 80, 2.8f, 0, 0, {2.8f, 1.3f, 0.4f}};
// Either side of the arch, their ends meeting its posts.
constexpr float kFenceOffset = 3.6f / 2 + 2.8f / 2 - 0.2f;

// Every idle frame is requested at this size, for the shopkeeper, the robot and the gate keeper
// alike.
constexpr int kNpcWidth = 128, kNpcHeight = 192;
// The art's characters are 192 pixels for 1.6 units.
constexpr float kNpcPixelsPerUnit = 120;
// With two idle frames, one pass of the loop takes a second.
constexpr float kNpcFrameRate = 2.0f;

// These prices are caption text only; nothing here passes them on to the gate, so editing one
// changes what the player reads and not what a purchase costs. The gate's loop reads one entry for
// each level up to kLevelCount.
const char* const kLevelTexts[] = {"Level 1: free", "Level 2: 500 coins", "Level 3: 1000 coins"};

// Both callers put the area on the root object that also carries the zone's component, not on the
// character, which stands 1.5 units off the root and would shift the area with it.
BoxCollider2D& Zone(SceneObject& object) {
    BoxCollider2D& area = object.AddComponent<BoxCollider2D>();
    area.SetSize(kZoneSize);
    area.SetTrigger(true);
    return area;
}

// What the economy's builders make their objects with.
struct Kit {
    // Both members are references and the kit itself is a local of BuildEconomy, so a listener
    // that runs later must not capture it. The listeners below capture a Ref or are bound to a
    // component instead.
    const IslandLayout& layout;
    const Art& art;
};

// A notice panel with its one line of text. It lies over the shop's buttons for a moment and
// takes none of their presses.
SceneObject& Notice(SceneObject& canvas, const Kit& kit, std::string name, std::string text) {
    SceneObject& notice = MakePanel(canvas, std::move(name), true, kit.layout.notice, kit.art);
    MakeLabel(notice, "Text", std::move(text), kit.layout.noticeText, kit.art);
    notice.AddComponent<UiPassThrough>();
    return notice;
}

// A dialog panel with its title and its back button, which calls `back`.
template <class Owner>
SceneObject& Dialog(SceneObject& canvas, const Kit& kit, const DialogLayout& layout,
                    std::string name, std::string title, Owner& owner, void (Owner::*back)()) {
    // Owner is ShopButton for the shop and chat panels and ButtonGalery for the gallery, so each
    // panel's back button goes to the component that holds that panel. Storing the returned panel
    // in the owner's field is left to the caller.
    SceneObject& panel = MakePanel(canvas, std::move(name), false, layout.panel, kit.art);
    MakeLabel(panel, "Title", std::move(title), layout.title, kit.art);
    MakeButton(panel, "BackButton", "Back", layout.back, kit.art).AddListener(owner.Bind(back));
    return panel;
}

// The badges in the order BadgeManager::Badges() lists them, which the HUD and the gallery show.
struct BadgePicture {
    // Names the badge's object on the HUD and its row in the gallery.
    const char* name;
    // The bare file name: BadgeSprite adds the folder and the extension.
    const char* file;
    // Which of the manager's fields receives the HUD object, so that one loop can fill all the
    // differently named fields.
    Ref<SceneObject> BadgeManager::*field;
};
// The order also has to match the layout, which sizes the gallery's rows by index: in two columns
// the fourth and fifth badges get three and four lines of text, the others two. With fewer entries
// than kBadgeCount this would still compile, leaving null names that BadgeSprite cannot turn into
// a string.
constexpr BadgePicture kBadgePictures[kBadgeCount] = {
    {"CompleteLV1quizBadge", "badge_complete_lv1_quiz", &BadgeManager::completeLV1quizBadge},
    {"Collect4000CoinBadge", "badge_collect_4000_coins", &BadgeManager::collect4000coinBadge},
    {"CompleteQuiz10sBadge", "badge_complete_quiz_10s", &BadgeManager::completeQuiz10sBadge},
    {"SkinBadge", "badge_skin", &BadgeManager::skinBadge},
    {"MaxUpgradeBadge", "badge_max_upgrade", &BadgeManager::maxUpgradeBadge},
};

// For example, index 3 asks for "badge/badge_skin.png". The HUD and the gallery both come here, so
// a badge has the same picture in both.
Sprite BadgeSprite(const Kit& kit, int i) {
    return kit.art.Get(std::string("badge/") + kBadgePictures[i].file + ".png", 128, 128);
}

// Makes the HUD's row of badges and the manager that refers to them. The manager sits on a root
// object of its own, apart from the canvas.
BadgeManager& BuildBadges(Scene& scene, SceneObject& canvas, const Kit& kit) {
    SceneObject& row = MakeUi(canvas, "Badges", kit.layout.badges, kit.art);
    SceneObject& object = scene.CreateObject("BadgeManager");
    BadgeManager& manager = object.AddComponent<BadgeManager>();
    for (int i = 0; i < kBadgeCount; ++i) {
        const BadgePicture& p = kBadgePictures[i];
        SceneObject& badge = MakeUi(row, p.name, kit.layout.badge[i], kit.art);
        badge.AddComponent<Image>().SetSprite(BadgeSprite(kit, i));
        // Each badge starts hidden; the manager's field set next keeps hold of it while it is
        // inactive.
        badge.SetActive(false);
        manager.*p.field = badge;
    }
    // Its notice's panel is made with BuildBadgeToast.
    manager.toast = object.AddComponent<BadgeToast>();
    return manager;
}

// Splits the zone's controls between two components: ShopButton receives the presses, while Shop
// receives the objects themselves.
void BuildShopZoneButtons(SceneObject& canvas, const Kit& kit, Shop& zone, ShopButton& shop) {
    const IslandLayout& l = kit.layout;
    SceneObject& area = MakeUi(canvas, "ShopZone", l.shopZone, kit.art);
    // Its buttons take no press behind the shop's own panels, so they do not show there.
    area.AddComponent<HiddenBehindModal>();
    TextLabel& caption = MakeLabel(area, "ShopText", "Shop", l.shopText, kit.art);
    Button& open = MakeButton(area, "ShopButton", "Open the shop", l.shopButton, kit.art);
    open.AddListener(shop.Bind(&ShopButton::OnButtonClick));
    Button& chat = MakeButton(area, "ChatShopButton", "Chat", l.chatShopButton, kit.art);
    chat.AddListener(shop.Bind(&ShopButton::OnbuttonChatClick));
    // Shop is given the three children and not the area around them, which carries
    // HiddenBehindModal. What Shop does to a child is thus kept apart from the hiding of the whole
    // group.
    zone.ShopText = caption.sceneObject();
    zone.ShopButton = open.sceneObject();
    zone.ChatShopButton = chat.sceneObject();
}

void BuildShopPanel(SceneObject& canvas, const Kit& kit, ShopButton& shop, ButtonGalery& gallery) {
    SceneObject& panel =
        Dialog(canvas, kit, kit.layout.shop, "ShopCanvas", "Upgrades (half price with the skin)",
               shop, &ShopButton::OnBackButtonClick);
    struct Purchase {
        const char* name;
        const char* caption;
        void (ShopButton::*press)();
    };
    // The order is shared with `entries` below and with the layout's purchase places. Moving a
    // line here without moving its entry would attach a caption to the wrong purchase.
    const Purchase purchases[] = {
        {"HealthButton", "Health +1: 400 coins", &ShopButton::OnButtonShopHealth},
        {"CoinButton", "Coins per answer +5: 300 coins", &ShopButton::OnButtonShopCoin},
        {"TimerButton", "Quiz time +10 s: 200 coins", &ShopButton::OnButtonShopTimer},
        {"SkinButton", "New skin: 1500 coins", &ShopButton::OnButtonShopSkin},
    };
    ShopCaptions& captions = shop.sceneObject().AddComponent<ShopCaptions>();
    // ShopCaptions sits beside ShopButton on the shop's root object and gets a link to it, along
    // with each button and its label, because the captions written in the table are just the
    // starting text.
    captions.shop = shop;
    ShopCaptions::Entry* entries[] = {&captions.health, &captions.coinBoost, &captions.timer,
                                      &captions.skin};
    // Goes on counting after the loop: the purchases take slots 0 to 3 and the Gallery button slot
    // 4. In landscape the layout puts slot i in column i / 3 and row i % 3, so Gallery lands in
    // the right column under the skin.
    int slot = 0;
    for (const Purchase& p : purchases) {
        Button& button = MakeButton(panel, p.name, p.caption, kit.layout.purchase[slot], kit.art);
        button.AddListener(shop.Bind(p.press));
        entries[slot]->button = button;
        // Relies on MakeButton naming the label's object "Text": the child and its component are
        // both dereferenced at once, so that name cannot change on its own.
        entries[slot]->caption = *button.sceneObject().FindChild("Text")->GetComponent<TextLabel>();
        ++slot;
    }
    MakeButton(panel, "GalleryButton", "Gallery", kit.layout.purchase[slot], kit.art)
        .AddListener(gallery.Bind(&ButtonGalery::OnButtonClick));
    Button& reset = MakeButton(panel, "ResetButton", "Reset all", kit.layout.reset, kit.art);
    // Asks first; only Yes erases.
    const IslandLayout& l = kit.layout;
    // A child of the canvas and not of the shop panel, so it does not scroll with the panel's list
    // of purchases.
    SceneObject& confirm = MakePanel(canvas, "ResetConfirm", false, l.resetConfirm, kit.art);
    MakeLabel(confirm, "Text", "Erase all progress? This cannot be undone.", l.resetConfirmText,
              kit.art);
    Button& yes = MakeButton(confirm, "YesButton", "Yes", l.resetYes, kit.art);
    Button& no = MakeButton(confirm, "NoButton", "No", l.resetNo, kit.art);
    // The listeners outlive this function, so they hold a copy of this Ref and test it before each
    // use, in place of a reference to the local name.
    const Ref<SceneObject> confirmRef = confirm;
    reset.AddListener([confirmRef] {
        if (confirmRef) confirmRef->SetActive(true);
    });
    // Yes ends up with two listeners, the reset here and the closing one from the loop below; No
    // has only the closing one.
    yes.AddListener(shop.Bind(&ShopButton::ResetData));
    for (Button* close : {&yes, &no})
        close->AddListener([confirmRef] {
            if (confirmRef) confirmRef->SetActive(false);
        });
    shop.ShopCanvas = panel;
}

// The chat character's panel: the conversation of the last send above the field and its send
// button. The chat character itself sits on a root object, so its client is made at the start.
void BuildChatPanel(Scene& scene, SceneObject& canvas, const Kit& kit, ShopButton& shop) {
    const IslandLayout& l = kit.layout;
    // The client is created before the panel so that the view can be linked to it.
    ChatGPT& chat = scene.CreateObject("ChatGPT").AddComponent<ChatGPT>();
    SceneObject& panel = Dialog(canvas, kit, l.chat, "ChatShopCanvas", "Ask the chat robot", shop,
                                &ShopButton::OnBackButtonChatClick);
    ChatView& view = panel.AddComponent<ChatView>();
    view.chat = chat;
    // Wrapping limits worked out by the layout from the narrower portrait box and the text scale:
    // the larger the text, the fewer columns.
    view.replyColumns = l.chatReplyColumns;
    view.replyLines = l.chatReplyLines;
    SceneObject& conversation = MakeUi(panel, "Conversation", l.conversation, kit.art);
    view.conversation = conversation;
    view.questionText = MakeLabel(conversation, "QuestionText", "", l.chatQuestion, kit.art);
    view.replyText = MakeLabel(conversation, "ReplyText", "Type a question and press Send.",
                               l.chatReply, kit.art);
    Button& up =
        MakeButton(conversation, "ScrollUpButton", "\xE2\x96\xB2", l.chatScrollUp, kit.art);
    Button& down =
        MakeButton(conversation, "ScrollDownButton", "\xE2\x96\xBC", l.chatScrollDown, kit.art);
    // Scrolling and sending are bound to the view on the panel; only the back button goes to
    // ShopButton.
    up.AddListener(view.Bind(&ChatView::ScrollUp));
    down.AddListener(view.Bind(&ChatView::ScrollDown));
    view.scrollUpButton = up;
    view.scrollDownButton = down;
    view.input = MakeInput(panel, "ChatInput", l.chatInput, kit.art);
    MakeButton(panel, "SendButton", "Send", l.send, kit.art)
        .AddListener(view.Bind(&ChatView::Send));
    shop.ChatShopCanvas = panel;
}

// The skins and the badges, each with its picture and what the player has of it.
void BuildGallery(SceneObject& canvas, const Kit& kit, ButtonGalery& gallery,
                  CharacterSwitcher& switcher) {
    const IslandLayout& l = kit.layout;
    SceneObject& panel = Dialog(canvas, kit, l.gallery, "GaleryCanvas", "Gallery", gallery,
                                &ButtonGalery::OnBackButtonClick);
    gallery.GaleryCanvas = panel;
    GalleryView& view = panel.AddComponent<GalleryView>();
    view.characterSwitcher = switcher;
    // The layout shows these at 68 × 102, the same 2:3 shape as the 128 × 192 pictures, so they
    // are not stretched.
    const char* const skinPictures[] = {"player/alpha1_idle.png", "player/alpha2_idle.png"};
    for (int i = 0; i < 2; ++i) {
        SceneObject& card =
            MakeUi(panel, "Skin" + std::to_string(i + 1), l.gallerySkin[i], kit.art);
        Image& picture =
            MakeUi(card, "Picture", l.gallerySkinPicture, kit.art).AddComponent<Image>();
        picture.SetSprite(kit.art.Get(skinPictures[i], 128, 192));
        // The label starts empty, and the view holds picture and label as a pair under the skin's
        // index.
        view.skins[i] = {picture, MakeLabel(card, "Text", "", l.gallerySkinText, kit.art)};
    }
    // Walks the same table as the HUD, so index i means the same badge in both. These rows go to
    // the view alone; the manager's fields keep pointing at the HUD's objects.
    for (int i = 0; i < kBadgeCount; ++i) {
        SceneObject& row = MakeUi(panel, kBadgePictures[i].name, l.galleryBadge[i], kit.art);
        Image& picture =
            MakeUi(row, "Picture", l.galleryBadgePicture, kit.art).AddComponent<Image>();
        picture.SetSprite(BadgeSprite(kit, i));
        view.badges[i] = {picture, MakeLabel(row, "Text", "", l.galleryBadgeText, kit.art)};
    }
}

void BuildShop(Scene& scene, SceneObject& canvas, const Kit& kit, const Player& player,
               SceneObject& joystickPanel, BadgeManager& badges) {
    SceneObject& object = scene.CreateObject("Shop");
    object.transform().SetPosition(kShopPosition);
    Character(object, "Shopkeeper", kit.art, "shopkeeper");
    // Character places its object at the keeper's spot, so the robot is moved afterwards; without
    // this the two would stand on top of each other.
    Character(object, "ChatRobot", kit.art, "chat_robot")
        .transform()
        .SetLocalPosition(kRobotOffset);
    MakeStanding(object, "Hut", kHutPosition, kHut, kit.art);
    Zone(object);
    Shop& zone = object.AddComponent<Shop>();
    // The shop's and the gallery's components live on this root object and not on the panels they
    // open, so hiding a panel does not deactivate the component that has to show it again.
    ShopButton& shop = object.AddComponent<ShopButton>();
    ButtonGalery& gallery = object.AddComponent<ButtonGalery>();
    shop.Joystick = joystickPanel;
    // The player must be fully built by now: its health and switcher are dereferenced here, and
    // the switcher again for the gallery.
    shop.playerHealth = *player.health;
    shop.characterSwitcher = *player.switcher;
    shop.badgeManager = badges;
    shop.uiReachedSound = kit.art.Sound("notice.wav");
    BuildShopZoneButtons(canvas, kit, zone, shop);
    BuildShopPanel(canvas, kit, shop, gallery);
    BuildChatPanel(scene, canvas, kit, shop);
    BuildGallery(canvas, kit, gallery, *player.switcher);
    // Both notices use the same place in the layout, so if the two were shown together one would
    // cover the other.
    shop.UIReached = Notice(canvas, kit, "UIReached", "Already at the maximum!");
    shop.UINotEnoughCoins = Notice(canvas, kit, "UINotEnoughCoins", "Not enough coins!");
}

void BuildGate(Scene& scene, SceneObject& canvas, const Kit& kit, QuizGameUI& quizScreen) {
    const IslandLayout& l = kit.layout;
    SceneObject& object = scene.CreateObject("LevelGate");
    // Set before the sign is made, because the sign's starting place is read from the keeper's
    // world position.
    object.transform().SetPosition(kGatePosition);
    SceneObject& keeper = Character(object, "GateKeeper", kit.art, "gate_keeper");
    Zone(object);
    EnemyTextTrigger& gate = object.AddComponent<EnemyTextTrigger>();
    MakeStanding(object, "Arch", kArchPosition, kArch, kit.art);
    for (float side : {-1.0f, 1.0f})
        MakeStanding(object, side < 0 ? "FenceWest" : "FenceEast",
                     kArchPosition + Vector3{side * kFenceOffset, 0, 0}, kFence, kit.art);

    // A root object and not a child of the keeper, so it needs the follow component to stay with
    // him.
    SceneObject& sign = scene.CreateObject("GateKeeperSign");
    sign.AddComponent<SpriteRenderer>(kit.art.Get("scenery/gate_sign.png", 192, 144));
    SpriteLook& look = sign.AddComponent<SpriteLook>();
    look.pivot = {0.5f, 0.5f};
    look.pixelsPerUnit = kSignPixelsPerUnit;
    EnemyCanvasFollow& follow = sign.AddComponent<EnemyCanvasFollow>();
    follow.enemy = keeper;
    follow.offset = kSignOffset;
    // Puts the sign in place at once, by the same offset the follow component is given. With the
    // root unrotated and unscaled that is (0, 2.3, 2.8) from the gate: 1.5 of the depth from the
    // keeper's offset and 1.3 from the sign's.
    sign.transform().SetPosition(keeper.transform().position() + kSignOffset);

    SceneObject& ui = MakeUi(canvas, "LevelGate", l.gate, kit.art);
    // Not drawn behind the quiz panel that its play buttons open, nor behind any other.
    ui.AddComponent<HiddenBehindModal>();
    gate.ButtonText =
        MakeLabel(ui, "ButtonText", "Buy a quiz level", l.gateTitle, kit.art).sceneObject();
    // These arrays give the gate's numbered fields and methods an index, so that one loop can fill
    // them. Each needs its entries in level order.
    Ref<SceneObject>* texts[] = {&gate.Level1Text, &gate.Level2Text, &gate.Level3Text};
    Ref<SceneObject>* buys[] = {&gate.ButtonBuyLevel1, &gate.ButtonBuyLevel2,
                                &gate.ButtonBuyLevel3};
    Ref<SceneObject>* plays[] = {&gate.ButtonPlayLevel1, &gate.ButtonPlayLevel2,
                                 &gate.ButtonPlayLevel3};
    void (EnemyTextTrigger::*purchases[])() = {
        &EnemyTextTrigger::BuyLevel1, &EnemyTextTrigger::BuyLevel2, &EnemyTextTrigger::BuyLevel3};
    for (int i = 0; i < kLevelCount; ++i) {
        // Object names and captions count levels from 1, while the quiz counts from 0: the first
        // pass makes "PlayLevel1Button", which starts quiz level 0.
        const std::string n = std::to_string(i + 1);
        *texts[i] = MakeLabel(ui, "Level" + n + "Text", kLevelTexts[i], l.levelText[i], kit.art)
                        .sceneObject();
        Button& buy = MakeButton(ui, "BuyLevel" + n + "Button", "Buy", l.buyLevel[i], kit.art);
        buy.AddListener(gate.Bind(purchases[i]));
        *buys[i] = buy.sceneObject();
        // Made for every level, bought or not. It takes the whole row in the layout, over the
        // price and the Buy button, so a row is meant to show either those two or this one.
        Button& play = MakeButton(ui, "PlayLevel" + n + "Button", "Play " + keys::LevelLabel(i + 1),
                                  l.playLevel[i], kit.art);
        play.AddListener(quizScreen.Bind(&QuizGameUI::StartQuizLevel, i));
        *plays[i] = play.sceneObject();
    }
    gate.NotEnoughCoinsText =
        MakeLabel(ui, "NotEnoughCoinsText", "Not enough coins!", l.gateNotEnoughCoins, kit.art)
            .sceneObject();
}

}  // namespace

// A character of the island: its sprite with a two-frame idle loop and its shadow.
SceneObject& Character(SceneObject& parent, std::string name, const Art& art,
                       const std::string& picture) {
    // `picture` is the stem of the file names and also names the animator's controller:
    // "shopkeeper" loads "npc/shopkeeper_idle_0.png" and "npc/shopkeeper_idle_1.png".
    SceneObject& character = parent.CreateChild(std::move(name));
    // A default that suits the two keepers; a caller can move the returned object.
    character.transform().SetLocalPosition(kCharacterOffset);
    character.AddComponent<SpriteRenderer>(
        art.Get("npc/" + picture + "_idle_0.png", kNpcWidth, kNpcHeight));
    SpriteLook& look = character.AddComponent<SpriteLook>();
    look.pixelsPerUnit = kNpcPixelsPerUnit;
    look.shadow = art.Get("fx/shadow.png", 128, 48);
    auto idle = std::make_shared<AnimatorController>(picture);
    // A frame whose picture is not found is left out, so the loop may run with one frame, or with
    // an empty list if both are missing.
    std::vector<Sprite> frames;
    for (int i = 0; i < 2; ++i)
        if (Sprite s = art.Get("npc/" + picture + "_idle_" + std::to_string(i) + ".png", kNpcWidth,
                               kNpcHeight))
            frames.push_back(s);
    idle->AddState("Idle", frames, kNpcFrameRate);
    character.AddComponent<Animator>(idle);
    return character;
}

void BuildBadgeToast(Scene& scene, SceneObject& canvas, const Art& art,
                     const IslandLayout& layout) {
    // Does nothing in a scene without a BadgeToast, so it has to be called after BuildEconomy for
    // the notice to get a panel.
    BadgeToast* toast = scene.FindObjectOfType<BadgeToast>();
    if (!toast) return;
    // The notice of a badge just earned, over any panel; a press on it reaches what it covers.
    SceneObject& panel = MakePanel(canvas, "BadgeToast", false, layout.badgeToast, art);
    panel.AddComponent<UiPassThrough>();
    // Fills the two links BuildBadges leaves unset. The text starts empty, as it depends on the
    // badge earned.
    toast->toast = panel;
    toast->text = MakeLabel(panel, "Text", "", layout.badgeToastText, art);
}

void BuildEconomy(Scene& scene, SceneObject& canvas, const Art& art, const IslandLayout& layout,
                  const Player& player, SceneObject& joystickPanel, QuizGameUI& quizScreen) {
    const Kit kit{layout, art};
    BadgeManager& badges = BuildBadges(scene, canvas, kit);
    BuildShop(scene, canvas, kit, player, joystickPanel, badges);
    BuildGate(scene, canvas, kit, quizScreen);
}

}  // namespace qw::island

#include "content/scenes/IslandLayout.h"

#include <string>

namespace qw::island {

namespace {

constexpr Color kWhite = Color::White();
constexpr Color kClear = Color::Clear();

const Look kStopLook{kPanelPicture, {0.95f, 0.45f, 0.42f, 1}, {0.92f, 0.45f, 0.40f, 1}};
const Look kClearLook{std::nullopt, kClear, kClear};

const TextDef kCaption{26, TextAlign::Center, true, kWhite};
const TextDef kHud{30, TextAlign::Center, true, kWhite};
const TextDef kTitleOnLight{28, TextAlign::Center, true, kInk};

using P = UiPlacement;

// The question view in the middle and the zones' controls at the sides share the width: with
// 16 + 240 + 4 reference pixels a side, they stay apart on any landscape screen.
constexpr float kGamePanelWidth = 760;
constexpr float kSideMargin = 16, kSideWidth = 240;

UiDef Box(const P& place) {
    return {place, std::nullopt, std::nullopt};
}

ButtonDef Button(const P& place, const Look& look = kButtonLook,
                 const TextDef& caption = kCaption) {
    return {{place, look, std::nullopt}, caption};
}

DialogLayout Dialog(float width, float height) {
    return {{At(0.5f, 0.5f, 0, 0, width, height), kLightPanelLook, std::nullopt, true},
            {P::Row(0, 18, 56, 24), std::nullopt, kTitleOnLight},
            Button(At(1, 1, -24, -24, 190, 60))};
}

void AddStatus(IslandLayout& l) {
    // A pill with the balance; the coin icon hangs over its left end.
    // The balance and the health stay in sight over the quiz and the shop.
    l.coins = {At(0, 0, 48, 20, 176, 52), kDarkPanelLook,
               TextDef{32, TextAlign::Center, true, kGold}, false, true};
    l.coinIcon = {At(0, 0.5f, -30, 0, 60, 60), Look{Picture{"ui/coin.png", 64, 64}, kWhite, kGold},
                  std::nullopt};
    l.healthBar = {At(0, 0, 24, 86, 360, 28), std::nullopt, std::nullopt, false, true};
    l.healthTotal = {P::Fill(), Look{kDarkPanelPicture, kWhite, {0.12f, 0.10f, 0.18f, 0.85f}},
                     std::nullopt};
    l.healthCurrent = {
        P{{0, 0}, {1, 1}, {0, 5}, {0, -5}},
        Look{Picture{"ui/healthbar_fill.png", 240, 32, 12}, kWhite, {0.91f, 0.31f, 0.36f, 1}},
        std::nullopt};
    constexpr float kBadge = 56, kGap = 6;
    l.badges = Box(At(1, 0, -20, 18, kBadgeCount * kBadge + (kBadgeCount - 1) * kGap, kBadge));
    for (int i = 0; i < kBadgeCount; ++i)
        l.badge[i] = Box(At(0, 0, (kBadge + kGap) * static_cast<float>(i), 0, kBadge, kBadge));
    l.joystickPanel = Box(At(0, 1, 36, -36, 200, 200));
}

void AddQuiz(IslandLayout& l) {
    // A container over the whole screen: it shows its children, not itself, and takes the
    // presses while it is open.
    l.quizPanel = {P::Fill(), kClearLook, std::nullopt, true};
    l.lives = {At(0.5f, 0, -170, 20, 150, 52), kDarkPanelLook, std::nullopt};
    for (int i = 0; i < kLifeCount; ++i)
        l.life[i] = {At(0, 0.5f, 15 + 42.0f * static_cast<float>(i), 0, 36, 36),
                     Look{Picture{"token/token_idle_0.png", 64, 64}, kWhite, {1.0f, 0.8f, 0.3f, 1}},
                     std::nullopt};
    l.timer = {At(0.5f, 0, 0, 20, 150, 52), kDarkPanelLook, kHud};
    l.score = {At(0.5f, 0, 185, 20, 200, 52), kDarkPanelLook,
               TextDef{26, TextAlign::Center, true, kWhite}};

    constexpr float kBottomButton = 150, kBottomGap = 12, kBottomHeight = 60;
    constexpr float rowLeft = -(4 * kBottomButton + 3 * kBottomGap) / 2;
    constexpr float levelsWidth = 3 * kBottomButton + 2 * kBottomGap;
    l.levels = Box(At(0.5f, 1, rowLeft + levelsWidth / 2, -18, levelsWidth, kBottomHeight));
    for (int i = 0; i < kLevelCount; ++i)
        l.level[i] = Button(At(0, 0, (kBottomButton + kBottomGap) * static_cast<float>(i), 0,
                               kBottomButton, kBottomHeight));
    for (int i = 0; i < kLevelCount; ++i)
        l.levelLock[i] = {l.level[i].box.place, kDarkPanelLook, std::nullopt};
    l.levelLockIcon = {At(0, 0, 6, 6, 22, 22), Look{Picture{"ui/lock.png", 64, 64}, kWhite, kGold},
                       std::nullopt};
    l.levelLockText = {P{{0, 0}, {1, 1}, {2, 4}, {-2, -4}}, std::nullopt,
                       TextDef{16, TextAlign::Center, false, kWhite}};
    l.stop = Button(At(0.5f, 1, -rowLeft - kBottomButton / 2, -18, kBottomButton, kBottomHeight),
                    kStopLook);

    l.gamePanel = {At(0.5f, 0.5f, 0, 0, kGamePanelWidth, 540), kDarkPanelLook, std::nullopt};
    l.question = {At(0.5f, 0, 0, 20, 700, 100), std::nullopt,
                  TextDef{28, TextAlign::Center, true, kWhite}};
    // The pictures of the quiz content are 800 × 500.
    l.media = Box(At(0.5f, 0, 0, 124, 384, 240));
    l.mediaPicture = Box(P::Fill());
    l.options = Box(At(0.5f, 1, 0, -20, 712, 142));
    // Light cards with dark text: the quiz tints them with its answer colours.
    const Look card{kPanelPicture, kWhite, {0.93f, 0.95f, 1.0f, 1}};
    const TextDef option{24, TextAlign::Center, true, kInk};
    for (int i = 0; i < kOptionCount; ++i)
        l.option[i] = Button(
            At(static_cast<float>(i % 2), static_cast<float>(i / 2), 0, 0, 352, 66), card, option);
    // Its place is the answered option's, moved as it rises.
    l.coinRise = {l.option[0].box.place, std::nullopt, TextDef{36, TextAlign::Center, true, kGold}};
    l.answerMark = {At(0, 0.5f, 14, 0, 40, 48), std::nullopt,
                    TextDef{32, TextAlign::Left, true, kInk}};
    // The speaker over the replay button; the caption under them, wider than the media area.
    l.sound = Box(P::Fill());
    l.speaker = {At(0.5f, 0, 0, 0, 110, 110),
                 Look{Picture{"ui/speaker.png", 128, 128}, kWhite, kWhite}, std::nullopt};
    l.replay = Button(At(0.5f, 0, 0, 114, 220, 50), kButtonLook,
                      TextDef{22, TextAlign::Center, true, kWhite});
    l.soundCaption = {At(0.5f, 0, 0, 170, 700, 66), std::nullopt,
                      TextDef{21, TextAlign::Center, false, kGold}};

    // The title, what happened, the wrong answers with the right ones, and the two buttons.
    l.endPanel = {
        {At(0.5f, 0.5f, 0, 0, 700, 600), kLightPanelLook, std::nullopt, true},
        {P::Row(0, 22, 64, 30), std::nullopt, TextDef{44, TextAlign::Center, true, kInk}},
        {P::Row(0, 92, 112, 30), std::nullopt, TextDef{25, TextAlign::Center, true, kInk}},
        {P{{0, 0}, {1, 0}, {40, 212}, {-96, 482}}, std::nullopt,
         TextDef{21, TextAlign::Top, false, Color{0.30f, 0.25f, 0.38f, 1}}},
        Button(At(1, 0, -28, 212, 56, 56)),
        Button(At(1, 0, -28, 426, 56, 56)),
        Button(At(0.5f, 1, -120, -30, 210, 66)),
        Button(At(0.5f, 1, 120, -30, 210, 66))};
}

void AddEconomy(IslandLayout& l) {
    // Beside the question view, which may be open in the zone too.
    l.shopZone = Box(At(1, 1, -kSideMargin, -36, kSideWidth, 210));
    l.shopText = {At(0.5f, 0, 0, 0, 180, 52), kDarkPanelLook, kHud};
    const TextDef zoneCaption{23, TextAlign::Center, true, kWhite};
    l.shopButton = Button(At(0.5f, 0, 0, 66, kSideWidth, 64), kButtonLook, zoneCaption);
    l.chatShopButton = Button(At(0.5f, 0, 0, 142, kSideWidth, 64), kButtonLook, zoneCaption);

    l.shop = Dialog(660, 540);
    for (int i = 0; i < kPurchaseCount; ++i)
        l.purchase[i] = Button(At(0.5f, 0, 0, 86 + 72 * static_cast<float>(i), 600, 62),
                               kButtonLook, TextDef{22, TextAlign::Center, true, kWhite});
    l.reset = Button(At(0, 1, 24, -24, 190, 60), kStopLook);
    l.resetConfirm = {At(0.5f, 0.5f, 0, 0, 560, 260), kLightPanelLook, std::nullopt, true};
    l.resetConfirmText = {P::Row(0, 30, 120, 30), std::nullopt, kTitleOnLight};
    l.resetYes = Button(At(0.5f, 1, -110, -30, 190, 64), kStopLook);
    l.resetNo = Button(At(0.5f, 1, 110, -30, 190, 64));

    // The conversation above, the field and its send button below it.
    l.chat = Dialog(680, 560);
    l.chatInput = {At(0, 0, 30, 350, 440, 64), kLightPanelLook,
                   TextDef{26, TextAlign::Left, false, std::nullopt}};
    l.send = Button(At(1, 0, -30, 350, 170, 64));
    // The two skins side by side, the five badges in rows under them.
    l.gallery = Dialog(720, 600);
    for (int i = 0; i < 2; ++i)
        l.gallerySkin[i] = {At(0, 0, 40 + 330 * static_cast<float>(i), 76, 310, 124),
                            kDarkPanelLook, std::nullopt};
    l.gallerySkinPicture = Box(At(0, 0.5f, 12, 0, 68, 102));
    l.gallerySkinText = {At(0, 0.5f, 88, 0, 212, 110), std::nullopt,
                         TextDef{20, TextAlign::Left, true, kWhite}};
    for (int i = 0; i < kBadgeCount; ++i)
        l.galleryBadge[i] = Box(At(0.5f, 0, 0, 212 + 58 * static_cast<float>(i), 640, 54));
    l.galleryBadgePicture = Box(At(0, 0.5f, 4, 0, 50, 50));
    l.galleryBadgeText = {At(0, 0.5f, 66, 0, 574, 54), std::nullopt,
                          TextDef{19, TextAlign::Left, false, kInk}};

    // Over the shop panel that shows it.
    l.notice = {At(0.5f, 0.5f, 0, 0, 540, 96), kDarkPanelLook, std::nullopt, false, true};
    l.noticeText = {P::Fill(12), std::nullopt, TextDef{32, TextAlign::Center, true, kGold}};
    // Under the top bar, over any panel.
    l.badgeToast = {At(0.5f, 0, 0, 150, 620, 64), kDarkPanelLook, std::nullopt, false, true};
    l.badgeToastText = {P::Fill(8), std::nullopt, TextDef{26, TextAlign::Center, true, kGold}};

    // Left of the question view, which its play buttons open, and above the joystick. A level's
    // buy button goes once the level is bought and its play button comes after that, so the
    // two share a place.
    l.gate = Box(At(0, 0, kSideMargin, 150, kSideWidth, 330));
    l.gateTitle = {P::Row(0, 0, 52), kDarkPanelLook, TextDef{22, TextAlign::Center, true, kWhite}};
    const TextDef buy{22, TextAlign::Center, true, kWhite};
    for (int i = 0; i < kLevelCount; ++i) {
        const float row = 62 + 76 * static_cast<float>(i);
        l.levelText[i] = {At(0, 0, 0, row, 150, 64), kDarkPanelLook,
                          TextDef{18, TextAlign::Center, true, kWhite}};
        l.buyLevel[i] = Button(At(1, 0, 0, row, 84, 64), kButtonLook, buy);
        // The level's text goes when it is bought: its play button takes the whole row.
        l.playLevel[i] = Button(At(0, 0, 0, row, kSideWidth, 64), kButtonLook, buy);
    }
    l.gateNotEnoughCoins = {P::Row(1, 0, 44), kDarkPanelLook,
                            TextDef{20, TextAlign::Center, true, kGold}};
}

void AddOnline(IslandLayout& l) {
    const TextDef onLight{24, TextAlign::Center, false, kInk};
    // Beside the coins, left of the lives.
    l.playerName = {At(0, 0, 236, 20, 150, 52), kDarkPanelLook,
                    TextDef{22, TextAlign::Center, true, kWhite}};

    // Over everything while no name is registered, modal once the introduction is read. The
    // outcome sits on a dark pill, where its red and green read.
    l.namePanel = {At(0.5f, 0.5f, 0, 0, 600, 420), kLightPanelLook, std::nullopt, true};
    l.nameTitle = {P::Row(0, 18, 56, 24), std::nullopt, kTitleOnLight};
    l.nameInput = {At(0.5f, 0, 0, 90, 440, 64), kLightPanelLook,
                   TextDef{28, TextAlign::Center, true, std::nullopt}};
    l.nameMirror = {At(0.5f, 0, 0, 160, 440, 36), std::nullopt, onLight};
    l.nameConfirm = Button(At(0.5f, 0, 0, 206, 240, 62));
    l.nameResult = {At(0.5f, 0, 0, 290, 540, 96), kDarkPanelLook,
                    TextDef{24, TextAlign::Center, true, std::nullopt}};
    // Where the pause panel puts the registered name and its reset control.
    l.nameSettings = Box(At(0.5f, 0, 0, 0, 380, 112));
    l.nameSettingsText = {At(0.5f, 0, 0, 0, 380, 44), kDarkPanelLook,
                          TextDef{22, TextAlign::Center, true, kWhite}};
    l.resetName = Button(At(0.5f, 0, 0, 52, 260, 56), kStopLook);

    // The rows are blue strips: the position is white and the name black on them.
    LeaderboardLayout& b = l.leaderboard;
    b.panel = {At(0.5f, 0.5f, 0, 0, 620, 560), kLightPanelLook, std::nullopt, true};
    b.title = {P::Row(0, 18, 56, 24), std::nullopt, kTitleOnLight};
    for (int r = 0; r < kLeaderboardRows; ++r)
        b.row[r] = {At(0.5f, 0, 0, 82 + 62 * static_cast<float>(r), 560, 54),
                    Look{kButtonPicture, {0.55f, 0.80f, 0.95f, 1}, {0.45f, 0.72f, 0.90f, 1}},
                    std::nullopt};
    b.rowName = {At(0, 0.5f, 18, 0, 390, 44), std::nullopt,
                 TextDef{24, TextAlign::Left, true, std::nullopt}};
    b.rowScore = {At(1, 0.5f, -18, 0, 130, 44), std::nullopt,
                  TextDef{24, TextAlign::Right, true, kWhite}};
    b.rank = {At(0, 0, 30, 400, 380, 44), std::nullopt, TextDef{24, TextAlign::Left, true, kInk}};
    b.myScore = {At(1, 0, -30, 400, 150, 44), std::nullopt,
                 TextDef{24, TextAlign::Right, true, kInk}};
    b.previous = Button(At(0, 1, 24, -24, 160, 60));
    b.next = Button(At(0, 1, 196, -24, 160, 60));
    b.close = Button(At(1, 1, -24, -24, 160, 60));

    l.conversation = {At(0.5f, 0, 0, 80, 620, 254), kDarkPanelLook, std::nullopt};
    l.chatQuestion = {P::Row(0, 10, 64, 18), std::nullopt,
                      TextDef{22, TextAlign::TopLeft, true, kGold}};
    // Six lines of 22 pixels fit the reply's box; the view fills five, so a line that the font
    // draws wider than the view reckoned still shows. The scroll controls stand at its right.
    l.chatReply = {P{{0, 0}, {1, 1}, {18, 80}, {-84, -12}}, std::nullopt,
                   TextDef{22, TextAlign::TopLeft, false, kWhite}};
    l.chatScrollUp = Button(At(1, 0, -12, 80, 60, 76));
    l.chatScrollDown = Button(At(1, 1, -12, -12, 60, 76));
}

IslandLayout MakeLandscape() {
    IslandLayout layout;
    AddStatus(layout);
    AddQuiz(layout);
    AddEconomy(layout);
    AddOnline(layout);
    return layout;
}

}  // namespace

const IslandLayout& LandscapeLayout() {
    static const IslandLayout layout = MakeLandscape();
    return layout;
}

}  // namespace qw::island

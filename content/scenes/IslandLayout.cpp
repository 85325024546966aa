#include "content/scenes/IslandLayout.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "economy/ShopButton.h"
#include "quiz/Healthbar.h"

namespace qw::island {

namespace {

constexpr Color kWhite = Color::White();
constexpr Color kClear = Color::Clear();

const Look kStopLook{kPanelPicture, {0.95f, 0.45f, 0.42f, 1}, {0.92f, 0.45f, 0.40f, 1}};
const Look kClearLook{std::nullopt, kClear, kClear};

const TextDef kCaption{kMinTextSize, TextAlign::Center, true, kWhite};
const TextDef kHud{kMinTextSize, TextAlign::Center, true, kWhite};
const TextDef kTitleOnLight{kMinTextSize, TextAlign::Center, true, kInk};

using P = UiPlacement;

// Landscape: the question view in the middle and the zones' controls in a column at each side
// share the width: with 16 + 240 + 4 reference pixels a side, they stay apart on any landscape
// screen. The top 120 pixels hold the status (coins, health, badges, pause), the left column the
// gate over the joystick (and, over both while the quiz is open, the quiz's levels, Stop and
// Back), the right one the characters' prompts or the shop's zone.
constexpr float kGamePanelWidth = 760;
constexpr float kSideMargin = 16, kSideWidth = 240;
constexpr float kSideTop = 192;  // under the pause button
constexpr float kTouch = kMinTouchSize;

// Portrait (720 × 1280): the status along the top, the world in the middle, the joystick and
// the zones' controls at the bottom; the quiz takes the full width.
constexpr float kPortraitWidth = 720 - 2 * kSafeMargin;
constexpr float kPortraitTop = 40;       // a status bar or a notch
constexpr float kPortraitBottom = 32;    // the system's gesture bar
constexpr float kPortraitQuizTop = 208;  // under the pause button
constexpr float kPortraitRowGap = 8;     // between the quiz panel's rows of buttons
// How far the registered name's pill ends from the right edge: left of the pause button.
constexpr float kPortraitNameRight = kSafeMargin + kTouch + 12;
// The joystick in the bottom left corner; the zones' controls beside it keep clear of it.
constexpr float kPortraitJoystickLeft = kSafeMargin + 16, kPortraitJoystick = 220;
constexpr float kPortraitBesideJoystick =
    720 - kSafeMargin - 12 - kPortraitJoystickLeft - kPortraitJoystick;

// The earned badges in a row at the top right.
constexpr float kBadgeSize = 56, kBadgeGap = 6;
constexpr float kBadgesWidth = kBadgeCount * kBadgeSize + (kBadgeCount - 1) * kBadgeGap;

// What the text scale (ui.text_scale) asks of the layout: every text is drawn that many times
// its size, so a line of text, the boxes that hold lines and what lies under them grow with it.
struct Room {
    float scale;
    // A line of text at the floor size, as the font sets lines (1.164 of its size, rounded up).
    float line;
    // The balance's pill, and under it the health bar; the landscape panels start under that.
    float coins, healthTop, panelTop;
    // The quiz's row of levels: three lines of a locked level's text, with a little room.
    float levelRow;

    explicit Room(float textScale)
        : scale(textScale),
          line(std::ceil(38 * textScale)),
          coins(std::max(52.0f, line + 14)),
          healthTop(20 + coins + 10),
          panelTop(healthTop + 32 + 10),
          levelRow(3 * line + 10) {}
    // Whether the text is drawn larger than laid out.
    bool larger() const { return scale > 1.01f; }
    // `width` at scale 1 that grows by `perScale` for each step of the scale above 1.
    float Grown(float width, float perScale) const { return width + perScale * (scale - 1); }
    float landscapePanelHeight() const { return 720 - panelTop - 12; }
    // Landscape, the right column of the zones' controls: wider with larger text, so that a
    // caption stays one line.
    float sideWidth() const { return larger() ? 400 : 240; }
    // The chat's conversation, landscape: two lines of the question, four of the reply under it
    // (three with larger text).
    float chatReplyLines() const { return larger() ? 3 : 4; }
    float conversation() const { return 8 + 2 * line + 6 + chatReplyLines() * line + 8; }
    // A box that holds one line of text at the floor size, at least `height` tall.
    float LineBox(float height, float room = 14) const { return std::max(height, line + room); }
    // The pause panel's title, and where its buttons start under it.
    float pauseTitle() const { return std::max(60.0f, TextHeight(44, scale)); }
    float pauseTop() const { return std::max(96.0f, 20 + pauseTitle() + 16); }
    // The pause panel's registered name, over its reset control.
    float nameSettingsText() const { return LineBox(52); }
    // The registered name's pill on the status: room for the longest name.
    float nameWidth() const { return Grown(250, 200); }
    float nameHeight() const { return LineBox(52); }
    // A character's name on its prompt.
    float promptTitle() const { return LineBox(48, 8); }
};

UiDef Box(const P& place) {
    return {place, std::nullopt, std::nullopt};
}

ButtonDef Button(const P& place, const Look& look = kButtonLook,
                 const TextDef& caption = kCaption) {
    return {{place, look, std::nullopt}, caption};
}

// Landscape, the panels start under the health bar, which stays over them; a wide one stays
// clear of the pause button on its right.
constexpr float kWidePanel = 1040;

DialogLayout Dialog(const Room& r, float width, float height) {
    return {{At(0.5f, 0, 0, r.panelTop, width, height), kLightPanelLook, std::nullopt, true},
            {P::Row(0, 18, std::max(56.0f, r.line + 8), 24), std::nullopt, kTitleOnLight},
            Button(At(1, 1, -24, -24, r.Grown(200, 60), kTouch))};
}

// A panel's portrait place: the full width, `height` tall, under the status (which is drawn over
// some panels), and at most down to the bottom margin.
UiPlacement PortraitPanel(float height) {
    return At(0.5f, 0, 0, kPortraitQuizTop, kPortraitWidth,
              std::min(height, 1280 - kPortraitQuizTop - kPortraitBottom));
}
void PortraitDialog(DialogLayout& d, float height) {
    d.panel.portrait = PortraitPanel(height);
}

// How far the text scale enlarges the options' and the sound's texts on a portrait screen whose
// options stand in two columns.
constexpr float kQuizTwoColumnCap = 1.25f;

// A dialog whose list scrolls under its title, which stays in place with its back button.
DialogLayout WithList(DialogLayout d) {
    d.title.pinned = true;
    d.back.box.pinned = true;
    return d;
}
// The viewport of a dialog's list: all under its title (`top`) while the list fits the panel; with
// larger text, down to the buttons along the bottom, `buttons` from the panel's bottom edge.
UiPlacement ListViewport(const Room& r, float top, float buttons) {
    return P{{0, 0}, {1, 1}, {6, top}, {-6, r.larger() ? -buttons : -12}};
}
// Portrait, with larger text: a dialog with a list reaches from under the status down to the
// bottom margin, so a taller screen shows more of the list.
constexpr UiPlacement kPortraitListPanel{
    {0, 0}, {1, 1}, {kSafeMargin, kPortraitQuizTop}, {-kSafeMargin, -kPortraitBottom}};

void AddStatus(IslandLayout& l, const Room& r) {
    // A pill with the balance; the coin icon hangs over its left end.
    // The balance and the health stay in sight over the quiz and the shop.
    const float coinsWidth = r.Grown(176, 80), portraitCoins = std::max(56.0f, r.coins);
    l.coins = {At(0, 0, 48, 20, coinsWidth, r.coins), kDarkPanelLook,
               TextDef{32, TextAlign::Center, true, kGold}, false, true};
    l.coins.portrait = At(0, 0, kSafeMargin + 32, kPortraitTop, coinsWidth, portraitCoins);
    l.coinIcon = {At(0, 0.5f, -30, 0, 60, 60), Look{Picture{"ui/coin.png", 64, 64}, kWhite, kGold},
                  std::nullopt};
    // The bar fills a tenth of its length a health point, so at the most health it is six
    // tenths full: long enough that three points read at a glance, short enough to stay clear of
    // the name beside it (in portrait on the same row, left of the pause button: there the bar is
    // as long as leaves the most health's end a gap before the name's pill). Its heart hangs over
    // its left end, as the coin over the balance's.
    l.healthBar = {At(0, 0, 48, r.healthTop, 480, 32), std::nullopt, std::nullopt, false, true};
    const float barLeft = kSafeMargin + 32, nameLeft = 720 - kPortraitNameRight - r.nameWidth();
    const float mostHealth = ShopButton::kBaseMaxHealth + ShopButton::kLastBuyableHealthLevel;
    const float portraitBar = (nameLeft - 12 - barLeft) * Healthbar::kBarScale / mostHealth;
    l.healthBar.portrait =
        At(0, 0, barLeft, kPortraitTop + portraitCoins + 18, std::min(470.0f, portraitBar), 40);
    l.healthIcon = {At(0, 0.5f, -26, 0, 52, 52),
                    Look{Picture{"scenery/heart_0.png", 64, 64}, kWhite, {0.91f, 0.31f, 0.36f, 1}},
                    std::nullopt};
    l.healthTotal = {P::Fill(), Look{kDarkPanelPicture, kWhite, {0.12f, 0.10f, 0.18f, 0.85f}},
                     std::nullopt};
    l.healthCurrent = {
        P{{0, 0}, {1, 1}, {0, 5}, {0, -5}},
        Look{Picture{"ui/healthbar_fill.png", 240, 32, 12}, kWhite, {0.91f, 0.31f, 0.36f, 1}},
        std::nullopt};
    const float kBadge = kBadgeSize, kGap = kBadgeGap;
    l.badges = Box(At(1, 0, -20, 18, kBadgesWidth, kBadge));
    l.badges.portrait = At(1, 0, -kSafeMargin, kPortraitTop, kBadgesWidth, kBadge);
    for (int i = 0; i < kBadgeCount; ++i)
        l.badge[i] = Box(At(0, 0, (kBadge + kGap) * static_cast<float>(i), 0, kBadge, kBadge));
    l.joystickPanel = Box(At(0, 1, 40, -20, 160, 160));
    l.joystickPanel.portrait = At(0, 1, kPortraitJoystickLeft, -kPortraitBottom - 16,
                                  kPortraitJoystick, kPortraitJoystick);
}

void AddQuiz(IslandLayout& l, const Room& r) {
    const float kLine = r.line, kLevelRow = r.levelRow, kPanelTop = r.panelTop;
    const float kLandscapePanelHeight = r.landscapePanelHeight();
    // A container over the whole screen: it shows its children, not itself. Modal: in portrait
    // it covers the places of the zones' controls, which must not take presses through it.
    l.quizPanel = {P::Fill(), kClearLook, std::nullopt, true};
    // With larger text, the lives, timer and score follow the balance along the top.
    const float hud = std::max(52.0f, kLine + 14);
    const float timerWidth = r.Grown(150, 50), scoreWidth = r.Grown(220, 240);
    const float livesLeft = 48 + r.Grown(176, 80) + 12;
    l.lives = {r.larger() ? At(0, 0, livesLeft, 20, 150, hud) : At(0.5f, 0, -180, 20, 150, 52),
               kDarkPanelLook, std::nullopt};
    l.lives.portrait = At(0, 0, kSafeMargin, kPortraitQuizTop, 150, hud);
    for (int i = 0; i < kLifeCount; ++i)
        l.life[i] = {At(0, 0.5f, 15 + 42.0f * static_cast<float>(i), 0, 36, 36),
                     Look{Picture{"token/token_idle_0.png", 64, 64}, kWhite, {1.0f, 0.8f, 0.3f, 1}},
                     std::nullopt};
    l.timer = {
        r.larger() ? At(0, 0, livesLeft + 158, 20, timerWidth, hud) : At(0.5f, 0, -10, 20, 150, 52),
        kDarkPanelLook, kHud};
    // The clock's five characters keep less room at the pill's ends: in portrait the pill has no
    // more width between the lives and the score.
    l.timer.text->padding = Vector2{6, TextStyle::kBoxPadding.y};
    l.score = {r.larger() ? At(0, 0, livesLeft + 166 + timerWidth, 20, scoreWidth, hud)
                          : At(0.5f, 0, 185, 20, 220, 52),
               kDarkPanelLook, kHud};
    // Portrait: the score at the right, the timer midway between the lives and the score.
    const float portraitScore = r.Grown(230, 240), portraitTimer = r.Grown(170, 0);
    l.score.portrait = At(1, 0, -kSafeMargin, kPortraitQuizTop, portraitScore, hud);
    const float timerMiddle = (kSafeMargin + 150 + 720 - kSafeMargin - portraitScore) / 2;
    l.timer.portrait =
        r.larger() ? At(0, 0, timerMiddle - portraitTimer / 2, kPortraitQuizTop, portraitTimer, hud)
                   : At(0.5f, 0, -10, kPortraitQuizTop, 170, 52);

    // Landscape: the left column, the three levels one over the other and Stop and Back side by
    // side under them, leaving the question view the screen's height. Portrait: the levels in a
    // row of their own over Stop and Back. A level is taller than a finger needs: a locked
    // level's three lines of text fill it.
    const float kGap = 8, kLevelsHeight = 3 * kLevelRow + 2 * kGap;
    l.levels = Box(At(0, 0, kSideMargin, kPanelTop, kSideWidth, kLevelsHeight));
    const float kPortraitLevel = (kPortraitWidth - 2 * 12) / 3;
    l.levels.portrait =
        At(0.5f, 1, 0, -kPortraitBottom - kTouch - kPortraitRowGap, kPortraitWidth, kLevelRow);
    // Portrait, the row's three boxes have no more width: there their texts grow by at most 35
    // percent, so a level's caption keeps to one line and a lock's words to two, clear of the
    // boxes' edges.
    constexpr float kPortraitLevelCap = 1.35f;
    const float portraitLevelText = kMinTextSize * std::min(r.scale, kPortraitLevelCap) / r.scale;
    for (int i = 0; i < kLevelCount; ++i) {
        l.level[i] = Button(P::Row(0, (kLevelRow + kGap) * static_cast<float>(i), kLevelRow));
        l.level[i].box.portrait =
            At(0, 0, (kPortraitLevel + 12) * static_cast<float>(i), 0, kPortraitLevel, kLevelRow);
        l.level[i].caption.portraitSize = portraitLevelText;
    }
    // A level the gate has not sold yet shows its lock in the button's place: the lock and the
    // price on the first line, "Buy at the gate" on two lines under them, all at the text floor.
    // The lock and the price are centred together for a price of four digits; the words' box is
    // narrow enough that they break after "at" on either screen.
    for (int i = 0; i < kLevelCount; ++i) {
        l.levelLock[i] = {l.level[i].box.place, kDarkPanelLook, std::nullopt};
        l.levelLock[i].portrait = l.level[i].box.portrait;
    }
    // With larger text the lock, the price and the words' box grow with it.
    const float t = r.scale;
    l.levelLockIcon = {At(0.5f, 0, -50 * t, 10 * t, 32 * t, 32 * t),
                       Look{Picture{"ui/lock.png", 64, 64}, kWhite, kGold}, std::nullopt};
    l.levelLockPrice = {At(0.5f, 0, 20 * t, 6, 100 * t, kLine + 2), std::nullopt,
                        TextDef{kMinTextSize, TextAlign::Left, true, kGold}};
    // With larger text the words sit a little higher, their last line clear of the box's bottom
    // edge.
    const float lockTextTop = kLine + (r.larger() ? 2 : 6);
    l.levelLockText = {
        At(0.5f, 0, 0, lockTextTop, std::min(146 * t, kPortraitLevel - 4), 2 * kLine), std::nullopt,
        TextDef{kMinTextSize, TextAlign::Center, false, kWhite}};
    l.levelLockText.portrait =
        At(0.5f, 0, 0, lockTextTop,
           std::min(146 * t, kPortraitLevel - 2 * TextStyle::kBoxPadding.x), 2 * kLine);
    l.levelLockText.text->portraitSize = portraitLevelText;
    const float kEndTop = kPanelTop + kLevelsHeight + 12, kEndWidth = (kSideWidth - kGap) / 2;
    l.stop = Button(At(0, 0, kSideMargin, kEndTop, kEndWidth, kTouch), kStopLook);
    l.stop.box.portrait = At(0.5f, 1, -150, -kPortraitBottom, 280, kTouch);
    l.quizBack = Button(At(0, 0, kSideMargin + kEndWidth + kGap, kEndTop, kEndWidth, kTouch));
    l.quizBack.box.portrait = At(0.5f, 1, 150, -kPortraitBottom, 280, kTouch);
    if (r.larger()) {
        // The levels fill the left column: Stop and Back stand one over the other in the right.
        l.stop.box.place = At(1, 0, -kSideMargin, kSideTop, kSideWidth, kTouch);
        l.quizBack.box.place = At(1, 0, -kSideMargin, kSideTop + kTouch + kGap, kSideWidth, kTouch);
    }

    // Landscape: the question over the picture over a 2 × 2 grid of options, between the status
    // row and the bottom row. Portrait: the full width, the options in one column.
    const float kGamePanelTop = 20 + hud + 8, kGamePanelHeight = 720 - kGamePanelTop - 12;
    l.gamePanel = {At(0.5f, 0, 0, kGamePanelTop, kGamePanelWidth, kGamePanelHeight), kDarkPanelLook,
                   std::nullopt};
    const float kPortraitPanelTop = kPortraitQuizTop + hud + 8;
    const float kPortraitPanelHeight = 1280 - kPortraitPanelTop - kPortraitBottom -
                                       (kTouch + kPortraitRowGap) - (kLevelRow + kPortraitRowGap);
    // On a screen taller than the reference it grows down to the level row, which stays at the
    // bottom, so no world shows between them.
    l.gamePanel.portrait = P{{0, 0},
                             {1, 1},
                             {kSafeMargin, kPortraitPanelTop},
                             {-kSafeMargin, kPortraitPanelTop + kPortraitPanelHeight - 1280}};
    // Landscape: four lines of question, portrait three (two with larger text, and more of a
    // taller screen). Options of two lines with larger text. With larger text on a landscape
    // screen, the question view is laid out from what its texts take (QuestionViewFit): the
    // options' rows start at a finger's height and the picture fills the view's width.
    const float kQuestionHeight =
        r.larger() ? TextHeight(kMinTextSize, r.scale, 4) : 4 * r.line + 6;
    const float option = r.larger() ? 2 * kLine + 12 : kTouch;
    const float landscapeOption = kTouch;
    l.measuredQuestionView = r.larger();
    l.question = {At(0.5f, 0, 0, 8, 720, kQuestionHeight), std::nullopt,
                  TextDef{kMinTextSize, TextAlign::Center, true, kWhite}};
    // Portrait: three lines of question on the reference; on a taller screen, a quarter of the
    // height the panel gains goes to the question.
    const float kGrowth = r.larger() ? 0.55f : 0.25f;
    const float kPortraitQuestionBottom =
        r.larger() ? 8 + TextHeight(kMinTextSize, r.scale, 2) : 122;
    const float kGrowthBase = kGrowth * kPortraitPanelHeight;
    l.question.portrait =
        P{{0, 0}, {1, kGrowth}, {16, 8}, {-16, kPortraitQuestionBottom - kGrowthBase}, {0.5f, 0}};
    // The pictures of the quiz content are 800 × 500.
    const float kMediaTop = 8 + kQuestionHeight + 4;
    const float kMediaHeight =
        std::max(0.0f, kGamePanelHeight - kMediaTop - 8 - (2 * landscapeOption + 8) - 16);
    l.media = Box(r.larger() ? P{{0, 0}, {1, 0}, {20, kMediaTop}, {-20, kMediaTop + kMediaHeight}}
                             : At(0.5f, 0, 0, kMediaTop, kMediaHeight * 1.6f, kMediaHeight));
    // The picture keeps its size and stays midway between the question and the options.
    const float kMediaGrowth = 0.6f, kMediaBase = kMediaGrowth * kPortraitPanelHeight;
    l.media.portrait = P{{0.5f, kMediaGrowth},
                         {0.5f, kMediaGrowth},
                         {-160, kPortraitQuestionBottom + 2 - kMediaBase},
                         {160, kPortraitQuestionBottom + 2 + 200 - kMediaBase},
                         {0.5f, 0}};
    // Portrait: the options in one column, unless that leaves the picture less than
    // kMinMediaShare of the question view; then in two columns of two, three lines to an option,
    // the options' and the sound's texts growing as far as on a landscape screen.
    constexpr float kMinMediaShare = 0.3f;
    const float kOptionGap = 4, kMediaGaps = 2 + 8 + 6;
    const bool twoColumns = r.larger() && kPortraitPanelHeight - kPortraitQuestionBottom -
                                                  kMediaGaps - (4 * option + 3 * kOptionGap) <
                                              kMinMediaShare * kPortraitPanelHeight;
    const float twoColumnScale = std::min(r.scale, kQuizTwoColumnCap);
    const float portraitOption = twoColumns ? TextHeight(kMinTextSize, twoColumnScale, 3) : option;
    const float portraitOptions =
        twoColumns ? 2 * portraitOption + kOptionGap : 4 * option + 3 * kOptionGap;
    // In two columns, drawn as large as the cap allows on the portrait screen only.
    const auto mediaText = [&](TextDef text) {
        if (twoColumns) text.portraitSize = text.size * twoColumnScale / r.scale;
        return text;
    };
    if (r.larger())
        // Between the question and the options, the picture drawn in its own shape.
        l.media.portrait = P{{0, kGrowth},
                             {1, 1},
                             {16, kPortraitQuestionBottom + 2 - kGrowthBase},
                             {-16, -6 - portraitOptions - 8}};
    l.mediaPicture = Box(P::Fill());
    l.options = Box(At(0.5f, 1, 0, -16, 720, 2 * landscapeOption + 8));
    l.options.portrait = At(0.5f, 1, 0, -6, kPortraitWidth - 32, portraitOptions);
    // Light cards with dark text: the quiz tints them with its answer colours.
    const Look card{kPanelPicture, kWhite, {0.93f, 0.95f, 1.0f, 1}};
    const TextDef optionText = mediaText({kMinTextSize, TextAlign::Center, true, kInk});
    for (int i = 0; i < kOptionCount; ++i) {
        l.option[i] = Button(
            At(static_cast<float>(i % 2), static_cast<float>(i / 2), 0, 0, 356, landscapeOption),
            card, optionText);
        l.option[i].box.portrait =
            twoColumns ? At(static_cast<float>(i % 2), static_cast<float>(i / 2), 0, 0,
                            (kPortraitWidth - 32 - kOptionGap) / 2, portraitOption)
                       : P::Row(0, (option + kOptionGap) * static_cast<float>(i), option);
    }

    // Its place is the answered option's, moved as it rises.
    l.coinRise = {l.option[0].box.place,
                  std::nullopt,
                  TextDef{40, TextAlign::Center, true, kGold},
                  false,
                  false,
                  l.option[0].box.portrait};
    l.answerMark = {At(0, 0.5f, 14, 0, r.Grown(40, 20), 48), std::nullopt,
                    mediaText({kMinTextSize, TextAlign::Left, true, kInk})};
    // Landscape: the speaker beside the replay button, the caption under them. Portrait the same,
    // in the portrait media area.
    l.sound = Box(P::Fill());
    // With larger text the replay button is wider, so "Playing…" stays one line; the two stay
    // centred together, 12 pixels apart.
    const float replayWidth = r.Grown(240, 160), speakerAndReplay = 96 + 12 + replayWidth;
    const float speakerX = r.larger() ? 48 - speakerAndReplay / 2 : -125;
    const float replayX = r.larger() ? speakerAndReplay / 2 - replayWidth / 2 : 55;
    l.speaker = {At(0.5f, 0, speakerX, 0, 96, 96),
                 Look{Picture{"ui/speaker.png", 128, 128}, kWhite, kWhite}, std::nullopt};
    l.replay =
        Button(At(0.5f, 0, replayX, 0, replayWidth, kTouch), kButtonLook, mediaText(kCaption));
    l.soundCaption = {At(0.5f, 0, 0, 100, 700, std::max(0.0f, kMediaHeight - 100)), std::nullopt,
                      mediaText({kMinTextSize, TextAlign::Top, false, kGold})};
    // Portrait: three lines of caption between the speaker and the options; with larger text,
    // what the media area holds under the speaker, so the caption stays clear of the options.
    l.soundCaption.portrait = At(0.5f, 0, 0, 96, kPortraitWidth - 32, 3 * kLine);
    if (r.larger()) l.soundCaption.portrait = P{{0, 0}, {1, 1}, {0, 98}, {0, 0}};

    // The title, what happened, the wrong answers with the right ones and their page buttons,
    // and the two buttons. The review's box holds the same lines of the same length on either
    // screen (the review pages by what it holds): landscape, a wide panel with the page buttons
    // beside the review; portrait, the page buttons under it.
    // With larger text in landscape, the summary takes the left of a panel as wide as the screen,
    // the review, its page buttons and the two buttons the right; the review holds four lines.
    EndPanelLayout& e = l.endPanel;
    constexpr float kSummaryShare = 0.55f, kLargeEndWidth = 1232;
    const float kReviewLines = r.larger() ? 4 : 6;
    const float kReviewWidth =
        r.larger() ? (1 - kSummaryShare) * kLargeEndWidth - 34 : kPortraitWidth - 48;
    const float kReviewHeight = kReviewLines * kLine + 4;
    e.reviewLines = static_cast<int>(kReviewLines);
    // Characters a line: kept below what the text floor's widest common letters fill.
    e.reviewColumns = static_cast<int>(std::min(kReviewWidth, kPortraitWidth - 48) /
                                       (0.66f * kMinTextSize * r.scale));
    // Landscape: under the health bar, which stays over the quiz, and clear of the pause button.
    // The title keeps clear of the panel's lit top edge.
    const float titleTop = 16;
    const float title = std::max(54.0f, TextHeight(44, r.scale)), summaryTop = titleTop + title;
    const float kReviewTop = summaryTop + 4 * kLine + 6;
    e.panel = {
        At(0.5f, 0, 0, kPanelTop, r.larger() ? kLargeEndWidth : kWidePanel, kLandscapePanelHeight),
        kLightPanelLook, std::nullopt, true};
    e.text = {P::Row(0, titleTop, title, 30), std::nullopt,
              TextDef{44, TextAlign::Center, true, kInk}};
    e.summary = {P::Row(0, summaryTop, 4 * kLine + 2, 30), std::nullopt,
                 TextDef{kMinTextSize, TextAlign::Top, true, kInk}};
    e.review = {P{{0, 0}, {1, 0}, {40, kReviewTop}, {-136, kReviewTop + kReviewHeight}},
                std::nullopt,
                TextDef{kMinTextSize, TextAlign::Top, false, Color{0.30f, 0.25f, 0.38f, 1}}};
    e.reviewUp = Button(At(1, 0, -24, kReviewTop, kTouch, kTouch));
    e.reviewDown = Button(At(1, 0, -24, kReviewTop + kReviewHeight - kTouch, kTouch, kTouch));
    e.close = Button(At(0.5f, 1, -150, -20, 260, kTouch));
    e.retry = Button(At(0.5f, 1, 150, -20, 260, kTouch));
    if (r.larger()) {
        e.summary.place = P{{0, 0}, {kSummaryShare, 1}, {30, summaryTop}, {-10, -20}};
        e.review.place =
            P{{kSummaryShare, 0}, {1, 0}, {10, summaryTop}, {-24, summaryTop + kReviewHeight}};
        const float pageTop = summaryTop + kReviewHeight + 8;
        e.reviewUp.box.place = At(1, 0, -24 - kTouch - 16, pageTop, kTouch, kTouch);
        e.reviewDown.box.place = At(1, 0, -24, pageTop, kTouch, kTouch);
        const float half = (kReviewWidth - 12) / 2;
        e.close.box.place =
            P{{kSummaryShare, 1}, {kSummaryShare, 1}, {10, -20 - kTouch}, {10 + half, -20}};
        e.retry.box.place = At(1, 1, -24, -20, half, kTouch);
    }
    // Portrait: the summary may wrap a line more; the page buttons side by side under the
    // review's right end, the way down outermost.
    const float portraitSummaryTop = 80 + title - 54;
    const float portraitSummary = (r.larger() ? 8 : 6) * kLine;
    const float kPortraitReviewTop = portraitSummaryTop + portraitSummary + 8;
    const float kPageTop = kPortraitReviewTop + kReviewHeight + (r.larger() ? 8 : 12);
    e.panel.portrait = PortraitPanel(kPageTop + kTouch + (r.larger() ? 10 : 16) + kTouch + 24);
    e.summary.portrait = P::Row(0, portraitSummaryTop, portraitSummary, 24);
    e.review.portrait = P::Row(0, kPortraitReviewTop, kReviewHeight, 24);
    e.reviewUp.box.portrait = At(1, 0, -24 - kTouch - 16, kPageTop, kTouch, kTouch);
    e.reviewDown.box.portrait = At(1, 0, -24, kPageTop, kTouch, kTouch);
    e.close.box.portrait = At(0.5f, 1, -160, -24, 300, kTouch);
    e.retry.box.portrait = At(0.5f, 1, 160, -24, 300, kTouch);
}

void AddEconomy(IslandLayout& l, const Room& r) {
    const float kLine = r.line;
    const float kLandscapePanelHeight = r.landscapePanelHeight();
    // Landscape: at the bottom of the right column, beside the question view, which may be open
    // in the zone too. Portrait: at the bottom right, across from the joystick.
    const float zoneTitle = r.LineBox(52), kZoneHeight = zoneTitle + 2 * (8 + kTouch);
    // Its button's caption is a long one: the zone is wider than the column with larger text.
    l.shopZone = Box(At(1, 1, -kSideMargin, -12, r.Grown(r.sideWidth(), 280), kZoneHeight));
    l.shopZone.portrait = At(1, 1, -kSafeMargin, -kPortraitBottom, r.Grown(280, 300), kZoneHeight);
    l.shopText = {P::Row(0, 0, zoneTitle, 30), kDarkPanelLook, kHud};
    const TextDef zoneCaption{kMinTextSize, TextAlign::Center, true, kWhite};
    l.shopButton = Button(P::Row(0, zoneTitle + 8, kTouch), kButtonLook, zoneCaption);
    l.chatShopButton = Button(P::Row(0, zoneTitle + 16 + kTouch, kTouch), kButtonLook, zoneCaption);

    // The shop's purchases and the gallery scroll under their titles: with larger text their
    // captions are long, and their panels have the screen's height already.
    // Landscape: the five purchases in two columns, three lines of caption each, reset and back
    // under the shorter one (with larger text, under the list). Portrait: one column.
    // Three lines of caption, clear of the button's lit top edge with larger text.
    const float kPurchase = 3 * kLine + (r.larger() ? 22 : 10), kPurchaseGap = r.larger() ? 10 : 12;
    // Landscape with larger text, the two columns are narrow enough that a caption takes a line
    // more.
    const float kLandscapePurchase = r.larger() ? 4 * kLine + 22 : kPurchase;
    const float bottomRow = 24 + kTouch + 8;
    l.shop = WithList(Dialog(r, kWidePanel, kLandscapePanelHeight));
    // Portrait: its title takes two lines.
    const float kPortraitPurchaseTop = 18 + 2 * kLine + 12;
    const float purchaseTop = 18 + std::max(56.0f, kLine + 8) + 6;
    PortraitDialog(
        l.shop, kPortraitPurchaseTop + kPurchaseCount * (kPurchase + kPurchaseGap) + kTouch + 24);
    if (r.larger()) l.shop.panel.portrait = kPortraitListPanel;
    l.shop.panel.scroll = ListViewport(r, purchaseTop - 6, bottomRow);
    l.shop.panel.portraitScroll = ListViewport(r, kPortraitPurchaseTop - 6, bottomRow);
    l.shop.title.portrait = P::Row(0, 18, 2 * kLine, 24);
    const TextDef purchase{kMinTextSize, TextAlign::Center, true, kWhite};
    for (int i = 0; i < kPurchaseCount; ++i) {
        const float column = static_cast<float>(i / 3), row = static_cast<float>(i % 3);
        l.purchase[i] = Button(
            At(column, 0, 24 - 48 * column, purchaseTop + (kLandscapePurchase + kPurchaseGap) * row,
               (kWidePanel - 64) / 2, kLandscapePurchase),
            kButtonLook, purchase);
        l.purchase[i].box.portrait =
            P::Row(0, kPortraitPurchaseTop + (kPurchase + kPurchaseGap) * static_cast<float>(i),
                   kPurchase, 24);
    }
    const float resetWidth = r.Grown(200, 240);
    l.reset = Button(At(1, 1, -24 - r.Grown(200, 60) - 16, -24, resetWidth, kTouch), kStopLook);
    l.reset.box.portrait = At(0, 1, 24, -24, resetWidth, kTouch);
    l.reset.box.pinned = true;
    // The question over Yes and No; with larger text, a line more on a wider panel.
    const float confirmText = std::max(140.0f, 3 * kLine + 8);
    l.resetConfirm = {At(0.5f, 0.5f, 0, 0, r.larger() ? 900 : 600, confirmText + 160),
                      kLightPanelLook, std::nullopt, true};
    l.resetConfirm.portrait = At(0.5f, 0.5f, 0, 0, kPortraitWidth, confirmText + 220);
    l.resetConfirmText = {P::Row(0, 24, confirmText, 30), std::nullopt, kTitleOnLight};
    l.resetYes = Button(At(0.5f, 1, -130, -24, 220, kTouch), kStopLook);
    l.resetNo = Button(At(0.5f, 1, 130, -24, 220, kTouch));

    // The conversation above, the field and its send button below it.
    // With larger text in landscape, the field, the send button and the back button share the
    // bottom row of a wider panel.
    const float inputTop = 80 + r.conversation() + 14;
    l.chat = Dialog(r, r.larger() ? 1000 : 700,
                    r.larger() ? inputTop + kTouch + 24 : kLandscapePanelHeight);
    PortraitDialog(l.chat, 1000);
    l.chatInput = {At(0, 0, 24, inputTop, r.larger() ? 500 : 440, kTouch), kLightPanelLook,
                   TextDef{kMinTextSize, TextAlign::Left, false, std::nullopt}};
    l.chatInput.portrait = At(0, 0, 24, 700, 420, kTouch);
    l.send = Button(r.larger() ? At(0, 0, 536, inputTop, 200, kTouch)
                               : At(1, 0, -24, inputTop, 200, kTouch));
    l.send.box.portrait = At(1, 0, -24, 700, 200, kTouch);
    // Landscape: the two skins side by side, the five badges in two columns under them (the
    // three short ones, then the two that say how to earn them), the back button under the
    // short ones; with larger text, one column of skins then badges across the panel, the back
    // button under the list. Portrait: the skins one over the other, the badges in rows, each as
    // tall as its lines.
    l.gallery = WithList(Dialog(r, kWidePanel, kLandscapePanelHeight));
    l.gallery.back.box.place = At(0, 1, 24, -20, r.Grown(200, 60), kTouch);
    l.gallery.back.box.portrait = At(1, 1, -24, -24, r.Grown(200, 60), kTouch);
    PortraitDialog(l.gallery, 1000);
    if (r.larger()) l.gallery.panel.portrait = kPortraitListPanel;
    const float title = 18 + std::max(56.0f, kLine + 8);
    const float skinTop = r.larger() ? title + 6 : 76,
                portraitSkinTop = r.larger() ? title + 6 : 84;
    l.gallery.panel.scroll = ListViewport(r, skinTop - 4, 20 + kTouch + 8);
    l.gallery.panel.portraitScroll = ListViewport(r, portraitSkinTop - 4, 24 + kTouch + 8);
    const bool oneColumn = r.larger();
    const float kCardWidth = oneColumn ? kWidePanel - 48 : (kWidePanel - 64) / 2;
    // With larger text, a skin's last line keeps clear of its card's bottom edge too.
    const float kSkinHeight = (oneColumn ? 2 : 3) * kLine + (r.larger() ? 32 : 22),
                kPortraitSkinHeight = 3 * kLine + (r.larger() ? 28 : 10);
    for (int i = 0; i < 2; ++i) {
        const float at = static_cast<float>(i);
        l.gallerySkin[i] = {
            oneColumn ? At(0, 0, 24, skinTop + (kSkinHeight + 8) * at, kCardWidth, kSkinHeight)
                      : At(0, 0, 24 + (kCardWidth + 16) * at, skinTop, kCardWidth, kSkinHeight),
            kDarkPanelLook, std::nullopt};
        l.gallerySkin[i].portrait =
            P::Row(0, portraitSkinTop + (kPortraitSkinHeight + 12) * at, kPortraitSkinHeight, 24);
    }
    l.gallerySkinPicture = Box(At(0, 0.5f, 12, 0, 68, 102));
    // Under the card's top edge, which is lit: three lines of a skin's state fit beneath it.
    l.gallerySkinText = {P{{0, 0}, {1, 1}, {88, 12}, {-8, -4}}, std::nullopt,
                         TextDef{kMinTextSize, TextAlign::Left, true, kWhite}};
    // The lines of each badge's text: its name and state, and for the last two how to earn it;
    // portrait, on the wider rows, a line fewer. Larger text wraps into more lines, but fewer
    // in the one column across the landscape panel.
    const float kBadgeLines[kBadgeCount] = {2, 2, 2, 3, 4};
    const float kOneColumnBadgeLines[kBadgeCount] = {1, 1, 2, 2, 3};
    const float kLargePortraitBadgeLines[kBadgeCount] = {2, 2, 3, 4, 5};
    const float kBadgeTop = skinTop + (oneColumn ? 2 * (kSkinHeight + 8) : kSkinHeight + 4),
                kPortraitBadgeTop = portraitSkinTop + 2 * kPortraitSkinHeight + 36;
    float left = kBadgeTop, right = kBadgeTop, portrait = kPortraitBadgeTop;
    for (int i = 0; i < kBadgeCount; ++i) {
        const float lines = oneColumn ? kOneColumnBadgeLines[i] : kBadgeLines[i];
        const float height = lines * kLine + 4;
        float& top = i < 3 || oneColumn ? left : right;
        l.galleryBadge[i] =
            Box(At(0, 0, i < 3 || oneColumn ? 24 : 24 + kCardWidth + 16, top, kCardWidth, height));
        top += height + 4;
        const float portraitLines =
            r.larger() ? kLargePortraitBadgeLines[i] : std::max(2.0f, kBadgeLines[i] - 1);
        const float portraitHeight = portraitLines * kLine + 8;
        l.galleryBadge[i].portrait = P::Row(0, portrait, portraitHeight, 24);
        portrait += portraitHeight + 8;
    }
    l.galleryBadgePicture = Box(At(0, 0.5f, 4, 0, 44, 44));
    l.galleryBadgeText = {P{{0, 0}, {1, 1}, {60, 0}, {0, 0}}, std::nullopt,
                          TextDef{kMinTextSize, TextAlign::Left, false, kInk}};

    // Over the shop panel that shows it.
    l.notice = {At(0.5f, 0.5f, 0, 0, 560, 100), kDarkPanelLook, std::nullopt, false, true};
    l.notice.portrait = At(0.5f, 0.5f, 0, 0, kPortraitWidth, 120);
    l.noticeText = {P::Fill(12), std::nullopt, TextDef{32, TextAlign::Center, true, kGold}};
    // Over the status along the top, above where every panel starts, so it covers no panel's
    // title or buttons: landscape, two lines left of the badges (the one just earned shows
    // beside it); portrait, where it is narrower, three left of the pause button, its text
    // growing by at most a quarter there.
    constexpr float kPortraitToastCap = 1.25f;
    const float toastBottom = std::min(8 + 2 * kLine + 16, r.panelTop - 6);
    l.badgeToast = {P{{0, 0}, {1, 0}, {20, 8}, {-20 - kBadgesWidth - 12, toastBottom}},
                    kDarkPanelLook, std::nullopt, false, true};
    l.badgeToast.portrait = P{{0, 0},
                              {1, 0},
                              {kSafeMargin, kPortraitTop},
                              {-kSafeMargin - kTouch - 12, kPortraitQuizTop - 6}};
    l.badgeToastText = {P{{0, 0}, {1, 1}, {12, 4}, {-12, -4}}, std::nullopt,
                        TextDef{kMinTextSize, TextAlign::Center, true, kGold}};
    l.badgeToastText.text->portraitSize =
        kMinTextSize * std::min(r.scale, kPortraitToastCap) / r.scale;

    // Landscape: the left column, over the joystick and left of the question view, which its
    // play buttons open. Portrait: at the bottom right, with room for its notice under it. A
    // level's buy button goes once the level is bought and its play button comes after that, so
    // the two share a place.
    // Wider than the side column, so a level's price reads on two lines beside its buy button;
    // while the quiz is open over it, the quiz's own column and question view cover it.
    // With larger text it is wider still, and in landscape it stands in the right column (the
    // zones are apart on the island, so no prompt is there with it), clear of the joystick.
    const float gateRow = std::max(kTouch, 2 * kLine + 4), buyWidth = r.Grown(kTouch, 80);
    const float kRow = gateRow + (r.larger() ? 4 : 6), kGateWidth = r.Grown(360, 520);
    // Portrait, narrower, its notice takes two lines with larger text.
    const float gateTitle = r.LineBox(52), notice = r.LineBox(46, 8);
    const float portraitNotice = r.larger() ? 2 * kLine + 8 : notice;
    const float kGateHeight = gateTitle + 6 + 3 * kRow;
    l.gate = Box(r.larger() ? At(1, 0, -kSideMargin, kSideTop, kGateWidth, kGateHeight)
                            : At(0, 0, kSideMargin, 124, kGateWidth, kGateHeight));
    // Portrait, within the room beside the joystick, whatever the text scale: its texts grow by
    // at most 15 percent, so the title keeps to one line there, and a price breaks into two well
    // short of its box's edges rather than filling one to them.
    const float portraitPrice = 280;
    l.gate.portrait =
        At(1, 1, -kSafeMargin, -kPortraitBottom - portraitNotice - 10,
           std::min(kPortraitBesideJoystick, portraitPrice + 8 + buyWidth), kGateHeight);
    l.gateTitle = {P::Row(0, 0, gateTitle), kDarkPanelLook,
                   TextDef{kMinTextSize, TextAlign::Center, true, kWhite}};
    constexpr float kGateTextCap = 1.15f;
    l.gateTitle.text->maxScale = kGateTextCap;
    for (int i = 0; i < kLevelCount; ++i) {
        const float row = gateTitle + 6 + kRow * static_cast<float>(i);
        l.levelText[i] = {P{{0, 0}, {1, 0}, {0, row}, {-buyWidth - 8, row + gateRow}},
                          kDarkPanelLook, TextDef{kMinTextSize, TextAlign::Center, false, kWhite}};
        l.levelText[i].text->maxScale = kGateTextCap;
        l.buyLevel[i] = Button(At(1, 0, 0, row, buyWidth, gateRow), kButtonLook, kCaption);
        // The level's text goes when it is bought: its play button takes the whole row.
        l.playLevel[i] = Button(P::Row(0, row, gateRow), kButtonLook, kCaption);
    }
    // Under the gate's rows.
    l.gateNotEnoughCoins = {P{{0, 1}, {1, 1}, {0, 4}, {0, 4 + notice}}, kDarkPanelLook,
                            TextDef{kMinTextSize, TextAlign::Center, true, kGold}};
    l.gateNotEnoughCoins.portrait = P{{0, 1}, {1, 1}, {0, 4}, {0, 4 + portraitNotice}};
}

void AddOnline(IslandLayout& l, const Room& r) {
    const float kLine = r.line, kPanelTop = r.panelTop;
    const TextDef onLight{kMinTextSize, TextAlign::Center, false, kInk};
    // Under the badges, left of the pause button; portrait, clear of the longest health bar. Not
    // drawn while a modal panel is open (landscape, the question view covers part of its place).
    const float nameHeight = r.nameHeight(), nameWidth = r.nameWidth();
    l.playerName = {At(1, 0, -20 - kTouch - 12, 84, nameWidth, nameHeight), kDarkPanelLook,
                    TextDef{kMinTextSize, TextAlign::Center, true, kWhite}};
    l.playerName.portrait = At(1, 0, -kPortraitNameRight, kPortraitTop + 76, nameWidth, nameHeight);

    // Over everything while no name is registered, modal once the introduction is read. The
    // outcome sits on a dark pill, where its red and green read.
    // Each part under the last; with larger text the panel is wider and, portrait, its title takes
    // two lines.
    const float nameTitle = r.LineBox(56, 8), portraitTitle = r.larger() ? 2 * kLine : 56;
    const float mirror = r.LineBox(42, 4), portraitMirror = r.LineBox(44, 4);
    const float result = std::max(150.0f, 2 * kLine + 10);
    const float portraitResult = std::max(190.0f, 3 * kLine + 10);
    const float inputTop = 18 + nameTitle + 10, mirrorTop = inputTop + kTouch + 4;
    const float confirmTop = mirrorTop + mirror + 2, resultTop = confirmTop + kTouch + 16;
    const float portraitInputTop = 18 + portraitTitle + 16;
    const float portraitMirrorTop = portraitInputTop + kTouch + 10;
    const float portraitConfirmTop = portraitMirrorTop + portraitMirror + 8;
    const float portraitResultTop = portraitConfirmTop + kTouch + 26;
    const float namePanel = r.larger() ? 900 : 640;
    l.namePanel = {At(0.5f, 0, 0, kPanelTop, namePanel, std::max(520.0f, resultTop + result + 30)),
                   kLightPanelLook, std::nullopt, true};
    l.namePanel.portrait = At(0.5f, 0.5f, 0, 0, kPortraitWidth,
                              std::max(600.0f, portraitResultTop + portraitResult + 40));
    l.nameTitle = {P::Row(0, 18, nameTitle, 24), std::nullopt, kTitleOnLight};
    l.nameTitle.portrait = P::Row(0, 18, portraitTitle, 24);
    l.nameInput = {At(0.5f, 0, 0, inputTop, namePanel - 180, kTouch), kLightPanelLook,
                   TextDef{32, TextAlign::Center, true, std::nullopt}};
    l.nameInput.portrait = At(0.5f, 0, 0, portraitInputTop, 560, kTouch);
    l.nameMirror = {At(0.5f, 0, 0, mirrorTop, namePanel - 180, mirror), std::nullopt, onLight};
    l.nameMirror.portrait = At(0.5f, 0, 0, portraitMirrorTop, 560, portraitMirror);
    l.nameConfirm = Button(At(0.5f, 0, 0, confirmTop, r.Grown(260, 80), kTouch));
    l.nameConfirm.box.portrait = At(0.5f, 0, 0, portraitConfirmTop, 320, kTouch);
    // Darker than the other pills: the red of a refusal reads on it.
    const Look deep{kDarkPanelPicture, {0.4f, 0.4f, 0.4f, 1}, {0.07f, 0.08f, 0.12f, 0.96f}};
    l.nameResult = {At(0.5f, 0, 0, resultTop, namePanel - 60, result), deep,
                    TextDef{kMinTextSize, TextAlign::Center, true, std::nullopt}};
    l.nameResult.portrait = At(0.5f, 0, 0, portraitResultTop, 620, portraitResult);
    // The longest outcome takes three lines at the panel's width, short of its edges.
    l.nameResult.text->maxScale = 1.15f;
    // Where the pause panel puts the registered name and its reset control: under its sound.
    const float settingsText = r.nameSettingsText();
    l.nameSettings = Box(At(0.5f, 0, 0, r.pauseTop() + 3 * (kTouch + 14), r.Grown(400, 200),
                            settingsText + 8 + kTouch));
    l.nameSettingsText = {P::Row(0, 0, settingsText), kDarkPanelLook,
                          TextDef{kMinTextSize, TextAlign::Center, true, kWhite}};
    l.resetName = Button(At(0.5f, 0, 0, settingsText + 8, r.Grown(300, 260), kTouch), kStopLook);

    // The rows are blue strips: the position is white and the name black on them.
    // With larger text in landscape, the page buttons stand in a column beside the rows, and in
    // portrait the close button a row over the page buttons.
    LeaderboardLayout& b = l.leaderboard;
    const float title = r.LineBox(56, 8), row = r.LineBox(56, 10), rowGap = r.larger() ? 4 : 8;
    const float portraitRow = r.LineBox(72), rowsTop = 16 + title + 4;
    // With larger text the rank's line reaches under the page buttons, which end above it.
    const float rank = r.larger() ? r.LineBox(48) : 48;
    const float portraitRank = std::max(80.0f, 2 * kLine + 4);
    const float rankTop = rowsTop + 5 * (row + rowGap) + 8;
    const float portraitRowsTop = 86 + title - 56;
    const float portraitRankTop = portraitRowsTop + 5 * (portraitRow + 12) + 14;
    const float boardButton = r.Grown(180, 160), rowsRight = r.larger() ? boardButton + 48 : 30;
    const float portraitButtons = r.larger() ? 2 * kTouch + 12 : kTouch;
    b.panel = {
        At(0.5f, 0, 0, kPanelTop, r.larger() ? 1100 : 640, r.larger() ? rankTop + rank + 24 : 584),
        kLightPanelLook, std::nullopt, r.larger()};
    // Not modal, so the joystick goes on working beside it (portrait: the panel stands above
    // it); with larger text the panel needs the room the joystick and the prompt take, so it is
    // modal then and they wait behind it.
    b.panel.portrait =
        PortraitPanel(std::max(770.0f, portraitRankTop + portraitRank + 24 + portraitButtons + 24));
    b.title = {P::Row(0, 16, title, 24), std::nullopt, kTitleOnLight};
    for (int i = 0; i < kLeaderboardRows; ++i) {
        const float top = rowsTop + (row + rowGap) * static_cast<float>(i);
        b.row[i] = {P{{0, 0}, {1, 0}, {30, top}, {-rowsRight, top + row}},
                    Look{kButtonPicture, {0.55f, 0.80f, 0.95f, 1}, {0.45f, 0.72f, 0.90f, 1}},
                    std::nullopt};
        b.row[i].portrait = P::Row(0, portraitRowsTop + (portraitRow + 12) * static_cast<float>(i),
                                   portraitRow, 24);
    }
    const float scoreWidth = r.Grown(150, 90), myScoreWidth = r.Grown(170, 90);
    b.rowName = {P{{0, 0}, {1, 1}, {18, 0}, {-scoreWidth - 20, 0}}, std::nullopt,
                 TextDef{kMinTextSize, TextAlign::Left, true, std::nullopt}};
    b.rowScore = {At(1, 0.5f, -18, 0, scoreWidth, r.LineBox(44, 2)), std::nullopt,
                  TextDef{kMinTextSize, TextAlign::Right, true, kWhite}};
    b.rank = {P{{0, 0}, {1, 0}, {30, rankTop}, {-30 - myScoreWidth, rankTop + rank}}, std::nullopt,
              TextDef{kMinTextSize, TextAlign::Left, true, kInk}};
    b.rank.portrait = P{{0, 0},
                        {1, 0},
                        {30, portraitRankTop},
                        {-myScoreWidth - 50, portraitRankTop + portraitRank}};
    b.myScore = {At(1, 0, -30, rankTop, myScoreWidth, rank), std::nullopt,
                 TextDef{kMinTextSize, TextAlign::Right, true, kInk}};
    b.myScore.portrait = At(1, 0, -30, portraitRankTop, myScoreWidth + 20, portraitRank);
    if (!r.larger()) {
        // Three across the panel, wide enough for "Previous" short of its edges.
        b.previous = Button(At(0, 1, 24, -24, 188, kTouch));
        b.next = Button(At(0, 1, 224, -24, 188, kTouch));
        b.close = Button(At(1, 1, -24, -24, 188, kTouch));
        b.previous.box.portrait = At(0, 1, 24, -24, 200, kTouch);
        b.next.box.portrait = At(0.5f, 1, 0, -24, 200, kTouch);
        b.close.box.portrait = At(1, 1, -24, -24, 200, kTouch);
    } else {
        b.previous = Button(At(1, 0, -24, rowsTop, boardButton, kTouch));
        b.next = Button(At(1, 0, -24, rowsTop + kTouch + 12, boardButton, kTouch));
        b.close = Button(At(1, 0, -24, rowsTop + 2 * (kTouch + 12), boardButton, kTouch));
        b.previous.box.portrait = At(0, 1, 24, -24, 300, kTouch);
        b.next.box.portrait = At(1, 1, -24, -24, 300, kTouch);
        b.close.box.portrait = At(1, 1, -24, -24 - kTouch - 12, 300, kTouch);
    }

    l.conversation = {At(0.5f, 0, 0, 84, 652, 250), kDarkPanelLook, std::nullopt};
    l.conversation.portrait = At(0.5f, 0, 0, 84, kPortraitWidth - 48, 590);
    // Two lines of the question, four of the reply under it; the chat pages the reply by what its
    // box holds on the screen it is drawn on.
    l.conversation.place = At(0.5f, 0, 0, 80, r.larger() ? 952 : 652, r.conversation());
    l.chatQuestion = {P{{0, 0}, {1, 0}, {18, 8}, {-120, 8 + 2 * kLine}}, std::nullopt,
                      TextDef{kMinTextSize, TextAlign::TopLeft, true, kGold}};
    l.chatQuestion.portrait = P{{0, 0}, {1, 0}, {18, 10}, {-120, std::max(110.0f, 10 + 2 * kLine)}};
    // The reply fills the rest; the scroll controls stand at its right. Where the box cannot be
    // measured, the view wraps the reply for the narrower box of the two screens and fills a line
    // less than the box holds, so a line that the font draws wider than reckoned still shows.
    l.chatReply = {P{{0, 0}, {1, 1}, {18, 14 + 2 * kLine}, {-120, -8}}, std::nullopt,
                   TextDef{kMinTextSize, TextAlign::TopLeft, false, kWhite}};
    l.chatReply.portrait = P{{0, 0}, {1, 1}, {18, std::max(116.0f, 16 + 2 * kLine)}, {-120, -12}};
    l.chatReplyLines = static_cast<int>(r.chatReplyLines());
    l.chatReplyColumns =
        static_cast<int>((kPortraitWidth - 48 - 138) / (0.66f * kMinTextSize * r.scale));
    l.chatScrollUp = Button(At(1, 0, -12, 12, kTouch, kTouch));
    l.chatScrollDown = Button(At(1, 1, -12, -12, kTouch, kTouch));
}

// `width` across in landscape, in the right column.
PromptLayout Prompt(const Room& r, float height, float width) {
    PromptLayout p;
    p.panel = Box(At(1, 0, -kSideMargin, kSideTop, width, height));
    // Portrait: at the bottom right, across from the joystick, where a thumb reaches.
    p.panel.portrait = At(1, 1, -kSafeMargin, -kPortraitBottom, r.Grown(280, 140), height);
    const float title = r.promptTitle();
    p.title = {P::Row(0, 0, title), kDarkPanelLook,
               TextDef{kMinTextSize, TextAlign::Center, true, kGold}};
    p.quiz = Button(P::Row(0, title + 8, kTouch));
    p.talkAgain = Button(P::Row(0, title + 16 + kTouch, kTouch));
    return p;
}

void AddCharacters(IslandLayout& l, const Room& r) {
    const float kLine = r.line;
    const float title = r.promptTitle(), buttons = title + 8 + kTouch + 8;
    // The guide's stays in the side column, clear of his introduction along the bottom.
    l.guidePrompt = Prompt(r, buttons + kTouch, r.sideWidth());
    // The teacher's leaderboards: a heading (two lines with larger text) and a button a level
    // under it, down to the bottom margin of a landscape screen. With larger text in landscape,
    // they stand beside the name and the quiz button in a prompt twice as wide.
    const float kBoardRow = kTouch + 4;
    const float boardsTitle = r.larger() ? 2 * kLine + 6 : r.LineBox(46, 8);
    const float kBoards = boardsTitle + 6 + 3 * kBoardRow;
    // The teacher's is a little wider in landscape, so its heading keeps to one line short of its
    // pill's edges: it is not drawn while the quiz panel is open, so it need not keep clear of
    // the question view, and it stays clear of a leaderboard panel beside it.
    l.teacherPrompt = Prompt(r, buttons + kBoards, r.larger() ? r.sideWidth() : 300);
    PromptLayout& t = l.teacherPrompt;
    t.boards = Box(P::Row(0, buttons, kBoards));
    if (r.larger()) {
        const float column = r.sideWidth();
        t.panel.place = At(1, 0, -kSideMargin, kSideTop, 2 * column + 12, kBoards);
        t.title.portrait = t.title.place;
        t.quiz.box.portrait = t.quiz.box.place;
        t.boards.portrait = t.boards.place;
        t.title.place = P{{0, 0}, {1, 0}, {column + 12, 0}, {0, title}};
        t.quiz.box.place = P{{0, 0}, {1, 0}, {column + 12, title + 8}, {0, title + 8 + kTouch}};
        t.boards.place = P{{0, 0}, {0, 0}, {0, 0}, {column, kBoards}};
    }
    t.boardsTitle = {P::Row(0, 0, boardsTitle), kDarkPanelLook,
                     TextDef{kMinTextSize, TextAlign::Center, true, kWhite}};
    for (int i = 0; i < kLevelCount; ++i)
        t.board[i] = Button(P::Row(0, boardsTitle + 6 + kBoardRow * static_cast<float>(i), kTouch));

    // Landscape: along the bottom, clear of the joystick's corner (with larger text, from the
    // left edge to the prompts' column). Portrait: under the status, clear of the guide's prompt
    // at the bottom. The page takes the lines its words need at the text scale.
    DialogFrameLayout& d = l.dialog;
    const float name = r.LineBox(42, 4), hint = r.LineBox(40, 2);
    const float textTop = std::max(56.0f, 12 + name + 2), textBottom = hint + 4;
    d.frame = {r.larger() ? At(0, 1, 24, -12, 1280 - 24 - kSideMargin - r.sideWidth() - 12,
                               textTop + 7 * kLine + textBottom)
                          : At(0.5f, 1, 0, -12, 760, textTop + 6 * kLine + textBottom),
               kLightPanelLook, std::nullopt};
    d.frame.portrait = At(0.5f, 0, 0, kPortraitQuizTop, kPortraitWidth,
                          std::max(380.0f, textTop + (r.larger() ? 9 : 6) * kLine + textBottom));
    d.name = {At(0, 0, 28, 12, 300, name), std::nullopt,
              TextDef{kMinTextSize, TextAlign::Left, true, kInk}};
    d.text = {P{{0, 0}, {1, 1}, {28, textTop}, {-28, -textBottom}}, std::nullopt,
              TextDef{kMinTextSize, TextAlign::TopLeft, false, kInk}};
    d.hint = {At(1, 1, -20, -4, r.Grown(260, 160), hint), std::nullopt,
              TextDef{kMinTextSize, TextAlign::Center, false, Color{0.45f, 0.40f, 0.52f, 1}}};
}

void AddSceneFlow(IslandLayout& l, const Room& r) {
    // The frame rate in the bottom right corner, small: for the developer, not the player.
    // Landscape: above the quiz's status. Portrait: between the joystick and the zones' controls.
    // The developer's frame rate keeps its size.
    TextDef fps{16, TextAlign::Center, false, Color{1, 1, 1, 0.8f}};
    fps.maxScale = 1;
    l.fps = {At(0.5f, 0, 0, 0, 120, 20), std::nullopt, fps};
    l.fps.portrait = At(0.5f, 1, 0, -4, 120, 26);
    // The connectivity monitor's label: empty until the network is lost.
    // Read over any open panel.
    l.connectionStatus = {At(0.5f, 0, 0, 84, 480, 48), std::nullopt,
                          TextDef{34, TextAlign::Center, true, Color{1, 0.45f, 0.4f, 1}}, false,
                          true};
    l.connectionStatus.portrait = At(0.5f, 0, 0, kPortraitQuizTop + 72, kPortraitWidth, 48);

    PauseLayout& p = l.pause;
    // Modal; its own picture is its dimmed layer.
    const Look dim{std::nullopt, {0.05f, 0.04f, 0.10f, 0.55f}, {0.05f, 0.04f, 0.10f, 0.55f}};
    p.panel = {P::Fill(), dim, std::nullopt, true};
    // Its buttons one under another, then the sound and the registered name; with larger text
    // wider and taller where they must be.
    const float top = r.pauseTop(), row = kTouch + 14;
    const float volume = r.Grown(270, 280), soundWidth = volume + 2 * kTouch + 18;
    const float content = top + 3 * row + r.nameSettingsText() + 8 + kTouch;
    p.page = {
        At(0.5f, 0.5f, 0, 0, std::max(560.0f, soundWidth + 48), std::max(640.0f, content + 24)),
        kLightPanelLook, std::nullopt};
    p.page.portrait =
        At(0.5f, 0.5f, 0, 0, std::max(600.0f, soundWidth + 48), std::max(600.0f, content + 40));
    p.title = {P::Row(0, 20, r.pauseTitle(), 20), std::nullopt,
               TextDef{44, TextAlign::Center, true, kInk}};
    p.resume = Button(At(0.5f, 0, 0, top, r.Grown(340, 100), kTouch));
    p.mainMenu = Button(At(0.5f, 0, 0, top + row, r.Grown(340, 100), kTouch));
    p.sound = Box(At(0.5f, 0, 0, top + 2 * row, soundWidth, kTouch));
    p.volume = {At(0.5f, 0.5f, 0, 0, volume, r.LineBox(60)), kDarkPanelLook,
                TextDef{kMinTextSize, TextAlign::Center, true, kWhite}};
    p.quieter = Button(At(0, 0.5f, 0, 0, kTouch, kTouch));
    p.louder = Button(At(1, 0.5f, 0, 0, kTouch, kTouch));
    // Landscape: under the badges. Portrait: beside the registered name.
    p.open = Button(At(1, 0, -20, 84, kTouch, kTouch), kDarkPanelLook);
    p.open.box.aboveModal = true;
    p.open.box.portrait = At(1, 0, -kSafeMargin, kPortraitTop + 64, kTouch, kTouch);
}

IslandLayout MakeLayout(float textScale) {
    IslandLayout layout;
    layout.textScale = textScale;
    const Room room(textScale);
    AddStatus(layout, room);
    AddQuiz(layout, room);
    AddEconomy(layout, room);
    AddOnline(layout, room);
    AddCharacters(layout, room);
    AddSceneFlow(layout, room);
    return layout;
}

}  // namespace

const IslandLayout& Layout() {
    // One layout for each text scale a run asks for (a test may set several), kept for the
    // process: scene builders hold on to the one they were given.
    static std::map<float, std::unique_ptr<const IslandLayout>> layouts;
    const float textScale = TextScale();
    std::unique_ptr<const IslandLayout>& layout = layouts[textScale];
    if (!layout) layout = std::make_unique<const IslandLayout>(MakeLayout(textScale));
    return *layout;
}

}  // namespace qw::island

#pragma once

#include <array>

#include "content/scenes/UiDefs.h"

// Where each UI object of the "Island" scene sits and how it looks: its place on the 1280 × 720
// landscape reference, and on the 720 × 1280 portrait one where that differs. The builders take
// their object's entry when they make it; a new object gets a new field here.
namespace qw::island {

inline constexpr int kBadgeCount = 5;
inline constexpr int kLevelCount = 3;
inline constexpr int kLifeCount = 3;
inline constexpr int kOptionCount = 4;
inline constexpr int kPurchaseCount = 5;  // four upgrades and the gallery
inline constexpr int kLeaderboardRows = 5;

// A centred panel with its title along the top and a back button in its bottom right corner.
struct DialogLayout {
    UiDef panel, title;
    ButtonDef back;
};

// The game-over and game-complete panels, with the review's page buttons beside it, and what
// the review's box holds on either screen: lines, and characters to a line.
struct EndPanelLayout {
    UiDef panel, text, summary, review;
    ButtonDef reviewUp, reviewDown;
    ButtonDef close, retry;
    int reviewColumns = 0, reviewLines = 0;
};

// A leaderboard panel: five rows of position and name beside the score, the player's own rank
// and score, and the page and close buttons.
struct LeaderboardLayout {
    UiDef panel, title;
    std::array<UiDef, kLeaderboardRows> row;
    UiDef rowName, rowScore, rank, myScore;
    ButtonDef previous, next, close;
};

// A character's prompt: its name tag, and its buttons under it.
struct PromptLayout {
    UiDef panel, title;
    ButtonDef quiz, talkAgain;
    // The teacher's leaderboards: a heading and a button a level.
    UiDef boards, boardsTitle;
    std::array<ButtonDef, kLevelCount> board;
};

// The guide's introduction: his name, a page's text and the hint to tap on.
struct DialogFrameLayout {
    UiDef frame, name, text, hint;
};

// The pause panel's page and the button that opens it.
struct PauseLayout {
    UiDef panel, page, title;
    ButtonDef resume, mainMenu;
    UiDef sound, volume;
    ButtonDef quieter, louder;
    ButtonDef open;
};

struct IslandLayout {
    // The text scale it leaves room for (TextScale()).
    float textScale = 1;

    // The corners of the screen: coins, health bar (with its heart), badges, joystick.
    UiDef coins, coinIcon, healthBar, healthTotal, healthCurrent, healthIcon, badges;
    std::array<UiDef, kBadgeCount> badge;
    UiDef joystickPanel;

    // The quiz: lives, timer and score along the top; the question view in the middle; the
    // level buttons and the stop button along the bottom; the end panels over it all.
    UiDef quizPanel, lives;
    std::array<UiDef, kLifeCount> life;
    UiDef timer, score, levels;
    std::array<ButtonDef, kLevelCount> level;
    // In a level's place while it is not bought: the lock, its picture, the price and the words.
    std::array<UiDef, kLevelCount> levelLock;
    UiDef levelLockIcon, levelLockPrice, levelLockText;
    ButtonDef stop;
    UiDef gamePanel, question, media, mediaPicture, options;
    std::array<ButtonDef, kOptionCount> option;
    // On a landscape screen the question view is laid out from what its texts take, not only
    // when its boxes cannot hold them (with larger text).
    bool measuredQuestionView = false;
    // The coins a right answer earned, rising from its option; the tick or cross on an option.
    UiDef coinRise, answerMark;
    // A sound question's speaker, replay button and caption, in the media area.
    UiDef sound, speaker, soundCaption;
    ButtonDef replay;
    EndPanelLayout endPanel;

    // The shop's zone buttons and panels, the notices and the level gate's offers.
    UiDef shopZone, shopText;
    ButtonDef shopButton, chatShopButton;
    DialogLayout shop;
    std::array<ButtonDef, kPurchaseCount> purchase;
    ButtonDef reset;
    UiDef resetConfirm, resetConfirmText;
    ButtonDef resetYes, resetNo;
    DialogLayout chat;
    UiDef chatInput;
    ButtonDef send;
    DialogLayout gallery;
    std::array<UiDef, 2> gallerySkin;
    UiDef gallerySkinPicture, gallerySkinText;
    std::array<UiDef, kBadgeCount> galleryBadge;
    UiDef galleryBadgePicture, galleryBadgeText;
    UiDef notice, noticeText;
    UiDef badgeToast, badgeToastText;
    UiDef gate, gateTitle;
    std::array<UiDef, kLevelCount> levelText;
    std::array<ButtonDef, kLevelCount> buyLevel, playLevel;
    UiDef gateNotEnoughCoins;

    // The online parts: the name screen, the registered name on the HUD and with the name's
    // reset control, the leaderboard panels, and the chat's conversation.
    UiDef playerName;
    UiDef namePanel, nameTitle, nameInput, nameMirror, nameResult;
    ButtonDef nameConfirm;
    UiDef nameSettings, nameSettingsText;
    ButtonDef resetName;
    LeaderboardLayout leaderboard;
    UiDef conversation, chatQuestion, chatReply;
    ButtonDef chatScrollUp, chatScrollDown;
    // What the reply's box holds on either screen where it cannot be measured: lines, and
    // characters to a line.
    int chatReplyColumns = 0, chatReplyLines = 0;

    // The characters, the quiz panel's way back to them, and the scene's own labels and pause.
    PromptLayout guidePrompt, teacherPrompt;
    DialogFrameLayout dialog;
    ButtonDef quizBack;
    UiDef fps, connectionStatus;
    PauseLayout pause;
};

// The layout for the text scale set now, with the portrait places beside the landscape ones.
const IslandLayout& Layout();

}  // namespace qw::island

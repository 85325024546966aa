/*
 * Gives the economy tests a scene built in code, a way to run it, and short paths to its
 * components and saved values. A test can adjust an EconomyScene and pass it to Load, which keeps
 * it, builds the scene from it and runs one frame. The accessors look components up by object name
 * at each call, so they also serve after another Load. The player's progress can be read from the
 * running quiz manager or from the store in the same Upgrades form, so the two can be compared
 * directly.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "EngineTest.h"
#include "data/SaveData.h"
#include "economy/BadgeManager.h"
#include "economy/ButtonGalery.h"
#include "economy/CharacterSwitcher.h"
#include "economy/EnemyTextTrigger.h"
#include "economy/HealthCollectible.h"
#include "economy/Shop.h"
#include "economy/ShopButton.h"
#include "platform/Audio.h"
#include "platform/Physics2D.h"
#include "platform/Scene.h"
#include "platform/Sprites.h"
#include "platform/Ui.h"
#include "quiz/Health.h"
#include "quiz/QuizManager.h"

// The smallest scene that holds the whole economy: the quiz manager with its coin label, the
// player (health, animator, capsule, skin switcher with its two controllers and shadows), the
// shop zone and controller with every panel, the level gate with its buttons, the badges, a
// pickup, and a body with another tag. Components are reached by the names below.
namespace qw::test {

inline constexpr float kSceneMaxHealth = 3.0f;
// Deliberately not one: a skin that set a fixed scale of 1.2, rather than 1.2 times the player's
// own, would give a different result.
inline constexpr Vector3 kPlayerScale{2, 2, 2};

struct EconomyScene {
    float sceneMaxHealth = kSceneMaxHealth;
    AudioClip noticeSound = std::make_shared<const AudioClipAsset>(AudioClipAsset{"notice.wav", 1});
    // The controllers stay reachable here after the build, so a test can check by pointer which of
    // them the player's animator uses.
    std::shared_ptr<AnimatorController> alpha1 = MakeController("alpha1");
    std::shared_ptr<AnimatorController> alpha2 = MakeController("alpha2");

    // Both controllers get the same parameter and state, so "Speed" and "Idle" can be found
    // whichever one the animator runs.
    static std::shared_ptr<AnimatorController> MakeController(const std::string& name) {
        auto controller = std::make_shared<AnimatorController>(name);
        controller->AddFloat("Speed");
        controller->AddState("Idle");
        return controller;
    }

    // The order follows the references: the canvas comes first because labels and panels are its
    // children, and the shop comes after the player and the badges because it is handed their
    // components. The clip and controllers are shared with the scene, not duplicated.
    void Build(Scene& scene) const {
        SceneObject& canvas = scene.CreateObject("Canvas");
        // Objects are shown unless told otherwise. A test that finds another state after the first
        // frame knows that code changed it, not the scene.
        auto child = [](SceneObject& parent, const char* name, bool shown = true) -> SceneObject& {
            SceneObject& o = parent.CreateChild(name);
            o.SetActive(shown);
            return o;
        };
        // The question mark is a placeholder, so a label that still shows it has not been written
        // to.
        TextLabel& coinText = child(canvas, "CoinText").AddComponent<TextLabel>("?");

        QuizManager& quiz = scene.CreateObject("QuizManager").AddComponent<QuizManager>();
        quiz.coinsText = coinText;

        SceneObject& player = scene.CreateObject("Player");
        player.SetTag("Player");
        player.transform().SetLocalScale(kPlayerScale);
        Health& health = player.AddComponent<Health>();
        health.startingHealth = sceneMaxHealth;
        player.AddComponent<Animator>(alpha1);
        CapsuleCollider2D& capsule = player.AddComponent<CapsuleCollider2D>();
        CharacterSwitcher& switcher = player.AddComponent<CharacterSwitcher>();
        switcher.animator1 = child(player, "Alpha1", false).AddComponent<Animator>(alpha1);
        // This hidden child's animator is the only place where the switcher is given the second
        // controller; the player's own animator starts with the first.
        switcher.animator2 = child(player, "Alpha2", false).AddComponent<Animator>(alpha2);
        // The shadows start the wrong way round for the first skin. Its checks therefore pass only
        // if the switcher sets both shadows at the start, rather than relying on the scene.
        switcher.shadow1 = child(player, "Shadow1", false);
        switcher.shadow2 = child(player, "Shadow2");
        switcher.capsuleCollider = capsule;

        SceneObject& badges = scene.CreateObject("Badges");
        BadgeManager& badgeManager = badges.AddComponent<BadgeManager>();
        // All five badges start hidden, so a visible one was shown by the manager's start or by an
        // award.
        badgeManager.completeQuiz10sBadge = child(badges, "CompleteQuiz10s", false);
        badgeManager.collect4000coinBadge = child(badges, "Collect4000Coin", false);
        badgeManager.skinBadge = child(badges, "Skin", false);
        badgeManager.completeLV1quizBadge = child(badges, "CompleteLV1quiz", false);
        badgeManager.maxUpgradeBadge = child(badges, "MaxUpgrade", false);

        // The zone, the shop controller and the gallery button sit on one object, so their
        // accessors use the same name and differ only in the component type.
        SceneObject& shopObject = scene.CreateObject("Shop");
        Shop& zone = shopObject.AddComponent<Shop>();
        zone.ShopText = child(canvas, "ShopText");
        zone.ShopButton = child(canvas, "ShopButton");
        zone.ChatShopButton = child(canvas, "ChatShopButton");
        ShopButton& shop = shopObject.AddComponent<ShopButton>();
        shop.Joystick = child(canvas, "Joystick", false);
        shop.ShopCanvas = child(canvas, "ShopCanvas");
        shop.ChatShopCanvas = child(canvas, "ChatShopCanvas");
        shop.playerHealth = health;
        shop.UIReached = child(canvas, "UIReached");
        shop.UINotEnoughCoins = child(canvas, "UINotEnoughCoins");
        shop.uiReachedSound = noticeSound;
        shop.characterSwitcher = switcher;
        shop.badgeManager = badgeManager;
        ButtonGalery& gallery = shopObject.AddComponent<ButtonGalery>();
        gallery.GaleryCanvas = child(canvas, "Gallery");

        SceneObject& gateObject = scene.CreateObject("Gate");
        EnemyTextTrigger& gate = gateObject.AddComponent<EnemyTextTrigger>();
        SceneObject& gateUi = child(canvas, "GateUi");
        gate.ButtonText = child(gateUi, "ButtonText");
        gate.Level1Text = child(gateUi, "Level1Text");
        gate.Level2Text = child(gateUi, "Level2Text");
        gate.Level3Text = child(gateUi, "Level3Text");
        gate.ButtonPlayLevel1 = child(gateUi, "PlayLevel1");
        gate.ButtonPlayLevel2 = child(gateUi, "PlayLevel2");
        gate.ButtonPlayLevel3 = child(gateUi, "PlayLevel3");
        gate.ButtonBuyLevel1 = child(gateUi, "BuyLevel1");
        gate.ButtonBuyLevel2 = child(gateUi, "BuyLevel2");
        gate.ButtonBuyLevel3 = child(gateUi, "BuyLevel3");
        gate.NotEnoughCoinsText = child(gateUi, "NotEnoughCoinsText");

        scene.CreateObject("Pickup").AddComponent<HealthCollectible>().healthValue = 1.0f;
        // It has a collider but no "Player" tag, for checking that triggers ignore other bodies.
        scene.CreateObject("Stranger").AddComponent<CircleCollider2D>();
    }
};

// The six keys SavePlayerData writes, with the values they should hold.
struct Upgrades {
    // The order of the fields matters: InMemory and Stored fill them by position. Swapping two
    // neighbours of one type, such as level and boost, would still compile and silently mix their
    // values.
    std::int32_t coins = 0;
    std::int32_t level = 1;
    std::int32_t boost = 10;
    float time = 60.0f;
    bool skin = false;
    bool discount = false;
};

class EconomyTest : public EngineTest {
  protected:
    // Frames of 0.25 s keep game time exact.
    static constexpr double kStep = 0.25;

    // Builds the economy scene and runs its first frame.
    void Load(EconomyScene setup = {}) {
        // The setup is kept in a member because tests later compare against its controllers. Each
        // default setup makes new ones, so after a second Load only the latest pointers match.
        setup_ = std::move(setup);
        LoadScene([this](Scene& scene) { setup_.Build(scene); }, "Economy");
        Step();
    }
    // Four frames make one second of game time.
    void Step(int frames = 1) { Frames(frames, kStep); }

    // This changes the store only and does not touch a running quiz manager, so call it before
    // Load when the scene should start from these values.
    static void Store(const Upgrades& u) {
        SaveData::Write(keys::PlayerCoins, u.coins);
        SaveData::Write(keys::CurrentHealthBarLevel, u.level);
        SaveData::Write(keys::CoinBoostAmount, u.boost);
        SaveData::Write(keys::TimeInSeconds, u.time);
        SaveData::Write(keys::IsSkinPurchased, u.skin);
        SaveData::Write(keys::IsDiscountActive, u.discount);
        SaveData::Save();
    }
    // Reads the live fields, which can differ from Stored when a value was changed but not yet
    // written.
    Upgrades InMemory() {
        QuizManager& q = quiz();
        return {q.coins,         q.currentHealthBarLevel, q.coinBoostAmount,
                q.timeInSeconds, q.isSkinPurchased,       q.isDiscountActive};
    }
    static Upgrades Stored() {
        return {SaveData::Read(keys::PlayerCoins),     SaveData::Read(keys::CurrentHealthBarLevel),
                SaveData::Read(keys::CoinBoostAmount), SaveData::Read(keys::TimeInSeconds),
                SaveData::Read(keys::IsSkinPurchased), SaveData::Read(keys::IsDiscountActive)};
    }

    QuizManager& quiz() { return At<QuizManager>("QuizManager"); }
    Health& health() { return At<Health>("Player"); }
    ShopButton& shop() { return At<ShopButton>("Shop"); }
    Shop& zone() { return At<Shop>("Shop"); }
    EnemyTextTrigger& gate() { return At<EnemyTextTrigger>("Gate"); }
    BadgeManager& badges() { return At<BadgeManager>("Badges"); }
    CharacterSwitcher& switcher() { return At<CharacterSwitcher>("Player"); }
    Collider2D& playerCollider() { return At<CapsuleCollider2D>("Player"); }
    Collider2D& strangerCollider() { return At<CircleCollider2D>("Stranger"); }
    // Counts the Play events in the list whatever their clip, and leaves out other kinds. To check
    // for one new sound, compare the count before and after the step.
    int NoticeSounds() {
        int plays = 0;
        for (const auto& e : shop().audioSource->events())
            if (e.kind == PlaybackEventKind::Play) ++plays;
        return plays;
    }

    // The store's keys and values, for comparing a whole store before and after a step.
    std::vector<std::string> Snapshot() {
        std::vector<std::string> lines;
        for (const auto& entry : store().Entries()) lines.push_back(Describe(entry));
        return lines;
    }
    // The type shows in the text: an integer 60 gives "=60", a float 60 gives "=60.000000" and a
    // string gives "=\"60\"". A key that changed its type therefore changes the snapshot. Floats
    // that differ only beyond six decimals look the same.
    static std::string Describe(const SaveStore::Entry& entry) {
        if (auto* i = std::get_if<std::int32_t>(&entry.value))
            return entry.key + "=" + std::to_string(*i);
        if (auto* f = std::get_if<float>(&entry.value)) return entry.key + "=" + std::to_string(*f);
        return entry.key + "=\"" + std::get<std::string>(entry.value) + "\"";
    }
    // Matches a whole line, so the text must be written exactly as Describe forms it, decimals and
    // quotes included.
    static bool Has(const std::vector<std::string>& lines, const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    EconomyScene setup_;
};

inline bool operator==(const Upgrades& a, const Upgrades& b) {
    // The time is compared exactly, so any rounding between memory and store counts as a
    // difference.
    return a.coins == b.coins && a.level == b.level && a.boost == b.boost && a.time == b.time &&
           a.skin == b.skin && a.discount == b.discount;
}
// GoogleTest uses this operator to print both values when a comparison fails; without it the
// message would show raw bytes.
inline std::ostream& operator<<(std::ostream& os, const Upgrades& u) {
    return os << "{coins " << u.coins << ", level " << u.level << ", boost " << u.boost << ", time "
              << u.time << ", skin " << u.skin << ", discount " << u.discount << "}";
}

}  // namespace qw::test

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "../quiz/QuizSceneFixture.h"
#include "RunScript.h"
#include "data/SaveData.h"
#include "economy/BadgeManager.h"
#include "economy/CharacterSwitcher.h"
#include "economy/EnemyTextTrigger.h"
#include "economy/HealthCollectible.h"
#include "economy/Shop.h"
#include "economy/ShopButton.h"
#include "platform/Joystick.h"
#include "platform/Physics2D.h"
#include "platform/Physics3D.h"
#include "world/PlayerController.h"

// The economy on the island as the scene builder wires it, walked by a scripted session.
namespace qw::test {
namespace {
using nlohmann::json;

class IslandEconomyTest : public QuizSceneTest {
  protected:
    void TearDown() override {
        Physics2DSettings::RestoreDefaults();
        QuizSceneTest::TearDown();
    }
    // Runs session lines on the loaded island; returns what they printed.
    std::vector<json> Session(const std::string& script) {
        std::vector<json> lines;
        EXPECT_EQ(RunScript(script, lines), 0) << (lines.empty() ? json() : lines.back());
        return lines;
    }
    Vector3 PlayerPosition() { return Object("Player").transform().position(); }
};

TEST_F(IslandEconomyTest, TheBuilderWiresTheEconomyToThePlayerAndTheQuiz) {
    LoadIsland();
    Step();
    auto& shop = At<ShopButton>("Shop");
    EXPECT_EQ(shop.quizManager.get(), &manager());
    EXPECT_EQ(shop.playerHealth.get(), &health());
    EXPECT_EQ(shop.characterSwitcher.get(), &At<CharacterSwitcher>("Player"));
    EXPECT_EQ(shop.badgeManager.get(), &At<BadgeManager>("BadgeManager"));
    EXPECT_EQ(shop.Joystick.get(), &Object("Canvas/JoystickPanel"));
    EXPECT_EQ(At<PlayerController>("Player").joystick.get(),
              &At<Joystick>("Canvas/JoystickPanel/Joystick"));
    EXPECT_EQ(At<EnemyTextTrigger>("LevelGate").quizManager.get(), &manager());
    EXPECT_TRUE(At<BoxCollider2D>("Shop").isTrigger());
    EXPECT_TRUE(At<BoxCollider2D>("LevelGate").isTrigger());
    EXPECT_EQ(Physics2DSettings::plane(), Plane2D::Ground);

    // The start steps of every component ran: zones and panels hidden, the joystick hidden
    // under the guide's introduction until it ends.
    EXPECT_FALSE(Shown("Canvas/JoystickPanel/Joystick"));
    FinishIntroduction();
    EXPECT_TRUE(Shown("Canvas/JoystickPanel/Joystick"));
    for (const char* hidden :
         {"Canvas/ShopZone/ShopText", "Canvas/ShopZone/ShopButton", "Canvas/ShopCanvas",
          "Canvas/ChatShopCanvas", "Canvas/GaleryCanvas", "Canvas/UIReached",
          "Canvas/UINotEnoughCoins", "Canvas/LevelGate/ButtonText",
          "Canvas/LevelGate/BuyLevel1Button", "Canvas/LevelGate/PlayLevel1Button",
          "Canvas/LevelGate/NotEnoughCoinsText", "Canvas/Badges/SkinBadge", "Player/Shadow2"})
        EXPECT_FALSE(Shown(hidden)) << hidden;
    EXPECT_TRUE(Shown("Player/Shadow1"));
    EXPECT_EQ(At<CapsuleCollider2D>("Player").size(), CharacterSwitcher::alpha1ColliderSize);
    EXPECT_EQ(At<Animator>("Player").controller()->name(), "alpha1");
    for (int i = 1; i <= 3; ++i)
        EXPECT_TRUE(
            Object("HealthPickups/Pickup" + std::to_string(i)).GetComponent<HealthCollectible>());
}

TEST_F(IslandEconomyTest, TheSkinBoughtChangesThePlayersControllerAndCollider) {
    SaveData::Write(keys::PlayerCoins, 1500);
    LoadIsland();
    const Vector3 alpha1Shadow = Object("Player/Shadow1").transform().lossyScale();
    Press("Canvas/ShopCanvas/SkinButton");  // hidden: a session cannot buy from a closed shop
    EXPECT_EQ(manager().coins, 1500);
    At<ShopButton>("Shop").OnButtonClick();
    Press("Canvas/ShopCanvas/SkinButton");
    EXPECT_EQ(manager().coins, 0);
    EXPECT_EQ(At<Animator>("Player").controller()->name(), "alpha2");
    EXPECT_EQ(At<CapsuleCollider2D>("Player").size(), (Vector2{1.2f, 0}));
    EXPECT_EQ(Object("Player").transform().localScale(), (Vector3{1.2f, 1.2f, 1.2f}));
    EXPECT_TRUE(Shown("Player/Shadow2"));
    // The shadow grows with the character's scale, once: not 1.2 times on top of it.
    EXPECT_EQ(Object("Player/Shadow2").transform().lossyScale(), alpha1Shadow * 1.2f);
    EXPECT_TRUE(Shown("Canvas/Badges/SkinBadge"));
}

// The player walks east into the shop with the joystick, buys health, walks west out of it and
// on into the level gate, buys level 1, and after leaving and entering again plays it.
TEST_F(IslandEconomyTest, ASessionWalksIntoTheShopAndTheGateAndBuys) {
    SaveData::Write(keys::PlayerCoins, 600);
    LoadIsland();
    Object(kQuizPanel).SetActive(false);
    FinishIntroduction();

    auto lines = Session(R"(
joystick 1 0
run 1.5 0.02
dump Player
joystick 0 0
frames 1
click Canvas/ShopZone/ShopButton
frames 1
click Canvas/ShopCanvas/HealthButton
frames 1
click Canvas/ShopCanvas/BackButton
frames 1
)");
    const json& body = lines.at(0)["dump"]["object"]["body"];
    EXPECT_GT(body["position"][0].get<float>(), 5.5f);
    EXPECT_FLOAT_EQ(body["velocity"][0].get<float>(), 4.0f);
    EXPECT_TRUE(Shown("Canvas/ShopZone/ShopText"));
    EXPECT_EQ(manager().coins, 200);
    EXPECT_EQ(SaveData::Read(keys::PlayerCoins), 200);
    EXPECT_EQ(SaveData::Read(keys::CurrentHealthBarLevel), 2);
    EXPECT_FLOAT_EQ(health().StartingHealth(), 4);
    EXPECT_TRUE(Shown("Canvas/JoystickPanel/Joystick"));

    Session(R"(
joystick -1 0
run 1 0.02
)");
    EXPECT_FALSE(Shown("Canvas/ShopZone/ShopText")) << PlayerPosition().x;
    EXPECT_FALSE(Shown("Canvas/LevelGate/ButtonText"));

    Session(R"(
run 2.5 0.02
joystick 0 0
frames 1
click Canvas/LevelGate/BuyLevel1Button
frames 1
)");
    EXPECT_LT(PlayerPosition().x, -5.5f);
    EXPECT_TRUE(SaveData::Read(keys::LevelPurchased(1)));
    EXPECT_EQ(Object("Canvas/LevelGate").FindChild("BuyLevel1Button"), nullptr);
    EXPECT_FALSE(Shown("Canvas/LevelGate/PlayLevel1Button"));

    Session(R"(
joystick 1 0
run 1 0.02
joystick -1 0
run 1 0.02
joystick 0 0
frames 1
click Canvas/LevelGate/PlayLevel1Button
frames 1
)");
    EXPECT_TRUE(Shown("Canvas/LevelGate/PlayLevel1Button"));
    EXPECT_TRUE(Shown(kGamePanel));
    EXPECT_EQ(manager().currentCategory(), "Level 1");
    EXPECT_EQ(manager().GameStatus(), GameStatus::PLAYING);
    // The play button stops the player as the quiz characters do.
    EXPECT_FALSE(At<PlayerController>("Player").enabled());
}

// The gate's play button opens the closed quiz panel; its back button closes it and frees the
// player again.
TEST_F(IslandEconomyTest, AGatePlayButtonOpensTheQuizPanelAndBackClosesIt) {
    SaveData::Write(keys::LevelPurchased(1), 1);
    LoadIsland();
    Object(kQuizPanel).SetActive(false);
    FinishIntroduction();
    Session(R"(
joystick -1 0
run 2 0.02
joystick 0 0
frames 1
click Canvas/LevelGate/PlayLevel1Button
frames 1
)");
    EXPECT_TRUE(Shown(kGamePanel));
    EXPECT_EQ(manager().GameStatus(), GameStatus::PLAYING);
    EXPECT_FALSE(At<PlayerController>("Player").enabled());
    EXPECT_EQ(At<Animator>("Player").GetFloat("Speed"), 0);
    Press("Canvas/QuizPanel/BackButton");
    EXPECT_FALSE(Shown(kQuizPanel));
    EXPECT_TRUE(At<PlayerController>("Player").enabled());
    EXPECT_EQ(manager().GameStatus(), GameStatus::NEXT);
}

TEST_F(IslandEconomyTest, TheGateKeepersSignFollowsHim) {
    LoadIsland();
    SceneObject& keeper = Object("LevelGate/GateKeeper");
    SceneObject& sign = Object("GateKeeperSign");
    sign.transform().SetLocalScale({2, 2, 2});
    keeper.transform().SetPosition({-3, 0.5f, 4});
    Step();
    // It hangs in the arch over the keeper's head.
    EXPECT_EQ(sign.transform().position(), (Vector3{-3, 0.5f, 4} + Vector3{0, 2.3f, 1.3f}));
    EXPECT_EQ(sign.transform().localScale(), (Vector3{2, 2, 2}));
}

TEST_F(IslandEconomyTest, APickupOnTheWayHealsOnce) {
    LoadIsland();
    FinishIntroduction();
    health().TakeDamage(2);
    Session(R"(
joystick 0 1
run 2 0.02
joystick 0 0
frames 1
)");
    EXPECT_GT(PlayerPosition().z, 5.5f);
    EXPECT_FLOAT_EQ(health().currentHealth(), 2);
    EXPECT_FALSE(Shown("HealthPickups/Pickup1"));
}

}  // namespace
}  // namespace qw::test

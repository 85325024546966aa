/*
 * Works the shop and gallery by pressing their buttons on the island scene, then reads the row
 * texts, picture colours and badge notice that result. Saved values are set before the island
 * loads, and the notice is followed by running the clock past its display time.
 */
#include <gtest/gtest.h>

#include <string>

#include "../quiz/QuizSceneFixture.h"
#include "data/SaveKeys.h"
#include "economy/BadgeToast.h"
#include "economy/GalleryView.h"

// The gallery panel's skins and badges, and the notice of a badge just earned, on the island.
namespace qw::test {
namespace {

constexpr const char* kGallery = "Canvas/GaleryCanvas/";
constexpr const char* kToast = "Canvas/BadgeToast";

class GalleryTest : public QuizSceneTest {
  protected:
    // A failed ASSERT returns from this helper only, so the calling test goes on and its own
    // checks fail as well.
    void OpenGallery() {
        Object(kQuizPanel).SetActive(false);
        Object("Canvas/ShopCanvas").SetActive(true);
        Press("Canvas/ShopCanvas/GalleryButton");
        ASSERT_TRUE(Shown("Canvas/GaleryCanvas"));
    }
    std::string Row(const std::string& name) { return Text(kGallery + name + "/Text"); }
};

TEST_F(GalleryTest, ANewPlayerSeesTheFirstSkinWornAndEveryBadgeLocked) {
    LoadIsland();
    OpenGallery();
    EXPECT_EQ(Row("Skin1"), "First skin: worn");
    EXPECT_EQ(Row("Skin2"), "New skin: locked, 1500 coins in the shop");
    // How to earn a badge is said only for the two the shop awards.
    EXPECT_EQ(Row("SkinBadge"), "New skin bought: locked\nBuy the new skin in the shop.");
    EXPECT_EQ(Row("MaxUpgradeBadge"),
              "Health at its top: locked\nRaise max health to 6 in the shop, then press it "
              "once more.");
    EXPECT_EQ(Row("CompleteLV1quizBadge"), "Level 1 quiz completed: locked");
    EXPECT_EQ(Row("Collect4000CoinBadge"), "4000 coins collected: locked");
    EXPECT_EQ(Row("CompleteQuiz10sBadge"), "A quiz completed within 10 seconds: locked");
    // The picture must agree with the text: tinted while locked, plain white once earned.
    EXPECT_EQ(At<Image>(std::string(kGallery) + "SkinBadge/Picture").color(),
              GalleryView::kLockedTint);
}

TEST_F(GalleryTest, BuyingTheSkinShowsItWornItsBadgeEarnedAndTellsOfTheBadgeOnce) {
    // The locked row names a price of 1500 coins, so 3000 is enough for the purchase.
    store().SetInt(keys::PlayerCoins.name, 3000);
    LoadIsland();
    Object(kQuizPanel).SetActive(false);
    Object("Canvas/ShopCanvas").SetActive(true);
    EXPECT_FALSE(Shown(kToast));
    Press("Canvas/ShopCanvas/SkinButton");
    ASSERT_TRUE(Shown(kToast));
    EXPECT_EQ(Text(std::string(kToast) + "/Text"), "Badge earned: New skin bought");
    // Runs a quarter second beyond the display time, so the check does not fall on the very frame
    // where the notice ends.
    RunUntil(Clock::TimeAsDouble() + BadgeToast::kSeconds + 0.25);
    EXPECT_FALSE(Shown(kToast));
    // Earned already: awarding it again tells nothing.
    At<BadgeManager>("BadgeManager").ActivateSkinBadge();
    Step();
    EXPECT_FALSE(Shown(kToast));

    Press("Canvas/ShopCanvas/GalleryButton");
    // Buying the second skin also puts it on, so the first changes from worn to owned without
    // another press.
    EXPECT_EQ(Row("Skin1"), "First skin: owned");
    EXPECT_EQ(Row("Skin2"), "New skin: worn");
    EXPECT_EQ(Row("SkinBadge"), "New skin bought: earned");
    EXPECT_EQ(At<Image>(std::string(kGallery) + "SkinBadge/Picture").color(), Color::White());
}

}  // namespace
}  // namespace qw::test

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <vector>

#include "WindowTest.h"
#include "content/scenes/IslandMap.h"
#include "content/scenes/IslandScene.h"
#include "engine/window/UiTree.h"
#include "engine/window/WorldView.h"
#include "platform/Sprites.h"
#include "quiz/QuizContent.h"

// The island as the window draws it: the ground, the player's sprite and the quiz screen, checked
// by the pixels of real frames.
namespace qw::test {
namespace {

// Pixels that differ between two pictures of the same place, in `rect`.
class Difference {
  public:
    Difference(const engine::FrameImage& a, const engine::FrameImage& b, const ScreenRect& rect)
        : rect_(rect),
          width_(static_cast<int>(rect.width)),
          marks_(static_cast<std::size_t>(width_ * static_cast<int>(rect.height)), false) {
        for (int y = 0; y < static_cast<int>(rect.height); ++y)
            for (int x = 0; x < width_; ++x) {
                const int px = static_cast<int>(rect.x) + x, py = static_cast<int>(rect.y) + y;
                if (!Near(a.At(px, py), b.At(px, py), 0.06f)) Mark(x, y) = true;
            }
    }
    int Count() const {
        int n = 0;
        for (bool m : marks_) n += m;
        return n;
    }
    bool At(int x, int y) const {
        if (x < 0 || y < 0 || x >= width_ || y >= static_cast<int>(rect_.height)) return false;
        return marks_[static_cast<std::size_t>(y * width_ + x)];
    }
    // Marked pixels of this one that `other` does not have at the place mirrored about the
    // window column `axis`, a pixel of slack either way.
    int UnmatchedMirrored(const Difference& other, float axis) const {
        int n = 0;
        for (int y = 0; y < static_cast<int>(rect_.height); ++y)
            for (int x = 0; x < width_; ++x) {
                if (!At(x, y)) continue;
                const float windowX = rect_.x + static_cast<float>(x) + 0.5f;
                const int ox = static_cast<int>(std::floor(2 * axis - windowX - rect_.x));
                if (!other.At(ox - 1, y) && !other.At(ox, y) && !other.At(ox + 1, y)) ++n;
            }
        return n;
    }

  private:
    std::vector<bool>::reference Mark(int x, int y) {
        return marks_[static_cast<std::size_t>(y * width_ + x)];
    }
    ScreenRect rect_;
    int width_;
    std::vector<bool> marks_;
};

// Pixels of `mask` whose colour in `a` is also in `b` at the same place (`mirrored`: at the place
// mirrored about the window column `axis`), a pixel of slack either way.
int SameColour(const Difference& mask, const ScreenRect& rect, const engine::FrameImage& a,
               const engine::FrameImage& b, bool mirrored, float axis) {
    int n = 0;
    for (int y = 0; y < static_cast<int>(rect.height); ++y)
        for (int x = 0; x < static_cast<int>(rect.width); ++x) {
            if (!mask.At(x, y)) continue;
            const int px = static_cast<int>(rect.x) + x, py = static_cast<int>(rect.y) + y;
            const int ox = mirrored ? static_cast<int>(std::floor(2 * axis - (px + 0.5f))) : px;
            const Color c = a.At(px, py);
            n += Near(c, b.At(ox - 1, py), 0.12f) || Near(c, b.At(ox, py), 0.12f) ||
                 Near(c, b.At(ox + 1, py), 0.12f);
        }
    return n;
}

class IslandDrawingTest : public WindowTest {
  protected:
    Scene& LoadIsland() {
        static const QuizContent content = LoadQuizContent("content/quiz");
        const std::filesystem::path art = std::filesystem::absolute("content/art");
        Scene& scene = LoadScene([art](Scene& s) { BuildIslandScene(s, content.categories, art); },
                                 kIslandSceneName);
        Step(3);  // the follow camera has found the player
        return scene;
    }
    SceneObject& Object(const char* path) {
        SceneObject* object = SceneManager::ActiveScene().Find(path);
        EXPECT_NE(object, nullptr) << path;
        return *object;
    }
    Vector2 OnScreen(Vector3 point) {
        const auto view = engine::WorldView::OfMainCamera(
            SceneManager::ActiveScene(), window_->DrawableWidth(), window_->DrawableHeight());
        EXPECT_TRUE(view.has_value());
        const std::optional<Vector2> p = view ? view->ToScreen(point) : std::nullopt;
        EXPECT_TRUE(p.has_value());
        return p.value_or(Vector2{});
    }
    ScreenRect RectOf(const SceneObject& object) {
        engine::UiTree tree;
        tree.Build(SceneManager::ActiveScene(), window_->DrawableWidth(),
                   window_->DrawableHeight());
        for (const engine::UiNode& node : tree.nodes())
            if (node.object == &object) return node.rect;
        ADD_FAILURE() << object.name() << " is not laid out";
        return {};
    }
};

// Everything that stands on the island and the interface hidden, so the ground shows alone.
void HideAllButTheGround() {
    for (const char* path : {"Canvas", "Scenery", "Plants", "Tokens", "HealthPickups", "Shop",
                             "LevelGate", "GateKeeperSign", "Guide", "QuizTeacher", "Player"})
        if (SceneObject* o = SceneManager::ActiveScene().Find(path)) o->SetActive(false);
}

TEST_F(IslandDrawingTest, GroundIsDrawnAsTexturedGrassWhereTheCameraLooks) {
    LoadIsland();
    HideAllButTheGround();
    Step();
    // A patch of grass north-west of the start, between the gate's and the north path.
    const Vector2 grass = OnScreen({-3.5f, 0, 3});
    const float scale = static_cast<float>(window_->DrawableHeight()) / 720.0f;
    const ScreenRect band{grass.x - 40 * scale, grass.y - 25 * scale, 80 * scale, 50 * scale};
    auto shown = Capture();
    int green = 0, shades = 0;
    Color last{};
    for (int y = static_cast<int>(band.y); y < band.Bottom(); y += 3)
        for (int x = static_cast<int>(band.x); x < band.Right(); x += 3) {
            const Color c = shown.At(x, y);
            green += c.g > c.r + 0.05f && c.g > c.b + 0.05f;
            shades += !Near(c, last, 0.01f);
            last = c;
        }
    const int samples = static_cast<int>(band.width / 3) * static_cast<int>(band.height / 3);
    EXPECT_GT(green, samples * 9 / 10);
    // A picture, not one flat colour.
    EXPECT_GT(shades, samples / 4);

    // Without the ground the band is empty: no sea either, which the ground's look brings.
    Object("Terrain").SetActive(false);
    Step();
    EXPECT_EQ(CountNear(Capture(), band, clearColor(), 0.02f),
              static_cast<int>(band.width) * static_cast<int>(band.height));
}

TEST_F(IslandDrawingTest, PathsBeachAndSeaShowWhereTheMapPutsThem) {
    LoadIsland();
    HideAllButTheGround();
    Step();
    const auto shown = Capture();
    // The colour where the ground (or the sea over it) is seen at (x, z).
    auto colourAt = [&](Vector2 ground) {
        const float y = std::max(island::GroundHeight(ground.x, ground.y), island::kSeaLevel);
        const Vector2 p = OnScreen({ground.x, y, ground.y});
        return shown.At(static_cast<int>(p.x), static_cast<int>(p.y));
    };
    // The shop's path east of the start: trodden earth, warm and not green.
    const Color path = colourAt(island::AlongPath(island::Path::Shop, 0.35f));
    EXPECT_GT(path.r, path.g);
    EXPECT_GT(path.g, path.b);
    EXPECT_GT(path.r - path.b, 0.2f);
    // The beach ahead of the start, then the sea beyond it.
    constexpr float kNorth = 1.5707963f;
    const Color sand = colourAt(island::CoastPoint(kNorth, 2));
    EXPECT_GT(sand.r, 0.7f);
    EXPECT_GT(sand.r, sand.b + 0.15f);
    EXPECT_GT(sand.r, sand.g);
    const Color sea = colourAt(island::CoastPoint(kNorth, -3));
    EXPECT_GT(sea.b, sea.r + 0.15f);
    // Grass between the north and the teacher's path, green.
    const Color grass = colourAt({2, 7.5f});
    EXPECT_GT(grass.g, grass.r + 0.05f);
}

TEST_F(IslandDrawingTest, PlayerSpriteIsDrawnAtItsPlaceAndMirroredByFlipX) {
    LoadIsland();
    SceneObject& player = Object("Player");
    SpriteRenderer& sprite = *player.GetComponent<SpriteRenderer>();
    const Vector2 feet = OnScreen(player.transform().position());
    const float scale = static_cast<float>(window_->DrawableHeight()) / 720.0f;
    const ScreenRect box{feet.x - 110 * scale, feet.y - 260 * scale, 220 * scale, 280 * scale};

    sprite.SetFlipX(false);
    Step();
    const auto right = Capture();
    sprite.SetFlipX(true);
    Step();
    const auto left = Capture();
    player.SetActive(false);
    Step();
    const auto none = Capture();

    const Difference facingRight(right, none, box), facingLeft(left, none, box);
    // The character stands above its feet, its shadow around them, and nothing further down.
    ASSERT_GT(facingRight.Count(), 1000);
    EXPECT_EQ(Difference(right, none, {box.x, feet.y + 30 * scale, box.width, 8 * scale}).Count(),
              0);
    // Mirrored about the feet, the two pictures cover the same pixels in the same colours;
    // unmirrored, their colours differ.
    EXPECT_LT(facingRight.UnmatchedMirrored(facingLeft, feet.x), facingRight.Count() / 25);
    EXPECT_GT(SameColour(facingRight, box, right, left, true, feet.x),
              facingRight.Count() * 9 / 10);
    EXPECT_LT(SameColour(facingRight, box, right, left, false, feet.x),
              facingRight.Count() * 8 / 10);
}

TEST_F(IslandDrawingTest, QuizPanelIsDrawnWhileShownAndNotWhenHidden) {
    LoadIsland();
    SceneObject& quiz = Object("Canvas/QuizPanel");
    SceneObject& game = Object("Canvas/QuizPanel/GamePanel");
    ASSERT_FALSE(quiz.activeInScene());  // until a character opens it
    quiz.SetActive(true);
    ASSERT_FALSE(game.activeInScene());
    Object("Canvas/QuizPanel/Levels/Level1Button").GetComponent<Button>()->Press();
    Step(2);
    ASSERT_TRUE(game.activeInScene());
    const ScreenRect panel = RectOf(game);
    // A point of the panel's own face, beside the question and the options.
    const Vector2 face{panel.x + 40 * panel.width / 840, panel.Center().y};
    const Color dark{0.17f, 0.22f, 0.33f, 1};
    EXPECT_TRUE(Near(Capture().At(face.x, face.y), dark, 0.08f));

    quiz.SetActive(false);
    Step();
    EXPECT_FALSE(Near(Capture().At(face.x, face.y), dark, 0.15f));
}

}  // namespace
}  // namespace qw::test

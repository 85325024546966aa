#include <cmath>
#include <ostream>

#include "EngineTest.h"
#include "engine/window/WorldView.h"
#include "platform/Camera.h"

// Where the main camera puts points of the world on a 1280 × 720 screen.
namespace qw::test {
namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr float kAspect = static_cast<float>(kWidth) / kHeight;

struct ViewCase {
    const char* name;
    bool orthographic;
    float pitch, yaw;
    // Half the view's height at `distance` in front of the eye.
    float HalfHeight(float distance) const {
        return orthographic ? 5.0f : distance * std::tan(30.0f * 3.14159265f / 180);
    }
};
// Shown in the test's name.
void PrintTo(const ViewCase& c, std::ostream* out) {
    *out << c.name;
}

class WorldViewTest : public EngineTest, public ::testing::WithParamInterface<ViewCase> {
  protected:
    Camera& MakeCamera(const ViewCase& c) {
        Camera* made = nullptr;
        LoadScene([&](Scene& scene) {
            SceneObject& eye = scene.CreateObject("Eye");
            eye.transform().SetPosition({3, 4, -10});
            eye.transform().SetRotation(Quaternion::Euler(c.pitch, c.yaw, 0));
            made = &eye.AddComponent<Camera>();
            made->SetOrthographic(c.orthographic);
            made->SetOrthographicSize(5);
            made->SetFieldOfView(60);
        });
        return *made;
    }
};

void ExpectAt(const engine::WorldView& view, Vector3 point, Vector2 pixel) {
    const auto p = view.ToScreen(point);
    ASSERT_TRUE(p.has_value());
    EXPECT_NEAR(p->x, pixel.x, 0.5f);
    EXPECT_NEAR(p->y, pixel.y, 0.5f);
}

TEST_P(WorldViewTest, ViewCentreEdgesAndBehindTheEye) {
    const ViewCase c = GetParam();
    const Camera& camera = MakeCamera(c);
    const auto view = engine::WorldView::OfMainCamera(SceneManager::ActiveScene(), kWidth, kHeight);
    ASSERT_TRUE(view.has_value());
    const Vector3 eye = camera.transform().position();
    EXPECT_EQ(view->eye(), eye);
    constexpr float d = 12;
    const Vector3 ahead = eye + view->forward() * d;
    const float half = c.HalfHeight(d);
    ExpectAt(*view, ahead, {kWidth / 2.0f, kHeight / 2.0f});
    ExpectAt(*view, ahead + view->up() * half, {kWidth / 2.0f, 0});
    ExpectAt(*view, ahead - view->up() * half, {kWidth / 2.0f, kHeight});
    ExpectAt(*view, ahead + view->right() * (half * kAspect), {kWidth, kHeight / 2.0f});
    EXPECT_FLOAT_EQ(view->Depth(ahead), d);
    EXPECT_FALSE(view->ToScreen(eye - view->forward() * 2).has_value());
}

TEST_P(WorldViewTest, BoxesWhollyOutsideTheViewMayNotShow) {
    const ViewCase c = GetParam();
    MakeCamera(c);
    const auto view = engine::WorldView::OfMainCamera(SceneManager::ActiveScene(), kWidth, kHeight);
    ASSERT_TRUE(view.has_value());
    const Vector3 half{0.5f, 0.5f, 0.5f};
    auto mayShow = [&](Vector3 centre) { return view->MayShow(centre - half, centre + half); };
    constexpr float d = 12;
    const Vector3 ahead = view->eye() + view->forward() * d;
    const float side = c.HalfHeight(d) * kAspect;
    EXPECT_TRUE(mayShow(ahead));
    // Astride the view's right edge, and wholly beyond it.
    EXPECT_TRUE(mayShow(ahead + view->right() * side));
    EXPECT_FALSE(mayShow(ahead + view->right() * (side + 2)));
    EXPECT_FALSE(mayShow(ahead - view->up() * (c.HalfHeight(d) + 2)));
    EXPECT_FALSE(mayShow(view->eye() - view->forward() * 3));
    EXPECT_FALSE(mayShow(view->eye() + view->forward() * (engine::WorldView::kFar + 5)));
    // A box round the eye reaches into the view.
    EXPECT_TRUE(
        view->MayShow(view->eye() - Vector3{20, 20, 20}, view->eye() + Vector3{20, 20, 20}));
}

INSTANTIATE_TEST_SUITE_P(Cameras, WorldViewTest,
                         ::testing::Values(ViewCase{"orthographicLevel", true, 0, 0},
                                           ViewCase{"orthographicLookingDown", true, 35, 0},
                                           ViewCase{"perspectiveLevel", false, 0, 0},
                                           ViewCase{"perspectiveTurned", false, 20, 40}),
                         [](const auto& info) { return std::string(info.param.name); });

class MainCameraTest : public EngineTest {};

TEST_F(MainCameraTest, ViewFollowsTheFirstEnabledCameraOnAShownObject) {
    Camera* hidden = nullptr;
    Camera* off = nullptr;
    LoadScene([&](Scene& scene) {
        hidden = &scene.CreateObject("Hidden").AddComponent<Camera>();
        off = &scene.CreateObject("Off").AddComponent<Camera>();
        SceneObject& used = scene.CreateObject("Used");
        used.transform().SetPosition({0, 0, -5});
        used.AddComponent<Camera>();
    });
    hidden->sceneObject().SetActive(false);
    off->SetEnabled(false);
    const auto view = engine::WorldView::OfMainCamera(SceneManager::ActiveScene(), kWidth, kHeight);
    ASSERT_TRUE(view.has_value());
    EXPECT_EQ(view->eye(), (Vector3{0, 0, -5}));
    // A point to the right in the world is right of the centre on the screen, one above it above.
    const auto p = view->ToScreen({1, 1, 0});
    ASSERT_TRUE(p.has_value());
    EXPECT_GT(p->x, kWidth / 2.0f);
    EXPECT_LT(p->y, kHeight / 2.0f);

    LoadScene([](Scene& scene) { scene.CreateObject("Empty"); }, "Empty");
    EXPECT_FALSE(engine::WorldView::OfMainCamera(SceneManager::ActiveScene(), kWidth, kHeight));
}

}  // namespace
}  // namespace qw::test

#include <array>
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

// A ball's place against the view agrees with the exact test of the cube inside it: over a
// grid of centres round the view, with small and large balls, one wholly outside holds no cube
// that may show, and one wholly inside none that may not.
TEST_P(WorldViewTest, ABallsPlaceAgreesWithTheExactTest) {
    MakeCamera(GetParam());
    const auto view = engine::WorldView::OfMainCamera(SceneManager::ActiveScene(), kWidth, kHeight);
    ASSERT_TRUE(view.has_value());
    using Ball = engine::WorldView::Ball;
    int counts[3] = {};
    for (float radius : {0.3f, 2.0f, 9.0f})
        for (float along : {-4.0f, 0.5f, 6.0f, 20.0f, 80.0f})
            for (float across = -30; across <= 30; across += 2.5f)
                for (float up = -20; up <= 20; up += 2.5f) {
                    const Vector3 centre = view->eye() + view->forward() * along +
                                           view->right() * across + view->up() * up;
                    const Ball ball = view->Classify(centre, radius);
                    ++counts[static_cast<int>(ball)];
                    // The cube inside the ball: its half side is the radius over √3.
                    const float h = radius / std::sqrt(3.0f) * 0.999f;
                    const bool cube =
                        view->MayShow(centre - Vector3{h, h, h}, centre + Vector3{h, h, h});
                    if (ball != Ball::Across) {
                        EXPECT_EQ(cube, ball == Ball::Inside)
                            << along << " " << across << " " << up;
                    }
                }
    // The grid meets every case.
    for (int count : counts) EXPECT_GT(count, 20);
    // Astride an edge and round the eye.
    const float side = GetParam().HalfHeight(12) * kAspect;
    const Vector3 ahead = view->eye() + view->forward() * 12;
    EXPECT_EQ(view->Classify(ahead, 0.5f), Ball::Inside);
    EXPECT_EQ(view->Classify(ahead + view->right() * side, 0.5f), Ball::Across);
    EXPECT_EQ(view->Classify(ahead + view->right() * (side + 3), 0.5f), Ball::Outside);
    EXPECT_EQ(view->Classify(view->eye() - view->forward() * 3, 1), Ball::Outside);
    EXPECT_EQ(view->Classify(view->eye() + view->forward() * (engine::WorldView::kFar + 5), 1),
              Ball::Outside);
    EXPECT_EQ(view->Classify(view->eye(), 40), Ball::Across);
}

// Drawn into a viewport wider and taller than the surface, every point lands on the pixel it
// lands on in the surface's own viewport, and the view's culling keeps to the surface.
TEST_P(WorldViewTest, AWidenedViewDrawsEveryPointOnTheSamePixel) {
    MakeCamera(GetParam());
    auto view = engine::WorldView::OfMainCamera(SceneManager::ActiveScene(), kWidth, kHeight);
    ASSERT_TRUE(view.has_value());
    const Vector3 beyond = view->eye() + view->forward() * 12 +
                           view->right() * (GetParam().HalfHeight(12) * kAspect + 3);
    const bool mayShow = view->MayShow(beyond - Vector3{1, 1, 1}, beyond + Vector3{1, 1, 1});
    view->Widen(3456, 3736);
    EXPECT_EQ(view->drawViewport(),
              (std::array<int, 4>{-3456, -3736, kWidth + 6912, kHeight + 7472}));
    EXPECT_EQ(view->surfaceViewport(), (std::array<int, 4>{0, 0, kWidth, kHeight}));
    EXPECT_EQ(view->MayShow(beyond - Vector3{1, 1, 1}, beyond + Vector3{1, 1, 1}), mayShow);
    // Where a viewport puts a point, in pixels from the surface's bottom left (as GL counts).
    auto pixel = [](const engine::Matrix4& m, const std::array<int, 4>& viewport, Vector3 p) {
        const Vector4 c = m.Transform(p);
        return Vector2{viewport[0] + (c.x / c.w + 1) / 2 * viewport[2],
                       viewport[1] + (c.y / c.w + 1) / 2 * viewport[3]};
    };
    for (float along : {1.0f, 12.0f, 150.0f})
        for (float across : {-40.0f, -3.0f, 0.0f, 7.0f, 60.0f})
            for (float up : {-25.0f, 0.0f, 4.0f, 30.0f}) {
                const Vector3 p = view->eye() + view->forward() * along + view->right() * across +
                                  view->up() * up;
                const Vector2 surface = pixel(view->viewProjection(), view->surfaceViewport(), p);
                const Vector2 drawn = pixel(view->drawProjection(), view->drawViewport(), p);
                const float tolerance = 1e-3f * (1 + std::abs(surface.x) + std::abs(surface.y));
                EXPECT_NEAR(drawn.x, surface.x, tolerance) << along << " " << across << " " << up;
                EXPECT_NEAR(drawn.y, surface.y, tolerance) << along << " " << across << " " << up;
                // Depth stays as it was.
                const Vector4 a = view->viewProjection().Transform(p),
                              b = view->drawProjection().Transform(p);
                EXPECT_FLOAT_EQ(a.z, b.z);
                EXPECT_FLOAT_EQ(a.w, b.w);
            }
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

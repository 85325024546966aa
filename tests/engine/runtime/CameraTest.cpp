/*
 * Checks which camera counts as the main one, how a follow rig steers that camera, and that shader
 * globals live apart from scenes. Build loads a scene and points the fixture at its camera, player
 * and rig; the tests then change those objects, run a frame and read the camera back. The rig's
 * effect on position and size is read after Frames(1), so a changed target, offset or size needs a
 * frame before its result is checked.
 */
#include <gtest/gtest.h>

#include "EngineTest.h"
#include "platform/Camera.h"
#include "platform/Scene.h"

namespace qw::test {
namespace {

class CameraTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Shader globals survive a scene load, so values left by an earlier test in the same
        // process would break the checks for unset names.
        ShaderGlobals::Clear();
    }
    // A hidden camera first, the main camera, the player, and a follow rig with a framing offset.
    void Build(bool withFraming) {
        Scene& scene = LoadScene([withFraming](Scene& s) {
            s.CreateObject("Reflection Camera")
                .AddComponent<Camera>()
                .sceneObject()
                .SetActive(false);
            s.CreateObject("Main Camera").AddComponent<Camera>();
            SceneObject& player = s.CreateObject("Player");
            player.transform().SetPosition({3, 1, 2});
            SceneObject& rig = s.CreateObject("Follow Camera");
            auto& follow = rig.AddComponent<FollowCamera>();
            follow.follow = Ref<SceneObject>(player);
            follow.SetOrthographicSize(2);
            if (withFraming) rig.AddComponent<CameraFraming>().SetFramingOffset({1, 0.5f, 0});
        });
        // These pointers belong to the scene just loaded. Each Build sets them again, and copies
        // taken before a reload must not be used after it.
        main = scene.Find("Main Camera")->GetComponent<Camera>();
        player = scene.Find("Player");
        rig = scene.Find("Follow Camera")->GetComponent<FollowCamera>();
    }
    Camera* main = nullptr;
    SceneObject* player = nullptr;
    FollowCamera* rig = nullptr;
};

TEST_F(CameraTest, MainCameraIsTheFirstShownOne) {
    Build(true);
    EXPECT_EQ(Camera::Main(), main);
    // The hidden camera is no fallback: with this one disabled, no shown camera is left.
    main->SetEnabled(false);
    EXPECT_EQ(Camera::Main(), nullptr);
}

// The engine keeps the scene's cameras as they come and go, so none is found after its end.
TEST_F(CameraTest, MainCameraFollowsCamerasMadeDestroyedAndReloaded) {
    Build(true);
    Object("Main Camera").Destroy();
    Frames(1);
    EXPECT_EQ(Camera::Main(), nullptr);
    Object("Reflection Camera").SetActive(true);
    Camera* reflection = Object("Reflection Camera").GetComponent<Camera>();
    EXPECT_EQ(Camera::Main(), reflection);
    Camera& late = SceneManager::ActiveScene().CreateObject("Late Camera").AddComponent<Camera>();
    // Creation order decides while both are shown, so the late camera takes over only once the
    // earlier one is disabled.
    reflection->SetEnabled(false);
    EXPECT_EQ(Camera::Main(), &late);
    Build(false);
    EXPECT_EQ(Camera::Main(), main);
}

TEST_F(CameraTest, FollowCameraFramesTheTrackedObject) {
    Build(true);
    Frames(1);
    // Player position plus framing offset, with z a further 10 back: 3 + 1, 1 + 0.5 and 2 + 0 -
    // 10.
    EXPECT_EQ(main->transform().position(), (Vector3{4, 1.5f, -8}));
    EXPECT_FLOAT_EQ(main->orthographicSize(), 2);

    player->transform().SetPosition({-1, 0, 0});
    rig->framing()->SetFramingOffset({5, 0, 0});
    rig->SetOrthographicSize(5);
    Frames(1);
    EXPECT_EQ(main->transform().position(), (Vector3{4, 0, -10}));
    EXPECT_FLOAT_EQ(main->orthographicSize(), 5);
}

TEST_F(CameraTest, FollowCameraWithoutFramingCentresOnTheObject) {
    Build(false);
    EXPECT_EQ(rig->framing(), nullptr);
    Frames(1);
    EXPECT_EQ(main->transform().position(), (Vector3{3, 1, -8}));
}

TEST_F(CameraTest, FollowCameraWithoutTargetSetsOnlyTheSize) {
    Build(true);
    // Without a target the position is left as it was, but the rig's size of 2 is still applied.
    rig->follow.Reset();
    main->transform().SetPosition({7, 7, 7});
    Frames(1);
    EXPECT_EQ(main->transform().position(), (Vector3{7, 7, 7}));
    EXPECT_FLOAT_EQ(main->orthographicSize(), 2);
}

TEST_F(CameraTest, ShaderGlobalsByNameOutliveTheScene) {
    EXPECT_FALSE(ShaderGlobals::Has("_InteractionStrength"));
    EXPECT_FLOAT_EQ(ShaderGlobals::GetFloat("_InteractionStrength"), 0);
    EXPECT_EQ(ShaderGlobals::GetVector("_ActorPosition"), (Vector4{}));

    ShaderGlobals::SetFloat("_InteractionStrength", 10);
    ShaderGlobals::SetFloat("_InteractionRadius", 2);
    ShaderGlobals::SetVector("_ActorPosition", {1, 2, 3, 0});
    // A second write to the same name replaces the first, so 4 is expected below.
    ShaderGlobals::SetFloat("_InteractionRadius", 4);
    Build(true);
    Frames(1);
    EXPECT_FLOAT_EQ(ShaderGlobals::GetFloat("_InteractionStrength"), 10);
    EXPECT_FLOAT_EQ(ShaderGlobals::GetFloat("_InteractionRadius"), 4);
    EXPECT_EQ(ShaderGlobals::GetVector("_ActorPosition"), (Vector4{1, 2, 3, 0}));

    ShaderGlobals::Clear();
    EXPECT_FALSE(ShaderGlobals::Has("_ActorPosition"));
}

}  // namespace
}  // namespace qw::test

#include <gtest/gtest.h>

#include <vector>

#include "EngineTest.h"
#include "engine/runtime/KeptComponents.h"
#include "platform/Scene.h"
#include "platform/Sprites.h"
#include "platform/WorldLook.h"

namespace qw::test {
namespace {

// The engine keeps the active scene's sprites (and cameras and the sun) as they are made
// and end, so the window finds them without walking every component: the same components, in
// creation order, as a walk over all of them finds.
class KeptComponentsTest : public EngineTest {
  protected:
    template <class T>
    static std::vector<const T*> Kept(const Scene& scene) {
        std::vector<const T*> found;
        engine::ForEachKept<T>(scene, [&](const T& t) {
            found.push_back(&t);
            return true;
        });
        return found;
    }
    template <class T>
    static std::vector<const T*> Walked(const Scene& scene) {
        std::vector<const T*> found;
        scene.ForEachComponent([&](Component& c) {
            if (auto* t = dynamic_cast<const T*>(&c)) found.push_back(t);
            return true;
        });
        return found;
    }
};

TEST_F(KeptComponentsTest, FollowsComponentsMadeDestroyedAndReloaded) {
    Scene& scene = LoadScene([](Scene& s) {
        for (const char* name : {"Tree", "Rock", "Sign"})
            s.CreateObject(name).AddComponent<SpriteRenderer>();
        s.CreateObject("Hidden").AddComponent<SpriteRenderer>().sceneObject().SetActive(false);
        s.CreateObject("Sun").AddComponent<SunLook>();
    });
    EXPECT_EQ(Kept<SpriteRenderer>(scene).size(), 4u);
    EXPECT_EQ(Kept<SpriteRenderer>(scene), Walked<SpriteRenderer>(scene));

    // Ending at once for the walk, though its object goes only at the end of the frame.
    Object("Rock").Destroy();
    EXPECT_EQ(Kept<SpriteRenderer>(scene), Walked<SpriteRenderer>(scene));
    Frames(1);
    scene.CreateObject("Late").AddComponent<SpriteRenderer>();
    Object("Tree").GetComponent<SpriteRenderer>()->Destroy();
    Frames(1);
    const std::vector<const SpriteRenderer*> kept = Kept<SpriteRenderer>(scene);
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept, Walked<SpriteRenderer>(scene));
    EXPECT_EQ(kept.back()->sceneObject().name(), "Late");
    EXPECT_EQ(Kept<SunLook>(scene).size(), 1u);

    Scene& next =
        LoadScene([](Scene& s) { s.CreateObject("Only").AddComponent<SpriteRenderer>(); }, "Next");
    EXPECT_EQ(Kept<SpriteRenderer>(next), Walked<SpriteRenderer>(next));
    EXPECT_TRUE(Kept<SunLook>(next).empty());
}

}  // namespace
}  // namespace qw::test

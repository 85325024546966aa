#include <string>

#include "content/scenes/IslandBuilders.h"
#include "platform/Physics3D.h"
#include "platform/Sprites.h"
#include "platform/WorldLook.h"

namespace qw::island {

namespace {

// A kind of standing scenery: its picture, its size in the world, its shadow, and for what the
// player cannot walk through a capsule standing on the ground.
struct Standing {
    const char* name;
    const char* picture;
    int width, height;
    float pixelsPerUnit;
    float shadowWidth;  // 0: none
    float blockRadius;  // 0: walked through
    float blockHeight;
};

const Standing kTree{"Tree", "scenery/tree.png", 160, 224, 72, 1.8f, 0.35f, 3.0f};
const Standing kPine{"Pine", "scenery/pine.png", 128, 224, 72, 1.4f, 0.3f, 3.0f};
const Standing kRock{"Rock", "scenery/rock.png", 128, 96, 90, 1.4f, 0.6f, 1.2f};
const Standing kSignpost{"Signpost", "scenery/signpost.png", 96, 144, 110, 0.7f, 0, 0};
const Standing kFlowers[] = {
    {"Flower", "scenery/flower_0.png", 48, 48, 110, 0, 0, 0},
    {"Flower", "scenery/flower_1.png", 48, 48, 110, 0, 0, 0},
    {"Flower", "scenery/flower_2.png", 48, 48, 110, 0, 0, 0},
};

struct Placed {
    const Standing* kind;
    Vector3 position;
};

// Trees and rocks towards the shore, clear of the characters, the zones and the tokens near the
// start; signposts where the ways to the shop and the gate leave the start; flowers beside them.
// The plateau in the north stands one unit high.
const Placed kScenery[] = {
    {&kTree, {-14, 0, 6}},
    {&kTree, {13, 0, 9}},
    {&kTree, {15, 0, -4}},
    {&kTree, {-15, 0, -6}},
    {&kTree, {10, 0, 14}},
    {&kTree, {-7, 0, 15}},
    {&kPine, {-12, 0, 12}},
    {&kPine, {16, 0, 3}},
    {&kPine, {-8, 1, -16}},
    {&kPine, {8, 1, -16}},
    {&kPine, {0, 1, -17}},
    {&kRock, {11, 0, -7}},
    {&kRock, {-11, 0, 3}},
    {&kRock, {4, 0, 14}},
    {&kRock, {-16, 0, 12}},
    {&kSignpost, {4.5f, 0, -1.5f}},
    {&kSignpost, {-4.5f, 0, -1.5f}},
    {&kFlowers[0], {5.2f, 0, -1.2f}},
    {&kFlowers[1], {-5.2f, 0, -1.0f}},
    {&kFlowers[2], {-3.8f, 0, -2.0f}},
    {&kFlowers[0], {3.6f, 0, -2.1f}},
    {&kFlowers[1], {0.8f, 0, 7.2f}},
    {&kFlowers[2], {-0.9f, 0, 6.8f}},
};

}  // namespace

void BuildScenery(Scene& scene, const Art& art) {
    SceneObject& root = scene.CreateObject("Scenery");
    const Sprite shadow = art.Get("fx/shadow.png", 128, 48);
    int number = 0;
    for (const Placed& placed : kScenery) {
        const Standing& kind = *placed.kind;
        SceneObject& object = root.CreateChild(kind.name + std::to_string(++number));
        object.transform().SetPosition(placed.position);
        object.AddComponent<SpriteRenderer>(art.Get(kind.picture, kind.width, kind.height));
        SpriteLook& look = object.AddComponent<SpriteLook>();
        look.pixelsPerUnit = kind.pixelsPerUnit;
        if (kind.shadowWidth > 0) {
            look.shadow = shadow;
            look.shadowWidth = kind.shadowWidth;
        }
        if (kind.blockRadius > 0) {
            CapsuleCollider3D& block = object.AddComponent<CapsuleCollider3D>();
            block.SetRadius(kind.blockRadius);
            block.SetHeight(kind.blockHeight);
            block.SetCenter({0, kind.blockHeight / 2, 0});
        }
    }
}

}  // namespace qw::island

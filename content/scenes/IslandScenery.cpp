#include <cmath>
#include <string>

#include "content/scenes/IslandBuilders.h"
#include "content/scenes/IslandMap.h"
#include "platform/Physics3D.h"
#include "platform/Sprites.h"
#include "platform/WorldLook.h"

namespace qw::island {

namespace {

const Standing kTree{"Tree", "scenery/tree.png", 160, 224, 72, 1.8f, 0.35f, 3.0f};
const Standing kPine{"Pine", "scenery/pine.png", 128, 224, 72, 1.4f, 0.3f, 3.0f};
const Standing kPalm{"Palm", "scenery/palm.png", 192, 256, 72, 1.5f, 0.3f, 3.0f, {}, true};
const Standing kRock{"Rock", "scenery/rock.png", 128, 96, 90, 1.4f, 0.6f, 1.2f};
const Standing kBoat{"Boat", "scenery/boat.png", 192, 96, 80, 2.3f, 0, 0, {2.2f, 1.0f, 0.9f}};
const Standing kSignpost{"Signpost", "scenery/signpost.png", 96, 144, 110, 0.7f};
const Standing kFlowers[] = {
    {"Flower", "scenery/flower_0.png", 48, 48, 110, 0.35f},
    {"Flower", "scenery/flower_1.png", 48, 48, 110, 0.35f},
    {"Flower", "scenery/flower_2.png", 48, 48, 110, 0.35f},
};

struct Placed {
    const Standing* kind;
    Vector2 at;  // x, z; it stands on the ground there
};

// Trees on the grass, pines round the hill (none in front of its top or of the gate, seen from
// the camera), palms along the beach, rocks here and there and a boat where the north path meets
// the sand; all clear of the paths (IslandMap) and the places where the characters stand.
// Signposts where the ways leave the start.
const Placed kScenery[] = {
    {&kTree, {-12, 6}},       {&kTree, {-10.5f, 9.5f}},    {&kTree, {-6.5f, 10}},
    {&kTree, {11.5f, 7}},     {&kTree, {8.2f, 7.6f}},      {&kTree, {13, 2.5f}},
    {&kTree, {12, -5}},       {&kTree, {7, -7.5f}},        {&kTree, {3.5f, -9.5f}},
    {&kTree, {-12, -1}},      {&kTree, {1.6f, 10.6f}},     {&kTree, {-13.5f, 3}},
    {&kPine, {-9.4f, -8.2f}}, {&kPine, {-2.6f, -10.4f}},   {&kPine, {-9.3f, -5.6f}},
    {&kPine, {-4.4f, -8.8f}}, {&kPine, {-11.2f, -4.2f}},   {&kPine, {-11.6f, -6.9f}},
    {&kPine, {1.8f, -11.2f}}, {&kPalm, {-15, 5.5f}},       {&kPalm, {-14.8f, 0}},
    {&kPalm, {-14, 10.5f}},   {&kPalm, {7.2f, 10.2f}},     {&kPalm, {0.5f, 13.4f}},
    {&kPalm, {15.6f, 1}},     {&kPalm, {16, -3.5f}},       {&kPalm, {12, -9}},
    {&kPalm, {6, -11.7f}},    {&kPalm, {-3, -12.8f}},      {&kPalm, {-11.9f, -9}},
    {&kPalm, {-7.2f, 13.6f}}, {&kPalm, {13.5f, 7.5f}},     {&kRock, {-10.4f, 5.4f}},
    {&kRock, {5.5f, -6}},     {&kRock, {11.5f, -1.5f}},    {&kRock, {-3, 7}},
    {&kRock, {6.8f, 6}},      {&kRock, {-1.5f, -8.2f}},    {&kRock, {14, -7.2f}},
    {&kRock, {-16, 7.6f}},    {&kRock, {-4, -12.4f}},      {&kRock, {-13.6f, -3.9f}},
    {&kBoat, {-4.4f, 13.7f}}, {&kSignpost, {1.6f, -1.7f}}, {&kSignpost, {-1.8f, 1.9f}},
};

// Rocks out in the sea, their feet under the water; beyond the shore's walls, so nothing blocks.
const Standing kSeaRock{"SeaRock", "scenery/rock.png", 128, 96, 70};
constexpr float kSeaRockAngles[] = {0.9f, 2.3f, 4.1f, 5.6f};
constexpr float kSeaRockOffshore = 3.5f;
constexpr float kSeaRockSunk = 0.3f;  // below the sea's level

// Flowers beside each path, this far from its edge, at these fractions of its length and on
// alternating sides.
constexpr float kFlowerFractions[] = {0.22f, 0.5f, 0.78f};
constexpr float kFlowerBeside = 0.35f;
constexpr Path kFlowerPaths[] = {Path::Shop, Path::Gate, Path::Teacher, Path::North, Path::Hill};

}  // namespace

SceneObject& MakeStanding(SceneObject& parent, std::string name, Vector3 position,
                          const Standing& kind, const Art& art) {
    SceneObject& object = parent.CreateChild(std::move(name));
    object.transform().SetPosition(position);
    object.AddComponent<SpriteRenderer>(art.Get(kind.picture, kind.width, kind.height));
    SpriteLook& look = object.AddComponent<SpriteLook>();
    look.pixelsPerUnit = kind.pixelsPerUnit;
    look.foliage = kind.sways;
    if (kind.shadowWidth > 0) {
        look.shadow = art.Get("fx/shadow.png", 128, 48);
        look.shadowWidth = kind.shadowWidth;
    }
    if (kind.blockRadius > 0) {
        CapsuleCollider3D& block = object.AddComponent<CapsuleCollider3D>();
        block.SetRadius(kind.blockRadius);
        block.SetHeight(kind.blockHeight);
        block.SetCenter({0, kind.blockHeight / 2, 0});
    } else if (kind.blockBox.x > 0) {
        // Behind the picture's foot: what stands there reaches back from its front.
        BoxCollider3D& block = object.AddComponent<BoxCollider3D>();
        block.SetSize(kind.blockBox);
        block.SetCenter({0, kind.blockBox.y / 2, kind.blockBox.z / 2});
    }
    return object;
}

void BuildScenery(Scene& scene, const Art& art) {
    SceneObject& root = scene.CreateObject("Scenery");
    int number = 0;
    auto place = [&](const Standing& kind, Vector2 at) {
        MakeStanding(root, kind.name + std::to_string(++number),
                     {at.x, GroundHeight(at.x, at.y), at.y}, kind, art);
    };
    for (const Placed& placed : kScenery) place(*placed.kind, placed.at);
    for (float angle : kSeaRockAngles) {
        const Vector2 at = CoastPoint(angle, -kSeaRockOffshore);
        MakeStanding(root, kSeaRock.name + std::to_string(++number),
                     {at.x, kSeaLevel - kSeaRockSunk, at.y}, kSeaRock, art);
    }
    int side = 1, flower = 0;
    for (Path path : kFlowerPaths) {
        const float width = Paths()[static_cast<std::size_t>(path)].width;
        for (float fraction : kFlowerFractions) {
            const Vector2 at = AlongPath(path, fraction);
            const Vector2 ahead = AlongPath(path, fraction + 0.02f) - at;
            const float length = std::hypot(ahead.x, ahead.y);
            const Vector2 across = length > 0 ? Vector2{-ahead.y, ahead.x} / length : Vector2{1, 0};
            place(kFlowers[flower++ % 3], at + across * (side * (width / 2 + kFlowerBeside)));
            side = -side;
        }
    }
}

}  // namespace qw::island

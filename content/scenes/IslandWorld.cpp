#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "content/scenes/IslandBuilders.h"
#include "content/scenes/IslandMap.h"
#include "economy/HealthCollectible.h"
#include "platform/Camera.h"
#include "platform/Physics2D.h"
#include "platform/Physics3D.h"
#include "platform/Sprites.h"
#include "platform/WorldLook.h"
#include "world/HiddenBehindModal.h"

namespace qw::island {

namespace {

// The ground: a grid of heights one unit apart, centred on the origin, reaching out under the
// sea all round the island (IslandMap).
constexpr int kTerrainSamples = 51;
constexpr float kTerrainCell = 1.0f;
constexpr float kTerrainHalf = (kTerrainSamples - 1) * kTerrainCell / 2;
constexpr float kShoreBlend = 0.08f;  // of height, where grass turns to sand

// The shoreline's walls: boxes standing on the line the player may walk to, each a piece of a
// polygon round the island.
constexpr int kShoreWalls = 40;
constexpr float kWallThickness = 1.0f, kWallHeight = 4.0f;

constexpr float kPlayerSpeed = 4.0f;
// The origin sits at the feet, where the sprite's pivot is; the body's capsule is raised above
// the ground so that it never rubs on the terrain it walks over.
constexpr float kGroundDist = 0.05f;
constexpr Vector3 kPlayerCapsuleCenter{0, 0.85f, 0};
constexpr float kPlayerCapsuleRadius = 0.3f;
constexpr float kPlayerCapsuleHeight = 1.4f;
constexpr float kPlayerStartingHealth = 3.0f;

constexpr int kFrameWidth = 128, kFrameHeight = 192;
// The art's characters are 192 pixels for 1.6 units.
constexpr float kCharacterPixelsPerUnit = 120;
constexpr float kWalkFrameRate = 8.0f;
constexpr float kWalkingSpeed = 0.1f;  // "Speed" above this walks

constexpr float kPickupRadius = 0.5f;
constexpr float kPickupHealth = 1.0f;
constexpr Color kPickupColor{0.90f, 0.25f, 0.30f, 1.0f};
constexpr int kHeartFrames = 8;
constexpr float kHeartFrameRate = 8;
constexpr float kHeartPixelsPerUnit = 100;
constexpr float kPickupHeight = 0.5f;
// Along the paths: north of the start, past the teacher, and half-way up the hill.
const std::pair<Path, float> kPickupPlaces[] = {
    {Path::North, 0.38f}, {Path::Teacher, 0.62f}, {Path::Hill, 0.55f}};

// Idle and a four-frame walk loop, switched by "Speed"; the two skins differ only in pictures.
std::shared_ptr<AnimatorController> SkinController(const Art& art, const std::string& skin) {
    auto controller = std::make_shared<AnimatorController>(skin);
    controller->AddFloat("Speed");
    auto frame = [&](const std::string& name) {
        return art.Get("player/" + skin + "_" + name + ".png", kFrameWidth, kFrameHeight);
    };
    std::vector<Sprite> idle, walk;
    if (Sprite s = frame("idle")) idle.push_back(s);
    for (int i = 0; i < 4; ++i)
        if (Sprite s = frame("walk_" + std::to_string(i))) walk.push_back(s);
    controller->AddState("Idle", idle, kWalkFrameRate);
    controller->AddState("Walk", walk, kWalkFrameRate);
    controller->AddTransition("Idle", "Walk").WhenAbove("Speed", kWalkingSpeed);
    controller->AddTransition("Walk", "Idle").WhenBelow("Speed", kWalkingSpeed);
    return controller;
}

// A shadow at the player's own scale: the skin's scale on the player already enlarges it.
SceneObject& Shadow(SceneObject& player, std::string name, const Art& art) {
    SceneObject& shadow = player.CreateChild(std::move(name));
    shadow.transform().SetLocalPosition({0, 0.01f, 0});
    shadow.AddComponent<SpriteRenderer>(art.Get("fx/shadow.png", 128, 48));
    SpriteLook& look = shadow.AddComponent<SpriteLook>();
    look.pixelsPerUnit = kCharacterPixelsPerUnit;
    look.flat = true;
    look.pivot = {0.5f, 0.5f};
    return shadow;
}

}  // namespace

void BuildTerrain(Scene& scene, const Art& art) {
    SceneObject& terrain = scene.CreateObject("Terrain");
    terrain.SetLayer(kTerrainLayer);
    terrain.transform().SetPosition({-kTerrainHalf, 0, -kTerrainHalf});
    std::vector<float> heights;
    heights.reserve(kTerrainSamples * kTerrainSamples);
    for (int row = 0; row < kTerrainSamples; ++row)
        for (int column = 0; column < kTerrainSamples; ++column)
            heights.push_back(GroundHeight(column * kTerrainCell - kTerrainHalf,
                                           row * kTerrainCell - kTerrainHalf));
    terrain.AddComponent<TerrainCollider3D>().SetHeightfield(
        kTerrainSamples, kTerrainSamples, std::move(heights), {kTerrainCell, kTerrainCell});
    TerrainLook& look = terrain.AddComponent<TerrainLook>();
    look.ground = art.Get("terrain/grass.png", 256, 256);
    look.shore = art.Get("terrain/sand.png", 256, 256);
    look.tileSize = 5;
    look.shoreWidth = 1;  // the grid's own edge lies deep under the sea
    look.shoreLevel = kSandLevel;
    look.shoreBlend = kShoreBlend;
    look.seaLevel = kSeaLevel;
    look.path = art.Get("terrain/path.png", 256, 256);
    look.paths = Paths();

    SceneObject& shoreline = scene.CreateObject("Shoreline");
    for (int i = 0; i < kShoreWalls; ++i) {
        constexpr float kTurn = 6.2831853f / kShoreWalls;
        const Vector2 a = CoastPoint(i * kTurn, kWalkableInland);
        const Vector2 b = CoastPoint((i + 1) * kTurn, kWalkableInland);
        const Vector2 along = b - a;
        const float length = std::hypot(along.x, along.y);
        // The wall's inner face lies on the line; it stands out towards the sea.
        const Vector2 outward = Vector2{along.y, -along.x} / length;
        const Vector2 middle = (a + b) * 0.5f + outward * (kWallThickness / 2);
        SceneObject& wall = shoreline.CreateChild("Wall" + std::to_string(i));
        wall.transform().SetPosition({middle.x, GroundHeight(middle.x, middle.y), middle.y});
        wall.transform().SetRotation(
            Quaternion::Euler(0, -std::atan2(along.y, along.x) * 57.2957795f, 0));
        BoxCollider3D& box = wall.AddComponent<BoxCollider3D>();
        // A little longer than its piece, so the corners between walls are closed.
        box.SetSize({length + 0.4f, kWallHeight, kWallThickness});
        box.SetCenter({0, kWallHeight / 2 - 1, 0});
    }
}

Player BuildPlayer(Scene& scene, const Art& art) {
    Player player;
    SceneObject& object = scene.CreateObject("Player");
    player.object = &object;
    object.SetTag("Player");
    object.transform().SetPosition({0, kGroundDist, 0});
    player.health = &object.AddComponent<Health>();
    player.health->startingHealth = kPlayerStartingHealth;

    Body3D& body = object.AddComponent<Body3D>();
    body.SetUseGravity(false);
    CapsuleCollider3D& solid = object.AddComponent<CapsuleCollider3D>();
    solid.SetCenter(kPlayerCapsuleCenter);
    solid.SetRadius(kPlayerCapsuleRadius);
    solid.SetHeight(kPlayerCapsuleHeight);
    // The zones' view of the player: a kinematic 2D body that follows the 3D one.
    object.AddComponent<Body2D>().SetKinematic(true);
    CapsuleCollider2D& capsule = object.AddComponent<CapsuleCollider2D>();
    capsule.SetOffset(CharacterSwitcher::alpha1ColliderOffset);
    capsule.SetSize(CharacterSwitcher::alpha1ColliderSize);

    const auto alpha1 = SkinController(art, "alpha1");
    const auto alpha2 = SkinController(art, "alpha2");
    SpriteRenderer& sprite = object.AddComponent<SpriteRenderer>(
        art.Get("player/alpha1_idle.png", kFrameWidth, kFrameHeight));
    object.AddComponent<SpriteLook>().pixelsPerUnit = kCharacterPixelsPerUnit;
    Animator& animator = object.AddComponent<Animator>(alpha1);

    // The two skins' controllers are held by animators on hidden objects, which never advance.
    auto holder = [&](const char* name, const std::shared_ptr<AnimatorController>& controller) {
        SceneObject& o = object.CreateChild(name);
        o.SetActive(false);
        return Ref<Animator>(o.AddComponent<Animator>(controller));
    };
    CharacterSwitcher& switcher = object.AddComponent<CharacterSwitcher>();
    switcher.animator1 = holder("Alpha1Controller", alpha1);
    switcher.animator2 = holder("Alpha2Controller", alpha2);
    switcher.shadow1 = Shadow(object, "Shadow1", art);
    switcher.shadow2 = Shadow(object, "Shadow2", art);
    switcher.capsuleCollider = capsule;
    player.switcher = &switcher;

    PlayerController& controller = object.AddComponent<PlayerController>();
    controller.speed = kPlayerSpeed;
    controller.groundDist = kGroundDist;
    controller.terrainLayer = LayerBit(kTerrainLayer);
    controller.rb = body;
    controller.sr = sprite;
    controller.animator = animator;
    player.controller = &controller;
    return player;
}

SceneObject& BuildJoystick(SceneObject& canvas, const Art& art, const IslandLayout& layout,
                           PlayerController& controller) {
    SceneObject& panel = MakeUi(canvas, "JoystickPanel", layout.joystickPanel, art);
    controller.joystick = MakeJoystick(panel, art);
    // It takes no drag behind a modal panel, so it does not show there either.
    panel.AddComponent<HiddenBehindModal>();
    return panel;
}

Joystick& MakeJoystick(SceneObject& panel, const Art& art) {
    SceneObject& base = panel.CreateChild("Joystick");
    base.AddComponent<UiRect>(UiPlacement::Fill());
    Joystick& joystick = base.AddComponent<Joystick>();
    base.AddComponent<Image>().SetSprite(art.Get("ui/joystick_base.png", 192, 192));
    SceneObject& handle = base.CreateChild("Handle");
    handle.AddComponent<UiRect>(UiPlacement::At({0.5f, 0.5f}, {0, 0}, {96, 96}));
    handle.AddComponent<Image>().SetSprite(art.Get("ui/joystick_handle.png", 96, 96));
    joystick.handle = handle;
    return joystick;
}

void BuildHealthPickups(Scene& scene, const Art& art) {
    SceneObject& root = scene.CreateObject("HealthPickups");
    std::vector<Sprite> frames;
    for (int i = 0; i < kHeartFrames; ++i)
        if (Sprite s = art.Get("scenery/heart_" + std::to_string(i) + ".png", 64, 64))
            frames.push_back(s);
    const Sprite shadow = art.Get("fx/shadow.png", 128, 48);
    int number = 0;
    for (const auto& [path, fraction] : kPickupPlaces) {
        SceneObject& pickup = root.CreateChild("Pickup" + std::to_string(++number));
        const Vector2 at = AlongPath(path, fraction);
        pickup.transform().SetPosition({at.x, GroundHeight(at.x, at.y) + kPickupHeight, at.y});
        SpriteRenderer& sprite = pickup.AddComponent<SpriteRenderer>();
        SpriteLook& look = pickup.AddComponent<SpriteLook>();
        look.pivot = {0.5f, 0.5f};
        if (frames.empty()) {
            // No picture: a soft disc in its colour.
            sprite.SetColor(kPickupColor);
            look.plainSize = {0.5f, 0.5f};
        } else {
            sprite.SetSprite(frames.front());
            look.pixelsPerUnit = kHeartPixelsPerUnit;
            look.shadow = shadow;
            look.shadowWidth = 0.6f;
            auto bob = std::make_shared<AnimatorController>("heart");
            bob->AddState("Bob", frames, kHeartFrameRate);
            pickup.AddComponent<Animator>(bob);
        }
        CircleCollider2D& area = pickup.AddComponent<CircleCollider2D>();
        area.SetRadius(kPickupRadius);
        area.SetTrigger(true);
        pickup.AddComponent<HealthCollectible>().healthValue = kPickupHealth;
    }
}

// The view: in perspective, looking down at the player from behind at 32 degrees, framed a
// little above the feet so that the character stands in the middle of the screen; the island's
// far shore and the sea show towards the top.
void BuildCamera(Scene& scene, SceneObject& player) {
    constexpr float kCameraPitch = 32;
    constexpr float kCameraDistance = 12;
    constexpr float kFieldOfView = 40;
    constexpr float kCameraSize = 5.2f;
    constexpr Vector3 kFraming{0, 0.9f, 0};
    SceneObject& rig = scene.CreateObject("MainCamera");
    const Quaternion rotation = Quaternion::Euler(kCameraPitch, 0, 0);
    rig.transform().SetRotation(rotation);
    Camera& camera = rig.AddComponent<Camera>();
    camera.SetOrthographic(false);
    camera.SetFieldOfView(kFieldOfView);
    camera.SetOrthographicSize(kCameraSize);
    FollowCamera& follow = rig.AddComponent<FollowCamera>();
    follow.SetOrthographicSize(kCameraSize);
    follow.followOffset = rotation.Rotate({0, 0, -kCameraDistance});
    rig.AddComponent<CameraFraming>().SetFramingOffset(kFraming);
    follow.follow = player;
    rig.transform().SetPosition(player.transform().position() + kFraming + follow.followOffset);
}

}  // namespace qw::island

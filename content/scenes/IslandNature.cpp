#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "content/scenes/IslandBuilders.h"
#include "content/scenes/IslandMap.h"
#include "platform/Camera.h"
#include "platform/Physics2D.h"
#include "platform/Sprites.h"
#include "platform/WorldLook.h"
#include "world/FlythroughToggle.h"
#include "world/FoliageInteractor.h"
#include "world/TokenController.h"
#include "world/TokenInstance.h"

namespace qw::island {

namespace {

// The tokens, on the paths a fraction of their length from their start, standing a little
// above the ground.
const std::pair<Path, float> kTokenPlaces[] = {{Path::Shop, 0.33f},    {Path::Gate, 0.33f},
                                               {Path::Teacher, 0.18f}, {Path::North, 0.62f},
                                               {Path::Teacher, 0.88f}, {Path::Hill, 0.3f}};
constexpr float kTokenHeight = 0.55f;
constexpr float kTokenRadius = 0.35f;
constexpr float kTokenPixelsPerUnit = 110;

// Plants over the grass around the start, off the paths and the beach and clear of where the
// characters and buildings stand; placed by a fixed sequence of our own so that building the
// scene draws nothing from the game's random source.
constexpr int kTufts = 48, kBushes = 14;
constexpr float kPlantsFrom = 2.5f, kPlantsTo = 15;
constexpr float kPlantsInland = 4.5f;   // the sand ends about here
constexpr float kPlantsOffPath = 0.5f;  // beyond a path's edge
// Shadows a little narrower than the plant, as under everything else that stands.
constexpr float kBushShadowWidth = 1.3f, kTuftShadowWidth = 0.65f;
// Room kept free round the characters, the hut and the arch.
const Vector3 kKeptClear[] = {kGuidePosition,
                              kTeacherPosition,
                              kHutPosition,
                              kArchPosition,
                              kShopPosition + Vector3{0, 0, 1.5f},
                              kGatePosition + Vector3{0, 0, 1.5f}};
constexpr float kClearRadius = 2.2f;

constexpr float kActorRadius = 1.3f;
constexpr float kActorStrength = 12;

// The sun, lighting the island from above, the left and the viewer's side.
constexpr Vector3 kSunAngles{60.3f, 37.9f, 0};

// A fraction 0..1 from a fixed sequence.
float Scatter(std::uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
}

void BuildTokens(Scene& scene, const Art& art) {
    SceneObject& root = scene.CreateObject("Tokens");
    const TokenLook look{art, kTokenPixelsPerUnit, kTokenRadius, art.Get("fx/shadow.png", 128, 48)};
    int number = 0;
    for (const auto& [path, fraction] : kTokenPlaces) {
        const Vector2 at = AlongPath(path, fraction);
        MakeToken(root, "Token" + std::to_string(++number),
                  {at.x, GroundHeight(at.x, at.y) + kTokenHeight, at.y}, look);
    }
    scene.CreateObject("TokenController").AddComponent<TokenController>();
}

bool PlantFits(Vector2 p) {
    if (Inland(p.x, p.y) < kPlantsInland || DistanceFromPaths(p.x, p.y) < kPlantsOffPath)
        return false;
    for (const Vector3& clear : kKeptClear)
        if (std::hypot(p.x - clear.x, p.y - clear.z) < kClearRadius) return false;
    return true;
}

void BuildPlants(Scene& scene, const Art& art) {
    SceneObject& root = scene.CreateObject("Plants");
    const Sprite tuft = art.Get("foliage/grass_tuft.png", 96, 64);
    const Sprite bush = art.Get("foliage/bush.png", 160, 128);
    const Sprite shadow = art.Get("fx/shadow.png", 128, 48);
    std::uint32_t state = 20261223u;
    for (int i = 0; i < kTufts + kBushes; ++i) {
        const bool isBush = i >= kTufts;
        Vector2 at;
        // A few draws until one lands on free grass; the sequence is fixed, so is the result.
        for (int attempt = 0; attempt < 24; ++attempt) {
            const float angle = Scatter(state) * 6.2831853f;
            const float distance = kPlantsFrom + Scatter(state) * (kPlantsTo - kPlantsFrom);
            at = {std::cos(angle) * distance, std::sin(angle) * distance};
            if (PlantFits(at)) break;
        }
        SceneObject& plant = root.CreateChild((isBush ? "Bush" : "Grass") + std::to_string(i));
        plant.transform().SetPosition({at.x, GroundHeight(at.x, at.y), at.y});
        SpriteRenderer& renderer = plant.AddComponent<SpriteRenderer>(isBush ? bush : tuft);
        if (!(isBush ? bush : tuft)) renderer.SetColor({0.36f, 0.66f, 0.32f, 1});
        SpriteLook& look = plant.AddComponent<SpriteLook>();
        look.pixelsPerUnit = isBush ? 115 : 120;
        look.foliage = true;
        look.shadow = shadow;
        look.shadowWidth = isBush ? kBushShadowWidth : kTuftShadowWidth;
    }
}

}  // namespace

TokenLook::TokenLook(const Art& art, float pixelsPerUnit, float radius, Sprite shadow)
    : pixelsPerUnit(pixelsPerUnit), radius(radius), shadow(std::move(shadow)) {
    for (int i = 0; i < 8; ++i)
        if (Sprite s = art.Get("token/token_idle_" + std::to_string(i) + ".png", 64, 64))
            idle.push_back(s);
    for (int i = 0; i < 6; ++i)
        if (Sprite s = art.Get("token/token_collect_" + std::to_string(i) + ".png", 64, 64))
            collected.push_back(s);
    sound = art.Sound("coin.wav");
}

TokenInstance& MakeToken(SceneObject& parent, std::string name, Vector3 position,
                         const TokenLook& look) {
    SceneObject& t = parent.CreateChild(std::move(name));
    t.transform().SetPosition(position);
    SpriteRenderer& renderer =
        t.AddComponent<SpriteRenderer>(look.idle.empty() ? nullptr : look.idle[0]);
    if (look.idle.empty()) renderer.SetColor({0.34f, 0.76f, 0.94f, 1});
    SpriteLook& sprite = t.AddComponent<SpriteLook>();
    sprite.pixelsPerUnit = look.pixelsPerUnit;
    sprite.pivot = {0.5f, 0.5f};
    sprite.shadow = look.shadow;
    sprite.shadowWidth = look.radius * 1.3f;
    CircleCollider2D& area = t.AddComponent<CircleCollider2D>();
    area.SetRadius(look.radius);
    area.SetTrigger(true);
    TokenInstance& token = t.AddComponent<TokenInstance>();
    token.idleAnimation = look.idle;
    token.collectedAnimation = look.collected;
    token.randomAnimationStartTime = true;
    token.tokenCollectAudio = look.sound;
    return token;
}

void BuildNature(Scene& scene, const Art& art, const Player& player, Joystick& joystick) {
    BuildTokens(scene, art);
    BuildPlants(scene, art);
    FoliageInteractor& actor = player.object->AddComponent<FoliageInteractor>();
    actor.interactRadius = kActorRadius;
    actor.interactStrength = kActorStrength;

    SceneObject& sun = scene.CreateObject("Sun");
    sun.transform().SetRotation(Quaternion::Euler(kSunAngles.x, kSunAngles.y, kSunAngles.z));
    sun.AddComponent<SunLook>();

    SceneObject* rig = scene.Find("MainCamera");
    FlythroughToggle& toggle = scene.CreateObject("Flythrough").AddComponent<FlythroughToggle>();
    if (rig) {
        toggle.camera = rig->GetComponent<Camera>();
        toggle.follow = rig->GetComponent<FollowCamera>();
    }
    toggle.joystick = joystick;
    toggle.sun = sun;
    toggle.sunAngles = kSunAngles;
}

}  // namespace qw::island
